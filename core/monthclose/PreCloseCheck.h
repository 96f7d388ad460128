#pragma once
// The check of a month before its payroll is run and it is closed: entries not accepted, defects above
// the pieces, long or split days, output far above the norm, zero prices and rates, time-sheet cells
// that disagree with the entries and hour records behind them, and day-off pay against the calendar. Each finding names what it is about, so
// that a window can open it.
#include "core/timesheets/SheetMonth.h"

#include <QDate>
#include <QList>
#include <QString>
#include <optional>

class QTextStream;
namespace db { class Connection; }

namespace monthclose {

enum class FindingKind {
    NotAccepted = 1,     // an entry whose status is not accepted ("no")
    DefectsAbovePieces,  // defective pieces above the pieces made
    LongDay,             // a worker's entries of one day hold more than 12 hours
    TwoShifts,           // a worker has entries in two of the shifts 1 to 3 on one day
    AboveNorm,           // pieces per hour above twice the operation's norm
    ZeroPrice,           // an entry priced 0, or of an operation whose price is 0
    ZeroRate,            // an hour record at a rate of 0
    SheetCell,           // a time-sheet day that a rebuild would write otherwise
    DayOffPrice          // an entry or hour record priced against the calendar: double on a working day, plain on a day off
};

// The short name of a kind for a list ("Не принята", "Табель", …).
QString KindName(FindingKind kind);

// A day of a month row of accounts_dep.h_tabel: the shift rows are keyed by smena (> 0), the rows of
// hour records (smena 0) by the kind, the night flag and the group.
struct SheetCellRef {
    timesheets::SheetMonth month;
    qint64 worker = 0;
    int smena = 0;
    qint64 kind = 0;  // i_type
    int night = 0;
    std::optional<qint64> group;  // id_nom
    int day = 0;                  // 1..31
    std::optional<qint64> value;     // what the cell holds (empty cell: none)
    std::optional<qint64> expected;  // what a rebuild writes there
    bool isShiftRow() const { return smena > 0; }
};

struct Finding {
    FindingKind kind = FindingKind::NotAccepted;
    QString text;  // one line: date, worker, what, the figures
    QDate date;    // the entry's or record's day; the cell's day when it is a real date
    qint64 worker = 0;
    qint64 entryId = 0;  // the entry (for the day findings: the day's first entry)
    int smena = 0;       // the entry's shift view
    qint64 operId = 0;   // the entry's operation
    qint64 hourId = 0;   // the hour record
    std::optional<SheetCellRef> cell;
};

// Every finding of the month, in the order of the kinds, then by date and worker. One statement; a
// database error goes on as its exception.
QList<Finding> CheckMonth(db::Connection& conn, const timesheets::SheetMonth& month);

// Rebuilds the families of time-sheet rows that hold a disagreeing cell among the findings (the shift
// rows, the rows of hour records, or both); answers whether anything was rebuilt.
bool RebuildDisagreeing(db::Connection& conn, const timesheets::SheetMonth& month, const QList<Finding>& findings);

// The text with backslashes, tabs, line breaks and other control characters written as escapes
// (\\, \t, \n, \r, \uXXXX), so that it fits one field of one line.
QString EscapeControls(const QString& text);

// The findings as plain text, one a line: the kind, a tab, the text with its controls escaped.
void WriteFindings(QTextStream& out, const QList<Finding>& found);

// The check as plain text, one finding a line (its kind, a tab, its text) and a closing count; answers
// 0 when nothing was found, 1 otherwise. A database error goes on as its exception.
int RunCheck(db::Connection& conn, const timesheets::SheetMonth& month, QTextStream& out);

}  // namespace monthclose
