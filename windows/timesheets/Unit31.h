#pragma once
// The sheet by nomenclature groups: the maintenance-work or the average-piecework hours of a month,
// per group one row per worker, kind and day or night, with the month's hours and money, the group's
// money under each group, and the workbook with group totals.
#include "windows/ui/LazyWindow.h"
#include "core/monthclose/Explain.h"
#include "core/timesheets/GroupSheets.h"
#include "core/timesheets/SheetMonth.h"
#include "windows/ui/SheetWindow.h"

#include <optional>

namespace db { class Dataset; }

class TForm31 : public ui::GroupSheetWindow {
    Q_OBJECT
public:
    explicit TForm31(QWidget* parent = nullptr);
    ~TForm31() override;

    // The journal's "По номенклатуре" entries: the kind kGroupsMaintenance or kGroupsAverage, the
    // month's sheet shown modally; its rows are let go after.
    void OpenMode(int kind, const timesheets::SheetMonth& m);

    db::Dataset* H_Tabel_7777;
    db::Dataset* H_Tabel_7778;
    db::Dataset* SheetQuery;  // the query of the mode
    int Tag = timesheets::kGroupsMaintenance;  // the mode: kGroupsMaintenance or kGroupsAverage

    // Grid columns by index: the group (hidden), the name, day or night, day 1 … 31, the totals.
    static constexpr int kNameColumn = 1, kNightColumn = 2, kFirstDayColumn = 3, kPriceColumn = 34;

    // The figure of a worker's cell (recNo 1-based): a day, the money or the hours of his row in the
    // group; none for the name, the mark, the rate and the days beyond the month.
    std::optional<monthclose::Request> ExplainRequestAt(int recNo, int column) const;

protected:
    db::Dataset* Rows() const override { return SheetQuery; }
    void BindMonth(db::Dataset& rows, const timesheets::SheetMonth& m) override;
    void WriteRows(const db::Dataset& rows, const timesheets::SheetMonth& m, excel::ExcelRef& xl,
                   const timesheets::ExportProgress& progress) override;
    void ExportMonth(const timesheets::SheetMonth& m, excel::ExcelRef& xl, const timesheets::ExportProgress& progress) override;
    void MonthRead(const timesheets::SheetMonth& m) override;
};

extern ui::LazyWindow<TForm31> Form31;
