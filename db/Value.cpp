/*
 * Turns a field's raw QVariant into display text in the default locale, and into integer, float,
 * date and date-time readings. Each reading picks its conversion by the field's declared type.
 */
#include "db/Value.h"

#include <QLocale>
#include <charconv>
#include <cmath>

namespace db {

namespace {
// "1234.500" -> "1234.5", "10.000" -> "10", "-0.0" -> "0"
QString TrimDecimal(QString t) {
    // Only plain decimal texts are trimmed. A text with an exponent such as "1.0e10" would change
    // its value if its zeros were cut.
    if (t.contains(QLatin1Char('.')) && !t.contains(QLatin1Char('e')) && !t.contains(QLatin1Char('E'))) {
        while (t.endsWith(QLatin1Char('0'))) t.chop(1);
        if (t.endsWith(QLatin1Char('.'))) t.chop(1);
    }
    if (t == QLatin1String("-0")) t = QStringLiteral("0");
    return t;
}
}  // namespace

QString DisplayText(const QVariant& v, FieldType t) {
    if (!v.isValid() || v.isNull()) return QString();
    const QLocale loc;
    switch (t) {
    case FieldType::Integer: return QString::number(v.toLongLong());
    case FieldType::Float: {
        QString s = loc.toString(v.toDouble(), 'g', 15);
        // A number the locale wrote with grouping, such as "1 234 567,5", becomes "1234567,5".
        s.remove(loc.groupSeparator());
        return s;
    }
    case FieldType::Decimal: {
        QString s = TrimDecimal(v.toString());
        // "1234.500" is shown as "1234,5" where the user's decimal point is a comma.
        return s.replace(QLatin1Char('.'), loc.decimalPoint());
    }
    case FieldType::Date: return loc.toString(v.toDate(), QLocale::ShortFormat);
    case FieldType::DateTime: {
        const QDateTime dt = v.toDateTime();
        // midnight shows as the date alone, other times with seconds
        if (dt.time() == QTime(0, 0)) return loc.toString(dt.date(), QLocale::ShortFormat);
        return loc.toString(dt.date(), QLocale::ShortFormat) + QLatin1Char(' ') + dt.time().toString(QStringLiteral("HH:mm:ss"));
    }
    default: return v.toString();
    }
}

qint64 FieldValue::asInt64() const {
    if (isNull()) return 0;
    switch (m_type) {
    case FieldType::Integer: return m_v.toLongLong();
    case FieldType::Float:
    // llround rounds halves away from zero, so 2.5 reads 3 and -2.5 reads -3.
    case FieldType::Decimal: return qint64(std::llround(asFloat()));
    default: {
        bool ok = false;
        const qint64 n = m_v.toString().trimmed().toLongLong(&ok);
        // Text that is not an integer is read as a number and rounded, so " 12.6 " gives 13. Text
        // that is neither reads as 0.
        return ok ? n : qint64(std::llround(m_v.toString().trimmed().toDouble()));
    }
    }
}

double FieldValue::asFloat() const {
    if (isNull()) return 0.0;
    if (m_type == FieldType::Integer) return double(m_v.toLongLong());
    if (m_type == FieldType::Float) return m_v.toDouble();
    const QString text = m_v.toString();
    // The length test keeps every copied character inside the 64-byte buffer.
    if (m_type == FieldType::Decimal && text.size() < 64) {
        // a decimal's digits read without the general number parser: the nearest double, as that
        // parser gives it, at a small part of its cost (the month check reads tens of thousands)
        char digits[64];
        qsizetype n = 0;
        for (const QChar c : text) {
            if (c.unicode() > 127) break;
            digits[n++] = char(c.unicode());
        }
        double value = 0;
        // A non-ASCII character stops the copy early. from_chars also rejects leading spaces and a
        // '+' sign. Such texts, and empty ones, fall through to the general parser below.
        if (n == text.size() && n > 0) {
            const auto [end, error] = std::from_chars(digits, digits + n, value);
            if (error == std::errc() && end == digits + n) return value;
        }
    }
    return text.trimmed().toDouble();
}

QString FieldValue::displayText() const { return DisplayText(m_v, m_type); }

QDate FieldValue::asDate() const {
    if (m_type == FieldType::DateTime) return m_v.toDateTime().date();
    if (m_type == FieldType::Date) return m_v.toDate();
    // Other types use the text's first ten characters, the yyyy-MM-dd part of an ISO date or
    // timestamp.
    return QDate::fromString(m_v.toString().left(10), Qt::ISODate);
}

QDateTime FieldValue::asDateTime() const {
    if (m_type == FieldType::DateTime) return m_v.toDateTime();
    // A date reads as the start of its day in local time.
    if (m_type == FieldType::Date) return m_v.toDate().startOfDay();
    return QDateTime::fromString(m_v.toString(), Qt::ISODate);
}

}  // namespace db
