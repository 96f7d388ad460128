/*
 * Builds pieces written straight into SQL: dates in a fixed dd.MM.yyyy form inside to_date, string
 * literals with doubled quotes, texts escaped for LIKE, and decimal texts with the expected
 * separator.
 */
#include "db/SqlText.h"

namespace db {

QString DateText(const QDate& d) { return d.toString(QStringLiteral("dd.MM.yyyy")); }

QString DateLiteral(const QDate& d) {
    return QStringLiteral("to_date('") + DateText(d) + QStringLiteral("', 'DD.MM.YYYY')");
}

QString QuoteText(const QString& text) {
    QString t = text;
    t.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + t + QLatin1Char('\'');
}

QString EscapeLike(const QString& text) {
    QString out;
    for (const QChar c : text) {
        // 50% becomes 50\% and a_b becomes a\_b.
        if (c == QLatin1Char('%') || c == QLatin1Char('_') || c == QLatin1Char('\\')) out += QLatin1Char('\\');
        out += c;
    }
    return out;
}

QString NormalizeDecimal(const QString& text, QString& decimalSep) {
    qsizetype pos = text.indexOf(QLatin1Char(','));
    if (pos < 0) pos = text.indexOf(QLatin1Char('.'));
    // With no separator the text is returned as is and decimalSep is left untouched. "1,5" with an
    // empty decimalSep gives "1.5" and sets decimalSep to ".".
    if (pos < 0) return text;
    if (decimalSep.isEmpty()) decimalSep = QStringLiteral(".");
    QString out = text;
    out.replace(pos, 1, decimalSep);
    return out;
}

}  // namespace db
