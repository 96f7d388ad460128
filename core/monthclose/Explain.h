#pragma once
// What a time-sheet figure is made of: the shift entries and hour records of one worker that a sheet
// sums into one cell (a day's hours, the month's hours or money), each with its price, the norm tier
// and the factors behind the price, and the total computed as that sheet computes it (to the kopeck).
// Also one entry's price from its norm tier, the lines in a workbook and as plain text.
#include "db/Decimal.h"
#include "core/timesheets/SheetMonth.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

class QTextStream;
namespace db { class Connection; }
namespace excel { class ExcelRef; }

namespace monthclose {

using db::Decimal;
using db::Rounding;

// The sheet whose figure is explained.
enum class Sheet {
    Month,              // everything of the worker's month, with each sheet's cell as a part
    Piecework,          // monthly sheet, mode 9
    Maintenance,        // mode 14: the row's night flag (night), on a day also its kind (kind)
    Average,            // mode 15: the row's night flag
    General,            // mode 17
    Shifts,             // sheet by shifts: the tab's shift (shift)
    Salary,             // salary sheet: the row's nomenclature group (group)
    GroupsMaintenance,  // sheet by groups, maintenance: group, night, on a day also kind
    GroupsAverage,      // sheet by groups, average piecework: group, night
};
// Which month column was chosen (a day cell is always hours).
enum class Figure { Money, Hours };

struct Request {
    qint64 worker = 0;
    timesheets::SheetMonth month;
    Sheet sheet = Sheet::Month;
    Figure figure = Figure::Money;
    std::optional<int> day;      // a day cell: 1..days of the month
    std::optional<int> shift;    // by shifts: 1..3
    std::optional<int> night;    // hour sheets: 0 day, 1 night
    std::optional<int> kind;     // hour sheets, day cells: the row's kind (7777, 7782, 7783, 7778)
    std::optional<qint64> group; // salary and group sheets
    // What the clicked cell shows, when known: a difference is pointed out (a day's time-sheet row
    // left behind by its records).
    std::optional<qint64> shownHours;
    std::optional<Decimal> shownMoney;
};

// A norm tier of an operation (accounts_dep.norm): a quantity norm with its piece price and bonus.
struct NormTier {
    qint64 id = 0;
    QDate from;  // the first day of its set; null: from the beginning
    qint64 norma = 0;
    Decimal price;
    qint64 prize = 0;
};

// One factor applied to a norm price or an hourly rate ("выходной", "×2").
struct Factor {
    QString name;
    QString times;  // "2", "1.2", "1.5"
};

struct Line {
    enum class Kind { Entry, Hours } kind = Kind::Entry;
    qint64 id = 0;          // smena.id or fatigue.id
    QDate date;
    int shift = 0;              // entries: 1..4
    int night = 0, holiday = 0; // hour records: the night and day-off flags
    qint64 operOrKind = 0;  // entry: o_id; hour record: id_o
    QString product;        // entry: the product; hour record: the nomenclature group
    qint64 group = 0;       // the nomenclature group's id (0: the entry's product has none)
    QString operation;      // entry: the kind of work; hour record: the kind's name
    QString pieces;         // exact text; empty for hour records
    qint64 defects = 0;
    qint64 hours = 0;
    QString price;          // the entry's piece price or the record's hourly rate, exact text
    std::optional<NormTier> tier;  // the tier the entry's price comes from (entries only)
    int tierCount = 0;             // the operation's tiers
    bool cheapestTier = false;     // the tier is the operation's smallest price (the one a pick hands on)
    QString base;           // the norm price (entries) or the kind's rate before factors (records)
    std::vector<Factor> factors;
    bool priceFromNorm = true;  // false: the stored price is not any tier's price with the factors
    Decimal amount;         // (pieces - defects) × price, or hours × rate, exactly
    // "Сделка", "Хоз. работы", "Ср. сдел." or the pay kind's name
    QString part;
};

// A sheet's cell that the figure belongs to, in the whole-month explanation.
struct Part {
    QString name;       // "Табель сделка", "Табель хоз. работы, дн." …
    Decimal money;      // as the sheet rounds it
    qint64 hours = 0;
};

struct Explanation {
    Request request;
    QString worker;     // the worker's name
    QString heading;    // "Иванов И.И., Март 2024, Табель сделка, итого (р.)"
    std::vector<Line> lines;
    Decimal money;      // the money of the figure as its sheet rounds it
    qint64 hours = 0;   // the hours of the figure
    bool hoursFigure = false;  // the chosen figure is hours (a day cell or an hours column)
    std::vector<Part> parts;   // the whole month: each sheet's cell
    QStringList notes;         // what the user should know about the lines (a price off its norm …)
};

// The lines and totals of the figure. Throws db errors; an unknown worker gives no lines.
Explanation Explain(db::Connection& conn, const Request& r);

// One entry: the line with its norm tier and factors, and the steps from the norm to the amount.
struct EntryExplanation {
    bool found = false;
    QString worker;
    Line line;
    std::vector<NormTier> tiers;  // the operation's tiers in force on the entry's day, cheapest first
    QStringList steps;            // "Норматив: …", "Цена: 10 × 2 (выходной) = 20", "Сумма: …"
};
EntryExplanation ExplainEntry(db::Connection& conn, qint64 entryId);
// The steps of an entry line: its tier, its price from the tier and the factors, its amount.
QStringList EntrySteps(const Line& l);

// The split of a brigade order: its output, price (norm tier and factors) and amount, the method,
// every member's hours, rate, КТУ, weight and share, the rounding and who got the remainder, and the
// check that the shares add up to the amount. The member whose entry entryId is, is marked.
QStringList BrigadeSteps(db::Connection& conn, qint64 orderId, qint64 entryId = 0);

// The grid's columns and a line's texts in the user's locale (shared by the window, text and workbook).
QStringList LineHeaders();
QStringList LineCells(const Line& l);
// The figure's total as shown: "Итого: 1234,56 р., 40 ч."
QString TotalText(const Explanation& e);
// A decimal in the user's locale without trailing zeros ("12,5").
QString DecimalText(const Decimal& d);
// "Смена №1" … "Смена №3", "Переработка"
QString ShiftName(int shift);

// The name of a sheet for headings ("Табель сделка").
QString SheetName(Sheet s);

// Plain text for the command line: the heading, one line per item, the parts and the total.
void WriteText(const Explanation& e, QTextStream& out);
// A new workbook through the bridge: the heading, the columns, the lines, the parts and the total.
// A workbook that cannot be started or saved is refused (db::Refused).
void WriteWorkbook(const Explanation& e, excel::ExcelRef& xl);

// The command line: the worker's whole month across all sheets, with each sheet's cell as a part, as
// text on out or, with outXlsx, as a workbook written beside the target and moved onto it. Answers 0 on
// success, 1 on failure (an unknown worker, a workbook that could not be written: one line on stderr).
int RunExplain(db::Connection& conn, qint64 worker, const timesheets::SheetMonth& m, const QString& outXlsx,
               QTextStream& out);

// Workers of this name in the month's sheets (the salary sheet shows names, not ids; a closed month
// the names it was closed with), lowest id first.
std::vector<qint64> WorkersNamed(db::Connection& conn, const QString& fio, const timesheets::SheetMonth& m);

}  // namespace monthclose
