/*
 * Builds the unified time-sheet form of a month and writes it to an Excel workbook. ComputeT13
 * reads the organisation's name and then the month's time-sheet rows. It folds consecutive rows of
 * one worker id into one T13Worker, adding each day's hours to day, night or overtime by the row's
 * shift. It then asks the calendar which days are off, codes every day through CodeDay and sums
 * the half-month days and hours. WriteT13 lays out the headings, four rows per worker, a total
 * row, the note and the signature lines, and ExportT13 chains the two.
 */
#include "core/timesheets/T13.h"
#include "core/excel/ExcelBridge.h"
#include "core/journal/Calendar.h"
#include "core/timesheets/Statements.h"
#include "db/Dataset.h"

#include <QMap>

namespace timesheets {

namespace {

// Where a time-sheet row's hours go on the form.
enum class HourKind { Day, Night, Overtime };

// Shift 4 is overtime and shift 3 is night. A row of shift 0 is night only when its night flag is
// set. Every other shift, such as 1 or 2, counts as day. For example, smena 0 with i_night 1 gives
// Night, and smena 0 with i_night 0 gives Day.
HourKind KindOf(int smena, int night) {
    if (smena == 4) return HourKind::Overtime;
    if (smena == 3 || (smena == 0 && night != 0)) return HourKind::Night;
    return HourKind::Day;
}

// A worker's hours on one day, summed per kind over all his rows before the day is coded.
struct DayHours {
    int day = 0, night = 0, overtime = 0;
};

}  // namespace

// On a day off, all hours become a single РВ with their sum, so the split by kind is not shown
// there. A working day lists each nonzero kind in the fixed order Я, Н, С. For example, a working
// day with 4 day and 8 night hours gives code "Я/Н", hours "4/8" and total 12. A working day with
// only 3 overtime hours gives "С" and "3".
T13Day CodeDay(bool dayOff, int dayHours, int nightHours, int overtimeHours) {
    T13Day d;
    d.total = dayHours + nightHours + overtimeHours;
    // Without hours the hours text stays empty and total stays 0, so the day counts as not worked
    // in the half sums.
    if (d.total == 0) {
        if (dayOff) d.code = QStringLiteral("В");
        return d;
    }
    if (dayOff) {
        d.code = QStringLiteral("РВ");
        d.hours = QString::number(d.total);
        return d;
    }
    QStringList codes, hours;
    const auto add = [&](const char* code, int h) {
        if (h == 0) return;
        codes << QString::fromUtf8(code);
        hours << QString::number(h);
    };
    add("Я", dayHours);
    add("Н", nightHours);
    add("С", overtimeHours);
    d.code = codes.join(QLatin1Char('/'));
    d.hours = hours.join(QLatin1Char('/'));
    return d;
}

T13Form ComputeT13(db::Connection& conn, const SheetMonth& m) {
    T13Form form;
    form.month = m;
    {
        db::Dataset q(conn);
        q.setSql(Sql().t13Organisation.sql);
        q.open();
        // Only the first row's name is taken; when the statement finds no row, the organisation
        // stays empty.
        if (!q.eof()) form.organisation = q.field(QStringLiteral("s_caption")).asString().trimmed();
    }
    db::Dataset q(conn);
    q.setSql(ReadingOf(conn, m).sql(Sql().t13Rows));
    q.setParam(QStringLiteral("mnth"), m.month);
    q.setParam(QStringLiteral("yea"), m.year);
    q.open();

    // One 31-day array per worker, kept parallel by index to form.workers, because both get their
    // new element in the same step.
    std::vector<std::array<DayHours, 31>> hours;
    for (q.first(); !q.eof(); q.next()) {
        const qint64 id = q.field(QStringLiteral("id")).asInteger();
        // A new worker starts only when the id differs from the previous row's, so the rows must
        // arrive grouped by worker. If one worker's rows were interleaved with another's, he would
        // get two entries.
        if (form.workers.empty() || form.workers.back().id != id) {
            T13Worker w;
            w.id = id;
            w.name = q.field(QStringLiteral("fio")).asString();
            w.personnelNumber = q.field(QStringLiteral("tab_no")).asString();
            w.position = q.field(QStringLiteral("post")).asString();
            form.workers.push_back(w);
            hours.emplace_back();
        }
        const HourKind kind = KindOf(int(q.field(QStringLiteral("smena")).asInteger()),
                                     int(q.field(QStringLiteral("i_night")).asInteger()));
        // Only the month's days are read. In a 30-day month the d31 column is never read, and that
        // slot stays zero.
        for (int d = 1; d <= m.days(); ++d) {
            const int h = int(q.field(QStringLiteral("d%1").arg(d)).asInteger());  // null reads 0
            DayHours& dh = hours.back()[size_t(d - 1)];
            (kind == HourKind::Day ? dh.day : kind == HourKind::Night ? dh.night : dh.overtime) += h;
        }
    }

    std::array<bool, 31> dayOff{};
    // The calendar is asked once per day of the month and not once per worker.
    for (int d = 1; d <= m.days(); ++d) dayOff[size_t(d - 1)] = journal::IsDayOff(conn, QDate(m.year, m.month, d));
    for (size_t i = 0; i < form.workers.size(); ++i) {
        T13Worker& w = form.workers[i];
        for (int d = 1; d <= m.days(); ++d) {
            const DayHours& dh = hours[i][size_t(d - 1)];
            T13Day day = CodeDay(dayOff[size_t(d - 1)], dh.day, dh.night, dh.overtime);
            (d <= 15 ? w.hours1 : w.hours2) += day.total;
            if (day.total > 0) ++(d <= 15 ? w.days1 : w.days2);
            // Slots past the month's end keep a default T13Day with empty code and hours.
            w.days[size_t(d - 1)] = day;
        }
    }
    return form;
}

QString T13Title(const SheetMonth& m) { return QStringLiteral("Т-13 ") + m.title(); }

QString T13Note() {
    return QStringLiteral(
        "Программа учитывает только отработанное время (Я, Н, РВ, С) и выходные дни (В). Неявки, которых программа "
        "не ведёт (болезнь, отпуск, командировка и другие), оставлены пустыми: их заполняет табельщик или отдел кадров.");
}

namespace {

// Columns of the workbook.
constexpr int kColNo = 1, kColName = 2, kColNumber = 3, kColFirstDay = 4, kColHalf = kColFirstDay + 16,
              kColMonthDays = kColHalf + 1, kColMonthHours = kColHalf + 2, kColAbsenceCode = kColHalf + 3,
              kColAbsenceDays = kColHalf + 4;
// Row 7 carries the group titles, row 8 the days 1 to 15 and an X, and row 9 the days 16 to 31.
constexpr int kHeadFirst = 7, kHeadLast = 9;  // the table's heading rows, repeated on every printed page

}  // namespace

void WriteT13(const T13Form& form, excel::ExcelRef& xl) {
    const SheetMonth& m = form.month;
    excel::ExcelOpen(xl, T13Title(m), T13Title(m));
    excel::SetPageSetup(xl, 1, {true, true, kHeadFirst, kHeadLast});
    const excel::CellFlags plain, bold{false, false, true}, cell{false, false, false, false, true, true},
        head{false, false, true, false, true, true}, text{true, false, false, false, true, true};
    // WriteCell is given the address of a local copy, never of the shared const flags.
    const auto put = [&](int col, int row, const QString& t, const excel::CellFlags& f) {
        excel::CellFlags fl = f;
        excel::WriteCell(xl, 1, col, row, t, &fl);
    };
    const auto merge = [&](int c1, int r1, int c2, int r2, const QString& t, const excel::CellFlags& f) {
        excel::MergeCells(xl, 1, c1, r1, c2, r2, t, f);
    };

    put(kColAbsenceCode, 1, QStringLiteral("Унифицированная форма № Т-13"), plain);
    put(kColName, 2, QStringLiteral("Организация: ") + form.organisation, bold);
    put(kColName, 3, QStringLiteral("Структурное подразделение: ______________________________"), plain);
    // The period's end date is next() less one day.
    put(kColName, 5, QStringLiteral("ТАБЕЛЬ УЧЕТА РАБОЧЕГО ВРЕМЕНИ за %1 г. (с %2 по %3)")
                         .arg(m.title(), m.first().toString(QStringLiteral("dd.MM.yyyy")),
                              m.next().addDays(-1).toString(QStringLiteral("dd.MM.yyyy"))),
        bold);

    merge(kColNo, kHeadFirst, kColNo, kHeadLast, QStringLiteral("№ п/п"), head);
    merge(kColName, kHeadFirst, kColName, kHeadLast, QStringLiteral("Фамилия, инициалы, должность"), head);
    merge(kColNumber, kHeadFirst, kColNumber, kHeadLast, QStringLiteral("Табельный номер"), head);
    merge(kColFirstDay, kHeadFirst, kColHalf - 1, kHeadFirst, QStringLiteral("Отметки о явках и неявках на работу по числам месяца"), head);
    // The sixteenth day column shows X in row 8 and 31 in row 9, matching the two halves of each
    // worker's block.
    for (int i = 0; i < 16; ++i) {
        put(kColFirstDay + i, kHeadFirst + 1, i < 15 ? QString::number(i + 1) : QStringLiteral("X"), head);
        put(kColFirstDay + i, kHeadLast, QString::number(i + 16), head);
    }
    merge(kColHalf, kHeadFirst, kColHalf, kHeadLast, QStringLiteral("Отработано за половину месяца (I, II): дни / часы"), head);
    merge(kColMonthDays, kHeadFirst, kColMonthHours, kHeadFirst, QStringLiteral("Отработано за месяц"), head);
    merge(kColMonthDays, kHeadFirst + 1, kColMonthDays, kHeadLast, QStringLiteral("дни"), head);
    merge(kColMonthHours, kHeadFirst + 1, kColMonthHours, kHeadLast, QStringLiteral("часы"), head);
    merge(kColAbsenceCode, kHeadFirst, kColAbsenceDays, kHeadFirst, QStringLiteral("Неявки по причинам"), head);
    merge(kColAbsenceCode, kHeadFirst + 1, kColAbsenceCode, kHeadLast, QStringLiteral("код"), head);
    merge(kColAbsenceDays, kHeadFirst + 1, kColAbsenceDays, kHeadLast, QStringLiteral("дни (часы)"), head);

    // Each worker takes four rows: code and hours for days 1 to 15, then code and hours for days
    // 16 onward. The number, name, personnel number, month totals and absence columns are merged
    // across all four.
    int row = kHeadLast + 1;
    int n = 0, allDays = 0, allHours = 0;
    for (const T13Worker& w : form.workers) {
        ++n;
        merge(kColNo, row, kColNo, row + 3, QString::number(n), cell);
        merge(kColName, row, kColName, row + 3, w.position.isEmpty() ? w.name : w.name + QLatin1Char('\n') + w.position, text);
        merge(kColNumber, row, kColNumber, row + 3, w.personnelNumber, text);
        for (int half = 0; half < 2; ++half) {
            const int codeRow = row + 2 * half, hourRow = codeRow + 1;
            for (int i = 0; i < 16; ++i) {
                // In the first half, i of 15 gives d 16, but inHalf is false there, so the cell
                // shows X. In the second half, i of 0 to 15 gives days 16 to 31, and days past the
                // month's end show X too; for example, day 31 in a 30-day month.
                const int d = half * 15 + i + 1;  // the first half has 15 days and an X
                const bool inHalf = half == 0 ? i < 15 : d <= m.days();
                const T13Day day = inHalf ? w.days[size_t(d - 1)] : T13Day{};
                // a single figure is a number cell, several ("4/8") a text; an empty cell keeps its border
                const QString code = inHalf ? day.code : QStringLiteral("X"), hours = inHalf ? day.hours : QStringLiteral("X");
                if (code.isEmpty()) excel::WriteBlank(xl, 1, kColFirstDay + i, codeRow, text);
                else put(kColFirstDay + i, codeRow, code, text);
                if (hours.isEmpty()) excel::WriteBlank(xl, 1, kColFirstDay + i, hourRow, cell);
                else put(kColFirstDay + i, hourRow, hours, cell);
            }
            put(kColHalf, codeRow, QString::number(half == 0 ? w.days1 : w.days2), cell);
            put(kColHalf, hourRow, QString::number(half == 0 ? w.hours1 : w.hours2), cell);
        }
        // The month totals are the sums of the two halves; allDays and allHours collect them for
        // the total row.
        merge(kColMonthDays, row, kColMonthDays, row + 3, QString::number(w.totalDays()), cell);
        merge(kColMonthHours, row, kColMonthHours, row + 3, QString::number(w.totalHours()), cell);
        merge(kColAbsenceCode, row, kColAbsenceCode, row + 3, QString(), cell);
        merge(kColAbsenceDays, row, kColAbsenceDays, row + 3, QString(), cell);
        allDays += w.totalDays();
        allHours += w.totalHours();
        row += 4;
    }
    excel::CellFlags total = head;
    // The Итого label spans columns 1 through kColHalf, so the half-month column has no total of
    // its own.
    merge(kColNo, row, kColHalf, row, QStringLiteral("Итого"), total);
    put(kColMonthDays, row, QString::number(allDays), head);
    put(kColMonthHours, row, QString::number(allHours), head);
    // One empty row is left between the total and the note.
    row += 2;

    put(kColName, row++, T13Note(), plain);
    row++;
    // Each signer takes three rows: the title with the blanks, the captions under the blanks, and
    // a gap.
    for (const char* who : {"Ответственное лицо", "Руководитель структурного подразделения", "Работник кадровой службы"}) {
        put(kColName, row, QString::fromUtf8(who), plain);
        put(kColFirstDay, row, QStringLiteral("__________________   __________________   ______________________   «___» ____________ 20___ г."), plain);
        put(kColFirstDay, row + 1, QStringLiteral("     (должность)               (подпись)             (расшифровка подписи)"), plain);
        row += 3;
    }

    excel::SetRowHeight(xl, 1, kHeadFirst, 48);  // the wrapped headings
    excel::SetColumnWidth(xl, 1, kColNo, kColNo, 4);
    excel::SetColumnWidth(xl, 1, kColName, kColName, 30);
    excel::SetColumnWidth(xl, 1, kColNumber, kColNumber, 9);
    excel::SetColumnWidth(xl, 1, kColFirstDay, kColHalf - 1, 5);
    excel::SetColumnWidth(xl, 1, kColHalf, kColHalf, 9);
    excel::SetColumnWidth(xl, 1, kColMonthDays, kColAbsenceDays, 7);
    excel::ExcelVisible(1, xl);
}

void ExportT13(db::Connection& conn, const SheetMonth& m, excel::ExcelRef& xl) { WriteT13(ComputeT13(conn, m), xl); }

}  // namespace timesheets
