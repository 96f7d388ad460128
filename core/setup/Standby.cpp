/*
 * Decides whether a read of a date range may go to the standby, and opens that connection on
 * demand; otherwise the primary answers. ReaderFor combines the standby's options,
 * ReadableOnStandby's month check and OpenStandby.
 */
#include "core/setup/Standby.h"
#include "core/monthclose/MonthLock.h"
#include "core/timesheets/SheetMonth.h"
#include "db/Connection.h"
#include "db/DbError.h"

namespace app {

std::optional<ConnectionOptions> StandbyOptionsOf(const ConnectionOptions& primary, const Settings& settings) {
    if (settings.standby.isEmpty()) return std::nullopt;
    ConnectionOptions o = primary;
    o.server = settings.standby;
    if (settings.standbyPort != 0) o.port = settings.standbyPort;
    // a socket folder needs no TLS; over TCP the primary's transport holds for the standby too
    if (!IsTcpServer(o.server)) o.tls = Tls::Allow;
    return o;
}

bool ReadableOnStandby(db::Connection& primary, const QDate& first, const QDate& next, const QDate& today) {
    // An empty or reversed range, such as first equal to next, is never sent to the standby.
    if (!first.isValid() || !next.isValid() || first >= next) return false;
    const QDate thisMonth(today.year(), today.month(), 1);
    for (QDate d(first.year(), first.month(), 1); d < next; d = d.addMonths(1)) {
        // Example: with today 15 March and d = 1 February, 1 March <= 1 March, so February has
        // ended and needs no lock check, while March must be closed.
        if (d.addMonths(1) <= thisMonth) continue;  // ended
        if (!monthclose::IsMonthClosed(primary, timesheets::SheetMonth{d.month(), d.year()})) return false;
    }
    return true;
}

QString OpenStandby(db::Connection& reader, const ConnectionOptions& standby) {
    try {
        reader.open(BuildConnectionString(standby));
        return QString();
    } catch (const db::DbError& e) {
        return e.serverText().trimmed();
    }
}

db::Connection& ReaderFor(db::Connection& primary, db::Connection& standbyConn, const std::optional<ConnectionOptions>& standby,
                          const QDate& first, const QDate& next, QString* why) {
    if (why) why->clear();
    if (!standby || !ReadableOnStandby(primary, first, next)) return primary;
    // An already open standby connection is reused without checking that it still answers.
    if (standbyConn.isOpen()) return standbyConn;
    const QString failed = OpenStandby(standbyConn, *standby);
    if (failed.isEmpty()) return standbyConn;
    if (why) *why = QStringLiteral("резервный сервер «%1» недоступен, отчёт строит основной: %2").arg(standby->server, failed);
    return primary;
}

}  // namespace app
