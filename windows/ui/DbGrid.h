#pragma once
// A read-only grid over a dataset: whole-row selection, the current row follows the dataset's
// record number and the other way round.
#include "windows/ui/DatasetModel.h"

#include <QTableView>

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

signals:
    void rowDoubleClicked();

private:
    void followDataset();
    QMetaObject::Connection m_posConn;
    QMetaObject::Connection m_resetConn;
    DatasetModel* m_model;
    bool m_syncing = false;
};

}  // namespace ui
