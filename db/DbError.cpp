#include "db/DbError.h"

namespace db {

DbError::DbError(QString sqlState, QString message, int nativeCode)
    : std::runtime_error(message.toStdString()),
      m_sqlState(std::move(sqlState)), m_message(std::move(message)), m_native(nativeCode) {}

QString DbError::serverText() const {
    QString t = m_message;
    // psqlODBC wraps the server's text as "ERROR: <text>;\nError while executing the query"
    const int err = t.indexOf(QStringLiteral("ERROR:"));
    if (err >= 0) t = t.mid(err + 6);
    const int tail = t.indexOf(QStringLiteral(";\nError while executing"));
    if (tail >= 0) t.truncate(tail);
    return t.trimmed();
}

UsageError::UsageError(const QString& what) : std::logic_error(what.toStdString()) {}

}  // namespace db
