// The sheet by nomenclature groups: the maintenance-work or the average-piecework hours of a month,
// per group one row per worker, kind and day or night, with the month's hours and money, the group's
// money under each group, and the workbook with group totals.
#include "windows/timesheets/Unit31.h"
#include "windows/ui/Remember.h"
#include "windows/app/Unit6.h"
#include "db/Dataset.h"
#include "windows/monthclose/Unit40.h"
#include "core/timesheets/GroupSheets.h"
#include "windows/ui/GroupedGrid.h"

// The constructor points this at the new form, and the destructor clears it only while it still
// points at that form.
ui::LazyWindow<TForm31> Form31;

TForm31::TForm31(QWidget* parent) : ui::GroupSheetWindow(parent, QStringLiteral("Табель по номенклатурным группам (31)")) {
    Form31 = this;
    // There is one dataset per mode, both on the same connection, each with its own kind's
    // statement. SheetQuery starts on the maintenance one to match Tag's default until OpenMode
    // chooses.
    H_Tabel_7777 = new db::Dataset(DataModule6->ADO_DB, this);
    H_Tabel_7777->setSql(timesheets::GroupSheetSql(timesheets::kGroupsMaintenance));
    H_Tabel_7778 = new db::Dataset(DataModule6->ADO_DB, this);
    H_Tabel_7778->setSql(timesheets::GroupSheetSql(timesheets::kGroupsAverage));
    SheetQuery = H_Tabel_7777;

    const auto left = Qt::AlignLeft | Qt::AlignVCenter, right = Qt::AlignRight | Qt::AlignVCenter;
    // The group, name and mark take indexes 0 to 2, so days 1 to 31 land at 3 to 33 and f_price at
    // 34, i_time at 35 and average_price at 36. kFirstDayColumn and kPriceColumn in the header
    // rely on this order, and inserting a column shifts them.
    QList<ui::GridColumn> cols{
        ui::Column(QStringLiteral("s_nom"), QStringLiteral("Номенкл. гр."), 160, left, false),
        ui::Column(QStringLiteral("fio"), QStringLiteral("Фамилия И.О."), 220),
        ui::Column(QStringLiteral("s_night"), QStringLiteral("!"), 50, Qt::AlignCenter),
    };
    for (int d = 1; d <= 31; ++d)
        cols << ui::Column(QStringLiteral("d%1").arg(d), QString::number(d), 22, Qt::AlignCenter);
    cols << ui::Column(QStringLiteral("f_price"), QStringLiteral("Итого (р.)"), 84, right, true, ui::Shown::Money)
         << ui::Column(QStringLiteral("i_time"), QStringLiteral("Итого (ч.)"), 72, Qt::AlignCenter)
         << ui::Column(QStringLiteral("average_price"), QStringLiteral("Час (р.)"), 66, right, true, ui::Shown::Money);
    DBGridEh1->setColumns(cols);
    // Rows are grouped under s_nom with fio inside, and a total row headed "ИТОГО:" sums f_price.
    DBGridEh1->gridModel()->setGrouping(QStringLiteral("s_nom"), QStringLiteral("fio"), QStringLiteral("ИТОГО:"),
                                        {QStringLiteral("f_price")});
    // a worker's money in the group stands on each of his rows of another kind: counted once per group
    // id, so that two groups of one name (shown under one heading) each keep their money
    DBGridEh1->gridModel()->setSumOncePer({QStringLiteral("id_nom"), QStringLiteral("id"), QStringLiteral("i_night")});
    // The grid column is mapped to a day, e.g. column 3 to day 1 and column 33 to day 31. Other
    // columns fall outside 1 to 31 and are left unstyled, and nothing is styled before a month is
    // shown.
    DBGridEh1->gridModel()->setStyleHook([this](int, int column, const db::FieldValue& value, ui::CellStyle& st) {
        const int day = column - kFirstDayColumn + 1;
        if (day >= 1 && day <= 31 && m_shown) ui::DayCellStyle(*m_shown, day, value, st);
    });
    // Only record rows are explained, not headings or totals. The view row is turned into the
    // dataset's 1-based record number.
    HookExplain(DBGridEh1, [this](const QModelIndex& i) -> std::optional<monthclose::Request> {
        const ui::GroupedModel* model = DBGridEh1->gridModel();
        if (model->rowKind(i.row()) != ui::GroupedModel::RowKind::Record) return std::nullopt;
        return ExplainRequestAt(model->recNoAt(i.row()), i.column());
    });
    ui::Resizable(this, 1240, 640);
}

