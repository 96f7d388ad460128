/*
 * Exports the month time sheets (piecework, maintenance, average piecework, general) and the sheet
 * by shifts to a workbook, and binds the datasets that read them. Each mode picks a statement from
 * Sql(), and BindSheet sets it as the month reads it, with its date pairs. ExportMonthRows then
 * lays out names, 31 day columns, month columns and a closing ИТОГО row, which WriteTotals
 * computes from the rows as written. ReadFooter reads the month's money totals per kind through
 * separate queries. An unknown mode is refused with db::UsageError before any workbook is opened.
 */
#include "core/timesheets/MonthSheet.h"
#include "db/Connection.h"
#include "db/Dataset.h"
#include "db/DbError.h"
#include "core/excel/ExcelBridge.h"
#include "core/timesheets/Statements.h"

#include <QStringList>
#include <functional>
#include <utility>
#include <vector>

namespace timesheets {

namespace {
// Mode 0 names the sheet by shifts; any other value goes through SheetTitle, which throws for a
// mode it does not know. The " (27)" suffix is dropped from file names.
QString FileBase(int mode, const SheetMonth& m) {
    QString title = mode == 0 ? QStringLiteral("Табель по времени") : SheetTitle(mode);
    title.remove(QStringLiteral(" (27)"));
    return title + QLatin1Char(' ') + m.title();
}

// Every cell goes to sheet 1 with its column fitted.
void Put(excel::ExcelRef& xl, int column, int row, const QString& text, bool asText, bool bold) {
    excel::ExcelWriteCell(1, column, row, text, asText, true, bold, xl);
}

// Only fitColumn and money are set; the other flags keep their defaults.
void PutMoney(excel::ExcelRef& xl, int column, int row, const QString& text) {
    excel::CellFlags money;
    money.fitColumn = money.money = true;
    excel::WriteCell(xl, 1, column, row, text, &money);
}

// A month sheet prints landscape on one page wide, its title and heading rows on every page, the day
// columns narrow.
void OpenPrintable(excel::ExcelRef& xl, const QString& base, int firstDayColumn) {
    QString sheet = base;
    // Only the sheet name is shortened; the file keeps the full base. Example: a 35-character base
    // drops "Табель " for the sheet name alone.
    if (sheet.size() > 31) sheet.remove(QStringLiteral("Табель "));  // a sheet's name holds 31 characters
    excel::ExcelOpen(xl, base, sheet);
    excel::SetPageSetup(xl, 1, {true, true, 1, 2});
    // Narrows 31 columns starting at firstDayColumn: columns 3 to 33 for the month sheets, and 2
    // to 32 for the sheet by shifts.
    excel::SetColumnWidth(xl, 1, firstDayColumn, firstDayColumn + 30, 4.5);
}
// The sheet's last row "ИТОГО": each day column's hours and the month columns summed over the rows as
// written (exact decimals; a cell that is not a number counts nothing). A month column given without a
// field sums the day columns of its row (the sheet by shifts' own total). Money columns (f_price) keep
// the money format.
void WriteTotals(excel::ExcelRef& xl, int row, const db::Dataset& rows, int firstDayColumn, const std::function<QString(int)>& dayField,
                 const std::vector<std::pair<int, QString>>& monthColumns) {
    // Sums each record's raw text, trimmed, as exact decimals; null or non-numeric cells are
    // skipped rather than failing the export.
    const auto sum = [&rows](const QString& field) {
        db::Decimal s;
        for (int rec = 1; rec <= rows.recordCount(); ++rec)
            if (const auto v = db::Decimal::Parse(rows.fieldAt(rec, field).raw().toString().trimmed())) s += *v;
        return s;
    };
    Put(xl, 1, row, QStringLiteral("ИТОГО"), true, true);
    db::Decimal allDays;
    for (int d = 1; d <= 31; ++d) {
        const db::Decimal day = sum(dayField(d));
        allDays += day;
        // A day with no hours leaves its total cell empty, though it still adds zero to allDays.
        if (!day.isZero()) excel::ExcelWriteCell(1, firstDayColumn + d - 1, row, day.toString(), false, false, true, xl);
    }
    for (const auto& [column, field] : monthColumns) {
        if (field.isEmpty()) {
            excel::ExcelWriteCell(1, column, row, allDays.toString(), false, true, true, xl);
        } else if (field == QLatin1String("f_price")) {
            excel::CellFlags money;
            money.fitColumn = money.money = money.bold = true;
            // f_price's total is written with a point and exactly two decimals, in the money
            // format and bold.
            excel::WriteCell(xl, 1, column, row, sum(field).toString(u".", 2), &money);
        } else {
            excel::ExcelWriteCell(1, column, row, sum(field).toString(), false, true, true, xl);
        }
    }
}
}  // namespace

bool IsSheetMode(int mode) {
    // Any other value, including the shift sheet's 0, is not a sheet mode.
    return mode == kPieceworkMode || mode == kMaintenanceMode || mode == kAverageMode || mode == kGeneralMode;
}

const db::Statement& SheetSql(int mode) {
    switch (mode) {
    case kPieceworkMode: return Sql().piecework;
    case kMaintenanceMode: return Sql().maintenance;
    case kAverageMode: return Sql().average;
    case kGeneralMode: return Sql().general;
    // Refusing here stops BindSheet before any parameter is set.
    default: throw db::UsageError(QStringLiteral("Табель: нет режима %1").arg(mode));
    }
}

QString SheetTitle(int mode) {
    switch (mode) {
    case kPieceworkMode: return QStringLiteral("Табель сделка (27)");
    case kMaintenanceMode: return QStringLiteral("Табель хоз. работы (27)");
    case kAverageMode: return QStringLiteral("Табель ср. сдельная (27)");
    case kGeneralMode: return QStringLiteral("Общий табель (27)");
    default: throw db::UsageError(QStringLiteral("Табель: нет режима %1").arg(mode));
    }
}

// The short form takes the month reading from the dataset's own connection.
void BindSheet(db::Dataset& q, int mode, const SheetMonth& m) { BindSheet(q, mode, m, ReadingOf(q.connection(), m)); }

void BindSheet(db::Dataset& q, int mode, const SheetMonth& m, const db::MonthReading& reading) {
    q.setSqlKeepingRows(reading.sql(SheetSql(mode)));
    q.setParam(QStringLiteral("i_month"), m.month);
    q.setParam(QStringLiteral("i_year"), m.year);
    // The general sheet's statement takes four date pairs (d_date1 … d_date8) and the others three
    // (d_date1 … d_date6). In each pair the odd parameter is the day after the month and the even
    // one its first day.
    const int pairs = mode == kGeneralMode ? 4 : 3;
    for (int i = 0; i < pairs; ++i) {
        q.setParam(QStringLiteral("d_date%1").arg(2 * i + 1), m.next());
        q.setParam(QStringLiteral("d_date%1").arg(2 * i + 2), m.first());
    }
}

SheetFooter ReadFooter(db::Connection& conn, const SheetMonth& m) {
    // Each total gets its own dataset with the plain statement, not run through the month reading;
    // a null price becomes an empty optional rather than zero.
    const auto read = [&](const db::Statement& sql, int pairs) -> std::optional<db::Decimal> {
        db::Dataset q(conn);
        q.setSql(sql);
        for (int i = 0; i < pairs; ++i) {
            q.setParam(QStringLiteral("d_date%1").arg(2 * i + 1), m.next());
            q.setParam(QStringLiteral("d_date%1").arg(2 * i + 2), m.first());
        }
        q.open();
        const db::FieldValue v = q.field(QStringLiteral("price"));
        if (v.isNull()) return std::nullopt;
        return Kopecks(v);
    };
    SheetFooter f;
    // Piecework, maintenance and average take one date pair each; the overall total takes two.
    f.piecework = read(Sql().pieceworkTotal, 1);
    f.maintenance = read(Sql().maintenanceTotal, 1);
    f.average = read(Sql().averageTotal, 1);
    f.total = read(Sql().allTotal, 2);
    return f;
}

void BindShiftSheet(db::Dataset& q, int smena, const SheetMonth& m) {
    q.setSqlKeepingRows(ReadingOf(q.connection(), m).sql(ShiftSheetSql(smena)));
    // The shift statements use their own parameter names: mnth, yea, date1 (the month's first day)
    // and date2 (the day after its last).
    q.setParam(QStringLiteral("mnth"), m.month);
    q.setParam(QStringLiteral("yea"), m.year);
    q.setParam(QStringLiteral("date1"), m.first());
    q.setParam(QStringLiteral("date2"), m.next());
}

const db::Statement& ShiftSheetSql(int smena) {
    switch (smena) {
    case 2: return Sql().shift2;
    case 3: return Sql().shift3;
    // Any smena other than 2 or 3 reads the first shift.
    default: return Sql().shift1;
    }
}

const db::Statement& ShiftMonthSql() { return Sql().shiftMonth; }

void ExportShiftSheet(db::Connection& conn, const SheetMonth& m, excel::ExcelRef& xl, const ExportProgress& progress) {
    db::Dataset q(conn);
    q.setSql(ReadingOf(conn, m).sql(ShiftMonthSql()));
    q.setParam(QStringLiteral("mnth"), m.month);
    q.setParam(QStringLiteral("yea"), m.year);
    q.open();
    OpenPrintable(xl, FileBase(0, m), 2);
    excel::ExcelVisible(0, xl);
    // Progress counts records; with no records, only the heading rows and an ИТОГО row at row 3
    // are written.
    const int total = q.recordCount();
    if (progress) progress(0, total);
    Put(xl, 1, 1, m.title(), true, true);
    Put(xl, 1, 2, QStringLiteral("Фамилия И.О."), true, true);
    for (int d = 1; d <= 31; ++d) Put(xl, d + 1, 2, QString::number(d), false, true);
    Put(xl, 33, 2, QStringLiteral("Итого"), true, true);
    for (int rec = 1; rec <= total; ++rec) {
        // Records start below the title (row 1) and the day numbers (row 2).
        const int row = rec + 2;
        Put(xl, 1, row, q.fieldAt(rec, QStringLiteral("fio")).asString(), true, false);
        qint64 sum = 0;  // empty days count 0; the total is always written
        for (int d = 1; d <= 31; ++d) {
            const db::FieldValue v = q.fieldAt(rec, QStringLiteral("sd%1").arg(d));
            Put(xl, d + 1, row, v.displayText(), false, false);
            // The row's own total adds the sd values as integers, while WriteTotals later re-sums
            // the same fields as decimals for the ИТОГО row.
            sum += v.asInt64();
        }
        Put(xl, 33, row, QString::number(sum), false, false);
        if (progress) progress(rec, total);
    }
    // The ИТОГО row follows the last record, which sits on row total + 2. The empty field in {33,
    // …} makes column 33 the sum of all the day totals.
    WriteTotals(xl, total + 3, q, 2, [](int d) { return QStringLiteral("sd%1").arg(d); }, {{33, QString()}});
    excel::ExcelVisible(1, xl);
}

void ExportMonthSheet(db::Connection& conn, int mode, const SheetMonth& m, excel::ExcelRef& xl, const ExportProgress& progress) {
    db::Dataset q(conn);
    BindSheet(q, mode, m);
    q.open();
    // An unknown mode has already thrown in BindSheet.
    return ExportMonthRows(q, mode, m, xl, progress);
}

void ExportMonthRows(const db::Dataset& rows, int mode, const SheetMonth& m, excel::ExcelRef& xl, const ExportProgress& progress) {
    // This form accepts any open dataset, so the mode is checked here, before the workbook is
    // opened.
    if (!IsSheetMode(mode)) throw db::UsageError(QStringLiteral("Табель: нет режима %1").arg(mode));
    OpenPrintable(xl, FileBase(mode, m), 3);
    excel::ExcelVisible(0, xl);
    // Only maintenance and average rows carry the day/night text in column 2; other modes leave
    // column 2 empty. The per-hour price column 36 is written for every mode except general.
    const bool dayNight = mode == kMaintenanceMode || mode == kAverageMode;
    const bool perHour = mode != kGeneralMode;
    const int total = rows.recordCount();
    if (progress) progress(0, total);
    Put(xl, 1, 1, m.title(), true, true);
    Put(xl, 1, 2, QStringLiteral("Фамилия И.О."), true, true);
    for (int d = 1; d <= 31; ++d) Put(xl, d + 2, 2, QString::number(d), false, true);  // always all 31
    Put(xl, 34, 2, QStringLiteral("Итого (ч.)"), true, true);
    Put(xl, 35, 2, QStringLiteral("Итого (р.)"), true, true);
    if (perHour) Put(xl, 36, 2, QStringLiteral("Час (р.)"), true, true);
    const auto text = [&rows](int rec, const QString& field) { return rows.fieldAt(rec, field).displayText(); };
    for (int rec = 1; rec <= total; ++rec) {
        const int row = rec + 2;
        Put(xl, 1, row, text(rec, QStringLiteral("fio")), true, false);
        if (dayNight) Put(xl, 2, row, text(rec, QStringLiteral("s_night")), true, false);
        for (int d = 1; d <= 31; ++d) Put(xl, d + 2, row, text(rec, QStringLiteral("d%1").arg(d)), false, false);
        Put(xl, 34, row, text(rec, QStringLiteral("i_time")), false, false);
        PutMoney(xl, 35, row, text(rec, QStringLiteral("f_price")));
        if (perHour) PutMoney(xl, 36, row, text(rec, QStringLiteral("average_price")));
        if (progress) progress(rec, total);
    }
    // Hours (34) and money (35) are totalled; the per-hour column 36 gets no total.
    WriteTotals(xl, total + 3, rows, 3, [](int d) { return QStringLiteral("d%1").arg(d); },
                {{34, QStringLiteral("i_time")}, {35, QStringLiteral("f_price")}});
    excel::ExcelVisible(1, xl);
}

}  // namespace timesheets
