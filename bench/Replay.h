#pragma once
// The floor of a piece of the program's work: the statements it sent, recorded once through the
// connection's trace, sent again with the same values over libpq, the server's own client library,
// every row received. What the program spends beyond that is its own (driver, datasets, layout).
#include "db/Connection.h"
#include "db/Dataset.h"
#include "db/Params.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVariant>
#include <libpq-fe.h>
#include <sqlext.h>
#include <sqlucode.h>
#include <stdexcept>
#include <string>
#include <vector>

namespace bench {

struct TracedStatement {
    QByteArray text;                 // with $1, $2, … for the named parameters
    std::vector<QVariant> values;    // in the order of the markers
    QString sql;                     // as the program sent it, with its named parameters
    db::Params params;
};

// Records the statements sent on conn while it lives.
class Recorder {
public:
    explicit Recorder(db::Connection& conn) : m_conn(conn) {
        m_conn.setTrace([this](const QString& sql, const db::Params* params) {
            TracedStatement t;
            t.sql = sql;
            if (params) t.params = *params;
            if (!params) {
                t.text = sql.toUtf8();
            } else {
                const db::ParsedStatement ps = db::ParseNamedParams(sql, db::ParamMarkers::Numbered);
                t.text = ps.text.toUtf8();
                // a name used again keeps its number: one value per distinct name, in first-use order
                QStringList seen;
                for (const QString& name : ps.order)
                    if (!seen.contains(name)) {
                        seen << name;
                        t.values.push_back(params->value(name));
                    }
            }
            statements.push_back(std::move(t));
        });
    }
    ~Recorder() { m_conn.setTrace({}); }
    Recorder(const Recorder&) = delete;
    Recorder& operator=(const Recorder&) = delete;
    std::vector<TracedStatement> statements;

private:
    db::Connection& m_conn;
};

// The same statements sent through the program's own connection and driver, every row received by the
// driver but no cell read: what the driver alone adds to the server before the program reads anything.
inline void RunThroughDriver(db::Connection& conn, const std::vector<TracedStatement>& all) {
    for (const TracedStatement& t : all) db::RunStatement(conn, t.sql, t.params, nullptr, nullptr);
}

// The same statements with every row fetched by the driver into bound buffers, each column in the C type
// the program reads it as (the driver's conversion of each cell), and nothing made of them: the least
// any reading of the rows through the driver costs.
inline void FetchThroughDriver(db::Connection& conn, const std::vector<TracedStatement>& all) {
    for (const TracedStatement& t : all) {
        const db::ParsedStatement ps = db::ParseNamedParams(t.sql);
        SQLHSTMT st = SQL_NULL_HSTMT;
        SQLAllocHandle(SQL_HANDLE_STMT, conn.handle(), &st);
        const auto buffers = t.params.bind(st, ps.order);
        const std::u16string text = ps.text.toStdU16String();
        SQLExecDirectW(st, reinterpret_cast<SQLWCHAR*>(const_cast<char16_t*>(text.c_str())), SQL_NTS);
        SQLSMALLINT ncols = 0;
        SQLNumResultCols(st, &ncols);
        constexpr SQLULEN kRows = 64;
        constexpr SQLLEN kWidth = 512;
        std::vector<char> cells(size_t(ncols) * kRows * kWidth);
        std::vector<SQLLEN> ind(size_t(ncols) * kRows);
        for (SQLUSMALLINT c = 0; c < ncols; ++c) {
            SQLLEN type = 0;
            SQLColAttributeW(st, SQLUSMALLINT(c + 1), SQL_DESC_TYPE, nullptr, 0, nullptr, &type);
            SQLSMALLINT cType = SQL_C_WCHAR;
            switch (type) {
            case SQL_TINYINT: case SQL_SMALLINT: case SQL_INTEGER: case SQL_BIGINT: cType = SQL_C_SBIGINT; break;
            case SQL_REAL: case SQL_FLOAT: case SQL_DOUBLE: cType = SQL_C_DOUBLE; break;
            case SQL_NUMERIC: case SQL_DECIMAL: cType = SQL_C_CHAR; break;
            case SQL_DATETIME: cType = SQL_C_TYPE_TIMESTAMP; break;  // a date reads the same way
            default: break;
            }
            SQLBindCol(st, SQLUSMALLINT(c + 1), cType, cells.data() + size_t(c) * kRows * kWidth, kWidth, ind.data() + size_t(c) * kRows);
        }
        SQLULEN fetched = 0;
        SQLSetStmtAttr(st, SQL_ATTR_ROW_ARRAY_SIZE, SQLPOINTER(kRows), 0);
        SQLSetStmtAttr(st, SQL_ATTR_ROWS_FETCHED_PTR, &fetched, 0);
        if (ncols > 0)
            while (SQL_SUCCEEDED(SQLFetch(st))) {
            }
        SQLFreeHandle(SQL_HANDLE_STMT, st);
    }
}

// One libpq session to the same database, with the settings the program makes for its own.
class Pq {
public:
    Pq(const QString& database, const QString& socketDir) {
        const std::string conninfo = "host='" + socketDir.toStdString() + "' port=5432 dbname='" + database.toStdString() +
                                     "' user=sys password=wumbexo application_name=bench_floor";
        m_c = PQconnectdb(conninfo.c_str());
        if (PQstatus(m_c) != CONNECTION_OK) throw std::runtime_error(PQerrorMessage(m_c));
        exec("set jit = off");
        exec("set standard_conforming_strings = on");
    }
    ~Pq() { PQfinish(m_c); }
    Pq(const Pq&) = delete;
    Pq& operator=(const Pq&) = delete;

