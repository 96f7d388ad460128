// The band engine on small tables of rows: exact decimals and display masks, nested groups with
// their footers and the report footer, a report over several pages, an empty report, definitions
// that cannot be laid out, and the PDF read back against the page model.
#include "Reference.h"
#include "db/DbError.h"
#include "core/reports/Band.h"
#include "core/reports/ReportPainter.h"

#include <QTemporaryDir>
#include <QtTest>
#include <functional>
#include <map>
#include <set>

using namespace reports;

using Breaker = std::function<void(ReportDefinition&)>;
Q_DECLARE_METATYPE(Breaker)

namespace {
Decimal D(const char* text) { return Decimal::Parse(QString::fromLatin1(text)).value(); }
Value N(const char* text) { return text ? Value(D(text)) : Value(); }
Value T(const char* text) { return Value(QString::fromUtf8(text)); }
const Decimal kFactor(12, 1);  // the 1.2 of the amounts "с р/к"

// Workers, their products and amounts, sorted by worker and product, as a worker report reads them.
Table Workers(bool withRows = true) {
    Table t({"fio", "nom", "naimen", "vid", "kolvo", "summa", "f_sum7", "sum_time"});
    if (!withRows) return t;
    t.addRow({T("Иванов И.И."), T("Радиаторы"), 0, T("Сварка"), 8, N("28.80"), N("1.50"), 4});
    t.addRow({T("Иванов И.И."), T("Радиаторы"), 1, T("Покраска"), 4, N("12.00"), N("1.50"), 2});
    t.addRow({T("Иванов И.И."), T("Тэны"), 0, T("Сварка"), 3, N("0.01"), N("0.00"), 1});
    t.addRow({T("Петров П.П."), T("Радиаторы"), 0, T("Сварка"), 1, N("0.10"), N("0.00"), 0});
    t.addRow({T("Сидоров С.С."), T("Тэны"), 1, T("Покраска"), 2, N(nullptr), N("3.35"), 3});
    return t;
}

// Per worker and product: the rows, the product's totals with the worker's hour money, the worker's
// totals with his money per hour, the report's totals in a box.
ReportDefinition WorkerReport() {
    ReportDefinition def(QPageLayout::Portrait);
    def.title = "Отчет по рабочим";
    def.reportHeader().setHeight(10).label(0, 0, 190, 8, def.title).bold().size(12);

    Group& worker = def.group("fio");
    worker.header.setHeight(6).field(0, 0, 120, 6, "fio").bold();
    worker.header.label(150, 0, 40, 6, "Сумма без Р/К").right();
    Group& product = def.group("nom");
    product.header.setHeight(5).field(5, 0, 100, 5, "nom").bold();

    Band& detail = def.detail();
    detail.setHeight(5);
    detail.expr(10, 0, 50, 5, [](const Context& c) {
        return c.num("naimen").isZero() ? T("Готовая продукция") : T("Заготовки");
    });
    detail.field(60, 0, 40, 5, "vid").center();
    detail.field(100, 0, 20, 5, "kolvo").center();
    detail.field(120, 0, 30, 5, "summa").right().mask("#0.000");

    Band& pf = product.footer;
    pf.setHeight(10).sum("kolvo").sum("summa").sum("summa_bez", [](const Context& c) { return c.num("summa") / kFactor; });
    pf.label(10, 0, 15, 5, "Хоз.р.:");
    pf.field(25, 0, 20, 5, "f_sum7");
    pf.expr(100, 0, 20, 5, [](const Context& c) { return c.sum("kolvo"); }).center();
    pf.expr(120, 0, 30, 5, [](const Context& c) { return c.sum("summa"); }).right().mask("#0.000");
    pf.expr(150, 0, 40, 5, [](const Context& c) { return c.sum("summa_bez"); }).right().mask("#0.000");
    pf.label(60, 5, 40, 5, "Итого:");
    pf.expr(120, 5, 30, 5, [](const Context& c) { return c.sum("summa") + c.num("f_sum7"); }).right().mask("#0.000");
    pf.expr(150, 5, 40, 5, [](const Context& c) { return (c.sum("summa") + c.num("f_sum7")) / kFactor; }).right().mask("#0.000");

    Band& wf = worker.footer;
    wf.setHeight(12).sum("summa").sum("sum_time");
    wf.expr(120, 0, 30, 5, [](const Context& c) { return c.sum("summa"); }).right().mask("#0.00");
    wf.expr(150, 0, 40, 5, [](const Context& c) { return c.sum("summa") / kFactor; }).right().mask("#0.00");
    wf.label(60, 5, 60, 5, "Цена за 1 ч.:");
    wf.expr(120, 5, 30, 5, [](const Context& c) { return Divide(c.sum("summa"), c.sum("sum_time")); }).right().mask("#0.00");
    wf.hline(0, 11, 190);

    Band& rf = def.reportFooter();
    rf.setHeight(12).sum("kolvo").sum("summa");
    rf.box(0, 1, 190, 10);
    rf.label(2, 1, 30, 5, "Итого:").bold();
    rf.expr(100, 1, 20, 5, [](const Context& c) { return c.sum("kolvo"); }).center().bold();
    rf.expr(120, 1, 30, 5, [](const Context& c) { return c.sum("summa"); }).right().bold().mask("#0.00");
    rf.expr(150, 1, 40, 5, [](const Context& c) { return c.sum("summa") / kFactor; }).right().bold().mask("#0.00");
    rf.label(2, 6, 60, 5, "Хоз.р. последней строки:");
    rf.field(120, 6, 30, 5, "f_sum7").right();
    return def;
}

// Groups of lines: one group header, its lines and its footer, a report over several pages. The
// first two groups leave 14 mm on the first page: room for the third group's header (8 mm), not
// for the header with its first line (17 mm).
const int kGroupSizes[] = {11, 12, 10, 9, 14, 8};
constexpr int kFooterTop = 2970 - 100 - 60;  // where the page footer starts, tenths of a millimetre

Table Lines() {
    Table t({"grp", "line", "n"});
    int line = 0;
    for (int g = 0; g < int(std::size(kGroupSizes)); ++g)
        for (int i = 0; i < kGroupSizes[g]; ++i, ++line)
            t.addRow({QStringLiteral("Группа %1").arg(QChar(u'А' + g)), QStringLiteral("Строка %1").arg(line + 1), Value(Decimal(line + 1, 1))});
    return t;
}

ReportDefinition LinesReport() {
    ReportDefinition def;
    def.title = "Строки";
    def.reportHeader().setHeight(10).label(0, 0, 190, 10, def.title).bold().size(12);
    Group& g = def.group("grp");
    g.header.setHeight(8).field(0, 0, 100, 8, "grp").bold();
    def.detail().setHeight(9).field(5, 0, 100, 9, "line");
    def.detail().field(150, 0, 40, 9, "n").right().mask("#0.00");
    g.footer.setHeight(12).sum("n").label(5, 0, 60, 6, "Итого по группе:");
    g.footer.expr(150, 0, 40, 6, [](const Context& c) { return c.sum("n"); }).right().bold().mask("#0.00");
    g.footer.hline(0, 6, 190).dotted().grey().width(0.1);
    def.reportFooter().setHeight(10).sum("n").box(0, 0, 190, 8);
    def.reportFooter().expr(150, 0, 40, 8, [](const Context& c) { return c.sum("n"); }).right().bold().mask("#0.00");
    return def;
}
}  // namespace

