#include "journal/ShiftDay.h"
#include "db/Command.h"
#include "db/Connection.h"
#include "db/Dataset.h"
#include "db/DbError.h"
#include "db/SqlText.h"
#include "db/Transaction.h"

namespace journal {

bool IsAccepted(const QString& ok) { return ok == QLatin1String("ok") || ok == QStringLiteral("да"); }

QString ToggledStatus(const QString& ok) { return IsAccepted(ok) ? QStringLiteral("no") : QStringLiteral("ok"); }

void RecomputeShiftDay(db::Connection& conn, qint64 wId, int smena, const QDate& date) {
    db::Transaction tx(conn);
    const QString w = QString::number(wId), s = QString::number(smena);
    db::Dataset total(conn);
    total.setSql(QStringLiteral("select sum(time) as tim from accounts_dep.smena where w_id=") + w +
                 QStringLiteral(" and smena=") + s + QStringLiteral(" and data=") + db::DateLiteral(date) +
                 QStringLiteral(" group by w_id, smena, data"));
    total.open();
    const qint64 tim = total.field(QStringLiteral("tim")).asInt64();  // no row reads as 0
    const QString day = QStringLiteral("d") + QString::number(date.day());
    const QString where = QStringLiteral(" where w_id=") + w + QStringLiteral(" and smena=") + s +
                          QStringLiteral(" and month=") + QString::number(date.month()) +
                          QStringLiteral(" and year=") + QString::number(date.year());
    db::Command upd(conn, QStringLiteral("update accounts_dep.h_tabel set ") + day + QStringLiteral("=") +
                              (tim == 0 ? QStringLiteral("null") : QString::number(tim)) + where);
    if (upd.execute() == 0 && tim != 0) {
        db::Command ins(conn, QStringLiteral("insert into accounts_dep.h_tabel(smena, w_id, month, year, ") + day +
                                  QStringLiteral(") values(") + s + QStringLiteral(", ") + w + QStringLiteral(", ") +
                                  QString::number(date.month()) + QStringLiteral(", ") + QString::number(date.year()) +
                                  QStringLiteral(", ") + QString::number(tim) + QStringLiteral(")"));
        ins.execute();
    }
    tx.commit();
}

void DeleteEntry(db::Connection& conn, qint64 entryId) {
    db::Transaction tx(conn);
    db::Dataset row(conn);
    // the entry's own worker, shift and date: the journal's date box may show another day by now
    row.setSql(QStringLiteral("select w_id, smena, data from accounts_dep.smena where id=:id for update"));
    row.setParam(QStringLiteral("id"), entryId);
    row.open();
    if (row.isEmpty()) {
        tx.commit();
        return;  // already deleted by someone else
    }
    const qint64 wId = row.field(QStringLiteral("w_id")).asInt64();
    const int smena = row.field(QStringLiteral("smena")).asInteger();
    const QDate date = row.field(QStringLiteral("data")).asDate();
    db::Command del(conn, QStringLiteral("delete from accounts_dep.smena where id=") + QString::number(entryId));
    del.execute();
    RecomputeShiftDay(conn, wId, smena, date);
    tx.commit();
}

}  // namespace journal
