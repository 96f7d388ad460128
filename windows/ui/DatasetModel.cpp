/*
 * A db::Dataset is shown as a Qt table: view row 0 is record 1, and each GridColumn names the
 * field of its column. The dataset's reset signal resets the whole model. An optional style hook
 * colours or bolds cells or hides their text. The horizontal header shows the column titles, and
 * the vertical one stays blank.
 */
#include "windows/ui/DatasetModel.h"

namespace ui {

DatasetModel::DatasetModel(QObject* parent) : QAbstractTableModel(parent) {}

void DatasetModel::setDataset(db::Dataset* ds) {
    beginResetModel();
    // The old dataset's connection is dropped first, so resets of a replaced dataset no longer
    // reset this model.
    if (m_resetConn) disconnect(m_resetConn);
    m_ds = ds;
    if (m_ds) m_resetConn = connect(m_ds, &db::Dataset::reset, this, &DatasetModel::onReset);
    endResetModel();
}

void DatasetModel::setColumns(QList<GridColumn> columns) {
    beginResetModel();
    m_cols = std::move(columns);
    endResetModel();
}

// With no columns, qMax keeps the last index at 0 rather than -1.
void DatasetModel::headersChanged() { emit headerDataChanged(Qt::Horizontal, 0, qMax(0, int(m_cols.size()) - 1)); }

void DatasetModel::onReset() {
    beginResetModel();
    endResetModel();
}

int DatasetModel::rowCount(const QModelIndex& parent) const {
    // A missing or closed dataset gives zero rows.
    if (parent.isValid() || !m_ds || !m_ds->isOpen()) return 0;
    return m_ds->recordCount();
}

int DatasetModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(m_cols.size()); }

CellStyle DatasetModel::styleAt(int recNo, int column) const {
    CellStyle st;
    // The hook is called even for a column without a field, with a null value of type Other, so it
    // can style by column alone.
    if (m_style && m_ds && m_ds->isOpen() && m_ds->hasField(m_cols[column].field))
        m_style(recNo, column, m_ds->fieldAt(recNo, m_cols[column].field), st);
    else if (m_style)
        m_style(recNo, column, db::FieldValue(QVariant(), db::FieldType::Other), st);
    return st;
}

QVariant DatasetModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || !m_ds || !m_ds->isOpen()) return {};
    const GridColumn& col = m_cols[index.column()];
    const int recNo = index.row() + 1;
    const bool hasField = m_ds->hasField(col.field);
    switch (role) {
    case Qt::DisplayRole: {
        if (!hasField) return {};
        // Hidden text is an empty string, so the cell stays but shows nothing.
        if (m_style && styleAt(recNo, index.column()).hideText) return QString();
        return CellText(m_ds->fieldAt(recNo, col.field), col.shown);
    }
    // The field's unformatted value, without the column's shown format.
    case RawValueRole: return hasField ? m_ds->fieldAt(recNo, col.field).raw() : QVariant();
    case Qt::TextAlignmentRole: return QVariant::fromValue(col.alignment);
    case Qt::ForegroundRole: {
        if (!m_style) return {};
        // Each role calls the hook again, so it runs once per role asked.
        const CellStyle st = styleAt(recNo, index.column());
        return st.foreground ? QVariant(*st.foreground) : QVariant();
    }
    case Qt::BackgroundRole: {
        if (!m_style) return {};
        const CellStyle st = styleAt(recNo, index.column());
        return st.background ? QVariant(*st.background) : QVariant();
    }
    case Qt::FontRole: {
        if (!m_style || !styleAt(recNo, index.column()).bold) return {};
        QFont f;
        f.setBold(true);
        return f;
    }
    default: return {};
    }
}

QVariant DatasetModel::headerData(int section, Qt::Orientation orientation, int role) const {
    // the narrow row header marks the current row only; record numbers would not fit in it
    if (orientation == Qt::Vertical && role == Qt::DisplayRole) return QString();
    // Vertical headers past the blank text and out-of-range sections fall back to the base class.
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
    // None is given when the column has no title colour.
    case Qt::ForegroundRole: return col.titleColor ? QVariant(*col.titleColor) : QVariant();
    default: return {};
    }
}

}  // namespace ui
