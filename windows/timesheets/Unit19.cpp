// The time sheet by shifts: for a month, each worker's hours of every day in each shift (one tab per
// shift), with the rebuild of the month's shift rows from the entries and the workbook export.
#include "windows/timesheets/Unit19.h"
#include "windows/ui/Remember.h"
#include "windows/ui/StatusLine.h"
#include "windows/ui/Action.h"
#include "windows/app/Unit6.h"
#include "db/Dataset.h"
#include "windows/monthclose/Unit40.h"
#include "core/reports/TimesheetReport.h"
#include "core/timesheets/MonthSheet.h"
#include "core/timesheets/Rebuild.h"
#include "windows/ui/DbGrid.h"
#include "windows/ui/Modal.h"
#include "windows/ui/ReportPreview.h"
#include "windows/ui/WaitCursor.h"
#include "windows/ui/Cancellable.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QShowEvent>
#include <QTabWidget>
#include <QVBoxLayout>

ui::LazyWindow<TForm19> Form19;

namespace {
const QColor kTotalsBackground(225, 228, 255);
}  // namespace

// ComboBox2 is bound to the base's year box rather than a new widget, so the bottom row below
// places the same cb_year that Month() reads.
TForm19::TForm19(QWidget* parent) : ui::SheetWindow(parent) {
    Form19 = this;
    ComboBox2 = cb_year;
    setWindowTitle(QStringLiteral("Табель по времени"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(6, 6, 6, 6);

    // The column order is fixed: 0 the name, 1 to 31 the days d1 to d31, then summ, cena_all and
    // average_price at 32, 33 and 34. kFirstDayColumn, kTotalColumn and ExplainRequestAt all
    // depend on this order.
    QList<ui::GridColumn> cols{ui::Column(QStringLiteral("fio"), QStringLiteral("Фамилия И. О."), 196)};
    for (int d = 1; d <= 31; ++d) cols << ui::Column(QStringLiteral("d%1").arg(d), QString::number(d), 24, Qt::AlignCenter);
    cols << ui::Column(QStringLiteral("summ"), QStringLiteral("Итого"), 50, Qt::AlignCenter)
         // the worker's money of the month in all shifts, and the money per hour of this shift alone
         << ui::Column(QStringLiteral("cena_all"), QStringLiteral("За месяц (р.)"), 100, Qt::AlignRight | Qt::AlignVCenter, true, ui::Shown::Money)
         << ui::Column(QStringLiteral("average_price"), QStringLiteral("Час смены (р.)"), 104, Qt::AlignCenter);

    PageControl1 = new QTabWidget(this);
    // Builds one shift's tab and wires its grid to that shift's query. It returns the tab's layout
    // so that only the first tab gets the tools row.
    const auto tab = [&](QWidget*& sheet, ui::DbGrid*& grid, int smena) {
        sheet = new QWidget(PageControl1);
        auto* lay = new QVBoxLayout(sheet);
        lay->setContentsMargins(4, 4, 4, 4);
        grid = new ui::DbGrid(sheet);
        grid->setColumns(cols);
        grid->horizontalHeader()->setMinimumSectionSize(20);  // the day columns are narrow
        grid->gridModel()->setStyleHook([this](int, int column, const db::FieldValue& value, ui::CellStyle& st) {
            // Day columns are 1 to 31, and column c shows day c, so column 5 is day 5. The hook
            // reads m_month when it paints, so the colouring follows the month loaded last, not
            // the boxes.
            if (column >= kFirstDayColumn && column < kFirstDayColumn + 31) {
                ui::DayCellStyle(m_month, column - kFirstDayColumn + 1, value, st);
            } else if (column >= kTotalColumn) {
                st.background = kTotalsBackground;
                st.bold = true;
            }
        });
        grid->setDataset(DataModule6->HTabelQuery(smena));
        // The handler captures its own smena and grid by value, so each tab explains cells against
        // its own shift's query. recNoAt turns the view row into the dataset's 1-based record.
        HookExplain(grid, [this, smena, g = grid](const QModelIndex& i) {
            return ExplainRequestAt(smena, g->recNoAt(i.row()), i.column());  // the grid may be sorted
        });
        lay->addWidget(grid, 1);
        PageControl1->addTab(sheet, QStringLiteral("Смена №%1").arg(smena));
        return lay;
    };
    // Only the first tab's layout is kept, because the rebuild and export buttons go there.
    QVBoxLayout* first = tab(TabSheet1, DBGrid1, 1);
    tab(TabSheet2, DBGrid2, 2);
    tab(TabSheet3, DBGrid3, 3);
    // the rebuild and the export sit on the first tab
    auto* tools = new QHBoxLayout;
    Button1 = new QPushButton(QStringLiteral("Перестроить"), TabSheet1);
    Button2 = new QPushButton(QStringLiteral("Excel"), TabSheet1);
    Button2->setMinimumWidth(130);  // room for "Excel (120 из 400)"
    tools->addWidget(Button1);
    tools->addWidget(Button2);
    tools->addStretch();
    first->addLayout(tools);
    root->addWidget(PageControl1, 1);

    auto* bottom = new QHBoxLayout;
    Button5 = new QPushButton(QStringLiteral("Обновить"), this);
    Button6 = new QPushButton(QStringLiteral("Печать"), this);
    Button4 = new QPushButton(QStringLiteral("Выход"), this);
    // Turning off auto-default keeps Enter in the dialog from clicking whichever button last had
    // focus.
    for (QPushButton* b : {Button1, Button2, Button5, Button6, Button4}) b->setAutoDefault(false);
    bottom->addWidget(ComboBox1);
    bottom->addWidget(ComboBox2);
    bottom->addSpacing(12);
    bottom->addWidget(Button5);
    bottom->addWidget(Button6);
    bottom->addStretch();
    bottom->addWidget(Button4);
    root->addLayout(bottom);

    connect(Button1, &QPushButton::clicked, this, &TForm19::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TForm19::Button2Click);
    connect(Button5, &QPushButton::clicked, this, &TForm19::Button5Click);
    connect(Button6, &QPushButton::clicked, this, &TForm19::Button6Click);
    connect(Button4, &QPushButton::clicked, this, &QDialog::reject);  // Esc does the same
    ui::Resizable(this, 1240, 600);
}

TForm19::~TForm19() {
    // The pointer is cleared only when it still points here, so destroying an older window leaves
    // a newer instance registered.
    if (Form19 == this) Form19 = nullptr;
}

// Any shift number other than 2 or 3, including out-of-range ones, falls to the first grid.
ui::DbGrid* TForm19::Grid(int smena) const {
    switch (smena) {
    case 2: return DBGrid2;
    case 3: return DBGrid3;
    default: return DBGrid1;
    }
}

void TForm19::OpenFor(const timesheets::SheetMonth& m) {
    if (!ShowMonth(DataModule6->ADO_DB, m)) return;  // the year list always holds the month's year
    // Runs after the modal session ends and closes all three shift queries of the data module.
    for (int smena = 1; smena <= 3; ++smena) DataModule6->HTabelQuery(smena)->close();
}

void TForm19::showEvent(QShowEvent* e) {
    ui::SheetWindow::showEvent(e);
    // A programmatic show resets the caption that export progress may have left, such as "Excel
    // (120 из 400)". Spontaneous shows, like restoring from minimized, keep it.
    if (!e->spontaneous()) Button2->setText(QStringLiteral("Excel"));
}

void TForm19::ComboBox1Change() {
    // m_month is set first so the style hook and ExplainRequestAt use the new month for every
    // shift.
    m_month = Month();
    ui::WaitCursor wait;
    for (int smena = 1; smena <= 3; ++smena) {
        db::Dataset* q = DataModule6->HTabelQuery(smena);
        // Each query is closed before its parameters are rebound to the new month.
        q->close();
        // If one shift fails, the loop returns there. Earlier shifts stay open on the new month,
        // and later ones stay closed and unpainted.
        if (!ui::RunAction([&] {
                timesheets::BindShiftSheet(*q, smena, m_month);
                q->open();
            }, [&] { wait.restore(); }))
            return;
        ui::PaintDayColumns(Grid(smena), kFirstDayColumn, m_month, false);
    }
}

void TForm19::Button5Click() {
    ui::WaitCursor wait;
    ui::RunAction([&] {
        // The three queries reopen with the month they were last bound to; nothing is rebound
        // here.
        db::ReopenTogether({DataModule6->H_Tabel_1, DataModule6->H_Tabel_2, DataModule6->H_Tabel_3});
    }, [&] { wait.restore(); });
}

void TForm19::Button1Click() {
    // The rebuild targets the month in the boxes, which may differ from m_month if the grids were
    // not reloaded.
    const timesheets::SheetMonth m = Month();
    // When RunCancellable reports failure or cancel, the grids are left as they were.
    if (!ui::RunCancellable(this, QStringLiteral("Перестройка табеля по сменам за %1…").arg(m.title()), DataModule6->ADO_DB,
                            [&](db::Connection& conn) { timesheets::RebuildShiftRows(conn, m); }))
        return;
    // Reloading through ComboBox1Change rebinds all three shifts to the boxes' month and updates
    // m_month.
    ComboBox1Change();
    int rows = 0;
    // Only open queries are counted, so a shift that failed to open adds nothing. For example, 12
    // + 9 + 0 gives 21.
    for (db::Dataset* q : {DataModule6->H_Tabel_1, DataModule6->H_Tabel_2, DataModule6->H_Tabel_3})
        if (q->isOpen()) rows += q->recordCount();
    ui::ShowStatus(this, QStringLiteral("Табель по сменам за %1 перестроен, строк: %2").arg(m.title()).arg(rows));
}

void TForm19::Button2Click() {
    const bool written = ui::RunAction([&] {
        // The export reads the month straight from the database for the boxes' month and reuses
        // m_excel across exports.
        timesheets::ExportShiftSheet(DataModule6->ADO_DB, Month(), m_excel,
                                     [this](int done, int total) { ShowExportProgress(Button2, done, total); });
    }, [this] { EndExportProgress(Button2); });
    // The caption is reset on both outcomes before the saved path is reported.
    EndExportProgress(Button2);
    if (written) ui::TellWhereSaved(m_excel);
}

void TForm19::Button6Click() {
    // the month chosen in the boxes, summed over all shifts, as the printed sheet shows it
    std::shared_ptr<reports::PageMaker> pages;  // laid out by the preview as it shows them
    const timesheets::SheetMonth m = Month();
    if (!ui::RunCancellable(this, QStringLiteral("Подготовка табеля к печати…"), DataModule6->ADO_DB,
                            {DataModule6->Standby, m.first(), m.next()},
                            [&](db::Connection& conn) { pages = reports::TimesheetPages(conn, m); }))
        return;
    ui::ShowReportPreview(std::move(pages), this);
}

std::optional<monthclose::Request> TForm19::ExplainRequestAt(int smena, int recNo, int column) const {
    const db::Dataset* q = DataModule6->HTabelQuery(smena);
    // recNo is 1-based. A closed query or an out-of-range record gives no request.
    if (!q->isOpen() || recNo < 1 || recNo > q->recordCount()) return std::nullopt;
    monthclose::Request r;
    r.worker = q->fieldAt(recNo, QStringLiteral("w_id")).asInt64();
    r.month = m_month;
    r.sheet = monthclose::Sheet::Shifts;
    r.shift = smena;
    // The day number is the column number here. Column 32 gives day 32, which is out of range and
    // falls to the hours branch.
    const int day = column - kFirstDayColumn + 1;
    if (day >= 1 && day <= 31) {
        // Columns past the month's length show no day. For a 28-day month, column 30 gives day 30
        // > 28 and no request.
        if (day > m_month.days()) return std::nullopt;
        r.day = day;
        r.shownHours = q->fieldAt(recNo, QStringLiteral("d%1").arg(day)).asInt64();
    } else if (column == kTotalColumn) {
        r.figure = monthclose::Figure::Hours;
        r.shownHours = q->fieldAt(recNo, QStringLiteral("summ")).asInt64();
    } else if (column == kTotalColumn + 1) {
        r.figure = monthclose::Figure::Money;
        r.shownMoney = db::Decimal::Of(q->fieldAt(recNo, QStringLiteral("cena_all")));
    } else {
        return std::nullopt;
    }
    return r;
}
