// The salary sheet: per nomenclature group, each worker's money of the month with and without the
// regional coefficient, group totals under each group, and the workbook with subtotals.
#include "windows/timesheets/Unit30.h"
#include "windows/ui/Messages.h"
#include "windows/app/Unit6.h"
#include "db/Dataset.h"
#include "windows/monthclose/Unit40.h"
#include "core/excel/ExcelBridge.h"
#include "core/timesheets/GroupSheets.h"
#include "windows/ui/GroupedGrid.h"
#include "windows/ui/Modal.h"
#include "windows/ui/WaitCursor.h"

#include <QComboBox>
#include <QHeaderView>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

TForm30* Form30 = nullptr;

TForm30::TForm30(QWidget* parent) : ui::SheetWindow(parent) {
    Form30 = this;
    setWindowTitle(QStringLiteral("Общий табель ЗП (30)"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(6, 6, 6, 6);

    H_Tabel = new db::Dataset(DataModule6->ADO_DB, this);
    H_Tabel->setSql(timesheets::SalarySheetSql());

    DBGridEh1 = new ui::GroupedGrid(this);
    const auto right = Qt::AlignRight | Qt::AlignVCenter;
    DBGridEh1->setColumns({
        ui::Column(QStringLiteral("fio"), QStringLiteral("Фамилия И.О."), 300),
        ui::Column(QStringLiteral("sum_all"), QStringLiteral("Сумма"), 120, right),
        ui::Column(QStringLiteral("s_nom"), QStringLiteral("Номенкл. гр."), 160, Qt::AlignLeft | Qt::AlignVCenter, false),
        ui::Column(QStringLiteral("sum_all_12"), QStringLiteral("Сумма без РК"), 120, right),
    });
    DBGridEh1->gridModel()->setGrouping(QStringLiteral("s_nom"), QStringLiteral("fio"), QStringLiteral("ИТОГО:"),
                                        {QStringLiteral("sum_all"), QStringLiteral("sum_all_12")});
    DBGridEh1->setDataset(H_Tabel);
    HookExplain(DBGridEh1, [this](const QModelIndex& i) -> std::optional<monthclose::Request> {
        const ui::GroupedModel* model = DBGridEh1->gridModel();
        if (model->rowKind(i.row()) != ui::GroupedModel::RowKind::Record) return std::nullopt;
        return ExplainRequestAt(model->recNoAt(i.row()));
    });
    DBGridEh1->horizontalHeader()->setStretchLastSection(true);
    root->addWidget(DBGridEh1, 1);

    auto* bottom = new QHBoxLayout;
    Button2 = new QPushButton(QStringLiteral("Excel"), this);
    Button5 = new QPushButton(QStringLiteral("Обновить"), this);
    Button1 = new QPushButton(QStringLiteral("Выход"), this);
    for (QPushButton* b : {Button2, Button5, Button1}) b->setAutoDefault(false);
    Button2->setMinimumWidth(120);  // room for the progress "Excel (120 из 340)"
    bottom->addWidget(ComboBox1);
    bottom->addWidget(cb_year);
    bottom->addWidget(Button5);
    bottom->addStretch();
    bottom->addWidget(Button2);
    bottom->addWidget(Button1);
    root->addLayout(bottom);

    connect(Button2, &QPushButton::clicked, this, &TForm30::Button2Click);
    connect(Button5, &QPushButton::clicked, this, &TForm30::Button5Click);
    connect(Button1, &QPushButton::clicked, this, &QDialog::reject);  // Esc does the same
    setFixedSize(600, 640);
}

TForm30::~TForm30() {
    if (Form30 == this) Form30 = nullptr;
}

void TForm30::OpenFor(const timesheets::SheetMonth& m) {
    Button2->setText(QStringLiteral("Excel"));
    m_shown.reset();
    if (!ShowMonth(DataModule6->ADO_DB, m)) return;
    H_Tabel->close();
}

void TForm30::ComboBox1Change() {
    const timesheets::SheetMonth m = Month();
    timesheets::BindSalarySheet(*H_Tabel, m);
    try {
        H_Tabel->reopen();
        m_shown = m;
    } catch (const std::exception& e) {
        // the rows of the month shown so far stay, and so do its boxes and parameters
        SelectShown();
        app::ShowUnhandled(&e);
    }
}

void TForm30::SelectShown() {
    if (!m_shown) return;
    timesheets::BindSalarySheet(*H_Tabel, *m_shown);
    ComboBox1->setCurrentIndex(m_shown->month - 1);
    cb_year->setCurrentIndex(cb_year->findData(m_shown->year));
}

void TForm30::Button5Click() {
    if (!m_shown) {  // nothing could be read yet: try the chosen month
        ComboBox1Change();
        return;
    }
    const int recNo = H_Tabel->recNo();
    try {
        H_Tabel->reopen();
    } catch (const std::exception& e) {
        app::ShowUnhandled(&e);
        return;
    }
    if (recNo >= 1 && !H_Tabel->isEmpty()) H_Tabel->setRecNo(recNo);
}

void TForm30::Button2Click() {
    if (!m_shown && !Month().isValid()) return;  // no year to read
    ui::WaitCursor wait;
    excel::ExcelRef xl;
    const auto progress = [this](int done, int total) { ShowExportProgress(Button2, done, total); };
    try {
        // the rows shown are the rows written; without any (a month that could not be read) the
        // chosen month is read for the workbook
        const int r = m_shown && H_Tabel->isOpen()
                          ? timesheets::WriteSalarySheet(*H_Tabel, *m_shown, xl, progress)
                          : timesheets::ExportSalarySheet(DataModule6->ADO_DB, Month(), xl, progress);
        if (r == -1) wait.restore();
    } catch (const std::exception& e) {
        wait.restore();
        app::ShowUnhandled(&e);
    }
}

std::optional<monthclose::Request> TForm30::ExplainRequestAt(int recNo) const {
    if (!m_shown || !H_Tabel->isOpen() || recNo < 1 || recNo > H_Tabel->recordCount()) return std::nullopt;
    monthclose::Request r;
    r.month = *m_shown;
    r.sheet = monthclose::Sheet::Salary;
    r.group = H_Tabel->fieldAt(recNo, QStringLiteral("id_nom")).asInt64();
    // the sheet names its workers: of two with one name, the one whose money the row shows
    const std::vector<qint64> named = monthclose::WorkersNamed(DataModule6->ADO_DB, H_Tabel->fieldAt(recNo, QStringLiteral("fio")).asString());
    if (named.empty()) return std::nullopt;
    r.worker = named.front();
    const std::optional<monthclose::Decimal> shown =
        monthclose::Decimal::Parse(H_Tabel->fieldAt(recNo, QStringLiteral("sum_all")).raw().toString());
    r.shownMoney = shown;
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
