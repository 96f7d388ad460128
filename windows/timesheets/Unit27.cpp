// The monthly time sheet: per worker the hours of each day, the month's hours, money and money per hour,
// in four modes (piecework, maintenance work, average piecework, general), with the footer sums, the
// rebuild of the month's hour-record rows and the workbook export.
#include "windows/timesheets/Unit27.h"
#include "windows/ui/Remember.h"
#include "windows/ui/StatusLine.h"
#include "windows/ui/Action.h"
#include "windows/app/Unit6.h"
#include "db/Dataset.h"
#include "windows/monthclose/Unit40.h"
#include "core/excel/ExcelBridge.h"
#include "core/timesheets/MonthSheet.h"
#include "core/timesheets/Rebuild.h"
#include "windows/ui/DbGrid.h"
#include "windows/ui/Modal.h"
#include "windows/ui/WaitCursor.h"
#include "windows/ui/Cancellable.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

ui::LazyWindow<TForm27> Form27;

namespace {
// The background for the money, hours and per-hour columns, from kPriceColumn on.
const QColor kTotalsBackground(225, 228, 255);

// An absent sum shows as an empty label; otherwise the decimal's general() text is shown.
QString FooterText(const std::optional<db::Decimal>& m) { return m ? m->general() : QString(); }
}  // namespace

TForm27::TForm27(QWidget* parent) : ui::SheetWindow(parent) {
    Form27 = this;
    // The title starts in piecework mode, matching SheetQuery starting at H_Tabel0.
    setWindowTitle(timesheets::SheetTitle(timesheets::kPieceworkMode));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(6, 6, 6, 6);

    // Each mode gets its own dataset, owned by the window and prepared with that mode's SQL.
    // Switching modes then only picks one of the four.
    const auto query = [this](int mode) {
        auto* q = new db::Dataset(DataModule6->ADO_DB, this);
        q->setSql(timesheets::SheetSql(mode));
        return q;
    };
    H_Tabel0 = query(timesheets::kPieceworkMode);
    H_Tabel7777 = query(timesheets::kMaintenanceMode);
    H_Tabel7778 = query(timesheets::kAverageMode);
    H_Tabel_all = query(timesheets::kGeneralMode);
    SheetQuery = H_Tabel0;

    DBGrid = new ui::DbGrid(this);
    const auto center = Qt::AlignCenter;
    // The order is fixed: 0 name, 1 s_night, 2 to 32 the days, 33 f_price, 34 i_time, 35
    // average_price. This matches the header's column constants that SetMode and ExplainRequestAt
    // index by.
    QList<ui::GridColumn> cols{ui::Column(QStringLiteral("fio"), QStringLiteral("Фамилия И. О."), kNameWidth),
                               ui::Column(QStringLiteral("s_night"), QStringLiteral(" "), 36, center)};
    for (int d = 1; d <= 31; ++d) {
        ui::GridColumn c = ui::Column(QStringLiteral("d%1").arg(d), QString::number(d), kDayWidth, center);
        c.boldTitle = false;
        cols << c;
    }
    cols << ui::Column(QStringLiteral("f_price"), QStringLiteral("Итого (р.)"), 80, Qt::AlignRight | Qt::AlignVCenter, true, ui::Shown::Money)
         << ui::Column(QStringLiteral("i_time"), QStringLiteral("Итого (ч.)"), 74, center)
         << ui::Column(QStringLiteral("average_price"), QStringLiteral("Час (р.)"), 62, center, true, ui::Shown::Money);
    DBGrid->setColumns(cols);
    DBGrid->horizontalHeader()->setMinimumSectionSize(kDayWidth);  // the day columns are narrow
    DBGrid->gridModel()->setStyleHook([this](int, int column, const db::FieldValue& value, ui::CellStyle& st) {
        // Day columns start at 2, so column 2 is day 1 and column 32 is day 31.
        if (column >= kFirstDayColumn && column < kFirstDayColumn + 31) {
            ui::DayCellStyle(m_month, column - kFirstDayColumn + 1, value, st);
        } else if (column >= kPriceColumn) {
            st.background = kTotalsBackground;
            st.bold = true;
        }
    });
    DBGrid->setDataset(SheetQuery);
    // the grid may be sorted: its row names the record through the grid
    ExplainAction = HookExplain(DBGrid, [this](const QModelIndex& i) { return ExplainRequestAt(DBGrid->recNoAt(i.row()), i.column()); });
    root->addWidget(DBGrid, 1);

    auto* footer = new QHBoxLayout;
    // Makes a caption label and a bold value label, and adds both to the footer row. The values
    // are selectable so the sums can be copied.
    const auto pair = [this, footer](QLabel*& label, QLabel*& value, const QString& caption) {
        label = new QLabel(caption, this);
        value = new QLabel(this);
        QFont bold = value->font();
        bold.setBold(true);
        value->setFont(bold);
        value->setMinimumWidth(90);
        value->setTextInteractionFlags(Qt::TextSelectableByMouse);
        footer->addWidget(label);
        footer->addWidget(value);
        footer->addSpacing(16);
    };
    // The call order fixes the footer's left-to-right order: average, maintenance, piecework,
    // total. The label numbers do not follow it.
    pair(Label4, DBText4, QStringLiteral("Ср. сдел.:"));
    pair(Label2, DBText3, QStringLiteral("Хоз. работы:"));
    pair(Label1, DBText2, QStringLiteral("Сделка:"));
    pair(Label3, DBText1, QStringLiteral("Итого:"));
    footer->addStretch();
    root->addLayout(footer);

    auto* bottom = new QHBoxLayout;
    Button2 = new QPushButton(QStringLiteral("Excel"), this);
    Button5 = new QPushButton(QStringLiteral("Обновить"), this);
    Button3 = new QPushButton(QStringLiteral("Перестроить"), this);
    Button1 = new QPushButton(QStringLiteral("Выход"), this);
    Button2->setMinimumWidth(130);  // room for "Excel (120 из 400)"
    // Without auto-default, Enter does not click the focused button.
    for (QPushButton* b : {Button2, Button5, Button3, Button1}) b->setAutoDefault(false);
    bottom->addWidget(ComboBox1);
    bottom->addWidget(cb_year);
    bottom->addSpacing(12);
    bottom->addWidget(Button5);
    bottom->addWidget(Button3);
    bottom->addWidget(Button2);
    bottom->addStretch();
    bottom->addWidget(Button1);
    root->addLayout(bottom);

    connect(Button2, &QPushButton::clicked, this, &TForm27::Button2Click);
    connect(Button5, &QPushButton::clicked, this, &TForm27::Button5Click);
    connect(Button3, &QPushButton::clicked, this, &TForm27::Button3Click);
    connect(Button1, &QPushButton::clicked, this, &QDialog::reject);  // Esc does the same
    ui::Resizable(this, 1260, 600);
}

