#pragma once
// Every modal window is shown through one call, so that a test can play the user's part
// without a real event loop blocking it.
#include <QDialog>
#include <functional>

namespace ui {

using ModalHandler = std::function<int(QDialog* dialog)>;

// Shows the dialog modally; answers its result (QDialog::Accepted or Rejected).
int ShowModal(QDialog* dialog);
// Installs a handler (a test's script); answers the previous one. An empty handler restores exec().
ModalHandler SetModalHandler(ModalHandler handler);

}  // namespace ui
