/*
 * Rewrites statement text so that a closed month reads its kept copy, and decides for each month
 * whether that applies. FreezeSql makes one pass over the text. SkipOpaque lets it copy literals,
 * quoted names and comments untouched. Each other whole schema-qualified name listed in
 * FrozenRelations becomes a call of its function with ym, and a short-name alias is added when
 * none follows. MonthReading::Of runs the three FreezeSqlList statements in turn (month closed,
 * copies installed, copy kept) and answers live at the first count of zero.
 */
#include "db/MonthFreeze.h"
#include "db/Dataset.h"

#include <QSet>

namespace db {

// Built once on first call. FreezeSql lowers the name it finds before comparing it with live, so
// each live entry must be written in lower case to ever match.
const std::vector<FrozenRelation>& FrozenRelations() {
    static const std::vector<FrozenRelation> relations{
        {QStringLiteral("accounts_dep.person"), QStringLiteral("accounts_dep.frozen_person")},
        {QStringLiteral("cmn_contractor.person"), QStringLiteral("accounts_dep.frozen_erp_person")},
        {QStringLiteral("cmn_classifier.item"), QStringLiteral("accounts_dep.frozen_item")},
        {QStringLiteral("cmn_gds_and_srv.gds_and_srv"), QStringLiteral("accounts_dep.frozen_gds_and_srv")},
        {QStringLiteral("accounts_dep.izdel"), QStringLiteral("accounts_dep.frozen_izdel")},
        {QStringLiteral("accounts_dep.oper"), QStringLiteral("accounts_dep.frozen_oper")},
        {QStringLiteral("accounts_dep.vid_oper"), QStringLiteral("accounts_dep.frozen_vid_oper")},
        {QStringLiteral("accounts_dep.norm"), QStringLiteral("accounts_dep.frozen_norm")},
        // computed from the entries and the frozen products
        {QStringLiteral("accounts_dep.v_nom_s"), QStringLiteral("accounts_dep.frozen_v_nom_s")},
    };
    return relations;
}

namespace {
// A dollar sign counts as part of a word, so a name such as izdel$x stays one word and never
// matches izdel.
bool IsWordChar(QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$'); }

// Words that may follow a relation in a FROM list where no alias stands.
bool EndsRelation(const QString& word) {
    // AliasFollows uses this set: a word from it after a relation means no alias stands there, and
    // FreezeSql then adds the relation's short name. Any other word is taken as the alias.
    static const QSet<QString> words{
        QStringLiteral("where"),  QStringLiteral("on"),     QStringLiteral("join"),      QStringLiteral("left"),
        QStringLiteral("right"),  QStringLiteral("inner"),  QStringLiteral("full"),      QStringLiteral("cross"),
        QStringLiteral("natural"), QStringLiteral("using"), QStringLiteral("group"),     QStringLiteral("order"),
        QStringLiteral("having"), QStringLiteral("limit"),  QStringLiteral("offset"),    QStringLiteral("union"),
        QStringLiteral("intersect"), QStringLiteral("except"), QStringLiteral("window"), QStringLiteral("for"),
        QStringLiteral("fetch"),  QStringLiteral("returning"), QStringLiteral("tablesample"), QStringLiteral("set"),
    };
    return words.contains(word);
}

// The end of what starts at i when it is a literal, a quoted name or a comment, else i.
int SkipOpaque(const QString& s, int i) {
    const int n = s.size();
    const QChar c = s[i];
    const QChar next = i + 1 < n ? s[i + 1] : QChar();
    // A doubled quote is an escaped quote inside the same text, so 'it''s' is skipped whole. An
    // unterminated one runs to the end of the text.
    if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
        int j = i + 1;
        while (j < n) {
            if (s[j] == c) {
                if (j + 1 < n && s[j + 1] == c) { j += 2; continue; }  // doubled: part of it
                return j + 1;
            }
            ++j;
        }
        return n;
    }
    // The comment ends before its newline, which is then copied as ordinary text.
    if (c == QLatin1Char('-') && next == QLatin1Char('-')) {
        const int end = s.indexOf(QLatin1Char('\n'), i);
        return end < 0 ? n : end;
    }
    if (c == QLatin1Char('/') && next == QLatin1Char('*')) {
        const int end = s.indexOf(QStringLiteral("*/"), i + 2);
        return end < 0 ? n : end + 2;
    }
    return i;
}

int WordEnd(const QString& s, int i) {
    while (i < s.size() && IsWordChar(s[i])) ++i;
    return i;
}

// Whether an alias follows a relation that ends at i.
bool AliasFollows(const QString& s, int i) {
    while (i < s.size() && s[i].isSpace()) ++i;
    // A digit, a symbol or the end of the text means no alias. In "accounts_dep.izdel)" or
    // "accounts_dep.izdel, x" the short name is added.
    if (i >= s.size() || !IsWordChar(s[i]) || s[i].isDigit()) return false;
    const QString word = s.mid(i, WordEnd(s, i) - i).toLower();
    // "as" always starts an alias. In "accounts_dep.izdel where …" the word is in the set, so this
    // answers false.
    return word == QLatin1String("as") || !EndsRelation(word);
}
}  // namespace

// With ym 202403, "from accounts_dep.izdel i" becomes "from accounts_dep.frozen_izdel(202403) i",
// and "from accounts_dep.izdel where" becomes "from accounts_dep.frozen_izdel(202403) izdel
// where".
QString FreezeSql(const QString& sql, int ym) {
    QString out;
    out.reserve(sql.size() + 64);
    const int n = sql.size();
    int i = 0;
    while (i < n) {
        const int opaque = SkipOpaque(sql, i);
        if (opaque != i) {
            out += QStringView(sql).mid(i, opaque - i);
            i = opaque;
            continue;
        }
        // A word starts only at a word character that follows neither another word character nor a
        // point. The tail of x.accounts_dep.izdel or of a longer word is therefore copied a
        // character at a time and never starts a match.
        if (!IsWordChar(sql[i]) || (i > 0 && (IsWordChar(sql[i - 1]) || sql[i - 1] == QLatin1Char('.')))) {
            out += sql[i++];
            continue;
        }
        // a word, or a qualified name schema.name
        const int first = WordEnd(sql, i);
        int end = first;
        // At most one point is joined, giving schema.name. A bare word leaves end equal to first.
        if (end + 1 < n && sql[end] == QLatin1Char('.') && IsWordChar(sql[end + 1])) end = WordEnd(sql, end + 1);
        const QString name = sql.mid(i, end - i).toLower();
        // A name followed by a further point (accounts_dep.oper.id) or by an opening parenthesis
        // (a call) is not whole and stays unchanged.
        const bool whole = end == n || (sql[end] != QLatin1Char('.') && sql[end] != QLatin1Char('('));
        const FrozenRelation* match = nullptr;
        // Requiring end != first limits matches to qualified names, and every live name in the
        // list is qualified.
        if (whole && end != first)
            for (const FrozenRelation& r : FrozenRelations())
                if (r.live == name) match = &r;
        if (!match) {
            // An unmatched word is copied in its own letter case.
            out += QStringView(sql).mid(i, end - i);
            i = end;
            continue;
        }
        out += match->function + QLatin1Char('(') + QString::number(ym) + QLatin1Char(')');
        if (!AliasFollows(sql, end)) out += QLatin1Char(' ') + match->live.section(QLatin1Char('.'), 1);
        i = end;
    }
    return out;
}

// The installed statement asks the catalog, so a database without the frozen_month table answers 0
// instead of failing.
FreezeStatements::FreezeStatements()
    : closed(add("db.month_closed",
                 QStringLiteral("select count(*) as n from accounts_dep.month_lock where i_year=:y and i_mnth=:m"))),
      // a database whose month_close.sql predates the copies has no table of them
      installed(add("db.freeze_installed",
                    QStringLiteral("select count(*) as n from pg_class c join pg_namespace s on s.oid=c.relnamespace "
                                   "where s.nspname='accounts_dep' and c.relname='frozen_month'"))),
      kept(add("db.month_kept", QStringLiteral("select count(*) as n from accounts_dep.frozen_month where ym=:ym"))) {}

const FreezeStatements& FreezeSqlList() {
    static const FreezeStatements statements;
    return statements;
}

// The order matters: installed is asked before kept because kept reads accounts_dep.frozen_month,
// which may not exist.
MonthReading MonthReading::Of(Connection& conn, int year, int month) {
    Dataset closed(conn, FreezeSqlList().closed);
    closed.setParam(QStringLiteral("y"), year);
    closed.setParam(QStringLiteral("m"), month);
    closed.open();
    if (closed.field(QStringLiteral("n")).asInt64() == 0) return {};
    Dataset installed(conn, FreezeSqlList().installed);
    installed.open();
    if (installed.field(QStringLiteral("n")).asInt64() == 0) return {};
    // For 2024 and month 3 this gives 202403, the key of the frozen_month rows and the argument of
    // the functions.
    const int ym = year * 100 + month;
    Dataset kept(conn, FreezeSqlList().kept);
    kept.setParam(QStringLiteral("ym"), ym);
    kept.open();
    // A kept copy gives Frozen(ym). Otherwise the default, live reading is returned.
    return kept.field(QStringLiteral("n")).asInt64() > 0 ? Frozen(ym) : MonthReading();
}

}  // namespace db
