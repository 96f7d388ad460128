/*
 * Switch a list window's add, choose and delete buttons between the reference book and the picker.
 * Each call sets the caption, default and enabled state of all three, so either call may follow
 * the other.
 */
#include "windows/ui/ListModes.h"

#include <QPushButton>

namespace ui {

void SetReferenceMode(QPushButton* add, QPushButton* choose, QPushButton* del) {
    choose->setDefault(false);
    add->setDefault(true);
    choose->setText(QStringLiteral("Изменить"));
    choose->setEnabled(true);
    add->setEnabled(true);
    del->setEnabled(true);
}

void SetPickMode(QPushButton* add, QPushButton* choose, QPushButton* del) {
    choose->setText(QStringLiteral("Выбрать"));
    add->setDefault(false);
    choose->setDefault(true);
    choose->setEnabled(true);
    add->setEnabled(false);
    del->setEnabled(false);
}

}  // namespace ui
