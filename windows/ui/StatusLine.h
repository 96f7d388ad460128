#pragma once
// A line at the foot of a window that says what the last action did ("Записано", the rows written,
// the file of an export); it is made on first use.
#include <QString>

class QLabel;
class QWidget;

namespace ui {

void ShowStatus(QWidget* window, const QString& text);
// The window's status line, or nullptr before anything was shown in it.
QLabel* StatusLineOf(const QWidget* window);

}  // namespace ui
