// The four period reports on a small factory: each report's pages against reviewed reference dumps
// (group and report footers, masks, the product-kind filters, an empty period, a report over
// several pages), the worked figures of single entries, two workers of one name, a person whose
// ERP code is not a number, and every PDF read back against its page model.
#include "../support/TestDb.h"
#include "Reference.h"
#include "db/Connection.h"
#include "db/Transaction.h"
#include "core/reports/PeriodReports.h"
#include "core/reports/ReportPainter.h"

#include <QTemporaryDir>
#include <QtTest>
#include <memory>

using namespace reports;
using testsupport::TestDb;

Q_DECLARE_METATYPE(reports::PeriodReport)
Q_DECLARE_METATYPE(reports::ProductKind)

namespace {
// The month of the main fixture, the day before and the day after it.
const QDate kMarch(2024, 3, 1), kApril(2024, 4, 1);
// A month with many rows (several pages), and an empty month for single entries.
const QDate kJune(2023, 6, 1), kJuly(2023, 7, 1);
const QDate kJanuary(2025, 1, 1), kFebruary(2025, 2, 1);

// The texts a band printed, over every page.
QStringList BandTexts(const PreparedReport& r, const QString& band) {
    QStringList out;
    for (const Page& p : r.pages)
        for (const PageItem& it : p.items)
            if (it.kind == ItemKind::Text && it.band == band) out << it.text;
    return out;
}
}  // namespace

class TestPeriodReports : public QObject {
    Q_OBJECT
    std::unique_ptr<TestDb> m_db;
    db::Connection m_conn;
    QTemporaryDir m_tmp;

    QString Q(const QString& sql) const { return m_db->scalar(sql); }
    QString Worker(const QString& fio) const {
        return Q("insert into accounts_dep.person(fio) values ('" + fio + "') returning id");
    }
    // One shift entry of the product's operation of the kind and product kind; w is the person's code.
    void Entry(const QString& w, const char* date, const char* marka, const char* vid, int naimen, int kol, int brak,
               const char* cena, int color, int time) const {
        m_db->exec(QStringLiteral("insert into accounts_dep.smena(data, smena, w_id, i_id, o_id, cena, kol_vo, brak, color, time) "
                                  "select '%1', 1, %2, o.i_id, o.id, %3, %4, %5, %6, %7 from accounts_dep.oper o "
                                  "join accounts_dep.vid_oper v on v.id=o.vid join accounts_dep.izdel i on i.id=o.i_id "
                                  "where i.marka='%8' and v.vid='%9' and o.naimen=%10")
                       .arg(QString::fromLatin1(date), w, QString::fromLatin1(cena))
                       .arg(kol)
                       .arg(brak)
                       .arg(color)
                       .arg(time)
                       .arg(QString::fromUtf8(marka), QString::fromUtf8(vid))
                       .arg(naimen));
    }
    // An hour record of a kind (7777, 7782, 7783, 7778) booked to a nomenclature group.
    void Hours(const QString& w, const char* date, int kind, int night, const char* group, int cnt, const char* price) const {
        const QDate d = QDate::fromString(QString::fromLatin1(date), Qt::ISODate);
        m_db->exec(QStringLiteral("insert into accounts_dep.fatigue(id_nom, id_o, id_p, d_date, i_mnth, i_year, cnt, price, i_night) "
                                  "select i.id, %1, %2, '%3', %4, %5, %6, %7, %8 from cmn_classifier.item i where i.s_caption='%9'")
                       .arg(kind)
                       .arg(w, QString::fromLatin1(date))
                       .arg(d.month())
                       .arg(d.year())
                       .arg(cnt)
                       .arg(QString::fromLatin1(price))
                       .arg(night)
                       .arg(QString::fromUtf8(group)));
    }

