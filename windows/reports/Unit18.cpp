// The reports window: a period and a product kind, the four printed period reports in the preview,
// and the period's product list in a workbook.
#include "windows/reports/Unit18.h"
#include "windows/ui/Action.h"
#include "windows/ui/Cancellable.h"
#include "windows/app/Unit6.h"
#include "core/reports/PeriodReports.h"
#include "core/excel/ExcelBridge.h"
#include "windows/ui/Modal.h"
#include "windows/ui/ReportPreview.h"
#include "windows/ui/WaitCursor.h"

#include <QApplication>
#include <QButtonGroup>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

// The one shared reports window; the constructor registers itself and the destructor clears the
// pointer only while it still points here.
ui::LazyWindow<TForm18> Form18;

TForm18::TForm18(QWidget* parent) : QDialog(parent) {
    Form18 = this;
    setWindowTitle(QStringLiteral("Отчеты (8)"));
    auto* root = new QVBoxLayout(this);

    auto* period = new QGroupBox(QStringLiteral("Период отбора"), this);
    auto* pl = new QHBoxLayout(period);
    DTPicker1 = new QDateEdit(period);
    DTPicker2 = new QDateEdit(period);
    for (QDateEdit* d : {DTPicker1, DTPicker2}) {
        d->setCalendarPopup(true);
        d->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
        d->setMinimumWidth(120);
    }
    pl->addWidget(new QLabel(QStringLiteral("с"), period));
    pl->addWidget(DTPicker1);
    pl->addSpacing(16);
    pl->addWidget(new QLabel(QStringLiteral("по"), period));
    pl->addWidget(DTPicker2);
    pl->addStretch();
    root->addWidget(period);

    RadioGroup1 = new QGroupBox(QStringLiteral("Вид продукции"), this);
    auto* kl = new QHBoxLayout(RadioGroup1);
    RadioButton0 = new QRadioButton(QStringLiteral("Все"), RadioGroup1);
    RadioButton1 = new QRadioButton(QStringLiteral("Готовая продукция"), RadioGroup1);
    RadioButton2 = new QRadioButton(QStringLiteral("Заготовки"), RadioGroup1);
    m_kinds = new QButtonGroup(this);
    int index = 0;
    for (QRadioButton* rb : {RadioButton0, RadioButton1, RadioButton2}) {
        // The button ids 0, 1 and 2 are the values Kind() casts to ProductKind and SetKind() looks
        // up, so their order must match that enumeration.
        m_kinds->addButton(rb, index++);
        kl->addWidget(rb);
    }
    kl->addStretch();
    // "Все" is checked only here; OpenFor does not reset the kind, so a later opening keeps the
    // previous choice.
    RadioButton0->setChecked(true);
    root->addWidget(RadioGroup1);

    auto* buttons = new QGridLayout;
    Button4 = new QPushButton(QStringLiteral("Отчет по рабочим"), this);
    Button1 = new QPushButton(QStringLiteral("Детальный отчет по рабочим"), this);
    Button2 = new QPushButton(QStringLiteral("Отчет по продукции"), this);
    Button3 = new QPushButton(QStringLiteral("Детальный отчет по продукции"), this);
    Button6 = new QPushButton(QStringLiteral("Excel (0 из 0)"), this);
    Button5 = new QPushButton(QStringLiteral("Выход"), this);
    buttons->addWidget(Button4, 0, 0);
    buttons->addWidget(Button1, 0, 1);
    buttons->addWidget(Button2, 1, 0);
    buttons->addWidget(Button3, 1, 1);
    buttons->addWidget(Button6, 2, 0);
    buttons->addWidget(Button5, 2, 1);
    root->addLayout(buttons);
    // With auto-default off, Enter in a date box does not start a report.
    for (QPushButton* b : {Button1, Button2, Button3, Button4, Button6}) b->setAutoDefault(false);
    Button5->setAutoDefault(false);

    connect(Button4, &QPushButton::clicked, this, &TForm18::Button4Click);
    connect(Button1, &QPushButton::clicked, this, &TForm18::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TForm18::Button2Click);
    connect(Button3, &QPushButton::clicked, this, &TForm18::Button3Click);
    connect(Button6, &QPushButton::clicked, this, &TForm18::Button6Click);
    connect(Button5, &QPushButton::clicked, this, &QDialog::reject);  // Esc presses it too
    setFixedSize(sizeHint().expandedTo(QSize(460, 0)));
}

