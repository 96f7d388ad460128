#pragma once
// A statement of the program under its name, and the lists in which each subsystem keeps its
// statements: every statement is written once, run through its entry (Dataset, Command), listed for
// the test that prepares them all on the schema and for the benchmark that times them.
#include <QString>
#include <QStringList>
#include <deque>
#include <utility>
#include <vector>

namespace db {

// The SQL types of parameters that the server cannot infer from the statement alone: {"w", "bigint"}.
using ParamTypes = std::vector<std::pair<QString, QString>>;

struct Statement {
    QString name;      // "<subsystem>.<what>", unique in the program
    QString sql;       // with named parameters :name
    ParamTypes types;  // only where the text does not fix a parameter's type
    QString setup;     // run before preparing the statement on its own (a temporary table it reads)

    // The type given for a parameter, or "unknown" (the server infers it).
    QString typeOf(const QString& param) const;
};

// The statements of one subsystem, in the order they are added. A subsystem's list derives from it
// and holds a reference member per statement, each initialised by add(): whatever the list declares,
// all() lists. Statements keep their addresses for the program's life.
class StatementList {
public:
    StatementList() = default;
    StatementList(const StatementList&) = delete;
    StatementList& operator=(const StatementList&) = delete;
    std::vector<const Statement*> all() const;

protected:
    const Statement& add(const char* name, const QString& sql, ParamTypes types = {}, const QString& setup = QString());

private:
    std::deque<Statement> m_statements;
};

// The statement as the server prepares it by itself: each named parameter replaced by $1, $2, … in
// the order the names first appear (a name used again keeps its number), and the names in that order.
struct NumberedStatement {
    QString text;
    QStringList params;
};
NumberedStatement Numbered(const Statement& s);

// PREPARE <handle> (<types>) AS <numbered text>: the types given, unknown for the others.
QString PrepareSql(const Statement& s, const QString& handle);

}  // namespace db