    PreparedReport Run(PeriodReport which, const QDate& from, const QDate& to, ProductKind kind = ProductKind::All) {
        return PreparePeriodReport(m_conn, which, from, to, kind);
    }

private slots:
    void initTestCase() {
        QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
        m_db = std::make_unique<TestDb>();
        // Two nomenclature groups; two products of one group (one nomenclature name) and one of the
        // other; two operation kinds; operations as finished product (0) and as blank (1).
        m_db->exec(
            "insert into cmn_classifier.item(s_caption, b_excluded) values ('Радиаторы', 0), ('Тэны', 0);"
            "insert into accounts_dep.vid_oper(vid) values ('Сварка'), ('Покраска');"
            "insert into cmn_gds_and_srv.gds_and_srv(s_caption, massa, id_class_item) "
            "select 'РК-500', 0.25, id from cmn_classifier.item where s_caption='Радиаторы' union all "
            "select 'РК-700', 0.5, id from cmn_classifier.item where s_caption='Радиаторы' union all "
            "select 'ТЭН-1', 0.1, id from cmn_classifier.item where s_caption='Тэны';"
            "insert into accounts_dep.oper(vid, naimen, i_id) "
            "select v.id, k.naimen, g.id from accounts_dep.vid_oper v, cmn_gds_and_srv.gds_and_srv g, (values (0), (1)) k(naimen) "
            "where v.vid in ('Сварка', 'Покраска') and g.s_caption in ('РК-500', 'РК-700', 'ТЭН-1');"
            // an ERP person whom the entries know by his code 555
            "insert into cmn_contractor.person(id, s_code, s_caption) values (900001, '555', 'Сидоров С.С.');");
        const QString ivanov = Worker("Иванов И.И."), petrov = Worker("Петров П.П."), kozlov = Worker("Козлов К.К."),
                      petrov2 = Worker("Петров П.П."), novikov = Worker("Новиков Н.Н."), erp = "555";
        QVERIFY(petrov.toInt() < petrov2.toInt());

        // March 2024. Иванов: both product kinds, colours 0, 1 and 5, two nomenclature names; his
        // entries on the first day are in, those of the day after the last (1 April) and of 29 February are not.
        Entry(ivanov, "2024-03-01", "РК-500", "Сварка", 0, 10, 2, "3.6", 0, 4);
        Entry(ivanov, "2024-03-10", "РК-500", "Покраска", 0, 5, 0, "2", 1, 2);
        Entry(ivanov, "2024-03-15", "РК-700", "Сварка", 1, 4, 1, "1.255", 5, 3);
        Entry(ivanov, "2024-03-20", "ТЭН-1", "Сварка", 0, 3, 0, "0.35", 0, 0);
        Entry(ivanov, "2024-04-01", "РК-500", "Сварка", 0, 100, 0, "100", 0, 8);
        Entry(ivanov, "2024-02-29", "РК-500", "Сварка", 0, 100, 0, "100", 0, 8);
        // Петров: one entry without hours, on the last day of the month
        Entry(petrov, "2024-03-31", "РК-500", "Сварка", 0, 7, 0, "0.1", 0, 0);
        // Сидоров through his ERP code; Козлов with hour records only outside the month
        Entry(erp, "2024-03-05", "ТЭН-1", "Сварка", 0, 20, 0, "0.5", 0, 8);
        Entry(kozlov, "2024-03-05", "РК-700", "Сварка", 1, 6, 0, "1", 0, 6);
        // the second Петров П.П., with hour money of his own
        Entry(petrov2, "2024-03-06", "РК-500", "Сварка", 0, 1, 0, "10", 0, 1);
        // a second product of the nomenclature "Радиаторы" in the product reports
        Entry(petrov2, "2024-03-07", "РК-700", "Покраска", 0, 2, 0, "1.5", 1, 1);

        // Hour records: every maintenance kind, day and night, both groups
        Hours(ivanov, "2024-03-02", 7777, 0, "Радиаторы", 3, "150");
        Hours(ivanov, "2024-03-03", 7777, 1, "Радиаторы", 2, "180");
        Hours(ivanov, "2024-03-04", 7782, 0, "Тэны", 1, "120");
        Hours(ivanov, "2024-03-04", 7783, 1, "Радиаторы", 1, "100");
        Hours(ivanov, "2024-03-05", 7778, 0, "Радиаторы", 4, "10.5");
        Hours(ivanov, "2024-03-06", 7778, 1, "Тэны", 2, "12.6");
        Hours(ivanov, "2024-04-01", 7777, 0, "Радиаторы", 5, "150");
        Hours(petrov, "2024-03-10", 7778, 0, "Тэны", 8, "0.1");
        Hours(petrov2, "2024-03-06", 7777, 0, "Радиаторы", 1, "50");
        Hours(kozlov, "2024-02-28", 7777, 0, "Радиаторы", 8, "150");
        Hours(kozlov, "2024-04-01", 7778, 0, "Радиаторы", 8, "10");
        // Новиков has hour records and no entries: only in the report footers
        Hours(novikov, "2024-03-12", 7777, 0, "Радиаторы", 8, "150");

        // June 2023: two workers with 30 rows each (one per colour), several pages
        const QString alekseev = Worker("Алексеев А.А."), borisov = Worker("Борисов Б.Б.");
        for (int i = 0; i < 30; ++i) {
            const QByteArray day = QDate(2023, 6, 1 + i % 30).toString(Qt::ISODate).toLatin1();
            Entry(alekseev, day.constData(), "РК-500", "Сварка", i % 2, 10 + i, i % 3, "0.35", i, i % 5);
            Entry(borisov, day.constData(), "ТЭН-1", "Покраска", 0, 1 + i, 0, "1.255", i, 1);
        }
        Hours(borisov, "2023-06-15", 7778, 1, "Тэны", 7, "33.3");

        m_conn.open(m_db->connectionString());
    }

