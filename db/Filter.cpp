/*
 * Parses a filter expression into a list of conditions and tests rows against them. Parse scans
 * the text once with an index shared by small lambdas: field name, operator, quoted text or
 * number, then "and" before the next condition. Any failure throws UsageError naming the
 * expression. A like pattern is compiled once at parse time to an anchored, case-insensitive
 * regular expression. matches asks the caller's lookup for each field and requires every
 * condition, so an empty filter matches every row; the helpers build quoted like conditions from a
 * search box's text.
 */
#include "db/Filter.h"
#include "db/DbError.h"

namespace db {

namespace {
// Built per code point, not per UTF-16 unit: escaping the two halves of a surrogate pair apart
// would break the pattern, and "_" must stand for one whole character.
QRegularExpression LikeToRegex(const QString& pattern) {
    // Anchored at both ends because LIKE must match the whole value: a_% becomes ^a..*$.
    QString rx = QStringLiteral("^");
    bool escaped = false;
    const qsizetype n = pattern.size();
    for (qsizetype i = 0; i < n; ++i) {
        QString ch = pattern.mid(i, 1);
        // The i++ inside mid steps past the low half; the loop's ++i then moves on to the next
        // character.
        if (pattern[i].isHighSurrogate() && i + 1 < n && pattern[i + 1].isLowSurrogate()) ch = pattern.mid(i++, 2);
        else if (pattern[i].isSurrogate()) ch = QChar(QChar::ReplacementCharacter);  // half a pair alone would spoil the pattern
        // Only the first unit is needed to recognise the wildcards and the backslash, which are
        // all single units; a pair's full text stays in ch for escaping.
        const QChar c = ch.at(0);
        if (escaped) {  // a backslash makes the next character stand for itself
            rx += QRegularExpression::escape(ch);
            escaped = false;
        } else if (c == QLatin1Char('\\')) escaped = true;
        else if (c == QLatin1Char('%') || c == QLatin1Char('*')) rx += QLatin1String(".*");
        else if (c == QLatin1Char('_')) rx += QLatin1Char('.');
        else rx += QRegularExpression::escape(ch);
    }
    if (escaped) rx += QRegularExpression::escape(QStringLiteral("\\"));  // a backslash at the end is itself
    rx += QLatin1Char('$');
    // DotMatchesEverything lets % and _ also cover line breaks inside a value.
    return QRegularExpression(rx, QRegularExpression::CaseInsensitiveOption |
                                      QRegularExpression::DotMatchesEverythingOption |
                                      QRegularExpression::UseUnicodePropertiesOption);
}

// The search text with the filter's wildcards and its escape character escaped.
QString EscapeFilterLike(const QString& text) {
    QString out;
    // Example: 50%_a becomes 50\%\_a, which LikeToRegex reads back as five literal characters.
    for (const QChar c : text) {
        if (c == QLatin1Char('%') || c == QLatin1Char('*') || c == QLatin1Char('_') || c == QLatin1Char('\\'))
            out += QLatin1Char('\\');
        out += c;
    }
    return out;
}
}  // namespace

QString SearchText(const QString& typed) {
    // Trailing blanks are kept, so a space typed after a word still narrows the match.
    qsizetype i = 0;
    while (i < typed.size() && typed[i].isSpace()) ++i;
    return typed.mid(i);
}

QString FilterLikePrefix(const QString& field, const QString& text) {
    // One unescaped % follows the escaped text; FilterLiteral then doubles quotes, so "Ив" gives
    // field like 'Ив%'.
    return field + QStringLiteral(" like ") + FilterLiteral(EscapeFilterLike(SearchText(text)) + QLatin1Char('%'));
}

QString FilterLikeContains(const QString& field, const QString& text) {
    return field + QStringLiteral(" like ") +
           FilterLiteral(QLatin1Char('%') + EscapeFilterLike(SearchText(text)) + QLatin1Char('%'));
}

QString FilterLiteral(const QString& text) {
    QString t = text;
    t.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + t + QLatin1Char('\'');
}

Filter Filter::Parse(const QString& expr) {
    Filter f;
    const qsizetype n = expr.size();
    qsizetype i = 0;
    // fail never returns: it throws, so each check that calls it ends the parse.
    auto fail = [&](const QString& why) {
        throw UsageError(QStringLiteral("Ошибка в условии отбора «%1»: %2").arg(expr, why));
    };
    auto skipWs = [&] { while (i < n && expr[i].isSpace()) ++i; };
    auto word = [&] {
        const qsizetype s = i;
        while (i < n && (expr[i].isLetterOrNumber() || expr[i] == QLatin1Char('_') || expr[i] == QLatin1Char('.'))) ++i;
        return expr.mid(s, i - s);
    };
    skipWs();
    // An expression of blanks only gives an empty filter, which matches every row.
    if (i >= n) return f;
    for (;;) {
        skipWs();
        Cond c;
        c.field = word();
        if (c.field.isEmpty()) fail(QStringLiteral("ожидалось имя поля"));
        skipWs();
        // Two-character operators are tested before their one-character prefixes, so <= is not
        // read as < followed by =.
        if (expr.mid(i, 2) == QLatin1String("<>") || expr.mid(i, 2) == QLatin1String("!=")) { c.op = Op::Ne; i += 2; }
        else if (expr.mid(i, 2) == QLatin1String("<=")) { c.op = Op::Le; i += 2; }
        else if (expr.mid(i, 2) == QLatin1String(">=")) { c.op = Op::Ge; i += 2; }
        else if (i < n && expr[i] == QLatin1Char('=')) { c.op = Op::Eq; ++i; }
        else if (i < n && expr[i] == QLatin1Char('<')) { c.op = Op::Lt; ++i; }
        else if (i < n && expr[i] == QLatin1Char('>')) { c.op = Op::Gt; ++i; }
        else if (word().compare(QLatin1String("like"), Qt::CaseInsensitive) == 0) c.op = Op::Like;
        else fail(QStringLiteral("ожидалось сравнение"));
        skipWs();
        // A quoted value marks the condition as text; two quotes inside stand for one, as
        // FilterLiteral writes them.
        if (i < n && expr[i] == QLatin1Char('\'')) {
            c.isText = true;
            ++i;
            for (;;) {
                if (i >= n) fail(QStringLiteral("нет закрывающей кавычки"));
                if (expr[i] == QLatin1Char('\'')) {
                    if (i + 1 < n && expr[i + 1] == QLatin1Char('\'')) { c.text += QLatin1Char('\''); i += 2; continue; }
                    ++i;
                    break;
                }
                c.text += expr[i++];
            }
        } else {
            const qsizetype s = i;
            if (i < n && (expr[i] == QLatin1Char('-') || expr[i] == QLatin1Char('+'))) ++i;
            while (i < n && (expr[i].isDigit() || expr[i] == QLatin1Char('.'))) ++i;
            bool ok = false;
            c.text = expr.mid(s, i - s);
            c.number = c.text.toDouble(&ok);
            if (!ok) fail(QStringLiteral("ожидалось значение"));
        }
        // Compiled here once rather than for each row tested.
        if (c.op == Op::Like) c.like = LikeToRegex(c.text);
        f.m_conds.push_back(std::move(c));
        skipWs();
        if (i >= n) break;
        // After a condition only the end or the word and may follow; anything else, or included,
        // fails.
        if (word().compare(QLatin1String("and"), Qt::CaseInsensitive) != 0) fail(QStringLiteral("ожидалось and"));
    }
    return f;
}

QStringList Filter::fieldNames() const {
    QStringList out;
    for (const Cond& c : m_conds) out << c.field;
    return out;
}

bool Filter::matches(const std::function<FieldValue(const QString&)>& lookup) const {
    for (const Cond& c : m_conds) {
        const FieldValue v = lookup(c.field);
        if (c.op == Op::Like) {
            // A null never satisfies like; any other value is matched through its raw value as
            // text.
            if (v.isNull() || !c.like.match(v.raw().toString()).hasMatch()) return false;
            continue;
        }
        int cmp;
        const bool numeric = v.type() == FieldType::Integer || v.type() == FieldType::Float || v.type() == FieldType::Decimal;
        if (v.isNull()) return false;  // null satisfies no comparison, as in SQL
        // A numeric field against an unquoted value compares as doubles. Otherwise the two compare
        // as text, a non-text field through its displayText, by code units: id>'10' holds for 9,
        // since "9" sorts after "10". A text field against an unquoted number compares with the
        // number as typed.
        if (numeric && !c.isText) {
            const double a = v.asFloat();
            cmp = a < c.number ? -1 : (a > c.number ? 1 : 0);
        } else {
            const QString a = v.type() == FieldType::Text ? v.raw().toString() : v.displayText();
            cmp = a.compare(c.text);
        }
        bool ok = false;
        switch (c.op) {
        case Op::Eq: ok = cmp == 0; break;
        case Op::Ne: ok = cmp != 0; break;
        case Op::Lt: ok = cmp < 0; break;
        case Op::Gt: ok = cmp > 0; break;
        case Op::Le: ok = cmp <= 0; break;
        case Op::Ge: ok = cmp >= 0; break;
        // Like was handled above and never reaches the switch.
        case Op::Like: break;
        }
        if (!ok) return false;
    }
    return true;
}

}  // namespace db