    void exec(const char* sql) { check(PQexec(m_c, sql), sql); }

    // Sends the statements in one transaction, ended by a commit or (for writes whose effect must not
    // stay) a rollback; answers the rows received.
    long long run(const std::vector<TracedStatement>& all, bool rollback = false) {
        long long rows = 0;
        exec("begin");
        for (const TracedStatement& t : all) {
            std::vector<std::string> texts(t.values.size());
            std::vector<const char*> values(t.values.size());
            std::vector<Oid> types(t.values.size(), 0);
            for (size_t i = 0; i < t.values.size(); ++i) {
                const QVariant& v = t.values[i];
                const int id = v.typeId();
                if (!v.isValid() || v.isNull()) {
                    values[i] = nullptr;
                    continue;
                }
                if (id == QMetaType::Int || id == QMetaType::LongLong || id == QMetaType::UInt || id == QMetaType::Short ||
                    id == QMetaType::Bool) {
                    texts[i] = std::to_string(v.toLongLong());
                    types[i] = 20;  // int8, as the driver binds a big integer
                } else if (id == QMetaType::Double || id == QMetaType::Float) {
                    texts[i] = QString::number(v.toDouble(), 'g', 17).toStdString();
                    types[i] = 701;  // float8
                } else if (id == QMetaType::QDate || id == QMetaType::QDateTime) {
                    const QDateTime dt = id == QMetaType::QDate ? v.toDate().startOfDay() : v.toDateTime();
                    texts[i] = dt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")).toStdString();
                    types[i] = 1114;  // timestamp, as the driver binds a date
                } else {
                    texts[i] = v.toString().toStdString();
                }
                values[i] = texts[i].c_str();
            }
            PGresult* r = PQexecParams(m_c, t.text.constData(), int(values.size()), types.data(), values.data(), nullptr,
                                       nullptr, 0);
            rows += PQntuples(r);
            check(r, t.text.constData());
        }
        exec(rollback ? "rollback" : "commit");
        return rows;
    }

private:
    void check(PGresult* r, const char* sql) {
        const ExecStatusType s = PQresultStatus(r);
        if (s != PGRES_COMMAND_OK && s != PGRES_TUPLES_OK) {
            const std::string msg = std::string(PQresultErrorMessage(r)) + " in: " + std::string(sql).substr(0, 200);
            PQclear(r);
            exec("rollback");
            throw std::runtime_error(msg);
        }
        PQclear(r);
    }
    PGconn* m_c = nullptr;
};

}  // namespace bench
