/*
 * Gives every reference-book list its shared behaviour. The grid's Ins, Enter/F2 and Del keys
 * press the window's own buttons. The two modes set those buttons and point the grid at ListRows.
 * The search box filters the same dataset. A refresh or re-read returns to the row number that was
 * current. FormActivate runs whenever the program itself shows the window.
 */
#include "windows/ui/RefList.h"
#include "db/Dataset.h"
#include "windows/ui/DbGrid.h"
#include "windows/ui/Action.h"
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
    // A dialog's buttons are auto-default, so otherwise whichever one has focus would take Enter.
    // Here only the button the mode makes default does.
    b->setAutoDefault(false);
    return b;
}

void RefListWindow::InstallSearch(QLineEdit* box, bool lockCaret) {
    InstallSearchKeys(box, [this] { return ListRows(); }, lockCaret);
}

void RefListWindow::ApplySearch(const QString& filter) {
    db::Dataset* q = ListRows();
    // An empty filter turns filtering off rather than applying an empty expression.
    if (filter.isEmpty()) {
        q->setFiltered(false);
        return;
    }
    q->setFilter(filter);
    q->setFiltered(true);
}

void RefListWindow::ConnectListKeys(QPushButton* add, QPushButton* choose, QPushButton* del) {
    // Both modes call this, and a window may switch modes many times. Without the guard, each
    // switch would add connections and one key would press a button several times. The buttons of
    // the first call stay connected.
    if (m_keysConnected) return;
    m_keysConnected = true;
    // the grid's Ins, Enter/F2 and Del press the window's buttons, when they may be pressed
    const auto press = [](QPushButton* b) {
        // In picker mode add and delete are disabled, so the grid's Ins and Del do nothing there.
        if (b->isEnabled() && b->isVisible()) b->click();
    };
    connect(DBGrid1, &DbGrid::addRequested, this, [add, press] { press(add); });
    connect(DBGrid1, &DbGrid::changeRequested, this, [choose, press] { press(choose); });
    connect(DBGrid1, &DbGrid::deleteRequested, this, [del, press] { press(del); });
    connect(DBGrid1, &DbGrid::refreshRequested, this, [this] {
        // A refresh on a closed or absent dataset is ignored.
        if (ListRows() && ListRows()->isOpen()) RunAction([this] { ReopenKeepingRow(); });
    });
}

void RefListWindow::EnterReferenceMode(QPushButton* add, QPushButton* choose, QPushButton* del) {
    ConnectListKeys(add, choose, del);
    SetReferenceMode(add, choose, del);
    DBGrid1->setDataset(ListRows());
}

void RefListWindow::EnterPickMode(QPushButton* add, QPushButton* choose, QPushButton* del, QLineEdit* search,
                                  const std::function<void()>& searchChanged) {
    ConnectListKeys(add, choose, del);
    SetPickMode(add, choose, del);
    if (search) {
        search->setEnabled(true);
        search->clear();
        // The handler runs after the box is emptied, so the filter is dropped and the list starts
        // with every row.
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
    // The row number is read before the reopen, because the reopen moves the current row. Row 5
    // before the re-read is row 5 afterwards, when any rows came back.
    const int recNo = ListRows()->recNo();
    ListRows()->reopen();
    ReturnToRow(recNo);
}

bool AskDelete(const QString& question) {
    return app::ShowMessage(question, QStringLiteral("Удаление"), app::MB_YESNO | app::MB_ICONQUESTION | app::MB_DEFBUTTON2) ==
           app::IDYES;
}

void RefListWindow::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // Spontaneous shows come from the window system, for example when a minimized window is
    // restored. Only the program's own show runs FormActivate.
    if (!e->spontaneous()) FormActivate();
}

}  // namespace ui