    // Each report of the main fixture against its reviewed dump: the groups and their footers, the
    // masks, the report footer with every worker's hour money, the filters applied before the totals
    // (hour totals untouched by them), a period without entries but with an hour record.
    void referenceDumps_data() {
        QTest::addColumn<PeriodReport>("which");
        QTest::addColumn<ProductKind>("kind");
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::addColumn<QString>("reference");
        const auto row = [](const char* ref, PeriodReport w, ProductKind k, const QDate& from, const QDate& to) {
            QTest::newRow(ref) << w << k << from << to << QString::fromLatin1(ref);
        };
        row("period-workers", PeriodReport::Workers, ProductKind::All, kMarch, kApril);
        row("period-workers-detail", PeriodReport::WorkersDetail, ProductKind::All, kMarch, kApril);
        row("period-products", PeriodReport::Products, ProductKind::All, kMarch, kApril);
        row("period-products-detail", PeriodReport::ProductsDetail, ProductKind::All, kMarch, kApril);
        row("period-workers-finished", PeriodReport::Workers, ProductKind::Finished, kMarch, kApril);
        row("period-workers-detail-blanks", PeriodReport::WorkersDetail, ProductKind::Blanks, kMarch, kApril);
        row("period-products-blanks", PeriodReport::Products, ProductKind::Blanks, kMarch, kApril);
        row("period-products-detail-finished", PeriodReport::ProductsDetail, ProductKind::Finished, kMarch, kApril);
        // 28 February: Козлов's hour record and no entry
        const QDate d28(2024, 2, 28), d29(2024, 2, 29);
        row("period-workers-empty", PeriodReport::Workers, ProductKind::All, d28, d29);
        row("period-workers-detail-empty", PeriodReport::WorkersDetail, ProductKind::All, d28, d29);
        row("period-products-empty", PeriodReport::Products, ProductKind::All, d28, d29);
        row("period-products-detail-empty", PeriodReport::ProductsDetail, ProductKind::All, d28, d29);
        row("period-workers-detail-pages", PeriodReport::WorkersDetail, ProductKind::All, kJune, kJuly);
    }
    void referenceDumps() {
        QFETCH(PeriodReport, which);
        QFETCH(ProductKind, kind);
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        QFETCH(QString, reference);
        COMPARE_WITH_REFERENCE(Dump(Run(which, from, to, kind)), reference);
    }