TForm27::~TForm27() {
    if (Form27 == this) Form27 = nullptr;
}

int TForm27::ModeNameWidth(int mode) {
    switch (mode) {
    case timesheets::kPieceworkMode: return 238;
    case timesheets::kGeneralMode: return 304;
    // Maintenance, average and any other mode keep kNameWidth, 208.
    default: return kNameWidth;
    }
}

db::Dataset* TForm27::ModeQuery(int mode) const {
    switch (mode) {
    case timesheets::kMaintenanceMode: return H_Tabel7777;
    case timesheets::kAverageMode: return H_Tabel7778;
    case timesheets::kGeneralMode: return H_Tabel_all;
    // Unknown modes fall to the piecework query, as the sheet kind does in ExplainRequestAt.
    default: return H_Tabel0;
    }
}

void TForm27::SetMode(int mode) {
    // The previous mode's query is closed before switching, so only the current mode's query is
    // left open.
    if (SheetQuery) SheetQuery->close();
    Tag = mode;
    setWindowTitle(timesheets::SheetTitle(mode));
    SheetQuery = ModeQuery(mode);
    DBGrid->setDataset(SheetQuery);
    ui::DatasetModel* model = DBGrid->gridModel();
    model->column(kNameColumn).width = ModeNameWidth(mode);
    // The day-or-night column is shown only in the maintenance and average modes. The per-hour
    // column is hidden only in general mode.
    const bool dayNight = mode == timesheets::kMaintenanceMode || mode == timesheets::kAverageMode;
    model->column(kNightColumn).visible = dayNight;
    model->column(kAverageColumn).visible = mode != timesheets::kGeneralMode;
    // Changes to the model's columns take effect only after applyColumnLayout.
    DBGrid->applyColumnLayout();
}

void TForm27::OpenMode(int mode, const timesheets::SheetMonth& m) {
    SetMode(mode);
    // If ShowMonth fails, the function returns here, leaving the mode's layout and query as
    // SetMode set them.
    if (!ShowMonth(DataModule6->ADO_DB, m)) return;
    ui::DatasetModel* model = DBGrid->gridModel();
    // After the modal run, the defaults are restored: name width 208, night and per-hour visible.
    // Then the query is closed.
    model->column(kNameColumn).width = kNameWidth;
    model->column(kNightColumn).visible = true;
    model->column(kAverageColumn).visible = true;
    DBGrid->applyColumnLayout();
    SheetQuery->close();
}

void TForm27::ComboBox1Change() {
    // m_month is set before binding, so the footer, painting and explain requests use the new
    // month.
    m_month = Month();
    SheetQuery->close();
    // The result is not checked. Painting and the name width below apply even if the query failed
    // to open.
    ui::RunAction([&] {
        ui::WaitCursor wait;
        timesheets::BindSheet(*SheetQuery, Tag, m_month);
        SheetQuery->open();
        ShowFooter();
    });
    ui::PaintDayColumns(DBGrid, kFirstDayColumn, m_month, true);
    // each day the month lacks gives its width to the name column
    DBGrid->gridModel()->column(kNameColumn).width = ModeNameWidth(Tag) + kDayWidth * (31 - m_month.days());
    DBGrid->applyColumnLayout();
}

