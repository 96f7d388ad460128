// The salary sheet: per nomenclature group, each worker's money of the month with and without the
// regional coefficient, group totals under each group, and the workbook with subtotals.
#include "windows/timesheets/Unit30.h"
#include "windows/ui/Remember.h"
#include "windows/app/Unit6.h"
#include "db/Dataset.h"
#include "db/DbError.h"
#include "windows/monthclose/Unit40.h"
#include "core/excel/ExcelBridge.h"
#include "core/timesheets/Accruals.h"
#include "core/timesheets/GroupSheets.h"
#include "core/reports/Payslips.h"
#include "windows/ui/Cancellable.h"
#include "windows/ui/ReportPreview.h"
#include "windows/ui/Action.h"
#include "windows/ui/Messages.h"
#include "windows/ui/WaitCursor.h"
#include "windows/ui/GroupedGrid.h"

#include <QBoxLayout>
#include <QDir>
#include <QHeaderView>
#include <QPushButton>

ui::LazyWindow<TForm30> Form30;

// The window title is passed to GroupSheetWindow, which supplies the grid, the month boxes and the
// bottom buttons used here.
TForm30::TForm30(QWidget* parent) : ui::GroupSheetWindow(parent, QStringLiteral("Общий табель ЗП (30)")) {
    Form30 = this;
    H_Tabel = new db::Dataset(DataModule6->ADO_DB, this);
    H_Tabel->setSql(timesheets::SalarySheetSql());

    const auto right = Qt::AlignRight | Qt::AlignVCenter;
    DBGridEh1->setColumns({
        ui::Column(QStringLiteral("fio"), QStringLiteral("Фамилия И.О."), 300),
        ui::Column(QStringLiteral("sum_all"), QStringLiteral("Сумма"), 120, right, true, ui::Shown::Money),
        ui::Column(QStringLiteral("s_nom"), QStringLiteral("Номенкл. гр."), 160, Qt::AlignLeft | Qt::AlignVCenter, false),
        ui::Column(QStringLiteral("sum_all_12"), QStringLiteral("Сумма без РК"), 120, right, true, ui::Shown::Money),
    });
    // Rows are grouped by s_nom, with a total row captioned "ИТОГО:" summing sum_all and
    // sum_all_12 under each group.
    DBGridEh1->gridModel()->setGrouping(QStringLiteral("s_nom"), QStringLiteral("fio"), QStringLiteral("ИТОГО:"),
                                        {QStringLiteral("sum_all"), QStringLiteral("sum_all_12")});
    DBGridEh1->setDataset(H_Tabel);
    HookExplain(DBGridEh1, [this](const QModelIndex& i) -> std::optional<monthclose::Request> {
        const ui::GroupedModel* model = DBGridEh1->gridModel();
        // Group header and total rows belong to no record, so they explain nothing. Only record
        // rows map to a recNo.
        if (model->rowKind(i.row()) != ui::GroupedModel::RowKind::Record) return std::nullopt;
        return ExplainRequestAt(model->recNoAt(i.row()));
    });
    DBGridEh1->horizontalHeader()->setStretchLastSection(true);
    AccrualsButton = new QPushButton(QStringLiteral("Начисления"), this);
    AccrualsButton->setAutoDefault(false);
    AccrualsButton->setToolTip(QStringLiteral("Начисления для бухгалтерии: CSV и книга Excel в папке выгрузки"));
    // beside the workbook's button, in the bottom row
    for (int i = 0; i < layout()->count(); ++i) {
        auto* row = qobject_cast<QBoxLayout*>(layout()->itemAt(i)->layout());
        if (row && row->indexOf(Button2) >= 0) row->insertWidget(row->indexOf(Button2), AccrualsButton);
    }
    connect(AccrualsButton, &QPushButton::clicked, this, &TForm30::AccrualsButtonClick);
    PayslipsButton = new QPushButton(QStringLiteral("Расчетные листки"), this);
    PayslipsButton->setAutoDefault(false);
    PayslipsButton->setToolTip(QStringLiteral("Расчетные листки за месяц: выбранного работника или всех"));
    // The payslips button goes right after the accruals button, giving the order accruals,
    // payslips, workbook.
    for (int i = 0; i < layout()->count(); ++i) {
        auto* row = qobject_cast<QBoxLayout*>(layout()->itemAt(i)->layout());
        if (row && row->indexOf(AccrualsButton) >= 0) row->insertWidget(row->indexOf(AccrualsButton) + 1, PayslipsButton);
    }
    connect(PayslipsButton, &QPushButton::clicked, this, &TForm30::PayslipsButtonClick);
    ui::Resizable(this, 700, 640);
}

TForm30::~TForm30() {
    if (Form30 == this) Form30 = nullptr;
}

// The month loads through the grouped base's OpenMonth on the data module's connection.
void TForm30::OpenFor(const timesheets::SheetMonth& m) { OpenMonth(DataModule6->ADO_DB, m); }

void TForm30::BindMonth(db::Dataset& rows, const timesheets::SheetMonth& m) { timesheets::BindSalarySheet(rows, m); }

void TForm30::WriteRows(const db::Dataset& rows, const timesheets::SheetMonth& m, excel::ExcelRef& xl,
                        const timesheets::ExportProgress& progress) {
    timesheets::WriteSalarySheet(rows, m, xl, progress);
}

