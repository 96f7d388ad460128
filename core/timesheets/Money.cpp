/*
 * Converts decimal text and field values to whole kopecks and formats kopecks back with the
 * locale's decimal separator. Parsing rounds anything past two decimals, sending exact halves to
 * the even kopeck.
 */
#include "core/timesheets/Money.h"
#include "db/Value.h"

#include <QRegularExpression>

namespace timesheets {

std::optional<Money> Money::Parse(const QString& text) {
    static const QRegularExpression rx(QStringLiteral("^\\s*([-+]?)(\\d*)(?:\\.(\\d*))?\\s*$"));
    const QRegularExpressionMatch m = rx.match(text);
    // A lone sign or point matches the pattern but has no digits, so it is refused.
    if (!m.hasMatch() || (m.captured(2).isEmpty() && m.captured(3).isEmpty())) return std::nullopt;
    if (m.captured(2).size() > 15) return std::nullopt;  // beyond what kopecks in 64 bits hold safely
    const bool negative = m.captured(1) == QLatin1String("-");
    const QString frac = m.captured(3);
    // Example: "12.345" gives 1200 + 30 + 4 = 1234 before the rest "5" is looked at.
    qint64 k = m.captured(2).toLongLong() * 100 + (frac.size() > 0 ? frac.at(0).digitValue() * 10 : 0) +
               (frac.size() > 1 ? frac.at(1).digitValue() : 0);
    if (frac.size() > 2) {
        // the rest decides: above a half rounds up, exactly a half goes to the even kopeck
        const QString rest = frac.mid(2);
        const int first = rest.at(0).digitValue();
        const bool moreAfter = rest.mid(1).contains(QRegularExpression(QStringLiteral("[1-9]")));
        if (first > 5 || (first == 5 && (moreAfter || k % 2 == 1))) ++k;
    }
    // The sign is applied after rounding the magnitude, so "-0.125" gives -12 and "-0.135" gives
    // -14, mirroring the positive values.
    return Kopecks(negative ? -k : k);
}

Money Money::Of(const db::FieldValue& v) {
    if (v.isNull()) return Money();
    switch (v.type()) {
    case db::FieldType::Integer: return Kopecks(v.asInt64() * 100);
    // A float goes through six fixed decimals, which Parse then rounds to kopecks; text that does
    // not parse becomes 0.
    case db::FieldType::Float: return Parse(QString::number(v.asFloat(), 'f', 6)).value_or(Money());
    default: return Parse(v.raw().toString()).value_or(Money());
    }
}

QString Money::fixed(const QLocale& locale) const {
    // Works on the magnitude so the kopeck digits never carry a sign: -5 kopecks gives "-0,05".
    const qint64 a = m_kopecks < 0 ? -m_kopecks : m_kopecks;
    QString s = QString::number(a / 100) + locale.decimalPoint() + QStringLiteral("%1").arg(a % 100, 2, 10, QLatin1Char('0'));
    return m_kopecks < 0 ? QLatin1Char('-') + s : s;
}

QString Money::general(const QLocale& locale) const {
    QString s = fixed(locale);
    while (s.endsWith(QLatin1Char('0'))) s.chop(1);
    if (s.endsWith(locale.decimalPoint())) s.chop(locale.decimalPoint().size());
    return s == QLatin1String("-0") ? QStringLiteral("0") : s;
}

}  // namespace timesheets
