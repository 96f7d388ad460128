#pragma once
// A read-only grid over a dataset: whole-row selection, the current row follows the dataset's
// record number and the other way round; a click on a heading sorts by that column (the dataset's own
// order until then); Tab leaves the grid; the list keys Ins, Enter/F2, Del and F5 ask for their actions.
#include "windows/ui/DatasetModel.h"

#include <QTableView>

class QSortFilterProxyModel;

namespace ui {

// Shows the declared columns on a grid: hidden ones hidden, each at its width.
void ApplyColumnWidths(QTableView* view, const QList<GridColumn>& columns);

class DbGrid : public QTableView {
    Q_OBJECT
public:
    explicit DbGrid(QWidget* parent = nullptr);
    DatasetModel* gridModel() const { return m_model; }
    void setDataset(db::Dataset* ds);
    db::Dataset* dataset() const { return m_model->dataset(); }
    void setColumns(const QList<GridColumn>& columns);
    // Shows or hides columns and applies widths after a change through gridModel()->column().
    void applyColumnLayout();
    // Text of a cell as shown (recNo 1-based).
    QString cellText(int recNo, int column) const;
    // Sorting by a click on a heading (on by default); off goes back to the dataset's order.
    void setSortable(bool on);
    // The record number (1-based) shown in the grid row `row` (0-based), as sorted.
    int recNoAt(int row) const;

signals:
    void rowDoubleClicked();
    // The list keys: Ins, Enter or F2, Del, F5. A key nobody listens to works as before (Enter reaches
    // the window's default button).
    void addRequested();
    void changeRequested();
    void deleteRequested();
    void refreshRequested();

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    void followDataset();
    QMetaObject::Connection m_posConn;
    QMetaObject::Connection m_resetConn;
    DatasetModel* m_model;
    QSortFilterProxyModel* m_sorted;
    bool m_syncing = false;
};

}  // namespace ui
