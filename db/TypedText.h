#pragma once
// Checks of a text a user typed into a card before it is stored: names hold printable characters
// only, no line breaks, tabs or other control characters.
#include <QString>

namespace db {

// True when the text holds a control character (NUL, tab, line feed, carriage return, ...), a line
// or paragraph separator, or half of a surrogate pair.
bool HasForbiddenChars(const QString& text);
// The refusal for the text of the field named (as the card labels it), or empty when the text may
// be stored: «Поле «ФИО» содержит недопустимые символы (...). Уберите их.»
QString TypedTextError(const QString& field, const QString& text);

}  // namespace db