class TestBand : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia)); }

    // Figures through the masks: exact decimals (what binary floating point gets wrong), the division
    // by 1.2, halves rounded away from zero, no negative zero, the plain form.
    void masks_data() {
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("divideBy12");
        QTest::addColumn<QString>("mask");
        QTest::addColumn<QString>("expected");
        const auto row = [](const char* name, const char* v, bool div, const char* mask, const char* expected) {
            QTest::newRow(name) << QString::fromLatin1(v) << div << QString::fromLatin1(mask) << QString::fromUtf8(expected);
        };
        row("28.80/1.2 three decimals", "28.80", true, "#0.000", "24,000");
        row("0.10/1.2 three decimals", "0.10", true, "#0.000", "0,083");
        row("10/1.2 three decimals", "10", true, "#0.000", "8,333");
        row("10/1.2 two decimals", "10", true, "#0.00", "8,33");
        row("10/1.2 plain", "10", true, "", "8,333333333333");
        row("0.01/1.2 three decimals", "0.01", true, "#0.000", "0,008");
        row("40.81/1.2 two decimals", "40.81", true, "#0.00", "34,01");
        row("2.675 two decimals (a double holds 2.67499…)", "2.675", false, "#0.00", "2,68");
        row("1.005 two decimals (a double holds 1.00499…)", "1.005", false, "#0.00", "1,01");
        row("half up", "0.125", false, "#0.00", "0,13");
        row("half away from zero below zero", "-0.125", false, "#0.00", "-0,13");
        row("just under a half", "0.1249999", false, "#0.00", "0,12");
        row("no negative zero", "-0.004", false, "#0.00", "0,00");
        row("whole half up", "12.5", false, "#0", "13");
        row("whole below a half", "0.49", false, "#0", "0");
        row("whole negative half", "-12.5", false, "#0", "-13");
        row("at least one whole digit", ".5", false, "#0.00", "0,50");
        row("padded decimals", "0.3", false, "#0.000", "0,300");
        row("large, no grouping", "1234567890123.45", false, "#0.00", "1234567890123,45");
        row("plain drops trailing zeros", "1234.500", false, "", "1234,5");
        row("plain whole", "10.000", false, "", "10");
        row("plain zero", "-0.000", false, "", "0");
    }
    void masks() {
        QFETCH(QString, value);
        QFETCH(bool, divideBy12);
        QFETCH(QString, mask);
        QFETCH(QString, expected);
        const std::optional<Decimal> d = Decimal::Parse(value);
        QVERIFY(d);
        const Decimal v = divideBy12 ? *d / kFactor : *d;
        QCOMPARE(Mask::Parse(mask).format(v, ","), expected);
    }

    // A figure that would divide by zero prints blank (the decimal itself refuses a zero divisor:
    // tests/db/test_decimal.cpp).
    void zeroDivisor() {
        QVERIFY(Divide(D("1"), Decimal()).isNull());
        QCOMPARE(Divide(D("1"), D("4")), Value(D("0.25")));
        QCOMPARE(Mask::Parse(QStringLiteral("#0.00")).format(Divide(D("1"), Decimal()), QStringLiteral(",")), QString());
    }

    // Two products of one worker, then two workers of one product each: the product footers and the
    // worker footers each cover their own rows (reset after printing), the report footer all rows;
    // a footer's column is the group's last row; the money per hour of a worker without hours prints
    // blank; the IF of the detail line; a null amount prints blank and counts 0.
    // Per-worker figures added to every row of the worker: the first row of a key wins, a row whose key
    // the other table lacks (or whose key is null) gets the value for a missing one, names as columns.
    void addColumns() {
        Table rows({"fio", "w_id"});
        for (const auto& [fio, w] : {std::pair{"Аникин", 7}, {"Борисов", 3}, {"Аникин", 7}, {"Волков", 9}})
            rows.addRow({QString::fromUtf8(fio), Value(qint64(w))});
        rows.addRow({QStringLiteral("Без табельного"), Value()});
        Table hours({"id_p", "f_sum7", "F_Sum8"});
        hours.addRow({Value(qint64(3)), Value(Decimal(125, 2)), Value(Decimal(5))});
        hours.addRow({Value(qint64(7)), Value(Decimal(1)), Value()});
        hours.addRow({Value(qint64(7)), Value(Decimal(99)), Value(Decimal(99))});
        rows.addColumns("w_id", hours, "id_p", Value(Decimal(0)));
        QCOMPARE(rows.columns(), QStringList({"fio", "w_id", "f_sum7", "F_Sum8"}));
        const int sum7 = rows.columnIndex("f_sum7"), sum8 = rows.columnIndex("f_sum8");
        const QList<QStringList> want = {{"1", ""}, {"1.25", "5"}, {"1", ""}, {"0", "0"}, {"0", "0"}};
        QCOMPARE(rows.rowCount(), int(want.size()));
        for (int r = 0; r < rows.rowCount(); ++r)
            QCOMPARE((QStringList{rows.at(r, sum7).text(), rows.at(r, sum8).text()}), want[r]);
        QVERIFY(rows.at(0, sum8).isNull());
        QVERIFY_THROWS_EXCEPTION(ReportError, rows.addColumns("tab", hours, "id_p", Value()));
        QVERIFY_THROWS_EXCEPTION(ReportError, rows.addColumns("w_id", hours, "id", Value()));
    }

    void groupsAndTotals() { COMPARE_WITH_REFERENCE(Dump(Prepare(WorkerReport(), Workers())), "band-groups"); }

    // A group on several columns breaks when any of them changes, compared as texts: namesakes stay
    // apart, a null and an empty text read alike, 4.0 and 4 are the same number. It lays out as the same
    // group keyed by the columns' texts joined.
    void groupOnSeveralColumns() {
        Table t({"fio", "id", "v"});
        t.addRow({T("Иванов"), 1, 10});
        t.addRow({T("Иванов"), 1, 5});
        t.addRow({T("Иванов"), 2, 7});
        t.addRow({Value(), 3, 1});
        t.addRow({T(""), 3, 2});
        t.addRow({T("Петров"), N("4.0"), 1});
        t.addRow({T("Петров"), 4, 1});
        const auto report = [](bool byColumns) {
            ReportDefinition def;
            Group& g = byColumns ? def.group(QStringLiteral("w"), QStringList{QStringLiteral("fio"), QStringLiteral("id")})
                                 : def.group(QStringLiteral("w"), [](const Context& c) {
                                       return Value(c.text(QStringLiteral("fio")) + QChar(0x1f) + c.text(QStringLiteral("id")));
                                   });
            g.footer.setHeight(5).sum(QStringLiteral("v"));
            g.footer.expr(0, 0, 30, 5, [](const Context& c) { return Value(c.sum(QStringLiteral("v"))); });
            def.detail().setHeight(5).field(0, 0, 30, 5, QStringLiteral("v"));
            return def;
        };
        const PreparedReport r = Prepare(report(true), t);
        QStringList sums;
        for (const PageItem& it : r.pages.front().items)
            if (it.band == QLatin1String("group-footer:w")) sums << it.text;
        QCOMPARE(sums, (QStringList{"15", "7", "3", "2"}));
        QCOMPARE(Dump(r), Dump(Prepare(report(false), t)));
    }

    // Without rows: the report header, the report footer with its sums at 0 and its column blank,
    // the page number; no group bands.
    void emptyReport() {
        const PreparedReport r = Prepare(WorkerReport(), Workers(false));
        QCOMPARE(r.pageCount(), 1);
        COMPARE_WITH_REFERENCE(Dump(r), "band-empty");
    }

    // A report over several pages: no band split or pushed into the page footer, a group header never
    // left alone at the bottom of a page, every row once and in order, the page number on every page.
    void pages() {
        const Table rows = Lines();
        const PreparedReport r = Prepare(LinesReport(), rows);
        QCOMPARE(r.pageCount(), 3);
        QStringList lines;
        for (const Page& page : r.pages) {
            QVERIFY(!page.items.empty());
            const PageItem& number = page.items.back();
            QCOMPARE(number.band, QStringLiteral("page-footer"));
            QCOMPARE(number.text, QString::number(page.number));
            QCOMPARE(number.y, kFooterTop);
            QVERIFY(number.align & Qt::AlignRight);
            QString lastBand;
            for (const PageItem& it : page.items) {
                if (it.band == QLatin1String("page-footer")) continue;
                QVERIFY2(it.y + it.h <= kFooterTop, qPrintable(QStringLiteral("page %1: %2 reaches %3").arg(page.number).arg(it.text).arg(it.y + it.h)));
                if (it.band == QLatin1String("detail") && it.text.startsWith(QStringLiteral("Строка"))) lines << it.text;
                lastBand = it.band;
            }
            QVERIFY2(lastBand != QLatin1String("group-header:grp"), qPrintable(QStringLiteral("page %1 ends with a group header").arg(page.number)));
        }
        QCOMPARE(lines.size(), rows.rowCount());
        for (int i = 0; i < lines.size(); ++i) QCOMPARE(lines[i], QStringLiteral("Строка %1").arg(i + 1));
        COMPARE_WITH_REFERENCE(Dump(r), "band-pages");
    }

    // A group kept together: each group that fits on a page lies on one page, every row still once and
    // in order; a group longer than a page is not pushed onto a page of its own but split as before.
    void keepTogether_data() {
        QTest::addColumn<QList<int>>("sizes");
        QTest::addColumn<QList<int>>("groupPages");  // the page each group starts on
        QTest::addColumn<int>("pageCount");
        // 10 mm header, then groups of 8 + 9n + 12 mm in 271 mm per page
        QTest::newRow("the first groups' sizes") << QList<int>{11, 12, 10, 9, 14, 8} << QList<int>{1, 1, 2, 2, 3, 3} << 3;
        QTest::newRow("one group longer than a page") << QList<int>{5, 40, 3} << QList<int>{1, 1, 2} << 2;
        QTest::newRow("the second group just fits below") << QList<int>{12, 12} << QList<int>{1, 1} << 1;
    }
    void keepTogether() {
        QFETCH(QList<int>, sizes);
        QFETCH(QList<int>, groupPages);
        QFETCH(int, pageCount);
        Table rows({"grp", "line", "n"});
        int line = 0;
        for (int g = 0; g < sizes.size(); ++g)
            for (int i = 0; i < sizes[g]; ++i, ++line)
                rows.addRow({QStringLiteral("Группа %1").arg(g + 1), QStringLiteral("Строка %1").arg(line + 1), Value(Decimal(line + 1))});
        // the lines report without its report footer, its group kept together
        ReportDefinition d;
        d.reportHeader().setHeight(10).label(0, 0, 190, 10, "Строки");
        Group& g = d.group("grp");
        g.keepTogether = true;
        g.header.setHeight(8).field(0, 0, 100, 8, "grp").bold();
        d.detail().setHeight(9).field(5, 0, 100, 9, "line");
        g.footer.setHeight(12).label(5, 0, 60, 6, "Итого по группе:");
        const PreparedReport r = Prepare(d, rows);
        QCOMPARE(r.pageCount(), pageCount);
        QList<int> starts;
        QStringList lines;
        std::map<QString, std::set<int>> pagesOf;  // group → pages its lines are on
        for (const Page& page : r.pages)
            for (const PageItem& it : page.items) {
                if (it.band == QLatin1String("group-header:grp")) starts << page.number;
                if (it.band == QLatin1String("detail")) {
                    lines << it.text;
                    const int index = it.text.section(' ', 1).toInt() - 1;
                    int group = 0;
                    for (int acc = sizes[0]; index >= acc; acc += sizes[++group]) {}
                    pagesOf[QString::number(group)].insert(page.number);
                }
                if (it.band != QLatin1String("page-footer")) QVERIFY(it.y + it.h <= kFooterTop);
            }
        QCOMPARE(starts, groupPages);
        QCOMPARE(lines.size(), rows.rowCount());
        for (int i = 0; i < lines.size(); ++i) QCOMPARE(lines[i], QStringLiteral("Строка %1").arg(i + 1));
        for (int i = 0; i < sizes.size(); ++i)
            if (8 + 9 * sizes[i] + 12 <= 271) QCOMPARE(pagesOf[QString::number(i)].size(), size_t(1));
    }

    // A page header: on every continued page first, none on the first page (the report header has the
    // headings there); the page's bands start below it and still end above the page footer; every row once.
    void pageHeader() {
        const Table rows = Lines();
        ReportDefinition def = LinesReport();
        def.pageHeader().setHeight(6).label(5, 0, 100, 6, "Строка").bold();
        def.pageHeader().label(150, 0, 40, 6, "Сумма").bold().right();
        const PreparedReport r = Prepare(def, rows);
        QVERIFY(r.pageCount() >= 3);
        QStringList lines;
        for (const Page& page : r.pages) {
            int headers = 0, top = kFooterTop;
            for (const PageItem& it : page.items) {
                if (it.band == QLatin1String("page-header")) {
                    ++headers;
                    QCOMPARE(it.y, 100);  // the top margin
                    continue;
                }
                if (it.band == QLatin1String("page-footer")) continue;
                top = qMin(top, it.y);
                QVERIFY(it.y + it.h <= kFooterTop);
                if (it.band == QLatin1String("detail") && it.text.startsWith(QStringLiteral("Строка"))) lines << it.text;
            }
            QCOMPARE(headers, page.number == 1 ? 0 : 2);
            if (page.number > 1) QVERIFY2(top >= 160, qPrintable(QString::number(top)));
            if (page.number > 1) QCOMPARE(page.items.front().band, QStringLiteral("page-header"));
        }
        QCOMPARE(lines.size(), rows.rowCount());
        for (int i = 0; i < lines.size(); ++i) QCOMPARE(lines[i], QStringLiteral("Строка %1").arg(i + 1));
        // without a page header the same rows lay out as before
        COMPARE_WITH_REFERENCE(Dump(Prepare(LinesReport(), rows)), "band-pages");
    }

    // Laid out page by page, in steps of any size, the report comes out as laid out at once; a page once
    // finished does not change, and a page asked for before the rows are read is made first.
    void pageByPage() {
        ReportDefinition def = LinesReport();
        def.pageHeader().setHeight(6).label(5, 0, 100, 6, "Строка").bold();
        const QString whole = Dump(Prepare(def, Lines()));
        for (const int step : {1, 2, 5}) {
            PageMaker pages(def, Lines());
            QCOMPARE(pages.finishedPages(), 0);
            QVERIFY(!pages.done());
            std::vector<QStringList> finished;  // the texts of each page when it was first finished
            while (!pages.done()) {
                const int before = pages.finishedPages();
                pages.makePages(before + step);
                QVERIFY(pages.finishedPages() >= std::min(before + step, pages.report().pageCount()));
                for (int i = int(finished.size()); i < pages.finishedPages(); ++i)
                    finished.push_back(PageTexts(pages.report().pages[size_t(i)]));
            }
            QCOMPARE(Dump(pages.report()), whole);
            for (size_t i = 0; i < finished.size(); ++i) QCOMPARE(PageTexts(pages.report().pages[i]), finished[i]);
            QCOMPARE(Dump(pages.takeAll()), whole);
        }
        // a report handed over finished
        PageMaker done(Prepare(def, Lines()));
        QVERIFY(done.done());
        QCOMPARE(done.finishedPages(), 3);
        QCOMPARE(Dump(done.report()), whole);
    }

    // The name a print dialog suggests the PDF from: the whole title, the year of a closing date kept
    // (the dialog cuts what follows the last dot), no slash.
    void pdfDocumentName_data() {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("name");
        QTest::newRow("period") << "   Отчет по рабочим за период с 01.11.2026 по 30.11.2026"
                                << "Отчет по рабочим за период с 01.11.2026 по 30.11.2026.pdf";
        QTest::newRow("slash") << "Табель 11/2026" << "Табель 11-2026.pdf";
        QTest::newRow("no title") << "" << "Отчет.pdf";
    }
    void pdfDocumentName() {
        QFETCH(QString, title);
        QFETCH(QString, name);
        PreparedReport r;
        r.title = title;
        QCOMPARE(PdfDocumentName(r), name);
    }

    // Definitions that cannot give a right report are refused, not printed wrong.
    void refusedDefinitions_data() {
        QTest::addColumn<Breaker>("breaker");
        QTest::newRow("unknown column of a field") << Breaker([](ReportDefinition& d) { d.detail().field(0, 0, 10, 5, "nosuch"); });
        QTest::newRow("unknown sum") << Breaker([](ReportDefinition& d) {
            d.detail().expr(0, 0, 10, 5, [](const Context& c) { return c.sum("summa"); });
        });
        QTest::newRow("sum of a text") << Breaker([](ReportDefinition& d) { d.reportFooter().sum("fio"); });
        QTest::newRow("band higher than a page") << Breaker([](ReportDefinition& d) { d.detail().setHeight(280); });
        QTest::newRow("page header leaving a band no room") << Breaker([](ReportDefinition& d) { d.pageHeader().setHeight(268); });
        QTest::newRow("unknown mask") << Breaker([](ReportDefinition& d) { d.detail().field(0, 0, 10, 5, "summa").mask("#,##0.00"); });
    }
    void refusedDefinitions() {
        QFETCH(Breaker, breaker);
        QVERIFY_THROWS_EXCEPTION(ReportError, {
            ReportDefinition def = WorkerReport();
            breaker(def);
            Prepare(def, Workers());
        });
    }

    // The PDF holds on each page the words of the page model, on A4 upright; an unwritable file is
    // reported and nothing is left behind.
    void pdf() {
        QTemporaryDir dir;
        const QString path = dir.filePath("lines.pdf");
        const PreparedReport r = Prepare(LinesReport(), Lines());
        WritePdf(r, path);
        QCOMPARE(reftest::PdfInfo(path, "Pages"), QString::number(r.pageCount()));
        QCOMPARE(reftest::PdfInfo(path, "Page size"), QStringLiteral("595 x 842 pts (A4)"));
        QCOMPARE(reftest::PdfWords(path), reftest::ModelWords(r));

        const PreparedReport workers = Prepare(WorkerReport(), Workers());
        WritePdf(workers, path);  // replaces the file
        QCOMPARE(reftest::PdfWords(path), reftest::ModelWords(workers));

        const QString nowhere = dir.filePath("no-such-folder/lines.pdf");
        try {
            WritePdf(r, nowhere);
            QFAIL("written where no folder is");
        } catch (const db::Refused& e) {
            QVERIFY(e.text().contains(nowhere));
        }
        QVERIFY(!QFile::exists(nowhere));
    }

    // A missing reference fails and is not created by the comparison.
    void missingReferenceFails() {
        const QString name = "band-no-such-reference";
        QVERIFY(!reftest::Mismatch("1 detail text", name).isEmpty());
        QVERIFY(!QFile::exists(reftest::ReferencePath(name)));
    }
};

QTEST_MAIN(TestBand)
#include "test_band.moc"
