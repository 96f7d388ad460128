#pragma once
// Real message boxes behind app::ShowMessage: the flag numbers pick the buttons and the icon.
namespace ui {
// Installs the handler that shows QMessageBox windows.
void InstallMessageBoxes();
}