// The salary-sheet versions of binding, writing the loaded rows and exporting straight from the
// database.
void TForm30::ExportMonth(const timesheets::SheetMonth& m, excel::ExcelRef& xl, const timesheets::ExportProgress& progress) {
    timesheets::ExportSalarySheet(DataModule6->ADO_DB, m, xl, progress);
}

void TForm30::AccrualsButtonClick() {
    // The month the grid shows comes first. Before any month is shown, the boxes' month is used,
    // and an invalid month does nothing.
    const timesheets::SheetMonth m = m_shown ? *m_shown : Month();
    if (!m.isValid()) return;
    ui::WaitCursor wait;
    QStringList written;
    const bool completed = ui::RunAction([&] {
        const timesheets::Accruals a = timesheets::ComputeAccruals(DataModule6->ADO_DB, m);
        const QString dir = excel::ExportDir();
        // A folder that cannot be made raises Refused inside the action, so nothing is written and
        // no message shows.
        if (!QDir().mkpath(dir)) throw db::Refused(QStringLiteral("Нет папки выгрузки %1.").arg(dir));
        // The month is zero-padded to two digits, so month 3 gives "Начисления 03." followed by
        // the year.
        const QString base = QDir(dir).filePath(QStringLiteral("Начисления %1.%2").arg(m.month, 2, 10, QLatin1Char('0')).arg(m.year));
        // Both files come from the same computed accruals, the CSV first. If the workbook fails,
        // the CSV is already on disk but the message is skipped.
        for (const QString& suffix : {QStringLiteral(".csv"), QStringLiteral(".xlsx")}) {
            timesheets::WriteAccruals(a, base + suffix);
            written << QDir::toNativeSeparators(base + suffix);
        }
    }, [&] { wait.restore(); });
    if (!completed) return;
    // The cursor is restored before the message box so it is not busy while the box waits.
    wait.restore();
    app::ShowMessage(QStringLiteral("Начисления за %1 записаны:\n%2").arg(m.title(), written.join(QLatin1Char('\n'))),
                     QStringLiteral("Начисления для бухгалтерии"), app::MB_OK | app::MB_ICONINFORMATION);
}

void TForm30::PayslipsButtonClick() {
    const timesheets::SheetMonth m = m_shown ? *m_shown : Month();
    if (!m.isValid()) return;
    // worker stays empty, meaning every worker's payslips, unless a record row is current, its
    // worker resolves, and the answer is yes.
    std::optional<qint64> worker;
    const QModelIndex current = DBGridEh1->currentIndex();
    const ui::GroupedModel* model = DBGridEh1->gridModel();
    if (current.isValid() && model->rowKind(current.row()) == ui::GroupedModel::RowKind::Record) {
        const int recNo = model->recNoAt(current.row());
        if (const std::optional<monthclose::Request> r = ExplainRequestAt(recNo)) {
            const QString fio = H_Tabel->fieldAt(recNo, QStringLiteral("fio")).asString().trimmed();
            const int answer = app::ShowMessage(
                QStringLiteral("Расчетный листок только для %1?\n«Нет» — листки всех работников за %2.").arg(fio, m.title()),
                QStringLiteral("Расчетные листки"), app::MB_YESNO | app::MB_ICONQUESTION);
            if (answer == app::IDYES) worker = r->worker;
        }
    }
    reports::PreparedReport pages;
    if (!ui::RunCancellable(this, QStringLiteral("Расчетные листки за %1…").arg(m.title()), DataModule6->ADO_DB,
                            {DataModule6->Standby, m.first(), m.next()}, [&](db::Connection& conn) { pages = reports::PreparePayslips(reports::ComputePayslips(conn, m, worker)); }))
        return;
    ui::ShowReportPreview(std::move(pages), this);
}

std::optional<monthclose::Request> TForm30::ExplainRequestAt(int recNo) const {
    // No request is given before a month is shown, or for a closed query or an out-of-range recNo.
    if (!m_shown || !H_Tabel->isOpen() || recNo < 1 || recNo > H_Tabel->recordCount()) return std::nullopt;
    monthclose::Request r;
    r.month = *m_shown;
    r.sheet = monthclose::Sheet::Salary;
    r.group = H_Tabel->fieldAt(recNo, QStringLiteral("id_nom")).asInt64();
    // the sheet names its workers: of two with one name, the one whose money the row shows
    const std::vector<qint64> named = monthclose::WorkersNamed(DataModule6->ADO_DB, H_Tabel->fieldAt(recNo, QStringLiteral("fio")).asString(), *m_shown);
    if (named.empty()) return std::nullopt;
    r.worker = named.front();
    const db::FieldValue money = H_Tabel->fieldAt(recNo, QStringLiteral("sum_all"));
    const std::optional<db::Decimal> shown = money.isNull() ? std::nullopt : std::optional(db::Decimal::Of(money));
    r.shownMoney = shown;
    // With several workers of one name, each is explained in turn, and the first whose money
    // equals the row's sum_all is kept. If the sum is null or none matches, the first found stays.
    if (named.size() > 1) {
        for (qint64 id : named) {
            monthclose::Request candidate = r;
            candidate.worker = id;
            if (shown && monthclose::Explain(DataModule6->ADO_DB, candidate).money == *shown) {
                r.worker = id;
                break;
            }
        }
    }
    return r;
}
