/*
 * Builds the four period reports: a band layout per report, the statement that feeds it, and the
 * reading of its rows. PeriodReportPages binds the period to the chosen statement and reads the
 * rows, narrowed by product kind when a filter applies. For the detailed worker report it also
 * joins each worker's hour figures onto his rows, and for both worker reports it reads the
 * period's hour totals. It then hands the layout and the rows to a PageMaker. PreparePeriodReport
 * takes every page at once, and WritePeriodReportPdf writes those pages to a file. The totals are
 * copied into the footer expressions while the layout is built, so a layout only shows the totals
 * read before it was made.
 */
#include "core/reports/PeriodReports.h"
#include "db/Connection.h"
#include "db/Dataset.h"
#include "core/reports/ReportPainter.h"
#include "core/reports/Statements.h"
#include "core/timesheets/SheetMonth.h"
#include "db/Entries.h"


namespace reports {

namespace {

// ---- Layouts

const Decimal kFactor(12, 1);  // the coefficient "р/к" that the stored amounts include
// Every row of the layouts is this high, and band heights are multiples of it; for example, two
// lines plus a 2 mm rule gap gives 12 mm.
constexpr double kLine = 5;    // one line of text, mm

// Takes the coefficient back out by dividing by 1.2, so 120.00 becomes 100.00 and 35 becomes about
// 29.167 before the mask rounds it.
Decimal WithoutFactor(const Decimal& d) { return d / kFactor; }

Value ProductKindText(const Context& c) {
    // Only zero gives 0; any other naimen value, negative ones included, is passed on as 1.
    return db::NaimenText(c.num(QStringLiteral("naimen")).isZero() ? 0 : 1);
}

// The colour note after the operation kind: " " for no colour, " (грунт)" for the primer, the RAL number otherwise.
Value ColourNote(const Context& c) {
    // Anything at or below zero, and a missing value if it reads as zero, prints a single blank; 1
    // prints the primer note; any other value, such as 9003, prints " (RAL: 9003)".
    const Decimal colour = c.num(QStringLiteral("color"));
    if (colour <= Decimal()) return QStringLiteral(" ");
    if (colour == Decimal(1)) return QStringLiteral(" (грунт)");
    return QStringLiteral(" (RAL: ") + colour.toString() + QStringLiteral(")");
}

// A group of one worker: his name, and his id so that two workers of the same name stay apart.
Group& WorkerGroup(ReportDefinition& def) {
    // The group key lists both fio and w_id, so a change of either starts a new group, while only
    // the name is printed in the header.
    return def.group(QStringLiteral("fio"), QStringList{QStringLiteral("fio"), QStringLiteral("w_id")});
}

// Reads the running sum that the band accumulates. Each band here that uses Sum(name) also
// declares sum(name) on itself first.
Expr Sum(const QString& name) {
    return [name](const Context& c) { return Value(c.sum(name)); };
}
// The sum is divided after it is totalled, not row by row, so rounding happens once on the whole.
Expr SumWithoutFactor(const QString& name) {
    return [name](const Context& c) { return Value(WithoutFactor(c.sum(name))); };
}
// The value is captured when the layout is built and prints the same on every page it appears on.
Expr Fixed(const Decimal& d) {
    return [d](const Context&) { return Value(d); };
}

// The stored title is trimmed, but the header prints the line as given, so the leading blanks of
// PeriodReportTitle move the text right.
void Title(ReportDefinition& def, const QString& title) {
    def.title = title.trimmed();
    def.reportHeader().label(0, 0, def.contentWidth(), 8, title).bold().size(10);
}

// The report footer's frame: a ruled box around its lines, everything in it bold.
void FooterBox(Band& b, double lines) {
    // For n lines the band is n·5+4 mm and the box n·5+2 mm, starting 1 mm down; 4 lines give a 24
    // mm band holding a 22 mm box. Contents start at y=2, inside the frame.
    b.setHeight(lines * kLine + 4);
    b.box(0, 1, 190, lines * kLine + 2);
}

// "Отчет по рабочим": per worker and nomenclature the good pieces and the money, the worker's hour
// money of that nomenclature group, his totals, and the report's.
ReportDefinition WorkersDefinition(const QString& title, const HourTotals& totals) {
    // columns, mm from the left margin
    constexpr double kKind = 10, kVid = 55, kKol = 110, kSum = 130, kNet = 160, kLabel = 70;
    // Widths pair with the offsets above; kNet + wNet ends at 190, the full content width that the
    // rules and the footer box use.
    constexpr double wKind = 45, wVid = 55, wKol = 20, wSum = 30, wNet = 30, wLabel = 58;
    ReportDefinition def;
    Title(def, title);
    def.reportHeader().setHeight(10);

    Group& worker = WorkerGroup(def);
    worker.header.setHeight(7);
    worker.header.field(0, 1, 150, 6, QStringLiteral("fio")).bold();
    worker.header.label(kNet, 1, wNet, 6, QStringLiteral("Сумма без Р/К")).right();

    // Unlike NomGroup of the product reports, this key also holds id_nom, so two nomenclatures of
    // one name stay separate here.
    Group& nom = def.group(QStringLiteral("nom"), QStringList{QStringLiteral("nom"), QStringLiteral("id_nom")});
    nom.header.setHeight(kLine).field(5, 0, 150, kLine, QStringLiteral("nom")).bold();

    Band& d = def.detail();
    d.setHeight(kLine);
    d.expr(kKind, 0, wKind, kLine, ProductKindText);
    d.field(kVid, 0, wVid, kLine, QStringLiteral("vid")).center();
    d.field(kKol, 0, wKol, kLine, QStringLiteral("kolvo")).center();
    d.field(kSum, 0, wSum, kLine, QStringLiteral("summa")).right().mask(QStringLiteral("#0.000"));

    // the nomenclature's footer: the worker's hour money booked to its group beside the piecework
    Band& nf = nom.footer;
    // Two lines: the dotted rule with the group's hour money and sums, then its total. The sums
    // declared here restart for each nomenclature group.
    nf.setHeight(2 * kLine).sum(QStringLiteral("kolvo")).sum(QStringLiteral("summa"));
    nf.hline(kKind, 0, 190 - kKind).dotted().grey().width(0.1);
    nf.label(kKind, 0, 13, kLine, QStringLiteral("Хоз.р.:"));
    // f_sum7 and f_sum8 are row values, printed from the current row rather than summed across the
    // group's rows.
    nf.field(kKind + 13, 0, 20, kLine, QStringLiteral("f_sum7"));
    nf.label(kKind + 33, 0, 13, kLine, QStringLiteral("Ср. сд.:"));
    nf.field(kKind + 46, 0, 20, kLine, QStringLiteral("f_sum8"));
    nf.expr(kKol, 0, wKol, kLine, Sum(QStringLiteral("kolvo"))).center();
    nf.expr(kSum, 0, wSum, kLine, Sum(QStringLiteral("summa"))).right().mask(QStringLiteral("#0.000"));
    nf.expr(kNet, 0, wNet, kLine, SumWithoutFactor(QStringLiteral("summa"))).right().mask(QStringLiteral("#0.000"));
    const auto nomTotal = [](const Context& c) {
        // Adds the group's summed piecework to the hour money read once from the row; sums of 10
        // and 20 with f_sum7=5 and f_sum8=0 give 35.
        return c.sum(QStringLiteral("summa")) + c.num(QStringLiteral("f_sum7")) + c.num(QStringLiteral("f_sum8"));
    };
    nf.label(kLabel, kLine, wLabel, kLine, QStringLiteral("Итого:")).right();
    nf.expr(kSum, kLine, wSum, kLine, [nomTotal](const Context& c) { return Value(nomTotal(c)); }).right().mask(QStringLiteral("#0.000"));
    nf.expr(kNet, kLine, wNet, kLine, [nomTotal](const Context& c) { return Value(WithoutFactor(nomTotal(c))); })
        .right()
        .mask(QStringLiteral("#0.000"));

    // the worker's footer: his piecework, then with all his hour money of the period
    Band& wf = worker.footer;
    // Only summa is summed here; the kolvo and summa sums of the nomenclature footer belong to
    // that band alone.
    wf.setHeight(2 * kLine + 2).sum(QStringLiteral("summa"));
    wf.label(kLabel, 0, wLabel, kLine, QStringLiteral("Сдел. по рабочему:")).right();
    wf.expr(kSum, 0, wSum, kLine, Sum(QStringLiteral("summa"))).right().mask(QStringLiteral("#0.00"));
    wf.expr(kNet, 0, wNet, kLine, SumWithoutFactor(QStringLiteral("summa"))).right().mask(QStringLiteral("#0.00"));
    // f_sum78 is taken once from the row, not summed, so the worker's hour money counts once
    // however many rows he has.
    const auto workerTotal = [](const Context& c) { return c.sum(QStringLiteral("summa")) + c.num(QStringLiteral("f_sum78")); };
    wf.label(kLabel, kLine, wLabel, kLine, QStringLiteral("Итого по рабочему:")).right();
    wf.expr(kSum, kLine, wSum, kLine, [workerTotal](const Context& c) { return Value(workerTotal(c)); })
        .right()
        .mask(QStringLiteral("#0.000"));
    wf.expr(kNet, kLine, wNet, kLine, [workerTotal](const Context& c) { return Value(WithoutFactor(workerTotal(c))); })
        .right()
        .mask(QStringLiteral("#0.000"));
    // The closing rule sits at 11 mm in the 12 mm band and separates workers.
    wf.hline(0, 2 * kLine + 1, 190);

    // the report's footer: every row's piecework and every worker's hour money of the period
    Band& rf = def.reportFooter();
    // Four lines (piecework, two hour kinds, total) give a 24 mm band.
    FooterBox(rf, 4);
    rf.sum(QStringLiteral("summa"));
    // Copied out of the referenced parameter, because the lambdas below keep their captures after
    // this function returns.
    const Decimal maintenance = totals.maintenance, average = totals.average;
    const struct {
        const char* label;
        Expr with;
    } lines[] = {
        {"Сдел.:", Sum(QStringLiteral("summa"))},
        {"Хоз.р.:", Fixed(maintenance)},
        {"Ср.сд.:", Fixed(average)},
        {"Итого:", [maintenance, average](const Context& c) { return Value(c.sum(QStringLiteral("summa")) + maintenance + average); }},
    };
    double y = 2;
    for (const auto& line : lines) {
        // A copy for the lambda below, which derives the column without the coefficient by
        // dividing whatever this line's amount evaluates to.
        const Expr with = line.with;
        rf.label(kLabel, y, wLabel, kLine, QString::fromUtf8(line.label)).right().bold();
        rf.expr(kSum, y, wSum, kLine, with).right().bold().mask(QStringLiteral("#0.00"));
        // Two millimetres narrower so the right-aligned text keeps clear of the footer box's
        // frame. For example, a total of 120+30+6=156 prints 130.00 here.
        rf.expr(kNet, y, wNet - 2, kLine, [with](const Context& c) { return Value(WithoutFactor(with(c).number())); })
            .right()
            .bold()
            .mask(QStringLiteral("#0.00"));
        // Lines go at 2, 7, 12 and 17 mm, the last ending at 22 mm, level with the bottom of the
        // box.
        y += kLine;
    }
    return def;
}

// "Детальный отчет по рабочим": per worker and product the hours, defects, all pieces and the money
// of the good ones, then a small table of his hour records, piecework and money per hour.
ReportDefinition WorkersDetailDefinition(const QString& title, const HourTotals& totals) {
    constexpr double kMarka = 0, kVid = 38, kKind = 86, kTime = 116, kBrk = 130, kKol = 144, kSum = 164;
    // Offset plus width of each column gives the next offset; kSum + wSum ends at 190.
    constexpr double wMarka = 38, wVid = 48, wKind = 30, wTime = 14, wBrk = 14, wKol = 20, wSum = 26;
    // the footer's table: a label, hours (or pieces), money with and without the coefficient
    constexpr double tLabel = 66, tHours = 116, tWith = 134, tWithout = 162;
    // The table's columns are offset from the detail columns so the footer's table lines up under
    // the hours column at 116 mm.
    constexpr double wtLabel = 50, wtHours = 18, wtWith = 28, wtWithout = 28;
    ReportDefinition def;
    Title(def, title);
    def.reportHeader().setHeight(10);

    Group& worker = WorkerGroup(def);
    Band& h = worker.header;
    h.setHeight(7);
    h.field(0, 1, kTime, 6, QStringLiteral("fio")).bold();
    h.label(kTime, 1, wTime, 6, QStringLiteral("Часы")).center().bold();
    h.label(kBrk, 1, wBrk, 6, QStringLiteral("Брак")).center().bold();
    h.label(kKol, 1, wKol, 6, QStringLiteral("Количество")).center().bold();
    h.label(kSum, 1, wSum, 6, QStringLiteral("Сумма")).center().bold();

    Band& d = def.detail();
    d.setHeight(kLine);
    d.field(kMarka, 0, wMarka, kLine, QStringLiteral("marka"));
    d.field(kVid, 0, wVid, kLine, QStringLiteral("vid")).center();
    d.expr(kKind, 0, wKind, kLine, ProductKindText);
    d.field(kTime, 0, wTime, kLine, QStringLiteral("sum_time")).center();
    d.field(kBrk, 0, wBrk, kLine, QStringLiteral("brk")).center();
    d.field(kKol, 0, wKol, kLine, QStringLiteral("kolvo")).center();
    d.field(kSum, 0, wSum, kLine, QStringLiteral("summa")).center().mask(QStringLiteral("#0.00"));

    Band& f = worker.footer;
    f.setHeight(9 * kLine + 2).sum(QStringLiteral("brk")).sum(QStringLiteral("kolvo")).sum(QStringLiteral("summa")).sum(QStringLiteral("sum_time"));
    f.hline(kTime, 0, 190 - kTime).dotted().grey().width(0.1);
    f.expr(kBrk, 0, wBrk, kLine, Sum(QStringLiteral("brk"))).center();
    f.expr(kKol, 0, wKol, kLine, Sum(QStringLiteral("kolvo"))).center();
    f.expr(kSum, 0, wSum, kLine, Sum(QStringLiteral("summa"))).center().mask(QStringLiteral("#0.00"));
    // y steps down through this footer's table; the records loop and the line helper below both
    // advance it by one line before placing.
    double y = kLine;
    f.label(tHours, y, wtHours, kLine, QStringLiteral("Часы")).center();
    f.label(tWith, y, wtWith, kLine, QStringLiteral("Сумма с р/к (р.)")).center();
    f.label(tWithout, y, wtWithout, kLine, QStringLiteral("Сумма без р/к (р.)")).center();
    // the hour records of the period, as the statement reads them (no mask)
    const struct {
        const char* label;
        const char* hours;
        const char* money;
    } records[] = {
        {"Хоз. раб. (дн.)", "f_sum7h", "f_sum7"},
        {"Хоз. раб. (нч.)", "f_sum7h_n", "f_sum7_n"},
        {"Ср. сд. (дн.)", "f_sum8h", "f_sum8"},
        {"Ср. сд. (нч.)", "f_sum8h_n", "f_sum8_n"},
    };
    // Each record's hours and money come straight from the worker's row as joined by
    // PeriodReportPages; only the column without the coefficient is computed.
    for (const auto& r : records) {
        y += kLine;
        const QString money = QString::fromLatin1(r.money);
        f.label(tLabel, y, wtLabel, kLine, QString::fromUtf8(r.label));
        f.field(tHours, y, wtHours, kLine, QString::fromLatin1(r.hours)).center();
        f.field(tWith, y, wtWith, kLine, money).center();
        f.expr(tWithout, y, wtWithout, kLine, [money](const Context& c) { return Value(WithoutFactor(c.num(money))); }).center();
    }
    // Adds the four joined money figures of the current row. They are per worker, so they are read
    // once, not summed.
    const auto hourMoney = [](const Context& c) {
        return c.num(QStringLiteral("f_sum7")) + c.num(QStringLiteral("f_sum7_n")) + c.num(QStringLiteral("f_sum8")) +
               c.num(QStringLiteral("f_sum8_n"));
    };
    const auto hourCount = [](const Context& c) {
        return c.num(QStringLiteral("f_sum7h")) + c.num(QStringLiteral("f_sum7h_n")) + c.num(QStringLiteral("f_sum8h")) +
               c.num(QStringLiteral("f_sum8h_n"));
    };
    // Captures y and f by reference, so each call lands one line below the previous one. An empty
    // hours expression leaves that cell out.
    const auto line = [&](const QString& label, Expr hours, Expr with, Expr without) {
        y += kLine;
        f.label(tLabel, y, wtLabel, kLine, label);
        if (hours) f.expr(tHours, y, wtHours, kLine, std::move(hours)).center().mask(QStringLiteral("#0.00"));
        f.expr(tWith, y, wtWith, kLine, std::move(with)).center().mask(QStringLiteral("#0.00"));
        f.expr(tWithout, y, wtWithout, kLine, std::move(without)).center().mask(QStringLiteral("#0.00"));
    };
    // For piecework, the hours column is the summed sum_time of the worker's rows.
    line(QStringLiteral("Сдел."), Sum(QStringLiteral("sum_time")), Sum(QStringLiteral("summa")), SumWithoutFactor(QStringLiteral("summa")));
    line(
        QStringLiteral("Итого:"),
        [hourCount](const Context& c) { return Value(c.sum(QStringLiteral("sum_time")) + hourCount(c)); },
        [hourMoney](const Context& c) { return Value(c.sum(QStringLiteral("summa")) + hourMoney(c)); },
        [hourMoney](const Context& c) { return Value(WithoutFactor(c.sum(QStringLiteral("summa")) + hourMoney(c))); });
    // piecework earned per hour: blank for a worker without hours
    const auto perHour = [](const Context& c) { return Divide(c.sum(QStringLiteral("summa")), c.sum(QStringLiteral("sum_time"))); };
    line(QStringLiteral("Цена ср. сд. за 1 ч.:"), Expr(), perHour, [perHour](const Context& c) {
        const Value v = perHour(c);
        // A null result is passed through unchanged, so the cell stays blank instead of dividing
        // nothing.
        return v.isNull() ? v : Value(WithoutFactor(v.number()));
    });
    f.hline(0, 9 * kLine + 1, 190);

    // the report's footer: pieces and piecework of every row, every worker's hour money of the period
    Band& rf = def.reportFooter();
    // Five lines: headings, piecework, two hour kinds and the total give a 29 mm band.
    FooterBox(rf, 5);
    // Unlike the worker footer, sum_time is not summed here; the first column shows pieces instead
    // of hours.
    rf.sum(QStringLiteral("kolvo")).sum(QStringLiteral("summa"));
    y = 2;
    rf.label(tHours, y, wtHours, kLine, QStringLiteral("Кол-во")).center().bold();
    rf.label(tWith, y, wtWith, kLine, QStringLiteral("Сумма с р/к (р.)")).center().bold();
    // Narrowed by 2 mm to keep the right column clear of the box's frame, as in the lines below.
    rf.label(tWithout, y, wtWithout - 2, kLine, QStringLiteral("Сумма без р/к (р.)")).center().bold();
    y += kLine;
    rf.label(tLabel, y, wtLabel, kLine, QStringLiteral("Сдел.:")).bold();
    rf.expr(tHours, y, wtHours, kLine, Sum(QStringLiteral("kolvo"))).center().bold();
    rf.expr(tWith, y, wtWith, kLine, Sum(QStringLiteral("summa"))).center().bold().mask(QStringLiteral("#0.00"));
    // Copied for the same reason as in WorkersDefinition: the expressions outlive the reference.
    const Decimal maintenance = totals.maintenance, average = totals.average;
    const struct {
        const char* label;
        Expr with;
    } lines[] = {
        {"Хоз.р.:", Fixed(maintenance)},
        {"Ср.сд.:", Fixed(average)},
        {"Итого:", [maintenance, average](const Context& c) { return Value(c.sum(QStringLiteral("summa")) + maintenance + average); }},
    };
    for (const auto& l : lines) {
        y += kLine;
        const Expr with = l.with;
        rf.label(tLabel, y, wtLabel, kLine, QString::fromUtf8(l.label)).bold();
        rf.expr(tWith, y, wtWith, kLine, with).center().bold().mask(QStringLiteral("#0.00"));
        rf.expr(tWithout, y, wtWithout - 2, kLine, [with](const Context& c) { return Value(WithoutFactor(with(c).number())); })
            .center()
            .bold()
            .mask(QStringLiteral("#0.00"));
    }
    return def;
}

// A nomenclature group of the product reports: two products of one nomenclature name are one group.
Group& NomGroup(ReportDefinition& def) {
    // Keyed by the name alone, since no key list is given, so products of one name are grouped
    // together whatever their nomenclature id.
    Group& nom = def.group(QStringLiteral("nom"));
    nom.header.setHeight(6).field(0, 1, 150, kLine, QStringLiteral("nom")).bold();
    return nom;
}

// "Отчет по продукции": good pieces and their boxes per nomenclature, product kind, operation kind and colour.
ReportDefinition ProductsDefinition(const QString& title) {
    constexpr double kKind = 10, kVid = 45, kNote = 95, kMass = 130, kKol = 160;
    constexpr double wKind = 35, wVid = 50, wNote = 35, wMass = 30, wKol = 30;
    ReportDefinition def;
    Title(def, title);
    Band& h = def.reportHeader();
    // The title takes the top 8 mm; the column labels go at 10 mm, under it.
    h.setHeight(16);
    h.label(kMass, 10, wMass, kLine, QStringLiteral("Коробки")).center().bold();
    h.label(kKol, 10, wKol, kLine, QStringLiteral("Количество")).center().bold();

    Group& nom = NomGroup(def);
    Band& d = def.detail();
    d.setHeight(kLine);
    d.expr(kKind, 0, wKind, kLine, ProductKindText);
    d.field(kVid, 0, wVid, kLine, QStringLiteral("vid")).center();
    d.expr(kNote, 0, wNote, kLine, ColourNote);
    d.field(kMass, 0, wMass, kLine, QStringLiteral("mass")).center();
    d.field(kKol, 0, wKol, kLine, QStringLiteral("kolvo")).center();

    Band& nf = nom.footer;
    // One line of sums under a dotted rule, plus 1 mm of space before the next group.
    nf.setHeight(kLine + 1).sum(QStringLiteral("mass")).sum(QStringLiteral("kolvo"));
    nf.hline(kMass, 0, 190 - kMass).dotted().grey().width(0.1);
    nf.expr(kMass, 0, wMass, kLine, Sum(QStringLiteral("mass"))).center();
    nf.expr(kKol, 0, wKol, kLine, Sum(QStringLiteral("kolvo"))).center();

    Band& rf = def.reportFooter();
    FooterBox(rf, 1);
    rf.sum(QStringLiteral("mass")).sum(QStringLiteral("kolvo"));
    rf.label(2, 2, 60, kLine, QStringLiteral("Итого:")).bold();
    // Only the report total of boxes is masked to whole numbers; the group totals print as summed.
    rf.expr(kMass, 2, wMass, kLine, Sum(QStringLiteral("mass"))).center().bold().mask(QStringLiteral("#0"));
    rf.expr(kKol, 2, wKol, kLine, Sum(QStringLiteral("kolvo"))).center().bold();
    return def;
}

// "Детальный отчет по продукции": per product name all pieces, defects, boxes and the money of the good pieces.
ReportDefinition ProductsDetailDefinition(const QString& title) {
    constexpr double kMarka = 0, kVid = 36, kColour = 82, kKind = 92, kBrk = 120, kMass = 135, kKol = 153, kSum = 170;
    constexpr double wMarka = 36, wVid = 46, wColour = 10, wKind = 28, wBrk = 15, wMass = 18, wKol = 17, wSum = 20;
    ReportDefinition def;
    Title(def, title);
    // the column headings: under the title on the first page, at the top of every continued page
    const auto headings = [&](Band& b, double y) {
        b.label(kMarka, y, wMarka, kLine, QStringLiteral("Изделие")).bold();
        b.label(kVid, y, wVid, kLine, QStringLiteral("Вид операции")).bold();
        b.label(kColour, y, wColour, kLine, QStringLiteral("Цвет")).center().bold();
        b.label(kKind, y, wKind, kLine, QStringLiteral("Вид продукции")).bold();
        b.label(kBrk, y, wBrk, kLine, QStringLiteral("Брак")).center().bold();
        b.label(kMass, y, wMass, kLine, QStringLiteral("Коробки")).center().bold();
        b.label(kKol, y, wKol, kLine, QStringLiteral("Кол-во")).center().bold();
        b.label(kSum, y, wSum, kLine, QStringLiteral("Сумма")).center().bold();
    };
    def.reportHeader().setHeight(16);
    // At 10 mm, under the title, matching the 16 mm report header.
    headings(def.reportHeader(), 10);
    def.pageHeader().setHeight(kLine + 1);
    headings(def.pageHeader(), 0);

    Group& nom = NomGroup(def);
    Band& d = def.detail();
    d.setHeight(kLine);
    d.field(kMarka, 0, wMarka, kLine, QStringLiteral("marka"));
    d.field(kVid, 0, wVid, kLine, QStringLiteral("vid"));
    d.field(kColour, 0, wColour, kLine, QStringLiteral("color")).center();
    d.expr(kKind, 0, wKind, kLine, ProductKindText);
    d.field(kBrk, 0, wBrk, kLine, QStringLiteral("brk")).center();
    d.field(kMass, 0, wMass, kLine, QStringLiteral("mass")).center();
    d.field(kKol, 0, wKol, kLine, QStringLiteral("kolvo")).center();
    d.field(kSum, 0, wSum, kLine, QStringLiteral("summa")).center().mask(QStringLiteral("#0.000"));

    // Declares the band's sums and their cells in one step, so the group footer and report footer
    // cannot drift apart. The bold flag marks the report footer.
    const auto totals = [&](Band& b, double y, bool bold) {
        b.sum(QStringLiteral("brk")).sum(QStringLiteral("mass")).sum(QStringLiteral("kolvo")).sum(QStringLiteral("summa"));
        b.expr(kBrk, y, wBrk, kLine, Sum(QStringLiteral("brk"))).center().bold(bold);
        Item& mass = b.expr(kMass, y, wMass, kLine, Sum(QStringLiteral("mass"))).center().bold(bold);
        // Boxes get two decimals in the group footer only; in the report footer they print
        // unmasked.
        if (!bold) mass.mask(QStringLiteral("#0.00"));
        b.expr(kKol, y, wKol, kLine, Sum(QStringLiteral("kolvo"))).center().bold(bold);
        // inside the report footer's box the last column keeps clear of its frame
        b.expr(kSum, y, bold ? wSum - 2 : wSum, kLine, Sum(QStringLiteral("summa"))).center().bold(bold).mask(QStringLiteral("#0.00"));
    };
    Band& nf = nom.footer;
    nf.setHeight(kLine + 1);
    nf.hline(kBrk, 0, 190 - kBrk).dotted().grey().width(0.1);
    // Summed per name group, then reset for the next group.
    totals(nf, 0, false);

    Band& rf = def.reportFooter();
    FooterBox(rf, 1);
    rf.label(2, 2, 60, kLine, QStringLiteral("Итого:")).bold();
    // The report footer sums every row again, independently of the group footers.
    totals(rf, 2, true);
    return def;
}

}  // namespace

QString PeriodReportTitle(PeriodReport which, const QDate& from, const QDate& to) {
    // One fixed name per report; a value outside the enum leaves the name empty.
    QString name;
    switch (which) {
    case PeriodReport::Workers: name = QStringLiteral("Отчет по рабочим"); break;
    case PeriodReport::WorkersDetail: name = QStringLiteral("Детальный отчет по рабочим"); break;
    case PeriodReport::Products: name = QStringLiteral("Отчет по продукции"); break;
    case PeriodReport::ProductsDetail: name = QStringLiteral("Детальный отчет по продукции"); break;
    }
    // the period's last day is the one before `to`; both with the year, whatever the desktop's short form
    const QString format = QStringLiteral("dd.MM.yyyy");
    // Three leading blanks are part of the title; `to` is exclusive, so one day is taken off to
    // show the last day of the period.
    return QStringLiteral("   ") + name + QStringLiteral(" за период с ") + from.toString(format) + QStringLiteral(" по ") +
           to.addDays(-1).toString(format);
}

const db::Statement& PeriodReportSql(PeriodReport which) {
    switch (which) {
    case PeriodReport::Workers: return Sql().workers;
    case PeriodReport::WorkersDetail: return Sql().workersDetail;
    case PeriodReport::Products: return Sql().products;
    case PeriodReport::ProductsDetail: return Sql().productsDetail;
    }
    // Reached only for a value outside the enum.
    return Sql().workers;
}

int PeriodReportParamCount(PeriodReport which) {
    switch (which) {
    // The worker report's statement has two bracketed parts, so two from/to pairs; the others have
    // one.
    case PeriodReport::Workers: return 4;
    default: return 2;
    }
}

void BindPeriod(db::Dataset& q, PeriodReport which, const QDate& from, const QDate& to) {
    const int n = PeriodReportParamCount(which);
    // Odd indices get from and even ones get to; with n=4 that is data1=from, data2=to,
    // data3=from, data4=to.
    for (int i = 1; i <= n; ++i) q.setParam(QStringLiteral("data%1").arg(i), i % 2 ? from : to);
}

const db::Statement& HourTotalsSql() { return Sql().hourTotals; }

HourTotals ReadHourTotals(db::Connection& conn, const QDate& from, const QDate& to) {
    db::Dataset q(conn);
    q.setSql(HourTotalsSql());
    // Binds the same four alternating parameters as the worker report.
    for (int i = 1; i <= 4; ++i) q.setParam(QStringLiteral("data%1").arg(i), i % 2 ? from : to);
    const Table t = Table::Read(q);
    HourTotals totals;
    // Only the first row is read; an empty result leaves both totals default-constructed.
    if (t.rowCount() > 0) {
        totals.maintenance = t.at(0, t.columnIndex(QStringLiteral("f_sum7_all"))).number();
        totals.average = t.at(0, t.columnIndex(QStringLiteral("f_sum8_all"))).number();
    }
    return totals;
}

ReportDefinition PeriodReportDefinition(PeriodReport which, const QString& title, const HourTotals& totals) {
    switch (which) {
    case PeriodReport::Workers: return WorkersDefinition(title, totals);
    case PeriodReport::WorkersDetail: return WorkersDetailDefinition(title, totals);
    case PeriodReport::Products: return ProductsDefinition(title);
    case PeriodReport::ProductsDetail: return ProductsDetailDefinition(title);
    }
    // Reached only for a value outside the enum.
    return ReportDefinition();
}

std::shared_ptr<PageMaker> PeriodReportPages(db::Connection& conn, PeriodReport which, const QDate& from, const QDate& to,
                                             ProductKind kind) {
    // Kept alive for all the reads below, which all run on this connection.
    db::LongStatements longer(conn);
    const db::MonthReading reading = timesheets::ReadingOfPeriod(conn, from, to);
    db::Dataset q(conn);
    // The report's statement is passed through the period's reading before it is set.
    q.setSql(reading.sql(PeriodReportSql(which)));
    BindPeriod(q, which, from, to);
    const QString filter = ProductKindFilter(kind);
    // An empty filter leaves the dataset unfiltered; otherwise the filter must be both set and
    // switched on.
    if (!filter.isEmpty()) {
        q.setFilter(filter);
        q.setFiltered(true);
    }
    Table rows;
    if (which == PeriodReport::WorkersDetail) {
        // the worker's hour figures on each of his rows (room kept for them as the rows are read); a
        // worker without hour records has zeros
        db::Dataset h(conn);
        h.setSql(Sql().workerHours);
        h.setParam(QStringLiteral("data1"), from);
        h.setParam(QStringLiteral("data2"), to);
        const Table hours = Table::Read(h);
        // Reserves one slot fewer than the hour table has columns, because its key column id_p is
        // matched, not copied; for example, 9 columns give 8 extra slots.
        rows = Table::Read(q, int(hours.columns().size()) - 1);
        // Matches each row's w_id to id_p; a worker missing from the hour table gets 0 in every
        // added column.
        rows.addColumns(QStringLiteral("w_id"), hours, QStringLiteral("id_p"), Value(Decimal(0)));
    } else {
        rows = Table::Read(q);
    }
    HourTotals totals;
    // The product reports never read the totals; their layouts ignore them.
    if (which == PeriodReport::Workers || which == PeriodReport::WorkersDetail) totals = ReadHourTotals(conn, from, to);
    // The title is built from the same period, and the rows are moved into the page maker, which
    // owns them from here on.
    return std::make_shared<PageMaker>(PeriodReportDefinition(which, PeriodReportTitle(which, from, to), totals), std::move(rows));
}

PreparedReport PreparePeriodReport(db::Connection& conn, PeriodReport which, const QDate& from, const QDate& to, ProductKind kind) {
    const std::shared_ptr<PageMaker> pages = PeriodReportPages(conn, which, from, to, kind);
    // Lays out every page now rather than page by page as the preview does; the page maker is
    // released on return.
    return pages->takeAll();
}

void WritePeriodReportPdf(db::Connection& conn, PeriodReport which, const QDate& from, const QDate& to, ProductKind kind,
                          const QString& path) {
    // Reads and lays out the whole report before any file is written.
    WritePdf(PreparePeriodReport(conn, which, from, to, kind), path);
}

}  // namespace reports
