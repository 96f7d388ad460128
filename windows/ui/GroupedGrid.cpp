/*
 * Lays a dataset's records out in groups. GroupedModel owns a DatasetModel as its source, asks
 * timesheets::GroupRows for the groups and their exact sums, and flattens them into a list of
 * heading, record and footer rows. Record rows map one to one onto source rows, so their text and
 * styling come from the source model, while headings and footers are drawn here. The rows are
 * rebuilt inside every source reset and on each change of grouping. GroupedGrid shows the model,
 * spans the headings and keeps the current row and the dataset's record number in step.
 */
#include "windows/ui/GroupedGrid.h"
#include "windows/ui/DbGrid.h"

#include <QHeaderView>
#include <QStyledItemDelegate>

namespace ui {

namespace {
const QColor kHeadingBack(232, 232, 232);
const QColor kFooterBack(225, 228, 255);

// A cell's own text colour (a weekend day) stays also while its row is selected.
class CellDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
protected:
    // Only a selected cell that has its own foreground is changed, in the active and inactive
    // palettes alike, so the colour holds when the grid has no focus.
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        const QVariant fg = index.data(Qt::ForegroundRole);
        if (!fg.isValid() || !(option->state & QStyle::State_Selected)) return;
        for (const auto group : {QPalette::Active, QPalette::Inactive})
            option->palette.setColor(group, QPalette::HighlightedText, fg.value<QColor>());
    }
};

QFont Bold() {
    QFont f;
    f.setBold(true);
    return f;
}
}  // namespace

GroupedModel::GroupedModel(QObject* parent) : QAbstractProxyModel(parent), m_source(new DatasetModel(this)) {
    setSourceModel(m_source);
    // The source's reset is wrapped so that the rows are rebuilt before endResetModel, and views
    // reading this model afterwards see the new layout.
    connect(m_source, &QAbstractItemModel::modelAboutToBeReset, this, [this] { beginResetModel(); });
    connect(m_source, &QAbstractItemModel::modelReset, this, [this] {
        rebuild();
        endResetModel();
    });
    // Header changes pass straight through, since headerData reads the source's.
    connect(m_source, &QAbstractItemModel::headerDataChanged, this, &QAbstractItemModel::headerDataChanged);
}