TForm31::~TForm31() {
    // The global is cleared only when it still names this form.
    if (Form31 == this) Form31 = nullptr;
}

// Any kind other than kGroupsMaintenance is taken as the average sheet. Tag, the title and the
// query are switched before OpenMonth, so that the binding, the rows and the export all see the
// new mode.
void TForm31::OpenMode(int kind, const timesheets::SheetMonth& m) {
    const bool maintenance = kind == timesheets::kGroupsMaintenance;
    Tag = maintenance ? timesheets::kGroupsMaintenance : timesheets::kGroupsAverage;
    setWindowTitle(maintenance ? QStringLiteral("Табель по ном. гр. хоз. работы (31)")
                               : QStringLiteral("Табель по ном. гр. ср. сдельная (31)"));
    SheetQuery = maintenance ? H_Tabel_7777 : H_Tabel_7778;
    DBGridEh1->setDataset(SheetQuery);
    OpenMonth(DataModule6->ADO_DB, m);
}

void TForm31::BindMonth(db::Dataset& rows, const timesheets::SheetMonth& m) {
    // The kind comes from which dataset is being bound, not from Tag, so each of the two queries
    // always gets its own kind's parameters.
    timesheets::BindGroupSheet(rows, &rows == H_Tabel_7777 ? timesheets::kGroupsMaintenance : timesheets::kGroupsAverage, m);
}

void TForm31::MonthRead(const timesheets::SheetMonth& m) { ui::PaintDayColumns(DBGridEh1, kFirstDayColumn, m, false); }

void TForm31::WriteRows(const db::Dataset& rows, const timesheets::SheetMonth& m, excel::ExcelRef& xl,
                        const timesheets::ExportProgress& progress) {
    // This writes the rows already read into the workbook, in the mode Tag holds.
    timesheets::WriteGroupSheet(rows, Tag, m, xl, progress);
}

void TForm31::ExportMonth(const timesheets::SheetMonth& m, excel::ExcelRef& xl, const timesheets::ExportProgress& progress) {
    // Unlike WriteRows, this reads the month itself over the connection, in the mode Tag holds.
    timesheets::ExportGroupSheet(DataModule6->ADO_DB, Tag, m, xl, progress);
}

std::optional<monthclose::Request> TForm31::ExplainRequestAt(int recNo, int column) const {
    // No month shown, a closed query, or recNo outside 1 to recordCount gives none.
    if (!m_shown || !SheetQuery->isOpen() || recNo < 1 || recNo > SheetQuery->recordCount()) return std::nullopt;
    monthclose::Request r;
    r.month = *m_shown;
    r.sheet = Tag == timesheets::kGroupsMaintenance ? monthclose::Sheet::GroupsMaintenance : monthclose::Sheet::GroupsAverage;
    r.worker = SheetQuery->fieldAt(recNo, QStringLiteral("id")).asInt64();
    r.group = SheetQuery->fieldAt(recNo, QStringLiteral("id_nom")).asInt64();
    r.night = SheetQuery->fieldAt(recNo, QStringLiteral("i_night")).asInteger();
    r.kind = SheetQuery->fieldAt(recNo, QStringLiteral("i_type")).asInteger();
    // For example, column 10 gives day 8.
    const int day = column - kFirstDayColumn + 1;
    const auto field = [&](const QString& name) { return SheetQuery->fieldAt(recNo, name); };
    if (day >= 1 && day <= 31) {
        // A day the month lacks gives none, e.g. day 31 in a 30-day month.
        if (day > m_shown->days()) return std::nullopt;
        r.day = day;
        r.shownHours = field(QStringLiteral("d%1").arg(day)).asInt64();
    } else if (column == kPriceColumn) {
        r.figure = monthclose::Figure::Money;
        r.shownMoney = db::Decimal::Of(field(QStringLiteral("f_price")));
    } else if (column == kPriceColumn + 1) {
        // Column 35 holds the row's hours of the month.
        r.figure = monthclose::Figure::Hours;
        r.shownHours = field(QStringLiteral("i_time")).asInt64();
    } else {
        // The group, name and mark columns and the rate column (36) have nothing to explain.
        return std::nullopt;
    }
    return r;
}
