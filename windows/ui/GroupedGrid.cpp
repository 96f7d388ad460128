#include "windows/ui/GroupedGrid.h"

#include <set>

#include <QHeaderView>
#include <QStyledItemDelegate>
#include <map>

namespace ui {

namespace {
const QColor kHeadingBack(232, 232, 232);
const QColor kFooterBack(225, 228, 255);
const QColor kRed(255, 0, 0);
const QColor kSilver(192, 192, 192);

// A cell's own text colour (a weekend day) stays also while its row is selected.
class CellDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
protected:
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

GroupedModel::GroupedModel(QObject* parent) : QAbstractTableModel(parent) {}

void GroupedModel::setDataset(db::Dataset* ds) {
    if (m_resetConn) disconnect(m_resetConn);
    m_ds = ds;
    if (m_ds) m_resetConn = connect(m_ds, &db::Dataset::reset, this, &GroupedModel::rebuild);
    rebuild();
}

void GroupedModel::setColumns(QList<GridColumn> columns) {
    beginResetModel();
    m_cols = std::move(columns);
    endResetModel();
}

int GroupedModel::columnOf(const QString& field) const {
    for (int i = 0; i < m_cols.size(); ++i)
        if (m_cols[i].field.compare(field, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

void GroupedModel::setGrouping(const QString& groupField, const QString& labelField, const QString& label,
                               const QStringList& sumFields) {
    m_groupField = groupField;
    m_labelField = labelField;
    m_label = label;
    m_sumFields = sumFields;
    rebuild();
}

void GroupedModel::setSumOncePer(const QStringList& keyFields) {
    m_onceKeys = keyFields;
    rebuild();
}

void GroupedModel::headersChanged() { emit headerDataChanged(Qt::Horizontal, 0, qMax(0, int(m_cols.size()) - 1)); }

void GroupedModel::rebuild() {
    beginResetModel();
    m_rows.clear();
    m_groups.clear();
    if (m_ds && m_ds->isOpen() && !m_ds->isEmpty() && m_ds->hasField(m_groupField)) {
        // groups in the order they first appear, each with its records in the dataset's order
        std::map<QString, int> index;
        std::vector<std::vector<int>> members;
        std::vector<std::set<QStringList>> counted;  // per group: the keys whose money is already in the sums
        for (int r = 1; r <= m_ds->recordCount(); ++r) {
            const QString key = m_ds->fieldAt(r, m_groupField).displayText();
            auto [it, added] = index.try_emplace(key, int(m_groups.size()));
            if (added) {
                m_groups.push_back({key.trimmed(), std::vector<db::Decimal>(m_sumFields.size())});
                members.emplace_back();
                counted.emplace_back();
            }
            members[it->second].push_back(r);
            Group& g = m_groups[it->second];
            if (!m_onceKeys.isEmpty()) {
                QStringList k;
                for (const QString& f : m_onceKeys) k << (m_ds->hasField(f) ? m_ds->fieldAt(r, f).displayText() : QString());
                if (!counted[it->second].insert(k).second) continue;
            }
            for (int s = 0; s < m_sumFields.size(); ++s)
                if (m_ds->hasField(m_sumFields[s])) g.sums[s] += timesheets::Kopecks(m_ds->fieldAt(r, m_sumFields[s]));
        }
        for (int g = 0; g < int(m_groups.size()); ++g) {
            m_rows.push_back({RowKind::Heading, g, 0});
            for (const int r : members[g]) m_rows.push_back({RowKind::Record, g, r});
            m_rows.push_back({RowKind::Footer, g, 0});
        }
    }
    endResetModel();
}

db::Decimal GroupedModel::groupSum(int group, const QString& field) const {
    const int s = int(m_sumFields.indexOf(field));
    return s < 0 ? db::Decimal() : m_groups[group].sums[s];
}

int GroupedModel::rowOfRecNo(int recNo) const {
    for (int i = 0; i < int(m_rows.size()); ++i)
        if (m_rows[i].kind == RowKind::Record && m_rows[i].recNo == recNo) return i;
    return -1;
}

int GroupedModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(m_rows.size()); }

int GroupedModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(m_cols.size()); }

CellStyle GroupedModel::recordStyle(int recNo, int column) const {
    CellStyle st;
    if (!m_style) return st;
    const QString& field = m_cols[column].field;
    if (m_ds->hasField(field)) m_style(recNo, column, m_ds->fieldAt(recNo, field), st);
    else m_style(recNo, column, db::FieldValue(QVariant(), db::FieldType::Other), st);
    return st;
}

QString GroupedModel::footerText(int group, int column) const {
    const QString& field = m_cols[column].field;
    if (field.compare(m_labelField, Qt::CaseInsensitive) == 0) return m_label;
    for (int s = 0; s < m_sumFields.size(); ++s)
        if (field.compare(m_sumFields[s], Qt::CaseInsensitive) == 0) return m_groups[group].sums[s].general();
    return {};
}

QVariant GroupedModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= int(m_rows.size())) return {};
    const Row& row = m_rows[index.row()];
    const GridColumn& col = m_cols[index.column()];
    switch (row.kind) {
    case RowKind::Heading:
        switch (role) {
        case Qt::DisplayRole: return m_groups[row.group].title;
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
        case Qt::TextAlignmentRole: return QVariant::fromValue(col.alignment);
        default: return {};
        }
    case RowKind::Record: break;
    }
    const bool hasField = m_ds->hasField(col.field);
    switch (role) {
    case Qt::DisplayRole:
        if (!hasField || recordStyle(row.recNo, index.column()).hideText) return QString();
        return m_ds->fieldAt(row.recNo, col.field).displayText();
    case RawValueRole: return hasField ? m_ds->fieldAt(row.recNo, col.field).raw() : QVariant();
    case Qt::TextAlignmentRole: return QVariant::fromValue(col.alignment);
    case Qt::ForegroundRole: {
        const CellStyle st = recordStyle(row.recNo, index.column());
        return st.foreground ? QVariant(*st.foreground) : QVariant();
    }
    case Qt::BackgroundRole: {
        const CellStyle st = recordStyle(row.recNo, index.column());
        return st.background ? QVariant(*st.background) : QVariant();
    }
    case Qt::FontRole: return recordStyle(row.recNo, index.column()).bold ? QVariant(Bold()) : QVariant();
    default: return {};
    }
}

QVariant GroupedModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= m_cols.size())
        return QAbstractTableModel::headerData(section, orientation, role);
    const GridColumn& col = m_cols[section];
    switch (role) {
    case Qt::DisplayRole: return col.title;
    case Qt::TextAlignmentRole: return QVariant::fromValue(col.titleAlignment);
    case Qt::FontRole: {
        QFont f;
        f.setBold(col.boldTitle);
        return f;
    }
    case Qt::ForegroundRole: return col.titleColor ? QVariant(*col.titleColor) : QVariant();
    default: return {};
    }
}

