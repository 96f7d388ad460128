#include "windows/ui/Modal.h"
#include "windows/ui/Remember.h"

namespace ui {

namespace {
ModalHandler& Handler() {
    static ModalHandler h;
    return h;
}
}  // namespace

int ShowModal(QDialog* dialog) {
    // every window keeps its size, position and column widths per user
    RememberLayout(dialog, QString::fromLatin1(dialog->metaObject()->className()));
    if (Handler()) return Handler()(dialog);
    return dialog->exec();
}

ModalHandler SetModalHandler(ModalHandler handler) {
    ModalHandler old = std::move(Handler());
    Handler() = std::move(handler);
    return old;
}

}  // namespace ui
