#pragma once
// The salary sheet: per nomenclature group, each worker's money of the month with and without the
// regional coefficient, group totals under each group, and the workbook with subtotals.
#include "core/monthclose/Explain.h"
#include "core/timesheets/SheetMonth.h"
#include "windows/ui/SheetWindow.h"

#include <optional>

class QPushButton;
namespace db { class Dataset; }
namespace ui { class GroupedGrid; }

class TForm30 : public ui::SheetWindow {
    Q_OBJECT
public:
    explicit TForm30(QWidget* parent = nullptr);
    ~TForm30() override;

    // The journal's "Общий табель ЗП": the month's sheet, shown modally; its rows are let go after.
    void OpenFor(const timesheets::SheetMonth& m);

    ui::GroupedGrid* DBGridEh1;
    QPushButton *Button2, *Button5, *Button1;  // "Excel", "Обновить", "Выход"
    db::Dataset* H_Tabel;

    // Handlers
    void ComboBox1Change() override;
    void Button2Click();  // the workbook
    void Button5Click();  // reads the month again
    // The worker's money of the row's group (recNo 1-based); none without rows.
    std::optional<monthclose::Request> ExplainRequestAt(int recNo) const;

private:
    // Boxes back to the month whose rows are shown (after a month that could not be read).
    void SelectShown();
    std::optional<timesheets::SheetMonth> m_shown;
};

extern TForm30* Form30;
