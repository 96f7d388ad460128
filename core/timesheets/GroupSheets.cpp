/*
 * Writes the salary sheet and the maintenance or average-piecework sheet by nomenclature groups
 * into a workbook. The Bind… functions set a dataset's statement as the month reads it, together
 * with its date parameters. The Export… forms open such a dataset and hand it to the Write… forms.
 * Those lay out a printable sheet, group the rows through GroupRows and let WriteGroups place
 * headings, rows and totals. Group and grand totals come from GroupRows in kopecks and are written
 * in the general number form. Every cell goes to the workbook's first sheet.
 */
#include "core/timesheets/GroupSheets.h"
#include "core/timesheets/GroupedRows.h"
#include "db/Dataset.h"
#include "core/excel/ExcelBridge.h"
#include "core/timesheets/Statements.h"

#include <QStringList>

namespace timesheets {

namespace {

// A row's field as the grid shows it (empty for null).
QString Text(const db::Dataset& q, int recNo, const QString& field) { return q.fieldAt(recNo, field).displayText(); }

// Progress is optional: an empty callback is skipped, so callers may pass the default {}.
void Report(const ExportProgress& progress, int done, int total) {
    if (progress) progress(done, total);
}

// The braces fill asText, fitColumn, bold and then money, in that order, as the named fields set
// in the month sheets show; a flag left out of the braces takes its default.
const excel::CellFlags kTitle{true, true, true};    // text, fitted, bold
const excel::CellFlags kName{true, true, false};    // text, fitted
const excel::CellFlags kNumber{false, true, false};  // as typed, fitted
const excel::CellFlags kBoldNumber{false, true, true};   // as typed, fitted, bold
const excel::CellFlags kMoney{false, true, false, true};     // money, fitted
const excel::CellFlags kBoldMoney{false, true, true, true};  // money, fitted, bold

// Landscape on one page wide, the title and heading rows on every printed page; the file and the
// sheet named after the sheet and its month (a sheet's name holds 31 characters: a shorter one).
void OpenPrintable(excel::ExcelRef& xl, const QString& file, const QString& sheet, const SheetMonth& m) {
    // The month title is appended to both the file name and the sheet name; the page setup applies
    // to sheet 1, the only sheet written.
    excel::ExcelOpen(xl, file + QLatin1Char(' ') + m.title(), sheet + QLatin1Char(' ') + m.title());
    excel::SetPageSetup(xl, 1, {true, true, 1, 2});
}

// Binds the workbook reference so the layout lambdas can write by column and row alone, always to
// sheet 1.
struct Sheet {
    excel::ExcelRef& xl;
    void put(int column, int row, const QString& text, const excel::CellFlags& f) const {
        excel::ExcelWriteCell(1, column, row, text, f.asText, f.fitColumn, f.bold, xl);
    }
};

// The rows of a group sheet from row 3 on: per group its heading, its rows (writeRow: sheet row,
// record) and "ИТОГО:" with its figures (writeSums); last "ИТОГО:" with the grand totals.
void WriteGroups(const Sheet& sheet, const db::Dataset& rows, const GroupedRows& grouped, const ExportProgress& progress,
                 const std::function<void(int row, int recNo)>& writeRow,
                 const std::function<void(int row, const std::vector<db::Decimal>& sums)>& writeSums) {
    // A closed dataset counts as 0 records; GroupRows then yields no groups, so only the grand
    // ИТОГО row is written.
    const int total = rows.isOpen() ? rows.recordCount() : 0;
    Report(progress, 0, total);
    // Row 1 holds the month title and row 2 the column headings, so groups start at row 3.
    // Example: groups of 2 and 1 records take rows 3 (heading), 4–5, 6 (ИТОГО), 7, 8 and 9, and
    // the grand ИТОГО lands on row 10.
    int row = 3, done = 0;
    for (const RowGroup& group : grouped.groups) {
        sheet.put(1, row++, group.title, kTitle);
        for (const int r : group.recNos) {
            writeRow(row++, r);
            // done counts the records written, so it reaches total only when every record falls
            // into a group.
            Report(progress, ++done, total);
        }
        // A group's ИТОГО goes in the name column (2) with its figures on the same row; the grand
        // ИТОГО below goes in column 1.
        sheet.put(2, row, QStringLiteral("ИТОГО:"), kTitle);
        writeSums(row++, group.sums);
    }
    sheet.put(1, row, QStringLiteral("ИТОГО:"), kTitle);
    writeSums(row, grouped.totals);
}

}  // namespace

// Returns the bare statement; BindSalarySheet runs it through ReadingOf for the month before
// setting it.
const db::Statement& SalarySheetSql() { return Sql().salary; }

void BindSalarySheet(db::Dataset& q, const SheetMonth& m) {
    q.setSqlKeepingRows(ReadingOf(q.connection(), m).sql(SalarySheetSql()));
    // data1 and data3 take the month's first day, and data2 and data4 the day after its last, so
    // each pair bounds the month from its first day to the day after.
    q.setParam(QStringLiteral("data1"), m.first());
    q.setParam(QStringLiteral("data3"), m.first());
    q.setParam(QStringLiteral("data2"), m.next());
    q.setParam(QStringLiteral("data4"), m.next());
}

const db::Statement& GroupSheetSql(int kind) {
    return kind == kGroupsMaintenance ? Sql().groupsMaintenance : Sql().groupsAverage;
}

void BindGroupSheet(db::Dataset& q, int kind, const SheetMonth& m) {
    q.setSqlKeepingRows(ReadingOf(q.connection(), m).sql(GroupSheetSql(kind)));
    q.setParam(QStringLiteral("i_month"), m.month);
    q.setParam(QStringLiteral("i_year"), m.year);
    // Odd-numbered d_date parameters get the day after the month and even ones its first day:
    // d_date1 = next, d_date2 = first, …, d_date8 = first, four pairs in all.
    for (int i = 1; i <= 8; ++i)
        q.setParam(QStringLiteral("d_date%1").arg(i), i % 2 == 0 ? m.first() : m.next());
}

QString GroupSheetHeading(int kind) {
    return kind == kGroupsMaintenance ? QStringLiteral("ХОЗ. РАБОТЫ") : QStringLiteral("СР. СДЕЛЬНАЯ");
}

void ExportSalarySheet(db::Connection& conn, const SheetMonth& m, excel::ExcelRef& xl, const ExportProgress& progress) {
    db::Dataset q(conn);
    BindSalarySheet(q, m);
    q.open();
    return WriteSalarySheet(q, m, xl, progress);
}

void WriteSalarySheet(const db::Dataset& rows, const SheetMonth& m, excel::ExcelRef& xl, const ExportProgress& progress) {
    OpenPrintable(xl, QStringLiteral("Общий табель ЗП"), QStringLiteral("Общий табель ЗП"), m);
    // Visibility is switched off (0) while the cells are written and back on (1) only after the
    // grand totals.
    excel::ExcelVisible(0, xl);
    const Sheet sheet{xl};

    sheet.put(1, 1, m.title(), kTitle);
    sheet.put(1, 2, QStringLiteral("Общая ЗП"), kTitle);
    sheet.put(2, 2, QStringLiteral("Фамилия И.О."), kTitle);
    sheet.put(3, 2, QStringLiteral("Сумма (р.)"), kTitle);
    sheet.put(4, 2, QStringLiteral("Сумма без РК (р.)"), kTitle);

    // sums in kopecks: a total of many amounts is exact and written in the general number form
    const GroupedRows grouped = GroupRows(rows, {QStringLiteral("id_nom"), QStringLiteral("s_nom"), true,
                                                 {{QStringLiteral("sum_all")}, {QStringLiteral("sum_all_12")}}, {}});
    // Grouping by id_nom in runs relies on the statement's order by group name. Rows of one id_nom
    // must be adjacent, or they form separate groups, each with its own heading and ИТОГО.
    WriteGroups(sheet, rows, grouped, progress, [&](int row, int r) {
        // Names are trimmed; the money cells get the fields' display text as is, while the totals
        // come from Decimal::general().
        sheet.put(2, row, Text(rows, r, QStringLiteral("fio")).trimmed(), kName);
        sheet.put(3, row, Text(rows, r, QStringLiteral("sum_all")), kMoney);
        sheet.put(4, row, Text(rows, r, QStringLiteral("sum_all_12")), kMoney);
    }, [&](int row, const std::vector<db::Decimal>& sums) {
        // sums[0] and sums[1] follow the order of the Grouping's sums: sum_all, then sum_all_12.
        sheet.put(3, row, sums[0].general(), kBoldMoney);
        sheet.put(4, row, sums[1].general(), kBoldMoney);
    });

    excel::ExcelVisible(1, xl);
}

void ExportGroupSheet(db::Connection& conn, int kind, const SheetMonth& m, excel::ExcelRef& xl, const ExportProgress& progress) {
    db::Dataset q(conn);
    BindGroupSheet(q, kind, m);
    q.open();
    return WriteGroupSheet(q, kind, m, xl, progress);
}

void WriteGroupSheet(const db::Dataset& rows, int kind, const SheetMonth& m, excel::ExcelRef& xl, const ExportProgress& progress) {
    // Any kind other than maintenance gets the average-piecework names, matching GroupSheetSql.
    const bool maintenance = kind == kGroupsMaintenance;
    OpenPrintable(xl, maintenance ? QStringLiteral("Табель по ном. гр. хоз. работы") : QStringLiteral("Табель по ном. гр. ср. сдельная"),
                  maintenance ? QStringLiteral("Хоз. раб. по гр.") : QStringLiteral("Ср. сдел. по гр."), m);
    // Columns 4 to 34 hold days 1 to 31 and are narrowed; column 3 holds s_night.
    excel::SetColumnWidth(xl, 1, 4, 34, 4.5);
    excel::ExcelVisible(0, xl);
    const Sheet sheet{xl};

    sheet.put(1, 1, m.title(), kTitle);
    sheet.put(1, 2, GroupSheetHeading(kind), kTitle);
    sheet.put(2, 2, QStringLiteral("Фамилия И.О."), kTitle);
    for (int d = 1; d <= 31; ++d) sheet.put(d + 3, 2, QString::number(d), kBoldNumber);
    sheet.put(35, 2, QStringLiteral("Итого (ч.)"), kTitle);
    sheet.put(36, 2, QStringLiteral("Итого (р.)"), kTitle);
    sheet.put(37, 2, QStringLiteral("Час (р.)"), kTitle);

    // a group's total is its month money (f_price_nom, the same on each of its rows); the grand
    // total sums them in kopecks
    const GroupedRows grouped = GroupRows(rows, {QStringLiteral("id_nom"), QStringLiteral("s_nom"), true,
                                                 {{QStringLiteral("f_price_nom"), SumRule::GroupValue}}, {}});
    // f_price_nom repeats the group's month money on every row, so GroupValue keeps one value (the
    // last row's) instead of adding it per row. Example: a group of three rows each showing
    // 1500.00 totals 1500, not 4500; the grand total adds the groups' values.
    WriteGroups(sheet, rows, grouped, progress, [&](int row, int r) {
        sheet.put(2, row, Text(rows, r, QStringLiteral("fio")).trimmed(), kName);
        sheet.put(3, row, Text(rows, r, QStringLiteral("s_night")), kName);
        // All 31 day columns are written even in shorter months.
        for (int d = 1; d <= 31; ++d) sheet.put(d + 3, row, Text(rows, r, QStringLiteral("d%1").arg(d)), kNumber);
        sheet.put(35, row, Text(rows, r, QStringLiteral("i_time")), kNumber);
        sheet.put(36, row, Text(rows, r, QStringLiteral("f_price")), kMoney);
        sheet.put(37, row, Text(rows, r, QStringLiteral("average_price")), kMoney);
    }, [&](int row, const std::vector<db::Decimal>& sums) { sheet.put(36, row, sums[0].general(), kBoldMoney); });

    excel::ExcelVisible(1, xl);
}

}  // namespace timesheets
