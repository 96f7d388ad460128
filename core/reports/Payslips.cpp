/*
 * Builds a month's payslips from the salary sheet and lays them out as a report. ComputePayslips
 * reads in one transaction the sheet's rows per worker and group, the accruals and the personnel
 * numbers. For each worker, AddLines then counts the drill-down lines into kinds of time and days.
 * Rows flattens each payslip into as many table rows as it has printed lines and repeats the
 * worker's totals on every row. Definition builds one kept-together group per worker, whose header
 * and footer read those repeated columns, and PreparePayslips joins the two.
 */
#include "core/reports/Payslips.h"
#include "core/monthclose/Explain.h"
#include "core/reports/ReportPainter.h"
#include "core/timesheets/GroupSheets.h"
#include "core/timesheets/Statements.h"
#include "db/Connection.h"
#include "db/Dataset.h"
#include "db/DbError.h"
#include "db/Transaction.h"

#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <algorithm>
#include <map>
#include <tuple>

namespace reports {

namespace {

// One worker's salary-sheet rows added up: his name, every group (id_nom) he has a row in, and the
// sums of sum_all and sum_all_12 over those rows.
struct SheetWorker {
    QString name;
    std::vector<qint64> groups;
    Decimal amount, withoutRegional;
};

// Days and hours of the lines a predicate takes.
struct TimeCount {
    // A set, so several lines on one date count as one day, while hours add up over every line.
    QSet<QDate> days;
    qint64 hours = 0;
    void add(const monthclose::Line& l) {
        days.insert(l.date);
        hours += l.hours;
    }
    PayslipTime result() const { return {int(days.size()), hours}; }
};

// An hour record is on a day off when its holiday mark is non-zero; any other line is when one of
// its factors is named "выходной".
bool OnDayOff(const monthclose::Line& l) {
    if (l.kind == monthclose::Line::Kind::Hours) return l.holiday != 0;
    return std::any_of(l.factors.begin(), l.factors.end(), [](const monthclose::Factor& f) { return f.name == QStringLiteral("выходной"); });
}

// The worker's lines of his salary-sheet groups, as the drill-down of that sheet gives them (read once
// for all his groups): his time by kind and his days, each day's money rounded as the sheet rounds it
// (a day's entries and a day's hour records of one group, each to kopecks).
void AddLines(db::Connection& conn, const timesheets::SheetMonth& m, const SheetWorker& w, Payslip& slip) {
    // Each counted line goes to exactly one of shifts (by shift 1 to 3), overtime (an entry with
    // another shift) or hourly (a non-entry line). dayOff and total also take the line when it
    // applies.
    TimeCount shifts[3], overtime, hourly, dayOff, total;
    std::map<QDate, PayslipDay> days;
    monthclose::Request r;
    r.worker = slip.workerId;
    r.month = m;
    r.sheet = monthclose::Sheet::Salary;
    const monthclose::Explanation e = monthclose::Explain(conn, r);
    // Exact amounts are summed per key and each sum is rounded once, as the sheet rounds. For
    // example, two entries of 10.005 of one group on one day give 20.01, where rounding each line
    // would give 20.02.
    std::map<std::tuple<qint64, QDate, int>, Decimal> money;  // group, day, source (0 entries, 1 hour records)
    for (const monthclose::Line& l : e.lines) {
        // only what the sheet counts: the lines of his groups on it
        if (std::find(w.groups.begin(), w.groups.end(), l.group) == w.groups.end()) continue;
        const bool entry = l.kind == monthclose::Line::Kind::Entry;
        if (!entry) hourly.add(l);
        else if (l.shift >= 1 && l.shift <= 3) shifts[l.shift - 1].add(l);
        else overtime.add(l);
        const bool off = OnDayOff(l);
        if (off) dayOff.add(l);
        total.add(l);
        PayslipDay& d = days[l.date];
        d.date = l.date;
        // A day is a day off when any of its lines is.
        d.dayOff = d.dayOff || off;
        d.hours += l.hours;
        money[{l.group, l.date, entry ? 0 : 1}] += l.amount;
    }
    // Every key's date already has an entry in days, because the line that made the key also made
    // the day.
    for (const auto& [key, exact] : money) days[std::get<1>(key)].amount += exact.rounded(2, Rounding::HalfAwayFromZero);
    for (int s = 0; s < 3; ++s) slip.shifts[s] = shifts[s].result();
    slip.overtime = overtime.result();
    slip.hourly = hourly.result();
    slip.dayOff = dayOff.result();
    slip.total = total.result();
    // days is ordered by date, so the slip's days come out in date order. daysAmount is the sum of
    // the rounded day amounts, which Rows later compares with the sheet amount.
    for (const auto& [date, d] : days) {
        slip.days.push_back(d);
        slip.daysAmount += d.amount;
    }
}

}  // namespace

// Throws db::Refused for an invalid month, for a sheet without workers, or for a requested worker
// not on the sheet. Without a worker, everyone on the sheet gets a slip, ordered by name ignoring
// case, then by id.
Payslips ComputePayslips(db::Connection& conn, const timesheets::SheetMonth& m, std::optional<qint64> worker) {
    if (!m.isValid()) throw db::Refused(QStringLiteral("Неверный месяц %1.%2.").arg(m.month).arg(m.year));
    Payslips out;
    out.month = m;

    // every part read in one snapshot: the sheet, the accruals split from it and the drill-down
    const bool outer = !conn.inTransaction();
    db::Transaction tx(conn);
    // The isolation level is set only when no transaction was open before, so a single snapshot
    // covers the sheet, the accruals and every worker's drill-down read below.
    if (outer) conn.executeDirect(QStringLiteral("set transaction isolation level repeatable read"));

    std::map<qint64, SheetWorker> sheet;
    {
        db::Dataset q(conn);
        timesheets::BindSalarySheet(q, m);
        q.open();
        for (q.first(); !q.eof(); q.next()) {
            // A worker has one sheet row per group; the rows add up into one entry keyed by id_p,
            // and the name comes from his last row.
            SheetWorker& w = sheet[q.field(QStringLiteral("id_p")).asInt64()];
            w.name = q.field(QStringLiteral("fio")).asString().trimmed();
            w.groups.push_back(q.field(QStringLiteral("id_nom")).asInt64());
            w.amount += Decimal::Of(q.field(QStringLiteral("sum_all")));
            w.withoutRegional += Decimal::Of(q.field(QStringLiteral("sum_all_12")));
        }
    }
    if (sheet.empty()) throw db::Refused(QStringLiteral("В общем табеле ЗП за %1 нет ни одного работника.").arg(m.title()));
    if (worker && !sheet.count(*worker))
        throw db::Refused(QStringLiteral("Работника %1 нет в общем табеле ЗП за %2.").arg(*worker).arg(m.title()));

    const timesheets::Accruals accruals = timesheets::ComputeAccruals(conn, m);
    QHash<qint64, QString> numbers;
    {
        db::Dataset q(conn);
        q.setSql(timesheets::ReadingOf(conn, m).sql(timesheets::Sql().accrualPersons));
        q.open();
        for (q.first(); !q.eof(); q.next()) numbers.insert(q.field(QStringLiteral("id")).asInt64(), q.field(QStringLiteral("tab_no")).asString());
    }

    std::vector<qint64> ids;
    for (const auto& [id, w] : sheet)
        if (!worker || id == *worker) ids.push_back(id);
    std::sort(ids.begin(), ids.end(), [&](qint64 x, qint64 y) {
        const int c = QString::compare(sheet.at(x).name, sheet.at(y).name, Qt::CaseInsensitive);
        return c != 0 ? c < 0 : x < y;
    });
    for (const qint64 id : ids) {
        const SheetWorker& w = sheet.at(id);
        Payslip slip;
        slip.workerId = id;
        // A worker with no personnel number read falls back to his id as text.
        slip.personnelNumber = numbers.value(id, QString::number(id));
        slip.name = w.name;
        slip.amount = w.amount;
        slip.withoutRegional = w.withoutRegional;
        // Every worker scans all accrual rows and keeps his own in their order.
        for (const timesheets::AccrualRow& a : accruals.rows)
            if (a.workerId == id) slip.accruals.push_back(a);
        AddLines(conn, m, w, slip);
        out.slips.push_back(std::move(slip));
    }
    // Committed only after every worker's lines are read, so all reads stay in the one snapshot.
    tx.commit();
    return out;
}

namespace {

// Millimetres across the 190 between the margins.
constexpr double kWidth = 190;
// The seven time columns share what is left after the 24 mm label: (190 − 24) / 7 ≈ 23.7 mm each.
constexpr double kTimeLabel = 24, kTimeWidth = (kWidth - kTimeLabel) / 7;
// the accruals on the left: kind, days, hours, amount (each column's left edge X and width W, in mm)
constexpr double kKindX = 0, kKindW = 58, kDaysX = 58, kDaysW = 8, kHoursX = 66, kHoursW = 10, kAmountX = 76, kAmountW = 22;
// the days on the right, in two columns: date, day off, hours, amount (widths in mm)
constexpr double kDayColumns[2] = {102, 147};
constexpr double kDateW = 10, kOffW = 8, kDayHoursW = 8, kDayAmountW = 17;
constexpr double kHeaderHeight = 35, kLineHeight = 4.2, kFooterHeight = 16;

// Column prefixes, in the order of the times array in Rows and of the titles in Definition: three
// shifts, overtime, hourly, day off, total.
const char* const kTimeKinds[] = {"s1", "s2", "s3", "ot", "hr", "off", "all"};

// The order must match the values Rows pushes. That is 3 worker columns, 14 time columns, 4
// accrual columns, 8 day columns (a_ then b_) and 5 totals, 34 in all.
QStringList Columns() {
    QStringList c{QStringLiteral("worker"), QStringLiteral("tab_no"), QStringLiteral("fio")};
    for (const char* k : kTimeKinds) c << QStringLiteral("%1_days").arg(QLatin1String(k)) << QStringLiteral("%1_hours").arg(QLatin1String(k));
    c << QStringLiteral("acc_name") << QStringLiteral("acc_days") << QStringLiteral("acc_hours") << QStringLiteral("acc_amount");
    for (const char* p : {"a", "b"})
        for (const char* f : {"date", "off", "hours", "amount"}) c << QStringLiteral("%1_%2").arg(QLatin1String(p), QLatin1String(f));
    c << QStringLiteral("amount") << QStringLiteral("without") << QStringLiteral("day_hours") << QStringLiteral("day_amount")
      << QStringLiteral("note");
    return c;
}

// A zero count becomes null, so its cell prints empty instead of 0.
Value Count(qint64 n) { return n ? Value(n) : Value(); }

Table Rows(const Payslips& p) {
    Table t(Columns());
    for (const Payslip& s : p.slips) {
        const PayslipTime times[] = {s.shifts[0], s.shifts[1], s.shifts[2], s.overtime, s.hourly, s.dayOff, s.total};
        // the days run down the first column, then the second
        const int perColumn = int(s.days.size() + 1) / 2;
        const int lines = std::max({int(s.accruals.size()), perColumn, 1});
        // Empty when the day amounts add up to the sheet amount; otherwise it gives the day sum
        // with a comma and two decimals.
        const QString note = s.daysAmount == s.amount
                                 ? QString()
                                 : QStringLiteral("Сумма по дням (%1 р.) не совпадает с общим табелем ЗП.")
                                       .arg(s.daysAmount.toString(u",", 2));
        for (int i = 0; i < lines; ++i) {
            // The worker, his times and his totals repeat on every row, because the group header
            // reads them from the group's first row and the footer from its last.
            std::vector<Value> row{Value(s.workerId), s.personnelNumber, s.name};
            for (const PayslipTime& time : times) {
                row.push_back(Count(time.days));
                row.push_back(Count(time.hours));
            }
            if (i < int(s.accruals.size())) {
                const timesheets::AccrualRow& a = s.accruals[size_t(i)];
                // Zero hours become null like the counts; the amount stays as it is.
                row.insert(row.end(), {a.kindName, Count(a.days), a.hours.isZero() ? Value() : Value(a.hours), a.amount});
            } else {
                row.insert(row.end(), {Value(), Value(), Value(), Value()});
            }
            for (int c = 0; c < 2; ++c) {
                // Row i takes day i in the first column and day perColumn + i in the second. With
                // 5 days, row 2 takes day 2 and, since 5 is past the last day, an empty second
                // column.
                const int d = c * perColumn + i;
                if (i < perColumn && d < int(s.days.size())) {
                    const PayslipDay& day = s.days[size_t(d)];
                    row.insert(row.end(), {day.date.toString(QStringLiteral("dd.MM")), day.dayOff ? QStringLiteral("вых.") : QString(),
                                           Count(day.hours), day.amount});
                } else {
                    row.insert(row.end(), {Value(), Value(), Value(), Value()});
                }
            }
            // Unlike the counts, the total hours are not turned to null at zero; the footer adds "
            // ч." to their text.
            row.insert(row.end(), {s.amount, s.withoutRegional, Value(s.total.hours), s.daysAmount, note});
            t.addRow(std::move(row));
        }
    }
    return t;
}

// A single group on the worker column, kept together, so a slip that fits on a page is never
// split. The header holds the title, the personnel number, the name, the time table and the
// captions. The detail prints one accrual and two days per line, and the footer holds the totals.
ReportDefinition Definition(const timesheets::SheetMonth& m) {
    ReportDefinition def(QPageLayout::Portrait);
    def.title = QStringLiteral("Расчетные листки: ") + m.title() + QStringLiteral(" г.");
    Group& worker = def.group(QStringLiteral("worker"));
    worker.keepTogether = true;

    Band& h = worker.header;
    h.setHeight(kHeaderHeight);
    h.hline(0, 0, kWidth).width(0.4);
    h.label(0, 1, 120, 6, QStringLiteral("Расчетный листок за ") + m.title() + QStringLiteral(" г.")).bold().size(10);
    // An expression, because the text joins a fixed prefix to a column.
    h.expr(120, 1, kWidth - 120, 6, [](const Context& c) { return Value(QStringLiteral("Таб. № ") + c.text(QStringLiteral("tab_no"))); })
        .bold()
        .size(10)
        .right();
    h.field(0, 7, kWidth, 6, QStringLiteral("fio")).bold().size(11);
    const QString timeTitles[] = {QStringLiteral("1 смена"),    QStringLiteral("2 смена"),    QStringLiteral("3 смена"),
                                  QStringLiteral("Переработка"), QStringLiteral("Повременно"), QStringLiteral("Выходные"),
                                  QStringLiteral("Всего")};
    // The time table has three rows of 4.5 mm from 14 mm (titles, days, hours) and ends at 27.5
    // mm.
    constexpr double top = 14, row = 4.5;
    h.hline(0, top, kWidth).grey().width(0.1);
    h.label(0, top + row, kTimeLabel, row, QStringLiteral("Дни"));
    h.label(0, top + 2 * row, kTimeLabel, row, QStringLiteral("Часы"));
    for (int k = 0; k < 7; ++k) {
        const double x = kTimeLabel + k * kTimeWidth;
        h.vline(x, top, 3 * row).grey().width(0.1);
        // The total column (k == 6) is bold.
        h.label(x, top, kTimeWidth, row, timeTitles[k]).center().bold(k == 6);
        h.field(x, top + row, kTimeWidth, row, QStringLiteral("%1_days").arg(QLatin1String(kTimeKinds[k]))).center().bold(k == 6);
        h.field(x, top + 2 * row, kTimeWidth, row, QStringLiteral("%1_hours").arg(QLatin1String(kTimeKinds[k]))).center().bold(k == 6);
    }
    h.hline(0, top + row, kWidth).grey().width(0.1);
    h.hline(0, top + 3 * row, kWidth).grey().width(0.1);
    // At 14 + 13.5 + 1.5 = 29 mm, so the 5 mm captions end at 34 mm, inside the 35 mm header.
    constexpr double caption = top + 3 * row + 1.5;
    h.label(kKindX, caption, kKindW, 5, QStringLiteral("Начислено")).bold();
    h.label(kDaysX, caption, kDaysW, 5, QStringLiteral("Дни")).right().bold();
    h.label(kHoursX, caption, kHoursW, 5, QStringLiteral("Часы")).right().bold();
    h.label(kAmountX, caption, kAmountW, 5, QStringLiteral("Сумма")).right().bold();
    for (const double x : kDayColumns) {
        h.label(x, caption, kDateW + kOffW, 5, QStringLiteral("День")).bold();
        h.label(x + kDateW + kOffW, caption, kDayHoursW, 5, QStringLiteral("Часы")).right().bold();
        h.label(x + kDateW + kOffW + kDayHoursW, caption, kDayAmountW, 5, QStringLiteral("Сумма")).right().bold();
    }
    h.hline(0, kHeaderHeight - 0.5, kWidth).grey().width(0.1);

    Band& d = def.detail();
    d.setHeight(kLineHeight);
    d.field(kKindX, 0, kKindW, kLineHeight, QStringLiteral("acc_name"));
    d.field(kDaysX, 0, kDaysW, kLineHeight, QStringLiteral("acc_days")).right();
    d.field(kHoursX, 0, kHoursW, kLineHeight, QStringLiteral("acc_hours")).right();
    d.field(kAmountX, 0, kAmountW, kLineHeight, QStringLiteral("acc_amount")).right().mask(QStringLiteral("#0.00"));
    // A vertical rule 2 mm left of the first day column separates the accruals from the days on
    // each line.
    d.vline(kDayColumns[0] - 2, 0, kLineHeight).grey().width(0.1);
    for (int c = 0; c < 2; ++c) {
        const double x = kDayColumns[c];
        const QString p = c == 0 ? QStringLiteral("a_") : QStringLiteral("b_");
        d.field(x, 0, kDateW, kLineHeight, p + QStringLiteral("date"));
        d.field(x + kDateW, 0, kOffW, kLineHeight, p + QStringLiteral("off")).size(7);
        d.field(x + kDateW + kOffW, 0, kDayHoursW, kLineHeight, p + QStringLiteral("hours")).right();
        d.field(x + kDateW + kOffW + kDayHoursW, 0, kDayAmountW, kLineHeight, p + QStringLiteral("amount")).right().mask(QStringLiteral("#0.00"));
    }

    Band& f = worker.footer;
    f.setHeight(kFooterHeight);
    f.hline(0, 0.5, kWidth).grey().width(0.1);
    f.label(0, 1, kAmountX, 5.5, QStringLiteral("Итого за месяц (общий табель ЗП):")).bold();
    f.field(kAmountX, 1, kAmountW, 5.5, QStringLiteral("amount")).right().bold().mask(QStringLiteral("#0.00"));
    f.label(kDayColumns[0], 1, 40, 5.5, QStringLiteral("Итого по дням:"));
    // An expression, to put " ч." after the hours.
    f.expr(kDayColumns[1], 1, kDateW + kOffW + kDayHoursW, 5.5,
           [](const Context& c) { return Value(c.text(QStringLiteral("day_hours")) + QStringLiteral(" ч.")); })
        .right();
    f.field(kDayColumns[1] + kDateW + kOffW + kDayHoursW, 1, kDayAmountW, 5.5, QStringLiteral("day_amount")).right().mask(QStringLiteral("#0.00"));
    f.label(0, 6.5, kAmountX, 5, QStringLiteral("в том числе без районного коэффициента:"));
    f.field(kAmountX, 6.5, kAmountW, 5, QStringLiteral("without")).right().mask(QStringLiteral("#0.00"));
    // The note spans from the first day column to the right edge in a smaller font.
    f.field(kDayColumns[0], 6.5, kWidth - kDayColumns[0], 5, QStringLiteral("note")).size(7);
    // A dotted rule near the footer's bottom separates one slip from the next.
    f.hline(0, kFooterHeight - 1.5, kWidth).dotted().grey().width(0.1);
    return def;
}

}  // namespace

PreparedReport PreparePayslips(const Payslips& p) { return Prepare(Definition(p.month), Rows(p)); }

// Looks only at the suffix, ignoring case; the message names just the file name.
void CheckPdfName(const QString& path) {
    if (QFileInfo(path).suffix().toLower() != QLatin1String("pdf"))
        throw db::Refused(QStringLiteral("Расчетные листки записываются в файл .pdf, а не «%1».").arg(QFileInfo(path).fileName()));
}

void WritePayslipsPdf(const Payslips& p, const QString& path) {
    // The name is checked before anything is laid out, so a wrong name fails without preparing the
    // pages.
    CheckPdfName(path);
    WritePdf(PreparePayslips(p), path);
}

}  // namespace reports
