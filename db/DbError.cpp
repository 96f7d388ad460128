/*
 * Holds the error types' implementations. DbError keeps the SQLSTATE, the message and the native
 * code, and serverText cuts the driver's wrapping off the message. IsConnectionLoss sorts a
 * failure by its SQLSTATE first and then by known phrases in the message. Refused falls back to a
 * default caption, and UsageError carries its text as a logic_error.
 */
#include "db/DbError.h"

namespace db {

DbError::DbError(QString sqlState, QString message, int nativeCode)
    : std::runtime_error(message.toStdString()),
      m_sqlState(std::move(sqlState)), m_message(std::move(message)), m_native(nativeCode) {}

QString DbError::serverText() const {
    QString t = m_message;
    // psqlODBC wraps the server's text as "ERROR: <text>;\nError while executing the query"
    // (or "FATAL: <text>;\nThe connection has been lost")
    for (const QLatin1String prefix : {QLatin1String("ERROR:"), QLatin1String("FATAL:")}) {
        // Only the first prefix found counts, because of the break below; "ERROR:" is tried before
        // "FATAL:".
        const int at = t.indexOf(prefix);
        if (at >= 0) {
            t = t.mid(at + prefix.size());
            break;
        }
    }
    // Every trailer is tried, each cut at its first occurrence. For example, "ERROR: duplicate
    // key;\nError while executing the query" gives "duplicate key".
    for (const QLatin1String tail : {QLatin1String(";\nError while executing"), QLatin1String(";\nThe connection has been lost")}) {
        const int at = t.indexOf(tail);
        if (at >= 0) t.truncate(at);
    }
    return t.trimmed();
}

ConnectionLost::ConnectionLost(Kind kind, QString sqlState, QString message)
    : DbError(std::move(sqlState), std::move(message)), m_kind(kind) {}

bool IsConnectionLoss(const QString& sqlState, const QString& message) {
    if (sqlState.startsWith(QLatin1String("08"))) return true;
    if (sqlState == QLatin1String("57P01") || sqlState == QLatin1String("57P02") || sqlState == QLatin1String("57P03"))
        return true;
    // Phrases match in any letter case, whatever the SQLSTATE was.
    for (const QLatin1String text : {QLatin1String("connection lost"), QLatin1String("connection has been lost"),
                                     QLatin1String("connection dead"), QLatin1String("server closed the connection"),
                                     QLatin1String("no connection to the server"), QLatin1String("could not send data")})
        if (message.contains(text, Qt::CaseInsensitive)) return true;
    return false;
}

Refused::Refused(const QString& text, const QString& detail, const QString& caption)
    : std::runtime_error(text.toStdString()), m_detail(detail), m_caption(caption) {}

// An empty caption means the default title.
QString Refused::caption() const { return m_caption.isEmpty() ? QStringLiteral("Ошибка") : m_caption; }

UsageError::UsageError(const QString& what) : std::logic_error(what.toStdString()) {}

}  // namespace db
