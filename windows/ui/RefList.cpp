#include "windows/ui/RefList.h"
#include "db/Dataset.h"
#include "windows/ui/DbGrid.h"
#include "windows/ui/ListModes.h"
#include "windows/ui/Messages.h"
#include "windows/ui/SearchKeys.h"

#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>

namespace ui {

RefListWindow::RefListWindow(QWidget* parent) : QDialog(parent) {}

QPushButton* RefListWindow::NewButton(const QString& caption) {
    auto* b = new QPushButton(caption, this);
    b->setAutoDefault(false);
    return b;
}

void RefListWindow::InstallSearch(QLineEdit* box, bool lockCaret) {
    InstallSearchKeys(box, [this] { return ListRows(); }, lockCaret);
}

void RefListWindow::ApplySearch(const QString& filter) {
    db::Dataset* q = ListRows();
    if (filter.isEmpty()) {
        q->setFiltered(false);
        return;
    }
    q->setFilter(filter);
    q->setFiltered(true);
}

void RefListWindow::EnterReferenceMode(QPushButton* add, QPushButton* choose, QPushButton* del) {
    SetReferenceMode(add, choose, del);
    DBGrid1->setDataset(ListRows());
}

void RefListWindow::EnterPickMode(QPushButton* add, QPushButton* choose, QPushButton* del, QLineEdit* search,
                                  const std::function<void()>& searchChanged) {
    SetPickMode(add, choose, del);
    if (search) {
        search->setEnabled(true);
        search->clear();
        if (searchChanged) searchChanged();
    }
    DBGrid1->setDataset(ListRows());
}

bool RefListWindow::HasRow() const {
    const db::Dataset* q = ListRows();
    return q && q->isOpen() && !q->isEmpty();
}

void RefListWindow::ReturnToRow(int recNo) const {
    if (recNo >= 1 && HasRow()) ListRows()->setRecNo(recNo);
}

void RefListWindow::ReopenKeepingRow() const {
    const int recNo = ListRows()->recNo();
    ListRows()->reopen();
    ReturnToRow(recNo);
}

bool AskDelete(const QString& question) {
    return app::ShowMessage(question, QStringLiteral("Удаление"), app::MB_YESNO | app::MB_ICONQUESTION) == app::IDYES;
}

void RefListWindow::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    if (!e->spontaneous()) FormActivate();
}

}  // namespace ui