TForm18::~TForm18() {
    if (Form18 == this) Form18 = nullptr;
}

void TForm18::OpenFor(const QDate& today) {
    // the previous calendar month: from its first day up to the first day of this month
    const QDate thisMonth(today.year(), today.month(), 1);
    DTPicker1->setDate(thisMonth.addMonths(-1));
    DTPicker2->setDate(thisMonth);
    ui::ShowModal(this);
}

// When no button is checked, checkedId is -1 and becomes 0, the kind of button id 0.
reports::ProductKind TForm18::Kind() const { return reports::ProductKind(qMax(0, m_kinds->checkedId())); }

// The kind's value is the button id, so it must be one of 0, 1 or 2.
void TForm18::SetKind(reports::ProductKind kind) { m_kinds->button(int(kind))->setChecked(true); }

void TForm18::ApplyRole(app::Role role) {
    // For foremen and warehouse only Button3, the detailed product report, and Button5, the exit,
    // stay enabled.
    if (role == app::Role::Foremen || role == app::Role::Warehouse)
        for (QPushButton* b : {Button1, Button2, Button4, Button6}) b->setEnabled(false);
    if (role == app::Role::Warehouse) {
        // The kind is set before the group is disabled, so warehouse always reports on finished
        // products.
        SetKind(reports::ProductKind::Finished);
        RadioGroup1->setEnabled(false);
    }
}

namespace {
void Start(TForm18* w, reports::PeriodReport which) {
    // Filled inside the cancellable run and handed to the preview, which lays the pages out as it
    // shows them.
    std::shared_ptr<reports::PageMaker> pages;  // laid out by the preview as it shows them
    // Dates and kind are read once at the click, so the running query uses those values.
    const QDate from = w->DTPicker1->date(), to = w->DTPicker2->date();
    const reports::ProductKind kind = w->Kind();
    // When the run does not complete, no preview is shown.
    if (!ui::RunCancellable(w, QStringLiteral("Подготовка отчёта…"), DataModule6->ADO_DB, {DataModule6->Standby, from, to},
                            [&](db::Connection& conn) {
            pages = reports::PeriodReportPages(conn, which, from, to, kind);
        }))
        return;
    ui::ShowReportPreview(std::move(pages), w);
}
}  // namespace

void TForm18::Button4Click() { Start(this, reports::PeriodReport::Workers); }
void TForm18::Button1Click() { Start(this, reports::PeriodReport::WorkersDetail); }
void TForm18::Button2Click() { Start(this, reports::PeriodReport::Products); }
void TForm18::Button3Click() { Start(this, reports::PeriodReport::ProductsDetail); }

void TForm18::Button6Click() {
    ui::WaitCursor wait;  // back to the arrow however the export ends
    excel::ExcelRef xl;
    const bool completed = ui::RunAction([&] {
        // The progress callback writes "Excel (done из total)" on the button and lets pending
        // events run without user input, so the label repaints while clicks and keys wait.
        reports::ExportProductList(DataModule6->ADO_DB, DTPicker1->date(), DTPicker2->date(), Kind(), xl, [this](int done, int total) {
            Button6->setText(QStringLiteral("Excel (%1 из %2)").arg(done).arg(total));
            QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        });
    }, [&] { wait.restore(); });
    if (!completed) return;
    wait.restore();
    // The button keeps the last count it showed after the export.
    ui::TellWhereSaved(xl);
}
