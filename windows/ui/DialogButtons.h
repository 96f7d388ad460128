#pragma once
// The button bar of a card or a small dialog: a default button that confirms (Enter) and a
// cancel button (Esc) that closes the dialog without writing anything.
#include <QString>
#include <utility>

class QBoxLayout;
class QDialog;
class QPushButton;

namespace ui {
// Adds the bar to the layout; answers the confirming and the cancelling button.
std::pair<QPushButton*, QPushButton*> AddDialogButtons(QDialog* dialog, QBoxLayout* layout, const QString& confirm,
                                                       const QString& cancel = QStringLiteral("Отмена"));
}  // namespace ui
