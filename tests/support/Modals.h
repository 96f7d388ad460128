#pragma once
// Test support: plays the user's part in each modal window. Every window shown modally is recorded as
// "<class> <title>", the script runs on it, and it ends as rejected.
#include "windows/ui/Modal.h"

#include <QDialog>
#include <QStringList>
#include <functional>

namespace testsupport {

struct Modals {
    std::function<void(QDialog*)> onShow;
    QStringList shown;
    ui::ModalHandler prev;
    Modals() {
        prev = ui::SetModalHandler([this](QDialog* d) {
            shown << QString::fromLatin1(d->metaObject()->className()) + QLatin1Char(' ') + d->windowTitle();
            if (onShow) onShow(d);
            return int(QDialog::Rejected);
        });
    }
    ~Modals() { ui::SetModalHandler(std::move(prev)); }
    Modals(const Modals&) = delete;
    Modals& operator=(const Modals&) = delete;
};

}  // namespace testsupport
