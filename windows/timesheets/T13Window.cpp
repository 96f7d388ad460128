// The unified time-sheet form of a month: month choice, workbook and printed form.
#include "windows/timesheets/T13Window.h"
#include "windows/app/Unit6.h"
#include "windows/ui/Action.h"
#include "windows/ui/ReportPreview.h"
#include "windows/ui/WaitCursor.h"
#include "core/excel/ExcelBridge.h"
#include "core/reports/T13Report.h"
#include "core/timesheets/T13.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

// ComboBox1 and cb_year belong to SheetWindow and already exist when this constructor places them
// in the layout.
TFormT13::TFormT13(QWidget* parent) : ui::SheetWindow(parent) {
    setWindowTitle(QStringLiteral("Форма Т-13"));
    auto* root = new QVBoxLayout(this);
    root->addWidget(new QLabel(QStringLiteral("Табель учета рабочего времени за месяц"), this));
    auto* month = new QHBoxLayout;
    month->addWidget(ComboBox1);
    month->addWidget(cb_year);
    root->addLayout(month);
    auto* buttons = new QHBoxLayout;
    ButtonExcel = new QPushButton(QStringLiteral("Excel"), this);
    ButtonPrint = new QPushButton(QStringLiteral("Печать"), this);
    ButtonExit = new QPushButton(QStringLiteral("Выход"), this);
    for (QPushButton* b : {ButtonExcel, ButtonPrint, ButtonExit}) {
        // Auto-default is off, so Enter in the month boxes does not start an export or a print.
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    root->addLayout(buttons);
    connect(ButtonExcel, &QPushButton::clicked, this, &TFormT13::ButtonExcelClick);
    connect(ButtonPrint, &QPushButton::clicked, this, &TFormT13::ButtonPrintClick);
    connect(ButtonExit, &QPushButton::clicked, this, &QDialog::reject);
}

// The base window fills the month boxes for this month and shows the sheet.
void TFormT13::OpenFor(const timesheets::SheetMonth& m) { ShowMonth(DataModule6->ADO_DB, m); }

void TFormT13::ButtonExcelClick() {
    // With no valid month chosen the click does nothing.
    if (!Month().isValid()) return;
    ui::WaitCursor wait;
    excel::ExcelRef xl;
    // The cursor goes back before any error is shown, through the second callable, and before the
    // saved-file message on success.
    if (!ui::RunAction([&] { timesheets::ExportT13(DataModule6->ADO_DB, Month(), xl); }, [&] { wait.restore(); })) return;
    wait.restore();
    ui::TellWhereSaved(xl);
}

void TFormT13::ButtonPrintClick() {
    if (!Month().isValid()) return;
    ui::WaitCursor wait;
    reports::PreparedReport pages;
    // Computing the sheet and preparing its pages run in one action, so a failure at either step
    // shows no preview.
    if (!ui::RunAction([&] { pages = reports::PrepareT13(timesheets::ComputeT13(DataModule6->ADO_DB, Month())); },
                       [&] { wait.restore(); }))
        return;
    wait.restore();
    ui::ShowReportPreview(std::move(pages), this);
}
