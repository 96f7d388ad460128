/*
 * The constructor builds the grid, the two buttons and a dataset over the given statement.
 * ShowRows binds and reopens that dataset for each showing and closes it once the modal dialog
 * returns. Choose hands the current row to the caller's take and closes the dialog according to
 * the outcome.
 */
#include "windows/ui/ChoiceDialog.h"
#include "db/Dataset.h"
#include "db/DbError.h"
#include "windows/ui/Action.h"
#include "windows/ui/DbGrid.h"
#include "windows/ui/DialogButtons.h"
#include "windows/ui/Messages.h"
#include "windows/ui/Modal.h"

#include <QPushButton>
#include <QVBoxLayout>
#include <tuple>

namespace ui {

ChoiceDialog::ChoiceDialog(QWidget* parent, db::Connection& conn, const QString& title, const QList<GridColumn>& columns,
                           const QString& sql)
    : QDialog(parent) {
    setWindowTitle(title);
    auto* root = new QVBoxLayout(this);
    m_grid = new DbGrid(this);
    m_grid->setColumns(columns);
    root->addWidget(m_grid, 1);
    std::tie(m_choose, m_exit) = AddDialogButtons(this, root, QStringLiteral("Выбрать"), QStringLiteral("Выход"));
    m_rows = new db::Dataset(conn, this);
    m_rows->setSql(sql);
    m_grid->setDataset(m_rows);
}

void ChoiceDialog::ShowRows(const std::function<void(db::Dataset& rows)>& bind) {
    // The dataset is closed first, so bind sets parameters on a closed dataset and each showing
    // reads afresh.
    m_rows->close();
    bind(*m_rows);
    if (!RunAction([&] { m_rows->open(); })) return;
    m_grid->setFocus();
    ShowModal(this);
    m_rows->close();
}

void ChoiceDialog::Choose(const std::function<bool(db::Dataset& rows)>& take) {
    // On a closed or empty list, the choice does nothing.
    if (!m_rows->isOpen() || m_rows->isEmpty()) return;
    try {
        // When take answers false, the dialog stays open and nothing is shown.
        if (!take(*m_rows)) return;
    } catch (const db::Refused& r) {
        ShowError(&r);  // the list stays open for another choice
        return;
    } catch (const std::exception& e) {
        ShowSaveError(e);
        reject();
        return;
    }
    accept();
}

}  // namespace ui