    // Single entries in an otherwise empty month: the figures a payroll office checks by hand.
    void workedExamples_data() {
        QTest::addColumn<PeriodReport>("which");
        QTest::addColumn<QDate>("date");
        QTest::addColumn<int>("kol");
        QTest::addColumn<int>("brak");
        QTest::addColumn<int>("color");
        QTest::addColumn<int>("time");
        QTest::addColumn<QString>("band");
        QTest::addColumn<QStringList>("expected");  // the band's last texts; none: the band is not printed
        const QString detail = "detail", worker = "group-footer:fio", total = "report-footer", nom = "group-footer:nom";
        // kol_vo 10, brak 2, cena 3.6 (28.80 with the coefficient, 24.00 without); massa 0.25
        QTest::newRow("workers: 8 good pieces") << PeriodReport::Workers << kJanuary << 10 << 2 << 0 << 4 << detail
                                                << QStringList{"Готовая продукция", "Сварка", "8", "28,800"};
        QTest::newRow("workers: worker 28.80 and 24.00")
            << PeriodReport::Workers << kJanuary << 10 << 2 << 0 << 4 << worker
            << QStringList{"Сдел. по рабочему:", "28,80", "24,00", "Итого по рабочему:", "28,800", "24,000"};
        QTest::newRow("workers: report footer")
            << PeriodReport::Workers << kJanuary << 10 << 2 << 0 << 4 << total
            << QStringList{"Сдел.:", "28,80", "24,00", "Хоз.р.:", "0,00", "0,00", "Ср.сд.:", "0,00", "0,00", "Итого:", "28,80", "24,00"};
        QTest::newRow("workers detail: 10 pieces, 2 defects") << PeriodReport::WorkersDetail << kJanuary << 10 << 2 << 0 << 4 << detail
                                                              << QStringList{"РК-500", "Сварка", "Готовая продукция", "4", "2", "10", "28,80"};
        QTest::newRow("workers detail: piecework and per hour")
            << PeriodReport::WorkersDetail << kJanuary << 10 << 2 << 0 << 4 << worker
            << QStringList{"Сдел.", "4,00", "28,80", "24,00", "Итого:", "4,00", "28,80", "24,00", "Цена ср. сд. за 1 ч.:", "7,20", "6,00"};
        QTest::newRow("workers detail: no hours, no price per hour")
            << PeriodReport::WorkersDetail << kJanuary << 10 << 2 << 0 << 0 << worker
            << QStringList{"Сдел.", "0,00", "28,80", "24,00", "Итого:", "0,00", "28,80", "24,00", "Цена ср. сд. за 1 ч.:", "", ""};
        QTest::newRow("workers detail: report footer")
            << PeriodReport::WorkersDetail << kJanuary << 10 << 2 << 0 << 4 << total
            << QStringList{"Сдел.:", "10", "28,80", "Хоз.р.:", "0,00", "0,00", "Ср.сд.:", "0,00", "0,00", "Итого:", "28,80", "24,00"};
        QTest::newRow("products: 8 pieces, 2 boxes, no colour") << PeriodReport::Products << kJanuary << 10 << 2 << 0 << 4 << detail
                                                                << QStringList{"Готовая продукция", "Сварка", " ", "2", "8"};
        QTest::newRow("products: primer") << PeriodReport::Products << kJanuary << 10 << 2 << 1 << 4 << detail
                                          << QStringList{"Готовая продукция", "Сварка", " (грунт)", "2", "8"};
        QTest::newRow("products: RAL colour") << PeriodReport::Products << kJanuary << 10 << 2 << 5 << 4 << detail
                                              << QStringList{"Готовая продукция", "Сварка", " (RAL: 5)", "2", "8"};
        QTest::newRow("products: report footer") << PeriodReport::Products << kJanuary << 10 << 2 << 5 << 4 << total
                                                 << QStringList{"Итого:", "2", "8"};
        QTest::newRow("products detail: 10 pieces, 2 defects, 2.5 boxes")
            << PeriodReport::ProductsDetail << kJanuary << 10 << 2 << 5 << 4 << detail
            << QStringList{"РК-500", "Сварка", "5", "Готовая продукция", "2", "2,5", "10", "28,800"};
        QTest::newRow("products detail: nomenclature footer") << PeriodReport::ProductsDetail << kJanuary << 10 << 2 << 5 << 4 << nom
                                                              << QStringList{"2", "2,50", "10", "28,80"};
        // the day after the last is out of every report
        for (const PeriodReport w : {PeriodReport::Workers, PeriodReport::WorkersDetail, PeriodReport::Products, PeriodReport::ProductsDetail})
            QTest::newRow(qPrintable(QStringLiteral("report %1: the по day is out").arg(int(w))))
                << w << kFebruary << 10 << 2 << 0 << 4 << detail << QStringList();
    }
    void workedExamples() {
        QFETCH(PeriodReport, which);
        QFETCH(QDate, date);
        QFETCH(int, kol);
        QFETCH(int, brak);
        QFETCH(int, color);
        QFETCH(int, time);
        QFETCH(QString, band);
        QFETCH(QStringList, expected);
        const QString w = Worker("Ершов Е.Е.");
        const QByteArray day = date.toString(Qt::ISODate).toLatin1();
        Entry(w, day.constData(), "РК-500", "Сварка", 0, kol, brak, "3.6", color, time);
        const PreparedReport r = Run(which, kJanuary, kFebruary);
        m_db->exec("delete from accounts_dep.smena where w_id=" + w + "; delete from accounts_dep.person where id=" + w);
        const QStringList texts = BandTexts(r, band);
        if (expected.isEmpty()) {
            QVERIFY2(texts.isEmpty(), qPrintable(texts.join('|')));
        } else {
            QVERIFY2(texts.size() >= expected.size(), qPrintable(texts.join('|')));
            QCOMPARE(texts.mid(texts.size() - expected.size()), expected);
        }
    }

