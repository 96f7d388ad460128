#pragma once
// A closed month reads as it was closed. Its close keeps a copy of the reference rows its outputs read
// (workers, groups, products, operations, kinds, norms; sql/month_close.sql), and its statements read
// that copy: each live relation is replaced by the function that returns its frozen rows
// (accounts_dep.izdel -> accounts_dep.frozen_izdel(202403)). Nothing else in a statement changes, so an
// open month reads exactly as before.
#include "db/Statement.h"

#include <QString>
#include <vector>

namespace db {

class Connection;

// A live relation and the function that returns its rows as a closed month keeps them.
struct FrozenRelation {
    QString live;      // "accounts_dep.izdel"
    QString function;  // "accounts_dep.frozen_izdel"
};
const std::vector<FrozenRelation>& FrozenRelations();

// The statement reading the copy of month ym (year * 100 + month): every frozen relation named in it
// becomes its function called with ym. Whole names only (accounts_dep.oper, not accounts_dep.operx nor
// accounts_dep.oper.id), in any letter case, never inside a literal, a quoted name or a comment; a
// relation named without an alias keeps its own name as alias, so "izdel.marka" still reads.
QString FreezeSql(const QString& sql, int ym);

// The statements that ask whether a month reads its copy.
struct FreezeStatements : StatementList {
    FreezeStatements();
    const Statement& closed;     // y, m: n > 0 when the month is closed
    const Statement& installed;  // n > 0 when the database keeps copies at all
    const Statement& kept;       // ym: n > 0 when the month's copy is kept
};
const FreezeStatements& FreezeSqlList();

// Where one action's statements of a month read their reference rows: live, or the copy of a closed
// month. Asked once per action, so that every part of an output reads the same rows.
class MonthReading {
public:
    MonthReading() = default;  // live
    // The copy when the month is closed and its copy kept (a database whose month_close.sql predates
    // the copies, or a month locked by hand without one, reads live).
    static MonthReading Of(Connection& conn, int year, int month);
    static MonthReading Frozen(int ym) { MonthReading r; r.m_ym = ym; return r; }

    bool frozen() const { return m_ym != 0; }
    int ym() const { return m_ym; }
    QString sql(const QString& text) const { return frozen() ? FreezeSql(text, m_ym) : text; }
    QString sql(const Statement& s) const { return sql(s.sql); }

private:
    int m_ym = 0;
};

}  // namespace db
