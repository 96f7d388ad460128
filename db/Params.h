#pragma once
// Named parameters (:name) in statement text, and their values bound through ODBC.
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <sql.h>
#include <memory>
#include <vector>

namespace db {

struct ParsedStatement {
    QString text;        // the statement with each :name replaced by its marker
    QStringList order;   // the parameter name of each marker, lower case, in order
};

// ? for ODBC; $1, $2, … for the server's own PREPARE (a name used again keeps its number).
enum class ParamMarkers { Question, Numbered };

// Replaces :name markers, skipping string literals, quoted identifiers, :: casts and comments
// (-- to the end of the line, /* */).
ParsedStatement ParseNamedParams(const QString& sql, ParamMarkers markers = ParamMarkers::Question);

// The values of a statement's named parameters. A QDate is passed as a date-time at midnight.
class Params {
public:
    void set(const QString& name, const QVariant& value);
    bool has(const QString& name) const;
    QVariant value(const QString& name) const;
    void clear() { m_values.clear(); }

    // Binds the values for the given order to the statement. The returned buffers own the
    // bound memory and must outlive the execution.
    struct Buffers;
    std::shared_ptr<Buffers> bind(SQLHSTMT st, const QStringList& order) const;
private:
    std::vector<std::pair<QString, QVariant>> m_values;  // names in lower case
};

}  // namespace db
