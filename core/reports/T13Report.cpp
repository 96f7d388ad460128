/*
 * Lays out and fills the unified T-13 time-sheet form. T13Definition builds the bands from the
 * month and the organisation: a title block, a heading band attached to the page group, a
 * four-line detail band per worker, and a footer with totals and signature lines. PrepareT13 turns
 * the computed form into a Table with the columns Columns names, and stamps each row with a page
 * number so that the page group changes every kWorkersPerPage workers. It then lays that table out
 * against the definition. PrintT13Pdf computes the form from the database and writes the laid-out
 * pages to a file.
 */
#include "core/reports/T13Report.h"
#include "core/reports/ReportPainter.h"

namespace reports {

namespace {
// Millimetres across the 277 mm between the margins.
constexpr double kNoX = 0, kNoW = 6, kNameX = 6, kNameW = 52, kNumX = 58, kNumW = 14, kDayX = 72, kDayW = 8.5,
                 kHalfX = kDayX + 16 * kDayW, kHalfW = 16, kDaysX = kHalfX + kHalfW, kDaysW = 11, kHoursX = kDaysX + kDaysW,
                 kHoursW = 12, kAbsX = kHoursX + kHoursW, kAbsCodeW = 12, kAbsDaysW = 18, kRight = kAbsX + kAbsCodeW + kAbsDaysW;
// The x positions chain from left to right: kHalfX = 72 + 16 × 8.5 = 208, kDaysX 224, kHoursX 235,
// kAbsX 247, kRight 247 + 12 + 18 = 277, the full width. A detail band is four lines of kLine (18
// mm), and kHead covers three 4 mm heading rows.
constexpr double kLine = 4.5, kHead = 12;
// Workers per printed page: the headings are printed again before each group of them.
constexpr int kWorkersPerPage = 8;

// These are the column names of the table PrepareT13 builds, and PrepareT13 appends its values by
// position in this same order: page, number, name, post, personnel number, then c<d> and h<d> for
// each day 1 to 31, then the half-month pairs and the month pair, 73 in all.
QStringList Columns() {
    QStringList c{QStringLiteral("page"), QStringLiteral("n"), QStringLiteral("fio"), QStringLiteral("post"), QStringLiteral("tab_no")};
    for (int d = 1; d <= 31; ++d) c << QStringLiteral("c%1").arg(d) << QStringLiteral("h%1").arg(d);
    c << QStringLiteral("days1") << QStringLiteral("hours1") << QStringLiteral("days2") << QStringLiteral("hours2")
      << QStringLiteral("days") << QStringLiteral("hours");
    return c;
}

// Vertical rules of the table over a band's height; those between the days and under the shared
// headings start at dayTop.
void Rules(Band& b, double height, double dayTop = 0) {
    // The eight full-height rules bound the number, name, personnel number, day block, half-month,
    // month and absence columns, and close the right edge.
    for (double x : {kNoX, kNameX, kNumX, kDayX, kHalfX, kDaysX, kAbsX, kRight}) b.vline(x, 0, height).width(0.2);
    // Fifteen thin rules split the 16 day cells. In the heading, with dayTop 4, they start below
    // the shared top row instead of crossing it.
    for (int i = 1; i < 16; ++i) b.vline(kDayX + i * kDayW, dayTop, height - dayTop).width(0.1);
    // These rules split days from hours, and absence code from absence days, again only below the
    // shared heading row.
    for (double x : {kHoursX, kAbsX + kAbsCodeW}) b.vline(x, dayTop, height - dayTop).width(0.2);
}
}  // namespace

// Builds the layout only; the fields below name the columns of PrepareT13's table. The month
// decides the title and which second-half day cells print as X.
ReportDefinition T13Definition(const timesheets::T13Form& form) {
    const timesheets::SheetMonth& m = form.month;
    ReportDefinition def(QPageLayout::Landscape);
    def.title = timesheets::T13Title(m);
    const double width = def.contentWidth();

    Band& title = def.reportHeader();
    title.setHeight(22);
    title.label(width - 80, 0, 80, 4, QStringLiteral("Унифицированная форма № Т-13")).right().size(7);
    title.label(0, 4, width, 5, QStringLiteral("Организация: ") + form.organisation).bold();
    title.label(0, 9, width, 5, QStringLiteral("Структурное подразделение: ______________________________"));
    // The period runs from the month's first day to the day before the next month's first, which
    // is the month's last day.
    title.label(0, 15, width, 6,
                QStringLiteral("ТАБЕЛЬ УЧЕТА РАБОЧЕГО ВРЕМЕНИ за %1 г. (с %2 по %3)")
                    .arg(m.title(), m.first().toString(QStringLiteral("dd.MM.yyyy")),
                         m.next().addDays(-1).toString(QStringLiteral("dd.MM.yyyy"))))
        .bold()
        .center()
        .size(11);

    // the headings, before every group of workers that fills a page
    Group& page = def.group(QStringLiteral("page"));
    // The group is keyed on the page column, so this header prints again each time PrepareT13's
    // page number changes, which is every eight workers.
    Band& head = page.header;
    head.setHeight(kHead);
    head.hline(0, 0, kRight).width(0.2);
    head.label(kNoX, 0, kNoW, kHead, QStringLiteral("№")).center().size(7);
    head.label(kNameX, 0, kNameW, kHead, QStringLiteral("Фамилия, инициалы, должность")).center().size(7);
    head.label(kNumX, 0, kNumW, kHead, QStringLiteral("Таб. номер")).center().size(7);
    head.label(kDayX, 0, 16 * kDayW, 4, QStringLiteral("Отметки о явках и неявках на работу по числам месяца")).center().size(7);
    head.hline(kDayX, 4, 16 * kDayW).width(0.1);
    head.hline(kDayX, 8, 16 * kDayW).width(0.1);
    // The two heading rows of 16 cells mirror the detail halves. The top row numbers 1 to 15 and
    // marks its 16th cell X, and the bottom row numbers 16 to 31.
    for (int i = 0; i < 16; ++i) {
        head.label(kDayX + i * kDayW, 4, kDayW, 4, i < 15 ? QString::number(i + 1) : QStringLiteral("X")).center().size(7);
        head.label(kDayX + i * kDayW, 8, kDayW, 4, QString::number(i + 16)).center().size(7);
    }
    head.label(kHalfX, 0, kHalfW, 4, QStringLiteral("Полмесяца")).center().size(6);
    head.label(kHalfX, 4, kHalfW, 4, QStringLiteral("I, II")).center().size(6);
    head.label(kHalfX, 8, kHalfW, 4, QStringLiteral("дни / часы")).center().size(6);
    head.label(kDaysX, 0, kDaysW + kHoursW, 4, QStringLiteral("За месяц")).center().size(7);
    head.hline(kDaysX, 4, kDaysW + kHoursW).width(0.1);
    head.label(kDaysX, 4, kDaysW, 8, QStringLiteral("дни")).center().size(7);
    head.label(kHoursX, 4, kHoursW, 8, QStringLiteral("часы")).center().size(7);
    head.label(kAbsX, 0, kAbsCodeW + kAbsDaysW, 4, QStringLiteral("Неявки")).center().size(7);
    head.hline(kAbsX, 4, kAbsCodeW + kAbsDaysW).width(0.1);
    head.label(kAbsX, 4, kAbsCodeW, 8, QStringLiteral("код")).center().size(7);
    head.label(kAbsX + kAbsCodeW, 4, kAbsDaysW, 8, QStringLiteral("дни (часы)")).center().size(7);
    // dayTop 4 keeps the inner rules out of the top row, where "За месяц" and "Неявки" each span
    // two columns.
    Rules(head, kHead, 4);
    head.hline(0, kHead, kRight).width(0.2);

    Band& line = def.detail();
    line.setHeight(4 * kLine);
    line.field(kNoX, 0, kNoW, kLine, QStringLiteral("n")).center().size(7);
    line.field(kNameX + 1, 0, kNameW - 1, kLine, QStringLiteral("fio")).size(7).bold();
    line.field(kNameX + 1, kLine, kNameW - 1, 2 * kLine, QStringLiteral("post")).size(6);
    line.field(kNumX, 0, kNumW, kLine, QStringLiteral("tab_no")).center().size(7);
    // Half 0 fills lines one and two (y 0), and half 1 fills lines three and four (y 9 mm). In
    // each half the codes sit on line y and the hours on y + kLine.
    for (int half = 0; half < 2; ++half) {
        const double y = 2 * kLine * half;
        for (int i = 0; i < 16; ++i) {
            // Cell i holds day i + 1 in the first half (its 16th cell would be day 16, which is
            // printed in the second half instead) and day 16 + i in the second half.
            const int d = half * 15 + i + 1;
            const double x = kDayX + i * kDayW;
            // In the second half, days past the month's end print X with no field. For a 28-day
            // month, cells i 13 to 15 (days 29, 30, 31) get X.
            if (half == 0 ? i < 15 : d <= m.days()) {
                line.field(x, y, kDayW, kLine, QStringLiteral("c%1").arg(d)).center().size(6);
                line.field(x, y + kLine, kDayW, kLine, QStringLiteral("h%1").arg(d)).center().size(6);
            } else {
                line.label(x, y, kDayW, kLine, QStringLiteral("X")).center().size(6);
                line.label(x, y + kLine, kDayW, kLine, QStringLiteral("X")).center().size(6);
            }
        }
        // These are the half's own totals, days1/hours1 or days2/hours2.
        line.field(kHalfX, y, kHalfW, kLine, QStringLiteral("days%1").arg(half + 1)).center().size(7);
        line.field(kHalfX, y + kLine, kHalfW, kLine, QStringLiteral("hours%1").arg(half + 1)).center().size(7);
        // A dotted rule separates the half's code line from its hours line.
        line.hline(kDayX, y + kLine, kHalfX + kHalfW - kDayX).dotted().grey().width(0.1);
    }
    // A solid rule separates the first half from the second.
    line.hline(kDayX, 2 * kLine, kHalfX + kHalfW - kDayX).width(0.1);
    line.field(kDaysX, 0, kDaysW, 4 * kLine, QStringLiteral("days")).center().bold().size(8);
    line.field(kHoursX, 0, kHoursW, 4 * kLine, QStringLiteral("hours")).center().bold().size(8);
    // Rules is called without dayTop, so every rule runs the band's full 18 mm.
    Rules(line, 4 * kLine);
    line.hline(0, 4 * kLine, kRight).width(0.2);

    Band& end = def.reportFooter();
    end.setHeight(44);
    // Registers running sums of the days and hours columns over all detail rows; the two
    // expressions below read them back.
    end.sum(QStringLiteral("days")).sum(QStringLiteral("hours"));
    end.label(kNameX + 1, 0, kDaysX - kNameX - 2, 5, QStringLiteral("Итого")).bold().right();
    end.expr(kDaysX, 0, kDaysW, 5, [](const Context& c) { return Value(c.sum(QStringLiteral("days"))); }).center().bold().size(8);
    end.expr(kHoursX, 0, kHoursW, 5, [](const Context& c) { return Value(c.sum(QStringLiteral("hours"))); }).center().bold().size(8);
    end.hline(kDaysX, 5, kDaysW + kHoursW).width(0.2);
    end.label(0, 7, width, 8, timesheets::T13Note()).size(7);
    // The three signature blocks sit 9 mm apart at y 17, 26 and 35. The last caption ends at 43
    // mm, inside the 44 mm band.
    double y = 17;
    for (const char* who : {"Ответственное лицо", "Руководитель структурного подразделения", "Работник кадровой службы"}) {
        end.label(0, y, 70, 5, QString::fromUtf8(who)).size(8);
        end.label(72, y, 200, 5, QStringLiteral("__________________   __________________   ______________________   «___» ____________ 20___ г."))
            .size(8);
        end.label(72, y + 4, 200, 4, QStringLiteral("     (должность)                   (подпись)               (расшифровка подписи)")).size(6);
        y += 9;
    }
    return def;
}

// Builds one row per worker in form order. Every value is pushed by position, so each row must
// follow the order of Columns.
PreparedReport PrepareT13(const timesheets::T13Form& form) {
    Table t(Columns());
    int n = 0;
    for (const timesheets::T13Worker& w : form.workers) {
        // Braced initialisers are evaluated left to right, so the page uses n before ++n. Workers
        // with n 0 to 7 get page 0 and numbers 1 to 8; the ninth worker gets page 1 and number 9.
        std::vector<Value> row{Value(n / kWorkersPerPage), Value(++n), Value(w.name), Value(w.position), Value(w.personnelNumber)};
        // Each entry of w.days adds its code and then its hours, filling c1, h1, c2, h2 and so on
        // in the order of w.days.
        for (const timesheets::T13Day& d : w.days) {
            row.emplace_back(d.code);
            // one figure prints as a number; several ("4/8") as the text
            bool single = false;
            const int h = d.hours.toInt(&single);
            row.push_back(single ? Value(h) : Value(d.hours));
        }
        // These are the half and month totals in the order days1, hours1, days2, hours2, days,
        // hours. The month pair comes from totalDays and totalHours.
        for (int v : {w.days1, w.hours1, w.days2, w.hours2, w.totalDays(), w.totalHours()}) row.emplace_back(v);
        t.addRow(std::move(row));
    }
    return Prepare(T13Definition(form), t);
}

void PrintT13Pdf(db::Connection& conn, const timesheets::SheetMonth& m, const QString& path) {
    // ComputeT13 reads the month through the connection, PrepareT13 lays it out, and WritePdf
    // writes the pages to path.
    WritePdf(PrepareT13(timesheets::ComputeT13(conn, m)), path);
}

}  // namespace reports
