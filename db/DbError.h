#pragma once
// The errors of the dataset layer: a database error with the server's text, and misuse of the layer.
#include <QString>
#include <stdexcept>

namespace db {

// An ODBC call failed: the SQLSTATE and the driver's message, with the server's text inside it.
class DbError : public std::runtime_error {
public:
    DbError(QString sqlState, QString message, int nativeCode = 0);
    const QString& sqlState() const { return m_sqlState; }
    // The whole diagnostic text as the driver gave it.
    const QString& message() const { return m_message; }
    // The server's own words, without the driver's "ERROR:" prefix and trailer.
    QString serverText() const;
    int nativeCode() const { return m_native; }
private:
    QString m_sqlState, m_message;
    int m_native;
};

// The program used the layer wrongly: a field or a parameter that does not exist, a closed dataset.
class UsageError : public std::logic_error {
public:
    explicit UsageError(const QString& what);
    QString text() const { return QString::fromUtf8(what()); }
};

}  // namespace db
