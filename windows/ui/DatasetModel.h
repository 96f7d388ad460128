#pragma once
// A table model over a dataset: declared columns, the raw value and the display text apart,
// and a per-cell style hook for the owner-drawn rules (colours, bold).
#include "db/Dataset.h"
#include "windows/ui/Display.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QFont>
#include <functional>
#include <optional>

namespace ui {

struct GridColumn {
    QString field;
    QString title;
    int width = 80;
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
    bool boldTitle = true;
    bool visible = true;
    Qt::Alignment titleAlignment = Qt::AlignCenter;
    std::optional<QColor> titleColor;
    Shown shown = Shown::Auto;  // money, a date alone, the status in words
};

// A column with its field, title and width; the rest as given or left at the defaults.
inline GridColumn Column(const QString& field, const QString& title, int width,
                         Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter, bool visible = true,
                         Shown shown = Shown::Auto) {
    GridColumn c;
    c.shown = shown;
    c.field = field;
    c.title = title;
    c.width = width;
    c.alignment = alignment;
    c.visible = visible;
    return c;
}

struct CellStyle {
    std::optional<QColor> foreground;
    std::optional<QColor> background;
    bool bold = false;
    bool hideText = false;
};

// Raw value of a cell under this role (the display role gives the text).
inline constexpr int RawValueRole = Qt::UserRole + 1;

class DatasetModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // recNo is 1-based; column indexes the declared columns
    using StyleHook = std::function<void(int recNo, int column, const db::FieldValue& value, CellStyle& style)>;

    explicit DatasetModel(QObject* parent = nullptr);
    void setDataset(db::Dataset* ds);
    db::Dataset* dataset() const { return m_ds; }
    void setColumns(QList<GridColumn> columns);
    const QList<GridColumn>& columns() const { return m_cols; }
    GridColumn& column(int i) { return m_cols[i]; }
    void setStyleHook(StyleHook hook) { m_style = std::move(hook); }
    // Re-reads the column headers after a change through column().
    void headersChanged();

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    CellStyle styleAt(int recNo, int column) const;

private:
    void onReset();
    db::Dataset* m_ds = nullptr;
    QList<GridColumn> m_cols;
    StyleHook m_style;
    QMetaObject::Connection m_resetConn;
};

}  // namespace ui
