#pragma once
// The time sheet by shifts: for a month, each worker's hours of every day in each shift (one tab per
// shift), with the rebuild of the month's shift rows from the entries and the workbook export.
#include "windows/ui/LazyWindow.h"
#include "core/monthclose/Explain.h"
#include "core/excel/ExcelBridge.h"
#include "core/timesheets/SheetMonth.h"
#include "windows/ui/SheetWindow.h"

#include <optional>

class QComboBox;
class QPushButton;
class QTabWidget;
class QWidget;
namespace ui { class DbGrid; }

class TForm19 : public ui::SheetWindow {
    Q_OBJECT
public:
    explicit TForm19(QWidget* parent = nullptr);
    ~TForm19() override;

    // The menu entry "Табель по сменам": the journal's month, shown modally; afterwards the shift
    // queries are closed.
    void OpenFor(const timesheets::SheetMonth& m);

    QTabWidget* PageControl1;
    QWidget *TabSheet1, *TabSheet2, *TabSheet3;
    ui::DbGrid *DBGrid1, *DBGrid2, *DBGrid3;  // over the data module's H_Tabel_1 … H_Tabel_3
    QComboBox* ComboBox2;                     // the year box (the base's cb_year)
    QPushButton *Button1, *Button2, *Button5, *Button6, *Button4;

    // Handlers
    void ComboBox1Change() override;
    void Button1Click();  // Перестроить
    void Button2Click();  // Excel
    void Button5Click();  // Обновить
    void Button6Click();  // Печать: the preview of the printed month sheet

    // The grid's columns: 0 the name, 1 … 31 the days, 32 the hours, 33 the month's money, 34 per hour.
    static constexpr int kFirstDayColumn = 1, kTotalColumn = 32;
    // The figure of a cell of a shift's grid (recNo 1-based): a day of that shift, the shift's hours or
    // the month's money; none for the name, the rate and the days beyond the month.
    std::optional<monthclose::Request> ExplainRequestAt(int smena, int recNo, int column) const;

protected:
    void showEvent(QShowEvent* e) override;

private:
    ui::DbGrid* Grid(int smena) const;
    timesheets::SheetMonth m_month;  // the month the grids show (the day columns follow it)
    excel::ExcelRef m_excel;         // this window's workbook, kept between exports
};

extern ui::LazyWindow<TForm19> Form19;
