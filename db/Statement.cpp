/*
 * Looks up the declared types of a statement's parameters, hands out a subsystem's statements by
 * address, and builds a PREPARE command from a statement through its numbered form.
 */
#include "db/Statement.h"
#include "db/Params.h"

namespace db {

QString Statement::typeOf(const QString& param) const {
    // Names are compared case-insensitively and the first matching pair wins, so :W and :w share
    // one type. A parameter with no pair reads as "unknown", which leaves the type to the server.
    for (const auto& [p, type] : types)
        if (p.compare(param, Qt::CaseInsensitive) == 0) return type;
    return QStringLiteral("unknown");
}

std::vector<const Statement*> StatementList::all() const {
    std::vector<const Statement*> out;
    out.reserve(m_statements.size());
    // A deque never moves its elements on emplace_back, so these pointers stay valid while the
    // list lives.
    for (const Statement& s : m_statements) out.push_back(&s);
    return out;
}

const Statement& StatementList::add(const char* name, const QString& sql, ParamTypes types, const QString& setup) {
    return m_statements.emplace_back(Statement{QString::fromUtf8(name), sql, std::move(types), setup});
}

NumberedStatement Numbered(const Statement& s) {
    const ParsedStatement parsed = ParseNamedParams(s.sql, ParamMarkers::Numbered);
    QStringList names;
    for (const QString& n : parsed.order)
        if (!names.contains(n)) names << n;
    return {parsed.text, names};
}

QString PrepareSql(const Statement& s, const QString& handle) {
    const NumberedStatement n = Numbered(s);
    QString sql = QStringLiteral("PREPARE ") + handle;
    if (!n.params.isEmpty()) {
        QStringList types;
        for (const QString& p : n.params) types << s.typeOf(p);
        // For the text "... w=:w and d=:d", the types {"w","bigint"} and the handle s1, this
        // builds PREPARE s1 (bigint, unknown) AS ... w=$1 and d=$2. A statement without parameters
        // gets no parentheses.
        sql += QStringLiteral(" (") + types.join(QStringLiteral(", ")) + QLatin1Char(')');
    }
    return sql + QStringLiteral(" AS ") + n.text;
}

}  // namespace db
