#include "windows/ui/DbGrid.h"

#include <QHeaderView>
#include <QStyledItemDelegate>

namespace ui {

namespace {
// Draws a cell's own text colour (a status, a weekend) also while its row is selected, on the
// selection's background, as the grid's owner-drawn rules always have.
class CellDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        const QVariant fg = index.data(Qt::ForegroundRole);
        if (!fg.isValid() || !(option->state & QStyle::State_Selected)) return;
        const QColor c = fg.value<QColor>();
        for (const auto group : {QPalette::Active, QPalette::Inactive})
            option->palette.setColor(group, QPalette::HighlightedText, c);
    }
};
}  // namespace

DbGrid::DbGrid(QWidget* parent) : QTableView(parent), m_model(new DatasetModel(this)) {
    setModel(m_model);
    setItemDelegate(new CellDelegate(this));
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setAlternatingRowColors(false);
    verticalHeader()->setDefaultSectionSize(20);
    verticalHeader()->setFixedWidth(14);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    horizontalHeader()->setHighlightSections(false);
    setWordWrap(false);
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this](const QModelIndex& cur) {
        if (m_syncing || !cur.isValid() || !dataset()) return;
        m_syncing = true;
        dataset()->setRecNo(cur.row() + 1);
        m_syncing = false;
    });
    connect(this, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& i) {
        if (i.isValid()) emit rowDoubleClicked();
    });
}

void DbGrid::setDataset(db::Dataset* ds) {
    if (m_posConn) disconnect(m_posConn);
    if (m_resetConn) disconnect(m_resetConn);
    m_model->setDataset(ds);
    if (ds) {
        m_posConn = connect(ds, &db::Dataset::positionChanged, this, &DbGrid::followDataset);
        m_resetConn = connect(ds, &db::Dataset::reset, this, &DbGrid::followDataset, Qt::QueuedConnection);
    }
    applyColumnLayout();
    followDataset();
}

void DbGrid::setColumns(const QList<GridColumn>& columns) {
    m_model->setColumns(columns);
    applyColumnLayout();
}

void ApplyColumnWidths(QTableView* view, const QList<GridColumn>& columns) {
    for (int i = 0; i < columns.size(); ++i) {
        view->setColumnHidden(i, !columns[i].visible);
        view->setColumnWidth(i, columns[i].width);
    }
}

void DbGrid::applyColumnLayout() {
    ApplyColumnWidths(this, m_model->columns());
    m_model->headersChanged();
}

void DbGrid::followDataset() {
    db::Dataset* ds = dataset();
    if (m_syncing || !ds || !ds->isOpen() || ds->isEmpty()) return;
    m_syncing = true;
    const QModelIndex idx = m_model->index(ds->recNo() - 1, qMax(0, currentIndex().column()));
    setCurrentIndex(idx);
    scrollTo(idx);
    m_syncing = false;
}

QString DbGrid::cellText(int recNo, int column) const {
    return m_model->data(m_model->index(recNo - 1, column), Qt::DisplayRole).toString();
}

}  // namespace ui
