#include "windows/ui/Modal.h"

namespace ui {

namespace {
ModalHandler& Handler() {
    static ModalHandler h;
    return h;
}
}  // namespace

int ShowModal(QDialog* dialog) {
    if (Handler()) return Handler()(dialog);
    return dialog->exec();
}

ModalHandler SetModalHandler(ModalHandler handler) {
    ModalHandler old = std::move(Handler());
    Handler() = std::move(handler);
    return old;
}

}  // namespace ui
