#include "windows/ui/DigitsOnly.h"

#include <QLineEdit>
#include <QRegularExpressionValidator>

namespace ui {
void MakeDigitsOnly(QLineEdit* edit) {
    // a validator refuses every other character, typed or pasted
    edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edit));
}
}  // namespace ui
