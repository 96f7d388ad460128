#pragma once
// The monthly time sheet: per worker the hours of each day, the month's hours, money and money per hour,
// in four modes (piecework, maintenance work, average piecework, general), with the footer sums, the
// rebuild of the month's hour-record rows and the workbook export.
#include "windows/ui/LazyWindow.h"
#include "core/monthclose/Explain.h"
#include "core/timesheets/SheetMonth.h"
#include "windows/ui/SheetWindow.h"

#include <optional>

class QAction;
class QLabel;
class QPushButton;
namespace db { class Dataset; }
namespace ui { class DbGrid; }

class TForm27 : public ui::SheetWindow {
    Q_OBJECT
public:
    explicit TForm27(QWidget* parent = nullptr);
    ~TForm27() override;

    // A "Табель" menu entry: the mode (9, 14, 15 or 17) with its title, statement and columns, the month
    // chosen, shown modally; afterwards the name column and the hidden columns are as before and the
    // sheet is closed.
    void OpenMode(int mode, const timesheets::SheetMonth& m);

    int Tag = 9;
    ui::DbGrid* DBGrid;
    db::Dataset* SheetQuery = nullptr;  // the statement of the mode
    db::Dataset *H_Tabel0, *H_Tabel7777, *H_Tabel7778, *H_Tabel_all;
    QLabel *Label4, *DBText4;  // "Ср. сдел.:"
    QLabel *Label2, *DBText3;  // "Хоз. работы:"
    QLabel *Label1, *DBText2;  // "Сделка:"
    QLabel *Label3, *DBText1;  // "Итого:"
    QPushButton *Button2, *Button5, *Button3, *Button1;
    QAction* ExplainAction;  // the grid's context menu: "Из чего сложилось…"

    // Handlers
    void ComboBox1Change() override;
    void Button2Click();  // Excel
    void Button5Click();  // Обновить
    void Button3Click();  // Перестроить
    // The figure of a grid cell (recNo 1-based): a day cell, the money or the hours; none for the
    // name, the day-or-night mark, the rate and the days beyond the month.
    std::optional<monthclose::Request> ExplainRequestAt(int recNo, int column) const;

    // The grid's columns: 0 the name, 1 day or night, 2 … 32 the days, 33 money, 34 hours, 35 per hour.
    static constexpr int kNameColumn = 0, kNightColumn = 1, kFirstDayColumn = 2, kPriceColumn = 33, kHoursColumn = 34,
                         kAverageColumn = 35;
    static constexpr int kNameWidth = 208;
    // A day column's width; each day a month lacks gives it to the name column.
    static constexpr int kDayWidth = 24;
    // The name column's width in a mode before the days a month lacks widen it: 238, 208, 208, 304.
    static int ModeNameWidth(int mode);

protected:
    // Closing sets the export button's caption back to "Excel".
    void done(int r) override;

private:
    void SetMode(int mode);
    void ShowFooter();
    db::Dataset* ModeQuery(int mode) const;
    timesheets::SheetMonth m_month;  // the month the sheet shows (the day columns follow it)
};

extern ui::LazyWindow<TForm27> Form27;
