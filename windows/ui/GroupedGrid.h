#pragma once
// A read-only grid over a dataset whose rows are grouped by a column: each group opens with a heading
// row (the group's value) and closes with a footer row ("ИТОГО:" under a chosen column and the exact
// sums of chosen money columns). Whole rows are selected; the current record follows the dataset's.
#include "core/timesheets/SheetMonth.h"
#include "windows/ui/DatasetModel.h"

#include <QAbstractTableModel>
#include <QTableView>
#include <vector>

namespace ui {

class GroupedModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum class RowKind { Heading, Record, Footer };

    explicit GroupedModel(QObject* parent = nullptr);
    void setDataset(db::Dataset* ds);
    db::Dataset* dataset() const { return m_ds; }
    void setColumns(QList<GridColumn> columns);
    const QList<GridColumn>& columns() const { return m_cols; }
    GridColumn& column(int i) { return m_cols[i]; }
    int columnOf(const QString& field) const;  // -1 when no column shows the field
    // Rows are grouped by groupField; each footer shows label under labelField and the sums of sumFields.
    void setGrouping(const QString& groupField, const QString& labelField, const QString& label, const QStringList& sumFields);
    // Counts each combination of these fields once per group in the sums: rows that repeat the same
    // money (a worker's month in the group, shown on a row per kind) add it once.
    void setSumOncePer(const QStringList& keyFields);
    // The drawing of record cells (recNo 1-based; column indexes the declared columns).
    void setStyleHook(DatasetModel::StyleHook hook) { m_style = std::move(hook); }
    void headersChanged();

    int groupCount() const { return int(m_groups.size()); }
    QString groupTitle(int group) const { return m_groups[group].title; }
    // A group's exact sum of one of the sum fields.
    db::Decimal groupSum(int group, const QString& field) const;
    RowKind rowKind(int row) const { return m_rows[row].kind; }
    int groupOf(int row) const { return m_rows[row].group; }
    int recNoAt(int row) const { return m_rows[row].recNo; }  // 0 on headings and footers
    int rowOfRecNo(int recNo) const;                            // -1 when not shown

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    struct Row {
        RowKind kind;
        int group;
        int recNo;
    };
    struct Group {
        QString title;
        std::vector<db::Decimal> sums;  // in the order of m_sumFields
    };
    void rebuild();
    CellStyle recordStyle(int recNo, int column) const;
    QString footerText(int group, int column) const;

    db::Dataset* m_ds = nullptr;
    QMetaObject::Connection m_resetConn;
    QList<GridColumn> m_cols;
    QString m_groupField, m_labelField, m_label;
    QStringList m_sumFields;
    QStringList m_onceKeys;
    DatasetModel::StyleHook m_style;
    std::vector<Row> m_rows;
    std::vector<Group> m_groups;
};

class GroupedGrid : public QTableView {
    Q_OBJECT
public:
    explicit GroupedGrid(QWidget* parent = nullptr);
    GroupedModel* gridModel() const { return m_model; }
    void setDataset(db::Dataset* ds);
    db::Dataset* dataset() const { return m_model->dataset(); }
    void setColumns(const QList<GridColumn>& columns);
    // Shows or hides columns and applies widths after a change through gridModel()->column().
    void applyColumnLayout();
    // Text of a grid row as shown (row 0-based, headings and footers included).
    QString cellText(int row, int column) const;

private:
    void followDataset();
    void spanHeadings();
    GroupedModel* m_model;
    QMetaObject::Connection m_posConn;
    bool m_syncing = false;
};

// The day columns of a grouped grid whose day 1 is the column firstDay: weekend titles red, titles
// beyond the month silver; those columns hidden (hideBeyond) or kept in place.
void PaintDayColumns(GroupedGrid* grid, int firstDay, const timesheets::SheetMonth& m, bool hideBeyond);

}  // namespace ui
