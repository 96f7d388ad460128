#pragma once
// A read-only grid over a dataset whose rows are grouped by a column: each group opens with a heading
// row (the group's value) and closes with a footer row ("ИТОГО:" under a chosen column and the exact
// sums of chosen money columns). Whole rows are selected; the current record follows the dataset's.
#include "core/timesheets/GroupedRows.h"
#include "core/timesheets/SheetMonth.h"
#include "windows/ui/DatasetModel.h"

#include <QAbstractProxyModel>
#include <QTableView>
#include <vector>

namespace ui {

// A proxy over a dataset model: the dataset's records in their groups, a heading row before each group
// and a footer row after it. The grouping and the sums are the core's (timesheets::GroupRows).
class GroupedModel : public QAbstractProxyModel {
    Q_OBJECT
public:
    enum class RowKind { Heading, Record, Footer };

    explicit GroupedModel(QObject* parent = nullptr);
    void setDataset(db::Dataset* ds) { m_source->setDataset(ds); }
    db::Dataset* dataset() const { return m_source->dataset(); }
    void setColumns(QList<GridColumn> columns) { m_source->setColumns(std::move(columns)); }
    const QList<GridColumn>& columns() const { return m_source->columns(); }
    GridColumn& column(int i) { return m_source->column(i); }
    int columnOf(const QString& field) const;  // -1 when no column shows the field
    // Rows are grouped by groupField; each footer shows label under labelField and the sums of sumFields.
    void setGrouping(const QString& groupField, const QString& labelField, const QString& label, const QStringList& sumFields);
    // Counts each combination of these fields once per group in the sums: rows that repeat the same
    // money (a worker's month in the group, shown on a row per kind) add it once.
    void setSumOncePer(const QStringList& keyFields);
    // The drawing of record cells (recNo 1-based; column indexes the declared columns).
    void setStyleHook(DatasetModel::StyleHook hook) { m_source->setStyleHook(std::move(hook)); }
    void headersChanged() { m_source->headersChanged(); }

    const timesheets::GroupedRows& groups() const { return m_groups; }
    int groupCount() const { return int(m_groups.groups.size()); }
    QString groupTitle(int group) const { return m_groups.groups[group].title; }
    // A group's exact sum of one of the sum fields.
    db::Decimal groupSum(int group, const QString& field) const;
    RowKind rowKind(int row) const { return m_rows[row].kind; }
    int groupOf(int row) const { return m_rows[row].group; }
    int recNoAt(int row) const { return m_rows[row].recNo; }  // 0 on headings and footers
    int rowOfRecNo(int recNo) const;                            // -1 when not shown

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QModelIndex mapToSource(const QModelIndex& proxyIndex) const override;
    QModelIndex mapFromSource(const QModelIndex& sourceIndex) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    struct Row {
        RowKind kind;
        int group;
        int recNo;
    };
    void rebuild();
    QString footerText(int group, int column) const;

    DatasetModel* m_source;
    timesheets::Grouping m_grouping;
    QString m_labelField, m_label;
    timesheets::GroupedRows m_groups;
    std::vector<Row> m_rows;
    std::vector<int> m_rowOfRecord;  // per source row (recNo - 1): the proxy row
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

}  // namespace ui