    // The detailed product report: a team helper's pay entry (its operation 7779 on the main entry's
    // product, one "piece") makes no pieces, defects or boxes; its money stays with the product, on the
    // line of its own operation kind, and in the product's totals. The product report leaves it out.
    void productsDetailPayEntries() {
        const QString w = Worker("Ершов Е.Е."), helper = Worker("Жуков Ж.Ж.");
        Entry(w, "2025-01-10", "РК-500", "Сварка", 0, 10, 2, "3.6", 0, 4);
        m_db->exec("insert into accounts_dep.smena(data, smena, w_id, i_id, o_id, cena, kol_vo, brak, color, time) "
                   "select '2025-01-10', 1, " + helper + ", i.id, 7779, 50, 1, 0, 0, 4 from accounts_dep.izdel i where i.marka='РК-500'");
        const PreparedReport r = Run(PeriodReport::ProductsDetail, kJanuary, kFebruary);
        const PreparedReport products = Run(PeriodReport::Products, kJanuary, kFebruary);
        m_db->exec("delete from accounts_dep.smena where w_id in (" + w + ", " + helper + "); "
                   "delete from accounts_dep.person where id in (" + w + ", " + helper + ")");
        const QStringList detail = BandTexts(r, "detail");
        QCOMPARE(detail.size(), 16);
        const int h = detail.indexOf(QStringLiteral("Подсобный рабочий (бригада)"));
        QVERIFY2(h == 1 || h == 9, qPrintable(detail.join('|')));
        // brk, boxes, pieces, money of the helper's line
        QCOMPARE(detail.mid(h + 3, 4), (QStringList{"0", "0", "0", "50,000"}));
        QCOMPARE(BandTexts(r, "group-footer:nom"), (QStringList{"2", "2,50", "10", "78,80"}));
        QCOMPARE(BandTexts(r, "report-footer"), (QStringList{"Итого:", "2", "2,5", "10", "78,80"}));
        // the product report (pieces and boxes only) leaves the pay entry out
        QCOMPARE(BandTexts(products, "detail"), (QStringList{"Готовая продукция", "Сварка", " ", "2", "8"}));
        QCOMPARE(BandTexts(products, "report-footer"), (QStringList{"Итого:", "2", "8"}));
        // the first four columns have headings
        const QStringList headings = BandTexts(r, "report-header");
        for (const char* title : {"Изделие", "Вид операции", "Цвет", "Вид продукции", "Брак", "Коробки", "Кол-во", "Сумма"})
            QVERIFY2(headings.contains(QString::fromUtf8(title)), qPrintable(headings.join('|')));
    }

