#pragma once
// What a user expects the program to keep between runs, per login: each window's size and position,
// its grids' column widths, and the last month and year a sheet showed.
#include "core/timesheets/SheetMonth.h"

#include <QString>

class QDialog;
class QWidget;

namespace ui {

// The login whose settings are read and written from now on (empty before anyone signed in).
void SetSettingsUser(const QString& login);
// The file the settings go to (a test's own); empty goes back to the program's settings. An
// application without an organization name (a tool) keeps nothing unless given a file.
void SetSettingsFile(const QString& path);

// Restores the window's geometry and column widths when it is shown and keeps them when it is hidden;
// key names the window. Installing twice does nothing more.
void RememberLayout(QWidget* window, const QString& key);

// A window of lists that the user may size: opened at width × height, no smaller than two thirds of it,
// with a size grip and the maximize button.
void Resizable(QDialog* window, int width, int height);

// The month a sheet showed last, or fallback when none is kept.
timesheets::SheetMonth LastMonth(const timesheets::SheetMonth& fallback);
void KeepMonth(const timesheets::SheetMonth& m);

}  // namespace ui
