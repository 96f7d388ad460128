/*
 * Tells whether text a user typed holds control characters, line or paragraph breaks or a stray
 * surrogate, and words the refusal that names the field.
 */
#include "db/TypedText.h"

namespace db {

bool HasForbiddenChars(const QString& text) {
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        // A lone half of a pair is not skipped here. It reaches the switch as Other_Surrogate and
        // is refused.
        if (c.isHighSurrogate() && i + 1 < n && text[i + 1].isLowSurrogate()) {
            ++i;  // a whole character outside the basic plane (an emoji, say)
            continue;
        }
        switch (c.category()) {
        case QChar::Other_Control:
        case QChar::Separator_Line:
        case QChar::Separator_Paragraph:
        case QChar::Other_Surrogate:
            return true;
        default:
            break;
        }
    }
    return false;
}

QString TypedTextError(const QString& field, const QString& text) {
    // Empty text has nothing to scan, so it passes.
    if (!HasForbiddenChars(text)) return {};
    return QStringLiteral("Поле «%1» содержит недопустимые символы (перевод строки, табуляцию или другие управляющие "
                          "символы). Уберите их.").arg(field);
}

}  // namespace db
