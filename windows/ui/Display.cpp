/*
 * Turns stored values into screen text. Money goes through db::Decimal with two decimals, rounded
 * half away from zero, with grouped thousands. Dates show as dd.MM.yyyy, the acceptance status as
 * a word, and session names are put into Russian.
 */
#include "windows/ui/Display.h"
#include "core/journal/ShiftDay.h"
#include "db/Decimal.h"

#include <QLocale>

namespace ui {

namespace {
constexpr QChar kGroupSpace(0x202F);  // narrow no-break space

// "1234567,50" -> "1 234 567,50"; the sign and the decimals stay as they are.
QString Grouped(const QString& plain, QChar point) {
    // Traced for "-1234567,50": sign is 1, end is 8 at the comma, and out starts as ",50". Digits
    // are prepended from index 7 down to 1, with a space before every third, giving "1 234
    // 567,50", and then the sign goes back in front.
    const int sign = plain.startsWith(QLatin1Char('-')) ? 1 : 0;
    int end = plain.indexOf(point);
    if (end < 0) end = plain.size();
    QString out = plain.mid(end);
    for (int i = end, n = 0; i > sign; --i, ++n) {
        if (n && n % 3 == 0) out.prepend(kGroupSpace);
        out.prepend(plain[i - 1]);
    }
    return plain.left(sign) + out;
}
}  // namespace

QString MoneyText(const db::Decimal& value) {
    const QLocale loc;
    return Grouped(value.fixed(2, db::Rounding::HalfAwayFromZero, loc), loc.decimalPoint().at(0));
}

QString MoneyText(const QString& number) {
    const auto d = db::Decimal::Parse(number.trimmed());
    // A text that Decimal::Parse cannot read comes back unchanged.
    return d ? MoneyText(*d) : number;
}

QString StatusText(const QString& stored) {
    if (stored.isEmpty()) return stored;
    return journal::IsAccepted(stored) ? QStringLiteral("да") : QStringLiteral("нет");
}

QString SessionNamesInRussian(QString text) {
    static const std::pair<const char*, const char*> kNames[] = {
        {"tabel (administrators)", "Табель (администраторы)"}, {"tabel (foremen)", "Табель (мастера)"},
        {"tabel (planners)", "Табель (плановики)"},            {"tabel (warehouse)", "Табель (склад)"},
        {"tabel (command line)", "Табель (командная строка)"}, {"tabel (upgrade)", "Табель (подготовка базы)"},
    };
    // Each name is replaced everywhere it occurs, case-sensitively, in table order.
    for (const auto& [from, to] : kNames) text.replace(QLatin1String(from), QString::fromUtf8(to));
    return text;
}

QString CellText(const db::FieldValue& value, Shown shown) {
    if (value.isNull()) return QString();
    const QString dateFormat = QStringLiteral("dd.MM.yyyy");
    switch (shown) {
    case Shown::Money:
        switch (value.type()) {
        // a stored double becomes the exact decimal of its shortest text; exact texts are read as they are
        case db::FieldType::Float: {
            const auto d = db::Decimal::FromDouble(value.asFloat());
            // When FromDouble gives nothing, the value's own text is shown.
            return d ? MoneyText(*d) : value.displayText();
        }
        // Other types go through their text, which MoneyText leaves as it is when it is not a
        // number.
        default: return MoneyText(value.raw().toString());
        }
    case Shown::Date: {
        const QDate d = value.asDate();
        return d.isValid() ? d.toString(dateFormat) : value.displayText();
    }
    case Shown::Status: return StatusText(value.raw().toString().trimmed());
    case Shown::Auto: break;
    }
    switch (value.type()) {
    case db::FieldType::Date: return value.raw().toDate().toString(dateFormat);
    case db::FieldType::DateTime: {
        const QDateTime dt = value.raw().toDateTime();
        // A date-time at exactly midnight shows as the date alone.
        if (dt.time() == QTime(0, 0)) return dt.date().toString(dateFormat);
        return dt.toString(QStringLiteral("dd.MM.yyyy HH:mm"));
    }
    default: return value.displayText();
    }
}

}  // namespace ui
