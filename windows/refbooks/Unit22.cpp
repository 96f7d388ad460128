// The norm editor: the quantity norms, piece prices and bonus percents of one operation, edited in the
// grid; a change is stored as soon as the cell is left.
#include "windows/refbooks/Unit22.h"
#include "core/refbooks/Revisions.h"
#include "windows/ui/Messages.h"
#include "windows/ui/Action.h"
#include "windows/app/Unit6.h"

#include <QAbstractTableModel>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

// The one Form22 window; the constructor points it here and the destructor clears it only while it
// still points to this window.
ui::LazyWindow<TForm22> Form22;

// The operation's norm rows and, last, the line that takes a new row.
class NormModel : public QAbstractTableModel {
public:
    // m_table refers to the form's own norm member, so the model reads the rows the form opens,
    // closes and deletes through.
    explicit NormModel(refbooks::NormTable& table, QObject* parent) : QAbstractTableModel(parent), m_table(table) {}

    // The row count includes one extra line for typing a new norm: with 3 norms m_rows is 4 and
    // row 3 is the "*" line. A closed table gives no rows at all, not even that line.
    void reload() {
        beginResetModel();
        m_rows = m_table.isOpen() ? m_table.count() + 1 : 0;
        endResetModel();
    }
    // The rows the view was told of: the table changes first, and the view hears of it after.
    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : m_rows; }
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : 3; }
    // Every real cell is editable, the new-row line included, so typing there starts a new norm
    // row.
    Qt::ItemFlags flags(const QModelIndex& index) const override {
        if (!index.isValid()) return Qt::NoItemFlags;  // the root is no cell
        return QAbstractTableModel::flags(index) | Qt::ItemIsEditable;
    }

    QVariant data(const QModelIndex& index, int role) const override {
        // The new-row line and anything past the table's rows show empty for every role.
        if (!index.isValid() || index.row() >= m_table.count()) return {};
        const refbooks::NormRow& r = m_table.row(index.row());
        // Any column that is neither the norm nor the price column reads the bonus percent.
        const QVariant& v = index.column() == refbooks::NormaColumn ? r.norma
                            : index.column() == refbooks::PriceColumn ? r.price : r.prize;
        switch (role) {
        case Qt::DisplayRole:
            // Only a stored price goes through FormatNormPrice; a null or missing price falls
            // through to the same text the editor gets.
            if (index.column() == refbooks::PriceColumn && v.isValid() && !v.isNull())
                return refbooks::FormatNormPrice(v.toDouble());
            return refbooks::NormEditText(index.column(), v);
        case Qt::EditRole: return refbooks::NormEditText(index.column(), v);  // a text editor, no spin box
        case Qt::TextAlignmentRole: return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
        default: return {};
        }
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        if (orientation == Qt::Vertical) {
            // Only the new-row line's header shows "*"; the real rows show nothing in the narrow
            // indicator column.
            if (role == Qt::DisplayRole) return section == m_table.count() ? QStringLiteral("*") : QString();
            return {};
        }
        switch (role) {
        case Qt::DisplayRole: {
            static const QString titles[] = {QStringLiteral("Норматив"), QStringLiteral("Цена"), QStringLiteral("Премия, %")};
            // Titles are indexed by section, which columnCount keeps within 0..2.
            return titles[section];
        }
        case Qt::TextAlignmentRole: return QVariant::fromValue(Qt::AlignCenter);
        case Qt::FontRole: {
            QFont f;
            f.setBold(true);
            return f;
        }
        default: return {};
        }
    }

    // Only edit-role writes are taken; the view's editor and EditCell both come through here, so
    // both follow the same rules.
    bool setData(const QModelIndex& index, const QVariant& value, int role) override {
        if (role != Qt::EditRole || !index.isValid()) return false;
        const int row = index.row(), column = index.column();
        const QString text = value.toString();
        const bool isNew = row >= m_table.count();
        if (isNew && text.trimmed().isEmpty()) return false;  // the new row's line left empty: nothing to add
        // Leaving a cell with the text it started with stores nothing, since the comparison is
        // against the editor text and not the displayed price.
        if (!isNew && text == data(index, Qt::EditRole).toString()) return false;  // unchanged
        // The row's id is taken before the action so the second callable can tell whether this row
        // still sits at the same index.
        const qint64 rowId = isNew ? 0 : m_table.row(row).id;
        return ui::RunAction(
            [&] {
                // Parsing runs inside the action, so bad input goes through RunAction like a
                // failed store and the table is left as it was.
                const QVariant parsed = refbooks::ParseNormValue(column, text);
                if (isNew) {
                    // The table grows before the view is told, matching rowCount. With 3 norms and
                    // m_rows 4, typing in row 3 gives 4 norms. m_rows becomes 5, row 3 is
                    // repainted as a real row, and headers 3 and 4 change so "*" moves down to row
                    // 4.
                    m_table.addRow(column, parsed);
                    beginInsertRows({}, m_rows, m_rows);  // a fresh line for the next new row
                    ++m_rows;
                    endInsertRows();
                    emit dataChanged(this->index(row, 0), this->index(row, 2));
                    emit headerDataChanged(Qt::Vertical, row, row + 1);
                } else {
                    m_table.setValue(row, column, parsed);
                    emit dataChanged(index, index);
                }
            },
            [&] {
                // a row deleted by another user: the rows as the server has them now
                if (!isNew && m_table.indexOf(rowId) != row) reload();
            });
    }

