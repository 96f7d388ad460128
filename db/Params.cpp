/*
 * Turns :name markers into driver markers and binds the named values to them. ParseNamedParams
 * copies literals, quoted names, comments and :: casts as they stand, and records each marker's
 * lower-case name in order. Params keeps values by lower-case name, and bind walks that order, so
 * a name used twice is bound twice. bind returns the buffers holding the bound memory, which must
 * stay alive until the statement has run.
 */
#include "db/Params.h"
#include "db/DbError.h"
#include "db/Odbc.h"

#include <deque>

namespace db {

ParsedStatement ParseNamedParams(const QString& sql, ParamMarkers markers) {
    ParsedStatement out;
    QStringList numbered;  // the distinct names in the order they first appear
    const qsizetype n = sql.size();
    auto isNameStart = [](QChar c) { return c.isLetter() || c == QLatin1Char('_'); };
    auto isNameChar = [](QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_'); };
    qsizetype i = 0;
    while (i < n) {
        const QChar c = sql[i];
        // An unterminated text leaves j at n, and mid then copies the rest of the text.
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {  // literal or quoted identifier; doubled quote escapes
            qsizetype j = i + 1;
            while (j < n) {
                if (sql[j] == c) {
                    if (j + 1 < n && sql[j + 1] == c) { j += 2; continue; }
                    break;
                }
                ++j;
            }
            out.text += sql.mid(i, j + 1 - i);
            i = j + 1;
        } else if (c == QLatin1Char('-') && i + 1 < n && sql[i + 1] == QLatin1Char('-')) {
            qsizetype j = sql.indexOf(QLatin1Char('\n'), i);
            if (j < 0) j = n;
            out.text += sql.mid(i, j - i);
            i = j;
        } else if (c == QLatin1Char('/') && i + 1 < n && sql[i + 1] == QLatin1Char('*')) {
            qsizetype j = sql.indexOf(QLatin1String("*/"), i + 2);
            j = j < 0 ? n : j + 2;
            out.text += sql.mid(i, j - i);
            i = j;
        } else if (c == QLatin1Char(':') && i + 1 < n && sql[i + 1] == QLatin1Char(':')) {
            out.text += QLatin1String("::");
            i += 2;
        } else if (c == QLatin1Char(':') && i + 1 < n && isNameStart(sql[i + 1])) {
            qsizetype j = i + 1;
            while (j < n && isNameChar(sql[j])) ++j;
            // Lowered, so :ID and :id are the same parameter.
            const QString name = sql.mid(i + 1, j - i - 1).toLower();
            out.order << name;
            if (markers == ParamMarkers::Question) {
                out.text += QLatin1Char('?');
            } else {
                // A name reuses its first number: "a=:x or b=:y or c=:x" gives $1, $2, $1, while
                // order still lists x, y, x.
                if (!numbered.contains(name)) numbered << name;
                out.text += QLatin1Char('$') + QString::number(numbered.indexOf(name) + 1);
            }
            i = j;
        } else {
            out.text += c;
            ++i;
        }
    }
    return out;
}

// Setting a name again replaces its value in place, so the vector keeps first-set order. Lookups
// are linear.
void Params::set(const QString& name, const QVariant& value) {
    const QString key = name.toLower();
    for (auto& [k, v] : m_values)
        if (k == key) { v = value; return; }
    m_values.emplace_back(key, value);
}

bool Params::has(const QString& name) const {
    const QString key = name.toLower();
    for (const auto& kv : m_values)
        if (kv.first == key) return true;
    return false;
}

QVariant Params::value(const QString& name) const {
    const QString key = name.toLower();
    for (const auto& kv : m_values)
        if (kv.first == key) return kv.second;
    // An unset name answers an invalid QVariant. bind asks has first, so a name set to null is
    // told apart from a missing one.
    return {};
}

// Deques, because emplace_back on a deque never moves existing elements, so each address already
// bound stays valid as later parameters are added.
struct Params::Buffers {
    std::deque<QString> texts;
    std::deque<SQLBIGINT> ints;
    std::deque<SQLDOUBLE> doubles;
    std::deque<SQL_TIMESTAMP_STRUCT> stamps;
    std::deque<SQLLEN> lens;
};

// Parameter numbers start at 1 and follow order. A name without a value throws UsageError before
// it is bound.
std::shared_ptr<Params::Buffers> Params::bind(SQLHSTMT st, const QStringList& order) const {
    auto b = std::make_shared<Buffers>();
    SQLUSMALLINT no = 0;
    for (const QString& name : order) {
        ++no;
        if (!has(name)) throw UsageError(QStringLiteral("Параметр :%1 не задан").arg(name));
        const QVariant v = value(name);
        SQLLEN& ind = b->lens.emplace_back(0);
        SQLRETURN rc;
        const int tid = v.typeId();
        // An invalid or null value is bound as a null wide text of size 1, whatever type the
        // statement expects.
        if (!v.isValid() || v.isNull()) {
            ind = SQL_NULL_DATA;
            rc = SQLBindParameter(st, no, SQL_PARAM_INPUT, SQL_C_WCHAR, SQL_WVARCHAR, 1, 0, nullptr, 0, &ind);
        } else if (tid == QMetaType::Int || tid == QMetaType::LongLong || tid == QMetaType::UInt ||
                   tid == QMetaType::Short || tid == QMetaType::Bool) {
            // Integer kinds, bool included, go as 64-bit values, with true as 1.
            SQLBIGINT& x = b->ints.emplace_back(v.toLongLong());
            rc = SQLBindParameter(st, no, SQL_PARAM_INPUT, SQL_C_SBIGINT, SQL_BIGINT, 0, 0, &x, 0, &ind);
        } else if (tid == QMetaType::Double || tid == QMetaType::Float) {
            SQLDOUBLE& x = b->doubles.emplace_back(v.toDouble());
            rc = SQLBindParameter(st, no, SQL_PARAM_INPUT, SQL_C_DOUBLE, SQL_DOUBLE, 0, 0, &x, 0, &ind);
        } else if (tid == QMetaType::QDate || tid == QMetaType::QDateTime) {
            // A QDate becomes midnight of that day. Column size 23 with 3 decimals fits yyyy-mm-dd
            // hh:mm:ss.fff.
            const QDateTime dt = tid == QMetaType::QDate ? v.toDate().startOfDay() : v.toDateTime();
            SQL_TIMESTAMP_STRUCT& ts = b->stamps.emplace_back();
            ts.year = SQLSMALLINT(dt.date().year());
            ts.month = SQLUSMALLINT(dt.date().month());
            ts.day = SQLUSMALLINT(dt.date().day());
            ts.hour = SQLUSMALLINT(dt.time().hour());
            ts.minute = SQLUSMALLINT(dt.time().minute());
            ts.second = SQLUSMALLINT(dt.time().second());
            // The fraction is in nanoseconds, so 250 ms gives 250000000.
            ts.fraction = SQLUINTEGER(dt.time().msec()) * 1000000u;
            rc = SQLBindParameter(st, no, SQL_PARAM_INPUT, SQL_C_TYPE_TIMESTAMP, SQL_TYPE_TIMESTAMP, 23, 3, &ts,
                                  sizeof ts, &ind);
        } else {
            // Every other type goes as its toString text.
            QString& s = b->texts.emplace_back(v.toString());
            // the server keeps no NUL in a text: the driver would cut the text there without a word
            if (s.contains(QChar(0)))
                throw UsageError(QStringLiteral("Текст содержит недопустимый символ (NUL). Уберите его и повторите."));
            // The indicator is the byte length of the UTF-16 text: 5 characters give 10.
            ind = SQLLEN(s.size() * 2);
            // The column size is at least 1, so an empty text still binds with length 0.
            rc = SQLBindParameter(st, no, SQL_PARAM_INPUT, SQL_C_WCHAR, SQL_WVARCHAR, SQLULEN(qMax<qsizetype>(s.size(), 1)), 0,
                                  const_cast<ushort*>(s.utf16()), ind, &ind);
        }
        // Each binding is checked at once, so a failure names the parameter's call rather than
        // surfacing at execution.
        CheckOdbc(rc, SQL_HANDLE_STMT, st, "SQLBindParameter");
    }
    return b;
}

}  // namespace db
