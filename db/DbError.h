#pragma once
// The errors of the dataset layer: a database error with the server's text, a lost connection,
// and misuse of the layer.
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
    // The server's own words, without the driver's "ERROR:"/"FATAL:" prefix and trailer.
    QString serverText() const;
    int nativeCode() const { return m_native; }
private:
    QString m_sqlState, m_message;
    int m_native;
};

// The connection to the server was lost (a restart, a failover, a terminated session, the network).
// The action that met it failed as a whole; the next statement connects again.
class ConnectionLost : public DbError {
public:
    enum class Kind {
        Lost,            // a statement found the connection gone; its unit was not written
        LostAtCommit,    // gone while committing: the server may or may not have kept the unit
        CannotReconnect  // connecting again failed: the server is still out of reach
    };
    ConnectionLost(Kind kind, QString sqlState, QString message);
    Kind kind() const { return m_kind; }
private:
    Kind m_kind;
};

// True for the errors that mean the session is gone: SQLSTATE class 08, 57P01..57P03, and the
// driver's own "connection lost" texts.
bool IsConnectionLoss(const QString& sqlState, const QString& message);

// An action refused for a reason the user can mend (bad input, data changed or locked by someone
// else, a file that cannot be written): the one way the core reports a refusal. text() is the Russian
// sentence to show, detail() the server's or the system's own words (empty when there are none),
// caption() the title of the box. Thrown inside a transaction, it leaves nothing written.
class Refused : public std::runtime_error {
public:
    explicit Refused(const QString& text, const QString& detail = QString(), const QString& caption = QString());
    QString text() const { return QString::fromUtf8(what()); }
    const QString& detail() const { return m_detail; }
    // "Ошибка" unless the refusal names its own.
    QString caption() const;
private:
    QString m_detail, m_caption;
};

// The program used the layer wrongly: a field or a parameter that does not exist, a closed dataset.
class UsageError : public std::logic_error {
public:
    explicit UsageError(const QString& what);
    QString text() const { return QString::fromUtf8(what()); }
};

}  // namespace db
