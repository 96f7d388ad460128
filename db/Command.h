#pragma once
// A statement with named parameters and no result.
#include "db/Params.h"
#include "db/Statement.h"
#include <QString>

namespace db {

class Connection;

class Command {
public:
    explicit Command(Connection& conn, QString sql = QString()) : m_conn(conn), m_sql(std::move(sql)) {}
    Command(Connection& conn, const Statement& s) : m_conn(conn), m_sql(s.sql) {}
    void setSql(const QString& sql) { m_sql = sql; }
    void setSql(const Statement& s) { m_sql = s.sql; }
    QString sql() const { return m_sql; }
    void setParam(const QString& name, const QVariant& value) { m_params.set(name, value); }
    Params& params() { return m_params; }
    // Answers the number of rows affected.
    qint64 execute();
private:
    Connection& m_conn;
    QString m_sql;
    Params m_params;
};

}  // namespace db
