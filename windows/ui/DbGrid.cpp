/*
 * Shows a dataset read-only through a DatasetModel wrapped in a RawSort proxy, so grid rows are
 * sorted rows and record numbers come from mapping back to source rows. The current row and the
 * dataset's record number follow each other: a row change calls setRecNo, and the dataset's
 * positionChanged and queued reset call followDataset. m_syncing keeps each side from echoing the
 * other. The list keys become signals only while something listens to them.
 */
#include "windows/ui/DbGrid.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMetaMethod>
#include <QSortFilterProxyModel>
#include <QStyledItemDelegate>

namespace ui {

namespace {
// Draws a cell's own text colour (a status, a weekend) also while its row is selected, on the
// selection's background, as the grid's owner-drawn rules always have.
class CellDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
protected:
    // The base fills the option first. Only a selected cell that has its own foreground gets that
    // colour as its highlighted text, in the active and inactive palettes, so the colour also
    // holds when the grid loses focus.
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        const QVariant fg = index.data(Qt::ForegroundRole);
        if (!fg.isValid() || !(option->state & QStyle::State_Selected)) return;
        const QColor c = fg.value<QColor>();
        for (const auto group : {QPalette::Active, QPalette::Inactive})
            option->palette.setColor(group, QPalette::HighlightedText, c);
    }
};

// Sorts by the raw values: numbers as numbers (also exact decimals held as text), dates as dates,
// text in the user's collation. No sort column keeps the dataset's own order.
class RawSort : public QSortFilterProxyModel {
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;
protected:
    bool lessThan(const QModelIndex& left, const QModelIndex& right) const override {
        const QVariant a = left.data(RawValueRole), b = right.data(RawValueRole);
        // Empty values sort first: null is less than non-null, and two nulls are neither less, so
        // they count as equal.
        const bool aNull = !a.isValid() || a.isNull(), bNull = !b.isValid() || b.isNull();
        if (aNull || bNull) return aNull && !bNull;
        if (a.metaType().id() == QMetaType::QDate && b.metaType().id() == QMetaType::QDate) return a.toDate() < b.toDate();
        if (a.metaType().id() == QMetaType::QDateTime && b.metaType().id() == QMetaType::QDateTime)
            return a.toDateTime() < b.toDateTime();
        bool okA = false, okB = false;
        const double x = a.toString().trimmed().toDouble(&okA), y = b.toString().trimmed().toDouble(&okB);
        if (okA && okB) return x < y;
        return QString::localeAwareCompare(left.data(Qt::DisplayRole).toString(), right.data(Qt::DisplayRole).toString()) < 0;
    }
};
}  // namespace

DbGrid::DbGrid(QWidget* parent)
    : QTableView(parent), m_model(new DatasetModel(this)), m_sorted(new RawSort(this)) {
    m_sorted->setSourceModel(m_model);
    setModel(m_sorted);
    // Tab and Shift+Tab go to the next control, not the next cell
    setTabKeyNavigation(false);
    // With no indicator section, turning sorting on below does not sort by the first column, so
    // the dataset's order stays until a heading is clicked.
    horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    setSortable(true);
    // the last column takes the rest of the width: no text cut beside empty space
    horizontalHeader()->setStretchLastSection(true);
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
        // Setting m_syncing here keeps the positionChanged raised by setRecNo from moving the view
        // again through followDataset.
        if (m_syncing || !cur.isValid() || !dataset()) return;
        m_syncing = true;
        dataset()->setRecNo(recNoAt(cur.row()));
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
        // Queued, so the grid follows only after the reset's directly connected handlers have run
        // and control is back in the event loop.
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
    // The record number is 1-based and the source row 0-based. The current column is kept, or 0
    // when there is no current index (column -1). Record 5 is source row 4, which is then mapped
    // to wherever the sort put it.
    const QModelIndex idx = m_sorted->mapFromSource(m_model->index(ds->recNo() - 1, qMax(0, currentIndex().column())));
    setCurrentIndex(idx);
    scrollTo(idx);
    m_syncing = false;
}

// Maps the sorted row back through the proxy: if row 0 shows source row 6, the answer is 7. A row
// outside the grid gives an invalid index with row -1, and so 0.
int DbGrid::recNoAt(int row) const { return m_sorted->mapToSource(m_sorted->index(row, 0)).row() + 1; }

void DbGrid::setSortable(bool on) {
    if (!on) {
        horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
        // sort(-1) returns the proxy to the source order, which is the dataset's own.
        m_sorted->sort(-1);
    }
    setSortingEnabled(on);
    horizontalHeader()->setSortIndicatorShown(on);
}

void DbGrid::keyPressEvent(QKeyEvent* e) {
    const auto listened = [this](auto signal) { return isSignalConnected(QMetaMethod::fromSignal(signal)); };
    const bool plain = !(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier));
    // The view never gets these keys, so they never move between cells. Tab without Shift goes
    // forward; Backtab, or Tab with Shift, goes back.
    if (e->key() == Qt::Key_Tab || e->key() == Qt::Key_Backtab) {
        // Ctrl+Tab leaves the grid too, as Tab does
        focusNextPrevChild(e->key() == Qt::Key_Tab && !(e->modifiers() & Qt::ShiftModifier));
        return;
    }
    // A list key is taken only with no Ctrl, Alt or Shift and only while its signal has a
    // receiver. Otherwise it falls through to the view's own handling below.
    if (plain) {
        switch (e->key()) {
        case Qt::Key_Insert:
            if (listened(&DbGrid::addRequested)) return emit addRequested();
            break;
        case Qt::Key_Return: case Qt::Key_Enter: case Qt::Key_F2:
            if (listened(&DbGrid::changeRequested)) return emit changeRequested();
            break;
        case Qt::Key_Delete:
            if (listened(&DbGrid::deleteRequested)) return emit deleteRequested();
            break;
        case Qt::Key_F5:
            if (listened(&DbGrid::refreshRequested)) return emit refreshRequested();
            break;
        default: break;
        }
    }
    QTableView::keyPressEvent(e);
}

QString DbGrid::cellText(int recNo, int column) const {
    // Reads the source model, so recNo follows the dataset's order, not the sorted grid row.
    return m_model->data(m_model->index(recNo - 1, column), Qt::DisplayRole).toString();
}

}  // namespace ui
