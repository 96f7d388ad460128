#pragma once
// Edit boxes that take only the digits 0 to 9 (and Backspace): unsigned integers or nothing.
class QLineEdit;
namespace ui {
void MakeDigitsOnly(QLineEdit* edit);
}
