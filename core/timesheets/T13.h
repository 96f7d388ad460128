#pragma once
// The unified time-sheet form of a month: per worker his personnel number, name and position, each
// day's code (Я work, Н night hours, РВ work on a day off or holiday, С overtime, В a day off without
// work) and hours, in two lines per half month, with the days and hours worked per half and per
// month. The hours are the month's time-sheet rows of every shift, as the sheet by shifts sums them.
// Absences the program does not record (sick leave, vacation) are left empty for the office.
#include "core/timesheets/SheetMonth.h"

#include <QString>
#include <array>
#include <vector>

namespace db { class Connection; }
namespace excel { class ExcelRef; }

namespace timesheets {

// One day of a worker: codes and hours split by kind, "Я/Н" over "4/8" when a day has several.
struct T13Day {
    QString code;   // empty: no work on a working day (the office fills absences), or beyond the month
    QString hours;  // "8", "4/8"; empty without work
    int total = 0;  // the day's hours over all kinds
};

struct T13Worker {
    qint64 id = 0;
    QString personnelNumber;  // the ERP person's code, else the worker's id
    QString name, position;
    std::array<T13Day, 31> days;
    int days1 = 0, hours1 = 0;  // days 1 to 15
    int days2 = 0, hours2 = 0;  // days 16 to the month's end
    int totalDays() const { return days1 + days2; }
    int totalHours() const { return hours1 + hours2; }
};

struct T13Form {
    SheetMonth month;
    QString organisation;
    std::vector<T13Worker> workers;  // by name, then id: namesakes keep a line each
};

// Hours of one day by kind as the form codes them: a day off or holiday (by the calendar) gives РВ for
// all its hours; a working day gives Я for the day shifts and daytime hour records, Н for the night
// shift and night hour records, С for overtime. No hours: В on a day off, nothing on a working day.
T13Day CodeDay(bool dayOff, int dayHours, int nightHours, int overtimeHours);

// Reads the month (a closed month from its kept copy) and the calendar.
T13Form ComputeT13(db::Connection& conn, const SheetMonth& m);

// "Т-13 Март 2024": the form's workbook and file name.
QString T13Title(const SheetMonth& m);
// The note printed under the form.
QString T13Note();

// The workbook (landscape, one page wide, the headings repeated on every page, a sheet named after the
// form and its month) in a new file of the export folder, saved and handed to ExcelVisible(1).
void WriteT13(const T13Form& form, excel::ExcelRef& xl);
void ExportT13(db::Connection& conn, const SheetMonth& m, excel::ExcelRef& xl);

}  // namespace timesheets
