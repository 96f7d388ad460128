#pragma once
// The salary sheet: per nomenclature group, each worker's money of the month with and without the
// regional coefficient, group totals under each group, and the workbook with subtotals.
#include "windows/ui/LazyWindow.h"
#include "core/monthclose/Explain.h"
#include "core/timesheets/SheetMonth.h"
#include "windows/ui/SheetWindow.h"

#include <optional>

namespace db { class Dataset; }

class TForm30 : public ui::GroupSheetWindow {
    Q_OBJECT
public:
    explicit TForm30(QWidget* parent = nullptr);
    ~TForm30() override;

    // The journal's "Общий табель ЗП": the month's sheet, shown modally; its rows are let go after.
    void OpenFor(const timesheets::SheetMonth& m);

    db::Dataset* H_Tabel;
    QPushButton* AccrualsButton;  // "Начисления": the month's accruals for accounting, CSV and workbook
    QPushButton* PayslipsButton;  // "Расчетные листки": the month's payslips in the print preview

    // Writes the accruals of the month shown (else the chosen one) into the export folder as
    // "Начисления MM.YYYY.csv" and ".xlsx" and tells where they are.
    void AccrualsButtonClick();

    // The payslips of the month shown: of the selected row's worker when the user wants only his
    // (asked), else of every worker; prepared on a connection of their own (cancellable), then previewed.
    void PayslipsButtonClick();

    // The worker's money of the row's group (recNo 1-based); none without rows.
    std::optional<monthclose::Request> ExplainRequestAt(int recNo) const;

protected:
    db::Dataset* Rows() const override { return H_Tabel; }
    void BindMonth(db::Dataset& rows, const timesheets::SheetMonth& m) override;
    void WriteRows(const db::Dataset& rows, const timesheets::SheetMonth& m, excel::ExcelRef& xl,
                   const timesheets::ExportProgress& progress) override;
    void ExportMonth(const timesheets::SheetMonth& m, excel::ExcelRef& xl, const timesheets::ExportProgress& progress) override;
};

extern ui::LazyWindow<TForm30> Form30;
