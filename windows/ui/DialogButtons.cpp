/*
 * Appends a right-aligned bar with a confirming and a cancelling button to the given layout.
 */
#include "windows/ui/DialogButtons.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QPushButton>

namespace ui {

std::pair<QPushButton*, QPushButton*> AddDialogButtons(QDialog* dialog, QBoxLayout* layout, const QString& confirm,
                                                       const QString& cancel) {
    auto* bar = new QHBoxLayout;
    auto* ok = new QPushButton(confirm, dialog);
    auto* no = new QPushButton(cancel, dialog);
    ok->setDefault(true);
    // Focusing the cancel button does not take Enter from the confirming one.
    no->setAutoDefault(false);
    bar->addStretch();
    bar->addWidget(ok);
    bar->addWidget(no);
    layout->addLayout(bar);
    // Only cancel is wired; the caller connects the returned confirming button.
    QObject::connect(no, &QPushButton::clicked, dialog, &QDialog::reject);
    return {ok, no};
}

}  // namespace ui
