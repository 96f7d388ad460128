#pragma once
// How the windows show values: money with grouped thousands and two decimals, other numbers with the
// decimal comma, dates as dd.MM.yyyy, the acceptance status in Russian words. For the screen only:
// workbooks and CSV keep their own formats.
#include "db/Value.h"

#include <QString>

namespace db { class Decimal; }

namespace ui {

// What a grid column shows its values as.
enum class Shown {
    Auto,    // numbers with the user's decimal separator, dates dd.MM.yyyy, a date-time with hh:mm
    Money,   // "1 203,75": thousands grouped, two decimals, rounded half away from zero
    Date,    // the date alone, also of a date-time
    Status,  // the stored acceptance word shown as "да" / "нет"
};

// Thousands grouped by a narrow no-break space, the user's decimal separator, two decimals; a text
// that is not a number comes back as it is.
QString MoneyText(const QString& number);
QString MoneyText(const db::Decimal& value);
// "да" for an accepted entry's stored status, "нет" for the others; empty stays empty.
QString StatusText(const QString& stored);
// The program's session names as the database keeps them ("tabel (foremen)", ASCII there) in Russian
// words ("Табель (мастера)"), wherever they occur in the text.
QString SessionNamesInRussian(QString text);
// The text a grid shows for a value.
QString CellText(const db::FieldValue& value, Shown shown = Shown::Auto);

}  // namespace ui