    // A detailed product report of several pages repeats the column headings at the top of each
    // continued page, and only there.
    void productsDetailContinuedPages() {
        const QString w = Worker("Ершов Е.Е.");
        for (int i = 0; i < 70; ++i)
            Entry(w, "2025-01-10", i % 2 ? "РК-500" : "ТЭН-1", i % 4 < 2 ? "Сварка" : "Покраска", 0, 1 + i, 0, "1", i, 1);
        const PreparedReport r = Run(PeriodReport::ProductsDetail, kJanuary, kFebruary);
        m_db->exec("delete from accounts_dep.smena where w_id=" + w + "; delete from accounts_dep.person where id=" + w);
        QVERIFY(r.pageCount() >= 2);
        for (const Page& page : r.pages) {
            QStringList top;
            for (const PageItem& it : page.items)
                if (it.kind == ItemKind::Text && it.band == QLatin1String("page-header")) top << it.text;
            if (page.number == 1) QVERIFY(top.isEmpty());
            else QCOMPARE(top, (QStringList{"Изделие", "Вид операции", "Цвет", "Вид продукции", "Брак", "Коробки", "Кол-во", "Сумма"}));
        }
    }

    // Every filtered report lists rows of the chosen kind only.
    void kindFilters_data() {
        QTest::addColumn<PeriodReport>("which");
        QTest::addColumn<ProductKind>("kind");
        for (const PeriodReport w : {PeriodReport::Workers, PeriodReport::WorkersDetail, PeriodReport::Products, PeriodReport::ProductsDetail})
            for (const ProductKind k : {ProductKind::Finished, ProductKind::Blanks})
                QTest::newRow(qPrintable(QStringLiteral("report %1 kind %2").arg(int(w)).arg(int(k)))) << w << k;
    }
    void kindFilters() {
        QFETCH(PeriodReport, which);
        QFETCH(ProductKind, kind);
        const QStringList texts = BandTexts(Run(which, kMarch, kApril, kind), "detail");
        const QString chosen = kind == ProductKind::Finished ? "Готовая продукция" : "Заготовки";
        const QString other = kind == ProductKind::Finished ? "Заготовки" : "Готовая продукция";
        QVERIFY(texts.contains(chosen));
        QVERIFY(!texts.contains(other));
    }

    // Entries keep the person's code; an ERP code that is not a number matches nothing and does not
    // stop the worker reports (without the guard the cast fails the whole statement).
    void nonNumericCode() {
        // our schema keeps codes numeric (a check, an index on the cast); an ERP database need not.
        // Changed and rolled back on the reports' own connection.
        db::Transaction tx(m_conn);
        m_conn.executeDirect("alter table cmn_contractor.person drop constraint person_s_code_int");
        m_conn.executeDirect("drop index cmn_contractor.person_s_code_id");
        m_conn.executeDirect("insert into cmn_contractor.person(id, s_code, s_caption) values (900002, 'ТН-17', 'Зуев З.З.')");
        const PreparedReport workers = Run(PeriodReport::Workers, kMarch, kApril);
        const PreparedReport detail = Run(PeriodReport::WorkersDetail, kMarch, kApril);
        tx.rollback();
        COMPARE_WITH_REFERENCE(Dump(workers), "period-workers");
        COMPARE_WITH_REFERENCE(Dump(detail), "period-workers-detail");
    }

    // The PDF of each report holds, page by page, the words of its page model, on A4 upright.
    void pdf_data() {
        QTest::addColumn<PeriodReport>("which");
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::newRow("workers") << PeriodReport::Workers << kMarch << kApril;
        QTest::newRow("workers detail") << PeriodReport::WorkersDetail << kMarch << kApril;
        QTest::newRow("products") << PeriodReport::Products << kMarch << kApril;
        QTest::newRow("products detail") << PeriodReport::ProductsDetail << kMarch << kApril;
        QTest::newRow("workers detail, pages") << PeriodReport::WorkersDetail << kJune << kJuly;
    }
    void pdf() {
        QFETCH(PeriodReport, which);
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        const QString path = m_tmp.filePath("report.pdf");
        WritePeriodReportPdf(m_conn, which, from, to, ProductKind::All, path);
        const PreparedReport r = Run(which, from, to);
        QCOMPARE(reftest::PdfInfo(path, "Pages"), QString::number(r.pageCount()));
        QCOMPARE(reftest::PdfInfo(path, "Page size"), QStringLiteral("595 x 842 pts (A4)"));
        QCOMPARE(reftest::PdfWords(path), reftest::ModelWords(r));
    }
};

QTEST_MAIN(TestPeriodReports)
#include "test_period_reports.moc"
