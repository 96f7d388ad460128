#pragma once
// What every time-sheet window shares: the month and year boxes, the colours of the day columns, the
// drawing rules of day values, and the progress of an export in its button's caption.
#include "core/timesheets/GroupSheets.h"
#include "core/timesheets/SheetMonth.h"
#include "windows/ui/DatasetModel.h"

#include <QDialog>
#include <QPointer>
#include <QProgressDialog>
#include <optional>

class QComboBox;
class QPushButton;
namespace db { class Connection; }

namespace ui {

class DbGrid;
class GroupedGrid;

class SheetWindow : public QDialog {
    Q_OBJECT
public:
    explicit SheetWindow(QWidget* parent = nullptr);

    QComboBox* ComboBox1;  // "Январь" … "Декабрь"
    QComboBox* cb_year;    // the years that have rows, and the current one

    timesheets::SheetMonth Month() const;
    // Fills the years (those with rows, the current one, and the month's own) and selects the month
    // and the year, without running the month change.
    void SetMonth(db::Connection& conn, const timesheets::SheetMonth& m);
    // The opening every sheet window shares: the month selected, the month change run, the window
    // shown modally. When the years cannot be read the error is shown and the window stays closed;
    // answers whether it was shown.
    bool ShowMonth(db::Connection& conn, const timesheets::SheetMonth& m);

    // The month change: run when the user picks another month or year.
    virtual void ComboBox1Change() = 0;

    // "Excel (done из total)" on the button and a progress box with "Отмена"; the window repaints between
    // rows. "Отмена" stops the export with a refusal ("Выгрузка отменена"), nothing written. Once every
    // row is written the button reads "Excel" again and the box closes.
    void ShowExportProgress(QPushButton* button, int done, int total);
    // After an export however it ended: "Excel" on the button, the progress box gone.
    void EndExportProgress(QPushButton* button);

private:
    QPointer<QProgressDialog> m_exportProgress;
};

// The shape of the sheets by groups: a grouped grid over the month's rows, below it the month, the
// year, "Обновить", "Excel" and "Выход". The rows shown are the rows the workbook writes; a month that
// cannot be read leaves the month shown so far, its rows, boxes and parameters.
class GroupSheetWindow : public SheetWindow {
    Q_OBJECT
public:
    GroupedGrid* DBGridEh1;
    QPushButton *Button2, *Button5, *Button1;  // "Excel", "Обновить", "Выход"

    // Handlers
    void ComboBox1Change() override;  // reads the chosen month
    void Button2Click();              // the workbook
    void Button5Click();              // reads the month again

protected:
    GroupSheetWindow(QWidget* parent, const QString& title);

    // The dataset of the rows shown, and its month's parameters.
    virtual db::Dataset* Rows() const = 0;
    virtual void BindMonth(db::Dataset& rows, const timesheets::SheetMonth& m) = 0;
    // The workbook of the rows shown (rows open, of the month m), or of the month m read anew.
    virtual void WriteRows(const db::Dataset& rows, const timesheets::SheetMonth& m, excel::ExcelRef& xl,
                           const timesheets::ExportProgress& progress) = 0;
    virtual void ExportMonth(const timesheets::SheetMonth& m, excel::ExcelRef& xl,
                             const timesheets::ExportProgress& progress) = 0;
    // After a month's rows were read.
    virtual void MonthRead(const timesheets::SheetMonth&) {}

    // The opening: the month read and the window shown modally; its rows are let go after.
    void OpenMonth(db::Connection& conn, const timesheets::SheetMonth& m);

    // The month whose rows are shown (none before a first read); the day colours follow it.
    std::optional<timesheets::SheetMonth> m_shown;

private:
    // The boxes back to the month whose rows are shown.
    void SelectShown();
};

// The day columns of a grid whose day 1 is the column firstDay: weekend days red, their titles too;
// days beyond the month hidden (hideBeyond) or kept in place, blank, with silver titles.
void PaintDayColumns(DbGrid* grid, int firstDay, const timesheets::SheetMonth& m, bool hideBeyond);
void PaintDayColumns(GroupedGrid* grid, int firstDay, const timesheets::SheetMonth& m, bool hideBeyond);
// The drawing of one day value: red on a weekend; a value of 0 silver unless red; 8 bold; above 8 bold
// on pale green; nothing in a day beyond the month.
void DayCellStyle(const timesheets::SheetMonth& m, int day, const db::FieldValue& value, CellStyle& st);

}  // namespace ui