private:
    refbooks::NormTable& m_table;
    int m_rows = 0;
};

// The norm table is built on the main database connection held by DataModule6.
TForm22::TForm22(QWidget* parent) : QDialog(parent), norm(DataModule6->ADO_DB) {
    Form22 = this;
    setWindowTitle(QStringLiteral("Норматив"));
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(6, 6, 6, 6);
    LabelSet = new QLabel(this);
    LabelSet->setWordWrap(true);
    root->addWidget(LabelSet);
    m_model = new NormModel(norm, this);
    DBGrid1 = new QTableView(this);
    DBGrid1->setModel(m_model);
    // Single-cell selection, with any key press starting an edit, lets the user type into a cell
    // straight away.
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectItems);
    DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGrid1->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                             QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked);
    DBGrid1->verticalHeader()->setDefaultSectionSize(20);
    DBGrid1->verticalHeader()->setFixedWidth(16);  // the row indicator
    DBGrid1->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    DBGrid1->setColumnWidth(0, 100);
    DBGrid1->setColumnWidth(1, 100);
    DBGrid1->setColumnWidth(2, 100);
    root->addWidget(DBGrid1, 1);

    auto* bottom = new QHBoxLayout;
    Button1 = new QPushButton(QStringLiteral("Сохранить"), this);
    Button2 = new QPushButton(QStringLiteral("Удалить"), this);
    Button1->setDefault(true);
    Button2->setAutoDefault(false);
    bottom->addWidget(Button1);
    bottom->addStretch();
    bottom->addWidget(Button2);
    root->addLayout(bottom);
    connect(Button1, &QPushButton::clicked, this, &TForm22::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TForm22::Button2Click);
    // The window size is fixed; the three 100-wide columns plus the indicator fit inside it.
    setFixedSize(340, 300);
}

TForm22::~TForm22() {
    if (Form22 == this) Form22 = nullptr;
}

// The table is closed before reopening so the previous operation's rows are dropped. The model is
// reset only after open, because its row count comes from the new table. With no norms, cell (0,0)
// is the new-row line.
void TForm22::OpenFor(qint64 operId) {
    norm.close();
    norm.open(operId);
    LabelSet->setText(QStringLiteral("Нормативы, действующие сегодня (%1)").arg(refbooks::TierFromText(norm.setFrom())));
    m_model->reload();
    DBGrid1->setCurrentIndex(m_model->index(0, 0));
}

// The value is written exactly as if the user had typed it into the grid, so the same unchanged,
// empty-new-row and parse checks apply.
bool TForm22::EditCell(int row, int column, const QString& text) {
    return m_model->setData(m_model->index(row, column), text, Qt::EditRole);
}

void TForm22::reject() { Button1Click(); }  // Esc and closing the window save as "Сохранить" does

void TForm22::Button1Click() {
    // a cell still being edited is stored first: moving the current cell commits its editor
    const QModelIndex cur = DBGrid1->currentIndex();
    // Clearing and then restoring the current index commits any open editor and leaves the user on
    // the same cell.
    DBGrid1->setCurrentIndex(QModelIndex());
    DBGrid1->setCurrentIndex(cur);
    // The price list's query is re-read so its columns show the edited norms. Its position is kept
    // by id and falls back to the old record number when the list was empty or the row is gone.
    db::Dataset* oper = DataModule6->Oper;
    ui::RunAction([&] {
        if (oper->isOpen()) {
            const int recNo = oper->recNo();
            const qint64 id = oper->isEmpty() ? 0 : oper->field(QStringLiteral("id")).asInt64();
            oper->reopen();
            if (id == 0 || !oper->locate(QStringLiteral("id"), id)) oper->setRecNo(recNo);
        }
    });
    // The dialog closes even when re-reading the price list failed.
    accept();
}

void TForm22::Button2Click() {
    // Row and column are read before the reload resets the model; with no current cell the column
    // becomes 0.
    const int row = DBGrid1->currentIndex().row();
    const int column = qMax(0, DBGrid1->currentIndex().column());
    ui::RunAction([&] {
        // On the "*" line the row equals count(), so nothing is deleted, but the table is still
        // re-read.
        if (row >= 0 && row < norm.count()) norm.deleteRow(row);  // never the operation's last row
        norm.open(norm.operId(), norm.day());
    });
    m_model->reload();
    // The cursor is clamped to the last real row. For example, with 3 norms, deleting row 2 leaves
    // 2, and the cursor goes to row 1. With no norms left it goes to row 0, the new-row line.
    DBGrid1->setCurrentIndex(m_model->index(qBound(0, row, qMax(0, norm.count() - 1)), column));
}