// Fields compare case-insensitively, and the first matching column wins.
int GroupedModel::columnOf(const QString& field) const {
    const QList<GridColumn>& cols = columns();
    for (int i = 0; i < cols.size(); ++i)
        if (cols[i].field.compare(field, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

void GroupedModel::setGrouping(const QString& groupField, const QString& labelField, const QString& label,
                               const QStringList& sumFields) {
    // The group field serves both as the key that groups and as the heading title. Each sum field
    // becomes an entry naming only that field.
    m_grouping.keyField = m_grouping.titleField = groupField;
    m_grouping.sums.clear();
    for (const QString& f : sumFields) m_grouping.sums.push_back({f});
    m_labelField = labelField;
    m_label = label;
    // The layout changes at once, so views get a full reset.
    beginResetModel();
    rebuild();
    endResetModel();
}

void GroupedModel::setSumOncePer(const QStringList& keyFields) {
    m_grouping.oncePer = keyFields;
    beginResetModel();
    rebuild();
    endResetModel();
}

// Each group gives a heading, its records in the core's order, then a footer. Groups {1,2} and {3}
// give the rows H, 1, 2, F, H, 3, F and m_rowOfRecord [1, 2, 5]. A record in no group keeps -1.
// The core's record numbers are taken to lie in 1..recordCount.
void GroupedModel::rebuild() {
    m_rows.clear();
    m_rowOfRecord.clear();
    db::Dataset* ds = dataset();
    m_groups = ds ? timesheets::GroupRows(*ds, m_grouping) : timesheets::GroupedRows{};
    m_rowOfRecord.assign(m_groups.recordCount, -1);
    for (int g = 0; g < groupCount(); ++g) {
        m_rows.push_back({RowKind::Heading, g, 0});
        for (const int r : m_groups.groups[g].recNos) {
            m_rowOfRecord[r - 1] = int(m_rows.size());
            m_rows.push_back({RowKind::Record, g, r});
        }
        m_rows.push_back({RowKind::Footer, g, 0});
    }
}

db::Decimal GroupedModel::groupSum(int group, const QString& field) const {
    const int s = m_groups.sumIndex(field);
    // A field that is not a sum field gives a default Decimal.
    return s < 0 ? db::Decimal() : m_groups.groups[group].sums[s];
}

int GroupedModel::rowOfRecNo(int recNo) const {
    // Record numbers outside 1..recordCount give -1, as records in no group do.
    return recNo >= 1 && recNo <= int(m_rowOfRecord.size()) ? m_rowOfRecord[recNo - 1] : -1;
}

QModelIndex GroupedModel::index(int row, int column, const QModelIndex& parent) const {
    return hasIndex(row, column, parent) ? createIndex(row, column) : QModelIndex();
}

QModelIndex GroupedModel::parent(const QModelIndex&) const { return {}; }

int GroupedModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(m_rows.size()); }

int GroupedModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(columns().size()); }

QModelIndex GroupedModel::mapToSource(const QModelIndex& proxyIndex) const {
    // Headings and footers have no source cell and map to an invalid index. A record maps to
    // source row recNo - 1 in the same column.
    if (!proxyIndex.isValid() || proxyIndex.model() != this || proxyIndex.row() >= int(m_rows.size())) return {};
    const Row& row = m_rows[proxyIndex.row()];
    if (row.kind != RowKind::Record) return {};
    return m_source->index(row.recNo - 1, proxyIndex.column());
}

QModelIndex GroupedModel::mapFromSource(const QModelIndex& sourceIndex) const {
    if (!sourceIndex.isValid() || sourceIndex.model() != m_source) return {};
    const int row = rowOfRecNo(sourceIndex.row() + 1);
    // A record that no group holds has no proxy row.
    return row < 0 ? QModelIndex() : index(row, sourceIndex.column());
}

QString GroupedModel::footerText(int group, int column) const {
    const QString& field = columns()[column].field;
    // The label column is tested first, so it shows the label even if its field is also summed.
    // Then Money columns get MoneyText and other sums their general text; any other column stays
    // empty.
    if (field.compare(m_labelField, Qt::CaseInsensitive) == 0) return m_label;
    const int s = m_groups.sumIndex(field);
    if (s < 0) return QString();
    const db::Decimal& sum = m_groups.groups[group].sums[s];
    return columns()[column].shown == Shown::Money ? MoneyText(sum) : sum.general();
}

QVariant GroupedModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= int(m_rows.size())) return {};
    const Row& row = m_rows[index.row()];
    switch (row.kind) {
    case RowKind::Heading:
        switch (role) {
        // Every column of a heading returns the title; the grid's span shows it once, from the
        // first shown column.
        case Qt::DisplayRole: return m_groups.groups[row.group].title;
        case Qt::FontRole: return Bold();
        case Qt::BackgroundRole: return kHeadingBack;
        case Qt::TextAlignmentRole: return QVariant::fromValue(Qt::AlignLeft | Qt::AlignVCenter);
        default: return {};
        }
    case RowKind::Footer:
        switch (role) {
        case Qt::DisplayRole: return footerText(row.group, index.column());
        case Qt::FontRole: return Bold();
        case Qt::BackgroundRole: return kFooterBack;
        // Footer cells keep their column's alignment, so the sums line up with the records.
        case Qt::TextAlignmentRole: return QVariant::fromValue(columns()[index.column()].alignment);
        default: return {};
        }
    case RowKind::Record: break;
    }
    // Record rows go through mapToSource to the DatasetModel, so its display text and style hook
    // apply.
    const QVariant v = QAbstractProxyModel::data(index, role);
    // a column without a field shows an empty text, as a heading or footer cell does
    if (role == Qt::DisplayRole && !v.isValid()) return QString();
    return v;
}

QVariant GroupedModel::headerData(int section, Qt::Orientation orientation, int role) const {
    // Only horizontal sections inside the columns come from the source; the rest get the base
    // answer.
    if (orientation != Qt::Horizontal || section < 0 || section >= columnCount())
        return QAbstractItemModel::headerData(section, orientation, role);
    return m_source->headerData(section, orientation, role);
}