Qt::ItemFlags GroupedModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    // headings and footers are not records: they cannot become the current row
    if (m_rows[index.row()].kind != RowKind::Record) return Qt::ItemIsEnabled;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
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
    setWordWrap(false);
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] {
        spanHeadings();
        followDataset();
    });
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this](const QModelIndex& cur) {
        if (m_syncing || !cur.isValid() || !dataset()) return;
        const int recNo = m_model->recNoAt(cur.row());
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
    const auto& cols = m_model->columns();
    for (int i = 0; i < cols.size(); ++i) {
        setColumnHidden(i, !cols[i].visible);
        setColumnWidth(i, cols[i].width);
    }
    m_model->headersChanged();
    spanHeadings();
}

// A heading takes the whole width from the first shown column on, so the group's name reads whole.
void GroupedGrid::spanHeadings() {
    clearSpans();
    int first = 0;
    while (first < m_model->columnCount() && isColumnHidden(first)) ++first;
    const int span = m_model->columnCount() - first;
    if (span < 2) return;
    for (int r = 0; r < m_model->rowCount(); ++r)
        if (m_model->rowKind(r) == GroupedModel::RowKind::Heading) setSpan(r, first, 1, span);
}

void GroupedGrid::followDataset() {
    db::Dataset* ds = dataset();
    if (m_syncing || !ds || !ds->isOpen() || ds->isEmpty()) return;
    const int row = m_model->rowOfRecNo(ds->recNo());
    if (row < 0) return;
    m_syncing = true;
    int column = currentIndex().column();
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

void PaintDayColumns(GroupedGrid* grid, int firstDay, const timesheets::SheetMonth& m, bool hideBeyond) {
    GroupedModel* model = grid->gridModel();
    for (int day = 1; day <= 31; ++day) {
        GridColumn& c = model->column(firstDay + day - 1);
        if (day > m.days()) {
            c.titleColor = kSilver;
            c.visible = !hideBeyond;
        } else {
            c.titleColor = m.isWeekend(day) ? std::optional<QColor>(kRed) : std::nullopt;
            c.visible = true;
        }
    }
    grid->applyColumnLayout();
    grid->viewport()->update();
}

}  // namespace ui
