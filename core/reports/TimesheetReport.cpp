/*
 * Produces the printed month time sheet. TimesheetDefinition lays out a header with the 31 day
 * numbers and one line per worker with his daily figures and a computed total. TimesheetPages
 * reads the month's rows through the shift-month query into a Table and pairs that table with the
 * definition in a PageMaker. PrepareTimesheet takes every page from it at once, and
 * PrintTimesheetPdf writes those pages to a file.
 */
#include "core/reports/TimesheetReport.h"
#include "db/Dataset.h"
#include "core/reports/ReportPainter.h"
#include "core/timesheets/MonthSheet.h"

#include <array>
#include <memory>

namespace reports {

namespace {
// Millimetres across the 277 mm between the margins: the name, 31 day cells, the total.
constexpr double kNameWidth = 56, kDayWidth = 6.6, kFirstDay = kNameWidth, kTotalX = kFirstDay + 31 * kDayWidth;
// kTotalX = 56 + 31 × 6.6 = 260.6 mm, which leaves about 16 mm of the 277 for the total column.
constexpr double kHeaderHeight = 7, kLineHeight = 5;

// Gives the left edge of a day's cell: day 1 at 56 mm, day 31 at 254 mm. DayX(32) equals kTotalX,
// the right edge of day 31.
double DayX(int day) { return kFirstDay + (day - 1) * kDayWidth; }

// Dotted grey rules between the day cells, from the left of day 1 to the right of day 31.
void DayRules(Band& b, double height) {
    // Draws thirty-two rules, so the day block is closed on both sides.
    for (int d = 1; d <= 32; ++d) b.vline(DayX(d), 0, height).dotted().grey().width(0.1);
}
}  // namespace

ReportDefinition TimesheetDefinition(const timesheets::SheetMonth& m) {
    ReportDefinition def(QPageLayout::Landscape);
    const QString month = m.title() + QStringLiteral(" г.");
    def.title = QStringLiteral("Табель: ") + month;
    const double width = def.contentWidth();
    // Whatever width is left to the right of the day cells goes to the total.
    const double totalWidth = width - kTotalX;

    Band& header = def.reportHeader();
    header.setHeight(kHeaderHeight);
    header.hline(0, 0, width);
    header.label(1, 0, kNameWidth - 1, kHeaderHeight, month).bold().size(10);
    for (int d = 1; d <= 31; ++d) header.label(DayX(d), 0, kDayWidth, kHeaderHeight, QString::number(d)).bold().center();
    DayRules(header, kHeaderHeight);
    header.label(kTotalX, 0, totalWidth, kHeaderHeight, QStringLiteral("Итого")).bold().center();
    header.hline(0, kHeaderHeight, width);

    Band& line = def.detail();
    line.setHeight(kLineHeight);
    line.hline(0, 0, width).dotted().grey().width(0.1);
    line.field(1, 0, kNameWidth - 1, kLineHeight, QStringLiteral("fio"));
    for (int d = 1; d <= 31; ++d) line.field(DayX(d), 0, kDayWidth, kLineHeight, QStringLiteral("sd%1").arg(d)).center();
    DayRules(line, kLineHeight);
    // the day columns are found once per table, not by name on every line
    struct Days {
        const Table* rows = nullptr;
        std::array<int, 31> columns{};
    };
    // The shared pointer lets every copy of the expression share one cache. The sd1 to sd31
    // indices are looked up again only when the expression is evaluated against a different table.
    line.expr(kTotalX, 0, totalWidth, kLineHeight, [days = std::make_shared<Days>()](const Context& c) {
            if (days->rows != c.rows()) {
                for (int d = 1; d <= 31; ++d) days->columns[size_t(d - 1)] = c.column(QStringLiteral("sd%1").arg(d));
                days->rows = c.rows();
            }
            Decimal total;  // a day without a figure counts 0
            // Adds up the 31 day cells through the cached indices rather than by name.
            for (const int day : days->columns) total += c.cell(day).number();
            return Value(total);
        })
        .bold()
        .center();
    line.hline(0, kLineHeight, width).dotted().grey().width(0.1);
    return def;
}

std::shared_ptr<PageMaker> TimesheetPages(db::Connection& conn, const timesheets::SheetMonth& m) {
    db::Dataset q(conn);
    // The SQL is ShiftMonthSql as ReadingOf shapes it for this connection and month. Month and
    // year are then bound as mnth and yea.
    q.setSql(timesheets::ReadingOf(conn, m).sql(timesheets::ShiftMonthSql()));
    q.setParam(QStringLiteral("mnth"), m.month);
    q.setParam(QStringLiteral("yea"), m.year);
    return std::make_shared<PageMaker>(TimesheetDefinition(m), Table::Read(q));
}

PreparedReport PrepareTimesheet(db::Connection& conn, const timesheets::SheetMonth& m) {
    const std::shared_ptr<PageMaker> pages = TimesheetPages(conn, m);
    // Lays out every page at once, instead of page by page as the preview does through
    // TimesheetPages.
    return pages->takeAll();
}

void PrintTimesheetPdf(db::Connection& conn, const timesheets::SheetMonth& m, const QString& path) {
    WritePdf(PrepareTimesheet(conn, m), path);
}

}  // namespace reports
