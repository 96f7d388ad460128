#pragma once
// The shape of a choice dialog: a grid over rows read for the occasion, "Выбрать" (also a double
// click) and "Выход"; the chosen row is handed to the core, and the dialog closes once it is taken.
#include "windows/ui/DatasetModel.h"

#include <QDialog>
#include <functional>

class QPushButton;
namespace db {
class Connection;
class Dataset;
}  // namespace db

namespace ui {

class DbGrid;

class ChoiceDialog : public QDialog {
    Q_OBJECT
protected:
    // The grid with its columns over a dataset of the statement sql, and the two buttons.
    ChoiceDialog(QWidget* parent, db::Connection& conn, const QString& title, const QList<GridColumn>& columns,
                 const QString& sql);

    DbGrid* ChoiceGrid() const { return m_grid; }
    QPushButton* ChooseButton() const { return m_choose; }
    QPushButton* ExitButton() const { return m_exit; }
    db::Dataset* ChoiceRows() const { return m_rows; }

    // The rows read with their parameters (bind) and the dialog shown modally; the rows are let go
    // after. A read that fails is shown and the dialog is not.
    void ShowRows(const std::function<void(db::Dataset& rows)>& bind);
    // The choice of the current row: take answers whether the row was taken (the dialog then closes
    // accepted). A refusal is shown and the list stays open for another choice; any other failure
    // is shown as a failed save and the dialog closes.
    void Choose(const std::function<bool(db::Dataset& rows)>& take);

private:
    DbGrid* m_grid;
    QPushButton *m_choose, *m_exit;
    db::Dataset* m_rows;
};

}  // namespace ui