Qt::ItemFlags GroupedModel::flags(const QModelIndex& index) const {
    if (!index.isValid() || index.row() >= int(m_rows.size())) return Qt::NoItemFlags;
    // headings and footers are not records: they cannot become the current row
    if (m_rows[index.row()].kind != RowKind::Record) return Qt::ItemIsEnabled | Qt::ItemNeverHasChildren;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}

GroupedGrid::GroupedGrid(QWidget* parent) : QTableView(parent), m_model(new GroupedModel(this)) {
    setModel(m_model);
    setItemDelegate(new CellDelegate(this));
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    verticalHeader()->hide();  // no row indicator
    verticalHeader()->setDefaultSectionSize(20);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setMinimumSectionSize(12);  // narrow day columns keep their given width
    horizontalHeader()->setStretchLastSection(true);  // the last column takes the rest of the width
    setTabKeyNavigation(false);  // Tab goes to the next control
    setWordWrap(false);
    // Row positions change on every reset, so the spans are redone and the current row is placed
    // again.
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] {
        spanHeadings();
        followDataset();
    });
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this](const QModelIndex& cur) {
        if (m_syncing || !cur.isValid() || !dataset()) return;
        const int recNo = m_model->recNoAt(cur.row());
        // Headings and footers answer 0 and leave the dataset's position as it is.
        if (recNo < 1) return;
        m_syncing = true;
        dataset()->setRecNo(recNo);
        m_syncing = false;
    });
}

void GroupedGrid::setDataset(db::Dataset* ds) {
    if (m_posConn) disconnect(m_posConn);
    m_model->setDataset(ds);
    if (ds) m_posConn = connect(ds, &db::Dataset::positionChanged, this, &GroupedGrid::followDataset);
    applyColumnLayout();
}

void GroupedGrid::setColumns(const QList<GridColumn>& columns) {
    m_model->setColumns(columns);
    applyColumnLayout();
}

void GroupedGrid::applyColumnLayout() {
    ApplyColumnWidths(this, m_model->columns());
    m_model->headersChanged();
    // Spans are set after columns are hidden, since where a heading starts depends on which
    // columns are hidden.
    spanHeadings();
}

// A heading takes the whole width from the first shown column on, so the group's name reads whole.
void GroupedGrid::spanHeadings() {
    clearSpans();
    int first = 0;
    while (first < m_model->columnCount() && isColumnHidden(first)) ++first;
    // With 5 columns and column 0 hidden, the heading starts at 1 and spans 4. Fewer than two
    // columns leaves no span.
    const int span = m_model->columnCount() - first;
    if (span < 2) return;
    for (int r = 0; r < m_model->rowCount(); ++r)
        if (m_model->rowKind(r) == GroupedModel::RowKind::Heading) setSpan(r, first, 1, span);
}

void GroupedGrid::followDataset() {
    db::Dataset* ds = dataset();
    if (m_syncing || !ds || !ds->isOpen() || ds->isEmpty()) return;
    const int row = m_model->rowOfRecNo(ds->recNo());
    // A record in no group is not shown, so nothing moves.
    if (row < 0) return;
    m_syncing = true;
    int column = currentIndex().column();
    // A hidden or missing current column is replaced by the first shown one. The loop stops at the
    // last column even if that one is hidden too.
    if (column < 0 || isColumnHidden(column)) {
        column = 0;
        while (column < m_model->columnCount() - 1 && isColumnHidden(column)) ++column;
    }
    const QModelIndex idx = m_model->index(row, column);
    setCurrentIndex(idx);
    scrollTo(idx);
    // the first record of a group shows under its heading
    if (m_model->rowKind(row - 1) == GroupedModel::RowKind::Heading) scrollTo(m_model->index(row - 1, column));
    m_syncing = false;
}

QString GroupedGrid::cellText(int row, int column) const {
    return m_model->data(m_model->index(row, column), Qt::DisplayRole).toString();
}

}  // namespace ui