void TForm27::ShowFooter() {
    // The footer sums are read for m_month on their own, whatever the mode, and all four labels
    // are refilled each time.
    const timesheets::SheetFooter f = timesheets::ReadFooter(DataModule6->ADO_DB, m_month);
    DBText4->setText(FooterText(f.average));
    DBText3->setText(FooterText(f.maintenance));
    DBText2->setText(FooterText(f.piecework));
    DBText1->setText(FooterText(f.total));
}

void TForm27::Button5Click() {
    ui::RunAction([&] {
        ui::WaitCursor wait;
        // Reopening keeps the month and mode already bound, then the footer is reread.
        SheetQuery->reopen();
        ShowFooter();
    });
}

void TForm27::Button3Click() {
    const timesheets::SheetMonth m = Month();
    if (!ui::RunCancellable(this, QStringLiteral("Перестройка табеля за %1…").arg(m.title()), DataModule6->ADO_DB,
                            [&](db::Connection& conn) { timesheets::RebuildHourRows(conn, m); }))
        return;
    ui::WaitCursor wait;
    // The query is reopened with its existing binding, not rebound to m. The row count shows only
    // when the reopen succeeds.
    if (ui::RunAction([&] { SheetQuery->reopen(); }, [&] { wait.restore(); }))
        ui::ShowStatus(this, QStringLiteral("Табель за %1 перестроен, строк: %2").arg(m.title()).arg(SheetQuery->recordCount()));
}

void TForm27::Button2Click() {
    // Each export gets a fresh workbook, unlike the shift sheet's m_excel, which is kept between
    // exports.
    excel::ExcelRef xl;  // this export's own workbook; the caption shows the progress
    const bool written = ui::RunAction([&] {
        // The rows written are those of the open query, for the current Tag and m_month.
        timesheets::ExportMonthRows(*SheetQuery, Tag, m_month, xl,
                                    [this](int done, int total) { ShowExportProgress(Button2, done, total); });
    }, [this] { EndExportProgress(Button2); });
    EndExportProgress(Button2);
    if (written) ui::TellWhereSaved(xl);
}

std::optional<monthclose::Request> TForm27::ExplainRequestAt(int recNo, int column) const {
    // A null or closed query, or a recNo outside 1 to recordCount, gives no request.
    if (!SheetQuery || !SheetQuery->isOpen() || recNo < 1 || recNo > SheetQuery->recordCount()) return std::nullopt;
    monthclose::Request r;
    // This sheet names the worker's key "id", whereas the shift sheet uses "w_id".
    r.worker = SheetQuery->fieldAt(recNo, QStringLiteral("id")).asInt64();
    r.month = m_month;
    switch (Tag) {
    case timesheets::kMaintenanceMode: r.sheet = monthclose::Sheet::Maintenance; break;
    case timesheets::kAverageMode: r.sheet = monthclose::Sheet::Average; break;
    case timesheets::kGeneralMode: r.sheet = monthclose::Sheet::General; break;
    default: r.sheet = monthclose::Sheet::Piecework; break;
    }
    // The night mark and record kind are read only in the two modes that show the day-or-night
    // column.
    if (Tag == timesheets::kMaintenanceMode || Tag == timesheets::kAverageMode) {
        r.night = SheetQuery->fieldAt(recNo, QStringLiteral("i_night")).asInteger();
        r.kind = SheetQuery->fieldAt(recNo, QStringLiteral("i_type")).asInteger();
    }
    // The day is the column minus 1. Column 1 (the night mark) gives day 0 and column 33 gives day
    // 32, so both fall to the later branches.
    const int day = column - kFirstDayColumn + 1;
    const auto field = [&](const QString& name) { return SheetQuery->fieldAt(recNo, name); };
    if (day >= 1 && day <= 31) {
        if (day > m_month.days()) return std::nullopt;
        r.day = day;
        r.shownHours = field(QStringLiteral("d%1").arg(day)).asInt64();
    } else if (column == kPriceColumn) {
        r.figure = monthclose::Figure::Money;
        r.shownMoney = db::Decimal::Of(field(QStringLiteral("f_price")));
    } else if (column == kHoursColumn) {
        r.figure = monthclose::Figure::Hours;
        r.shownHours = field(QStringLiteral("i_time")).asInt64();
    } else {
        return std::nullopt;
    }
    return r;
}

void TForm27::done(int r) {
    // Every way of closing passes through done, so the caption is reset whether the window was
    // accepted, rejected or closed with Esc.
    Button2->setText(QStringLiteral("Excel"));
    ui::SheetWindow::done(r);
}
