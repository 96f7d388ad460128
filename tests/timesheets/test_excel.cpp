// The workbook bridge: cells, formats and widths as a spreadsheet reader sees them, and every failure
// with its message and result.
#include "../support/MessageScript.h"
#include "../support/TestDb.h"
#include "../support/Workbook.h"
#include "core/excel/ExcelBridge.h"
#include "db/DbError.h"
#include "windows/ui/Action.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QStandardPaths>
#include <QtTest>

using testsupport::MessageScript;
using testsupport::Workbook;

// The tests drive the bridge end to end: open a workbook, write cells, save it with ExcelVisible,
// then read the xlsx back with the Workbook helper. The open-file hook stands in for the desktop,
// so no program is started.
class TestExcel : public QObject {
    Q_OBJECT
    QTemporaryDir m_tmp;
    // Each path the hook receives is appended in order, so a test can expect no open, one open or
    // two opens of the same file.
    QStringList m_opened;  // files the bridge asked the desktop to open
    // This is what the hook returns. False acts as if no program can open the file. init resets it
    // to true before every test function and data row.
    bool m_openAnswer = true;
    // This keeps the hook that was installed before initTestCase, so cleanupTestCase can put it
    // back.
    excel::OpenFileHook m_prevHook;

    // The path is built by concatenation and nothing is created: dir("out") gives "<tmp>/out".
    QString dir(const QString& name) const { return m_tmp.path() + QLatin1Char('/') + name; }

private slots:
    // This runs once before all tests, so the hook is swapped once and restored once instead of
    // per test.
    void initTestCase() {
        QStandardPaths::setTestModeEnabled(true);  // settings go to a test folder, not the user's
        QVERIFY(m_tmp.isValid());
        // The lambda captures this and reads m_openAnswer at call time, so a test may change the
        // answer any time before ExcelVisible. It must be replaced again before the object dies.
        m_prevHook = excel::SetOpenFileHook([this](const QString& path) {
            m_opened << path;
            return m_openAnswer;
        });
    }
    // Every test function and every data row starts with an empty open log, a hook that succeeds
    // and the export folder <tmp>/out.
    void init() {
        m_opened.clear();
        m_openAnswer = true;
        excel::SetExportDir(dir(QStringLiteral("out")));
    }
    // This restores the earlier hook and clears the export folder, so nothing else in the process
    // writes into the temporary folder.
    void cleanupTestCase() {
        excel::SetOpenFileHook(m_prevHook);
        excel::SetExportDir(QString());
    }

    // One cell through either form, as the reader sees it.
    void cells_data() {
        // The columns give the text written, whether the five-argument form is used, and the long
        // form's asText and bold flags. Then they give what the reader should see: type "s"
        // (string) or "n" (number), the value and the number format.
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("shortForm");
        QTest::addColumn<bool>("asText");
        QTest::addColumn<bool>("bold");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("format");
        const QString gen = QStringLiteral("General"), txt = QStringLiteral("@");
        QTest::newRow("bold text") << "Фамилия И.О." << false << false << true << "s" << QVariant("Фамилия И.О.") << gen;
        QTest::newRow("decimal comma is a number") << "12,5" << false << false << false << "n" << QVariant(12.5) << gen;
        QTest::newRow("decimal point is a number") << "1234.56" << false << false << true << "n" << QVariant(1234.56) << gen;
        // Blanks around a number are trimmed before it is recognised. Leading zeros are lost
        // unless asText is set, so "007" is read back as 7.
        QTest::newRow("negative, blanks around") << " -3 " << false << false << false << "n" << QVariant(-3.0) << gen;
        QTest::newRow("leading zeros, as typed") << "007" << false << false << false << "n" << QVariant(7.0) << gen;
        QTest::newRow("as-text keeps the zeros") << "007" << false << true << false << "s" << QVariant("007") << txt;
        QTest::newRow("as-text number, bold") << "12,5" << false << true << true << "s" << QVariant("12,5") << txt;
        // This row and the next rows fix what is not taken as a number: dates, grouped digits, an
        // exponent, two points, a bare sign and non-ASCII digits all stay strings.
        QTest::newRow("date stays text") << "05.03.2026" << false << false << false << "s" << QVariant("05.03.2026") << gen;
        QTest::newRow("grouped digits stay text") << "1 234" << false << false << false << "s" << QVariant("1 234") << gen;
        // The limit counts significant digits. 17 of them stay text, while 1e18 (one significant
        // digit) and 1e-16 become numbers.
        QTest::newRow("17 digits stay whole") << "12345678901234567" << false << false << false << "s"
                                              << QVariant("12345678901234567") << gen;
        QTest::newRow("exponent stays text") << "1e5" << false << false << false << "s" << QVariant("1e5") << gen;
        QTest::newRow("a point with no fraction") << "15." << false << false << false << "n" << QVariant(15.0) << gen;
        QTest::newRow("a fraction with no whole part") << ",5" << false << false << false << "n" << QVariant(0.5) << gen;
        QTest::newRow("zeros do not count as digits") << "1000000000000000000" << false << false << false << "n" << QVariant(1e18) << gen;
        QTest::newRow("a fraction's 16th digit") << "0,0000000000000001" << false << false << false << "n" << QVariant(1e-16) << gen;
        QTest::newRow("two points stay text") << "1.2.3" << false << false << false << "s" << QVariant("1.2.3") << gen;
        QTest::newRow("a sign alone stays text") << "-" << false << false << false << "s" << QVariant("-") << gen;
        QTest::newRow("other scripts' digits stay text") << "١٢" << false << false << false << "s" << QVariant("١٢") << gen;
        // The short form never sets bold or asText, so its rows expect bold false and the General
        // format.
        QTest::newRow("short form text") << "Сварка" << true << false << false << "s" << QVariant("Сварка") << gen;
        QTest::newRow("short form number") << "0,25" << true << false << false << "n" << QVariant(0.25) << gen;
    }
    // Each row opens a fresh workbook, writes one cell at sheet 1, column 2, row 3 (B3), and saves
    // it through ExcelVisible(1, ...), which also hands the file to the hook.
    void cells() {
        QFETCH(QString, text);
        QFETCH(bool, shortForm);
        QFETCH(bool, asText);
        QFETCH(bool, bold);
        QFETCH(QString, type);
        QFETCH(QVariant, value);
        QFETCH(QString, format);
        // The message boxes shown while msgs lives are captured instead of displayed. shown()
        // lists each box's caption, text and flags.
        MessageScript msgs;
        excel::ExcelRef xl;
        excel::ExcelOpen(xl);
        if (shortForm) excel::ExcelWriteCell(xl, 1, 2, 3, text);
        else excel::ExcelWriteCell(1, 2, 3, text, asText, false, bold, xl);
        excel::ExcelVisible(1, xl);
        // opened() follows the hook's answer. Here it is true; noProgramOpensTheFile covers false.
        QVERIFY(xl.opened());
        QVERIFY(msgs.shown().empty());
        QCOMPARE(m_opened, QStringList{xl.filePath()});
        Workbook wb(xl.filePath());
        QVERIFY2(wb.ok(), qPrintable(wb.error()));
        // A workbook opened without a sheet name holds a single sheet named Лист1.
        QCOMPARE(wb.sheetNames(), QStringList{QStringLiteral("Лист1")});
        QCOMPARE(wb.cellCount(), 1);
        const auto c = wb.cell(QStringLiteral("B3"));  // column 2, row 3
        QVERIFY(c.present);
        QCOMPARE(c.type, type);
        // Numbers are compared as doubles and strings as text, so 12.5 read back matches the row's
        // value whatever its QVariant type.
        if (type == QLatin1String("n")) QCOMPARE(c.value.toDouble(), value.toDouble());
        else QCOMPARE(c.value.toString(), value.toString());
        QCOMPARE(c.format, format);
        QCOMPARE(c.bold, bold);
    }

    // An empty text touches nothing, whatever the flags; a text of blanks is a text.
    void emptyTextWritesNothing() {
        MessageScript msgs;
        excel::ExcelRef xl;
        excel::ExcelOpen(xl);
        // All flags are set on this empty text. None takes effect, as the zero width of column A
        // checks at the end.
        excel::ExcelWriteCell(1, 1, 1, QString(), true, true, true, xl);
        // An empty literal is treated like a null QString.
        excel::ExcelWriteCell(1, 1, 2, QStringLiteral(""), false, false, true, xl);
        excel::ExcelWriteCell(xl, 1, 2, 1, QString());
        // A single blank is not empty: C1 becomes a string cell and is the only cell counted.
        excel::ExcelWriteCell(1, 3, 1, QStringLiteral(" "), false, false, false, xl);
        excel::ExcelVisible(1, xl);
        QVERIFY(msgs.shown().empty());
        Workbook wb(xl.filePath());
        QVERIFY(wb.ok());
        QCOMPARE(wb.cellCount(), 1);
        QVERIFY(!wb.cell(QStringLiteral("A1")).present);
        QVERIFY(!wb.cell(QStringLiteral("A2")).present);
        QCOMPARE(wb.cell(QStringLiteral("C1")).value.toString(), QStringLiteral(" "));
        // A width of 0.0 means the workbook stores no width for column A.
        QCOMPARE(wb.width(QStringLiteral("A")), 0.0);  // the fit flag of the empty text was not applied
    }

    // Addresses the workbook does not have: refused with the sheet, column and row named and the
    // bridge's caption; nothing is written, nothing shown, and the workbook stays usable.
    void badAddress_data() {
        QTest::addColumn<int>("sheet");
        QTest::addColumn<int>("column");
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("caption");
        const QString badSheet = QStringLiteral("Ошибочный номер листа Microsoft Excel");
        const QString excelError = QStringLiteral("Ошибка Microsoft Excel");
        // A new workbook has only sheet 1, so any other sheet number is refused under the sheet
        // caption. Row 0 and column 16385, one past the last, get the general Excel caption.
        QTest::newRow("sheet 9") << 9 << 1 << 1 << badSheet;
        QTest::newRow("sheet 2") << 2 << 4 << 7 << badSheet;
        QTest::newRow("sheet 0") << 0 << 1 << 1 << badSheet;
        QTest::newRow("row 0") << 1 << 1 << 0 << excelError;
        QTest::newRow("column past the last") << 1 << 16385 << 1 << excelError;
    }
    void badAddress() {
        QFETCH(int, sheet);
        QFETCH(int, column);
        QFETCH(int, row);
        QFETCH(QString, caption);
        MessageScript msgs;
        excel::ExcelRef xl;
        excel::ExcelOpen(xl);
        // The message echoes the arguments as passed: sheet 2, column 4, row 7 gives "…лист 2,
        // столбец 4, строка 7".
        const QString text = QStringLiteral("Ошибка при записи: лист %1, столбец %2, строка %3").arg(sheet).arg(column).arg(row);
        // Both forms must throw db::Refused without showing anything. The long form also sets fit
        // and bold, so flags do not get past the address check.
        for (const bool shortForm : {false, true}) {
            try {
                if (shortForm) excel::ExcelWriteCell(xl, sheet, column, row, QStringLiteral("y"));
                else excel::ExcelWriteCell(sheet, column, row, QStringLiteral("x"), false, true, true, xl);
                // QFAIL ends the test, so a write that goes through fails the row.
                QFAIL("the cell was written");
            } catch (const db::Refused& e) {
                QCOMPARE(e.text(), text);
                QCOMPARE(e.caption(), caption);
            }
        }
        QVERIFY(msgs.shown().empty());
        // the window shows it in the one error box, under the bridge's caption
        QVERIFY(!ui::RunAction([&] { excel::ExcelWriteCell(xl, sheet, column, row, QStringLiteral("y")); }));
        QCOMPARE(msgs.shown().size(), size_t(1));
        QCOMPARE(msgs.shown()[0].caption, caption);
        QCOMPARE(msgs.shown()[0].text, text);
        QCOMPARE(msgs.shown()[0].flags, 16);
        // later cells still land
        excel::ExcelWriteCell(xl, 1, 1, 1, QStringLiteral("дальше"));
        excel::ExcelVisible(1, xl);
        Workbook wb(xl.filePath());
        QVERIFY(wb.ok());
        QCOMPARE(wb.cellCount(), 1);
        QCOMPARE(wb.cell(QStringLiteral("A1")).value.toString(), QStringLiteral("дальше"));
    }

    // An export folder that cannot be made: refused with the message, and the reference stays empty.
    void folderCannotBeWritten() {
        // A plain file occupies the path where the folder must go. Creating a folder below it
        // fails whatever the permissions, so the test also holds when run as root.
        const QString blocker = dir(QStringLiteral("blocker"));
        QFile f(blocker);
        QVERIFY(f.open(QIODevice::WriteOnly));  // a file where the folder should be: refused even to root
        f.close();
        excel::SetExportDir(blocker + QStringLiteral("/Табель"));
        MessageScript msgs;
        excel::ExcelRef xl;
        // The open fails. RunAction returns false after showing one box with the open error under
        // the caption Ошибка.
        QVERIFY(!ui::RunAction([&] { excel::ExcelOpen(xl); }));
        QCOMPARE(msgs.shown().size(), size_t(1));
        QCOMPARE(msgs.shown()[0].text, QStringLiteral("Ошибка открытия файла Microsoft Excel."));
        QCOMPARE(msgs.shown()[0].caption, QStringLiteral("Ошибка"));
        QCOMPARE(msgs.shown()[0].flags, 16);
        // After the failed open the reference is empty. ExcelVisible then saves and opens nothing,
        // and TellWhereSaved shows no box, as the unchanged count of one checks.
        QVERIFY(xl.isEmpty());
        excel::ExcelVisible(1, xl);
        ui::TellWhereSaved(xl);
        QCOMPARE(msgs.shown().size(), size_t(1));
        QVERIFY(m_opened.isEmpty());
        // Writing into the empty reference is refused under the bad-sheet caption, as a missing
        // sheet number would be.
        QVERIFY(!ui::RunAction([&] { excel::ExcelWriteCell(1, 1, 1, QStringLiteral("x"), false, false, false, xl); }));
        QCOMPARE(msgs.shown().back().caption, QStringLiteral("Ошибочный номер листа Microsoft Excel"));
    }

    // A disk that fills up while saving: the user is told, no broken file stays, nothing is opened.
    void diskFullOnSave() {
        MessageScript msgs;
        excel::ExcelRef xl;
        // The second argument becomes the start of the file name, "Цены ". The file already exists
        // on disk right after ExcelOpen.
        excel::ExcelOpen(xl, QStringLiteral("Цены"));
        const QString path = xl.filePath();
        QVERIFY(QFileInfo(path).fileName().startsWith(QStringLiteral("Цены ")));
        QVERIFY(QFile::exists(path));
        excel::ExcelWriteCell(xl, 1, 1, 1, QStringLiteral("Марка"));
        // The file is replaced by a link to /dev/full, where every write fails with no space, so
        // the save inside ExcelVisible fails.
        QVERIFY(QFile::remove(path));
        QVERIFY(QFile::link(QStringLiteral("/dev/full"), path));  // every write fails with "no space"
        QVERIFY(!ui::RunAction([&] { excel::ExcelVisible(1, xl); }));
        QCOMPARE(msgs.shown().size(), size_t(1));
        QCOMPARE(msgs.shown()[0].caption, QStringLiteral("Ошибка"));
        QCOMPARE(msgs.shown()[0].flags, 16);
        // The box starts with the save error line and names the path. Afterwards neither the file
        // nor the link is left, no open is attempted, and the reference is emptied.
        QVERIFY(msgs.shown()[0].text.startsWith(QStringLiteral("Ошибка сохранения файла Microsoft Excel.\n")));
        QVERIFY(msgs.shown()[0].text.contains(path));
        QVERIFY(!QFileInfo::exists(path) && !QFileInfo(path).isSymLink());
        QVERIFY(m_opened.isEmpty());
        QVERIFY(xl.isEmpty());
    }

    // No program opens the file: the bridge says so and the window tells where it is; a second
    // ExcelVisible opens the same file.
    void noProgramOpensTheFile() {
        // The hook now refuses every open. The bridge shows nothing itself, and only the window's
        // TellWhereSaved tells the user where the file is.
        m_openAnswer = false;
        MessageScript msgs;
        excel::ExcelRef xl;
        excel::ExcelOpen(xl);
        excel::ExcelWriteCell(xl, 1, 1, 1, QStringLiteral("Итого"));
        // Mode 0 does not hand the file to the hook, so m_opened stays empty.
        excel::ExcelVisible(0, xl);
        QVERIFY(m_opened.isEmpty());
        excel::ExcelVisible(1, xl);
        QVERIFY(!xl.opened());
        QVERIFY(msgs.shown().empty());  // the bridge itself shows nothing
        ui::TellWhereSaved(xl);
        QCOMPARE(msgs.shown().size(), size_t(1));
        QCOMPARE(msgs.shown()[0].caption, QStringLiteral("Книга Excel"));
        QVERIFY(msgs.shown()[0].text.contains(QDir::toNativeSeparators(xl.filePath())));
        QCOMPARE(msgs.shown()[0].flags, int(app::MB_OK | app::MB_ICONINFORMATION));
        // The file was saved although opening failed. A further ExcelVisible(1) hands the same
        // path to the hook again, which gives two entries.
        QVERIFY(Workbook(xl.filePath()).ok());
        excel::ExcelVisible(1, xl);
        QCOMPARE(m_opened, (QStringList{xl.filePath(), xl.filePath()}));
    }

    // Fitted columns take the width of their widest text; others keep the default.
    void columnFit() {
        excel::ExcelRef xl;
        excel::ExcelOpen(xl);
        const QString longText = QStringLiteral("Радиатор отопительный РК-500");
        // The long form's flags are asText, fit column and bold, in that order. Column A gets two
        // fitted texts, column B two fitted numbers, and column C one text without fit.
        excel::ExcelWriteCell(1, 1, 1, QStringLiteral("Марка"), true, true, true, xl);
        excel::ExcelWriteCell(1, 1, 2, longText, true, true, false, xl);
        excel::ExcelWriteCell(1, 2, 1, QStringLiteral("8"), false, true, false, xl);
        excel::ExcelWriteCell(1, 2, 2, QStringLiteral("12"), false, true, false, xl);
        excel::ExcelWriteCell(1, 3, 1, longText, true, false, false, xl);
        excel::ExcelVisible(1, xl);
        Workbook wb(xl.filePath());
        QVERIFY(wb.ok());
        // A is fitted to its longer text, at least as wide as its character count and below 1.4
        // times it. B, fitted to two digits, lies between 2 and 5. C stores no width.
        QVERIFY2(wb.width(QStringLiteral("A")) >= longText.size() && wb.width(QStringLiteral("A")) < longText.size() * 1.4,
                 qPrintable(QString::number(wb.width(QStringLiteral("A")))));
        QVERIFY(wb.width(QStringLiteral("B")) > 2 && wb.width(QStringLiteral("B")) < 5);
        QCOMPARE(wb.width(QStringLiteral("C")), 0.0);
    }

    // The folder from the environment when none is set; a new workbook never takes an existing file,
    // and a workbook abandoned before it was saved leaves no file behind.
    void sheetNames_data() {
        QTest::addColumn<QString>("given");
        QTest::addColumn<QString>("name");
        // In the expected results no forbidden character survives and single blanks separate what
        // is left. Apostrophes are stripped only at the ends.
        QTest::newRow("kept") << "Табель сделка Март 2026" << "Табель сделка Март 2026";
        QTest::newRow("none") << "" << "Лист1";
        QTest::newRow("forbidden characters") << "Сумма [р.]: 1/2*3?\\4" << "Сумма р. 1 2 3 4";
        QTest::newRow("apostrophes at the ends") << "'Итог'" << "Итог";
        // Cutting at 31 characters leaves "…работы " with a trailing blank. The blank is dropped,
        // which leaves the 30 characters expected.
        QTest::newRow("31 characters at most") << "Табель по ном. гр. хоз. работы Сентябрь 2026"
                                               << "Табель по ном. гр. хоз. работы";
    }
    // SheetName is checked on its own and then through ExcelOpen's third argument. The saved
    // workbook's only sheet must carry that same name.
    void sheetNames() {
        QFETCH(QString, given);
        QFETCH(QString, name);
        QCOMPARE(excel::SheetName(given), name);
        excel::ExcelRef xl;
        excel::ExcelOpen(xl, QStringLiteral("Имя"), given);
        excel::ExcelWriteCell(xl, 1, 1, 1, QStringLiteral("x"));
        excel::ExcelVisible(1, xl);
        const Workbook wb(xl.filePath());
        QVERIFY2(wb.ok(), qPrintable(wb.error()));
        QCOMPARE(wb.sheetNames(), QStringList{name});
    }

    // The printed look a caller opts into: landscape A4 one page wide with rows repeated, money with
    // grouped thousands and two decimals (still a number), fixed widths winning over fitting, merged
    // headings, bordered blanks. A workbook without it prints as before: portrait, no fitting.
    void pageSetupAndMoney() {
        excel::ExcelRef xl;
        excel::ExcelOpen(xl, QStringLiteral("Печать"), QStringLiteral("Печать Март 2026"));
        // The last two values give the repeated rows 2 to 3, read back as $2:$3.
        excel::SetPageSetup(xl, 1, {true, true, 2, 3});
        excel::CellFlags money;
        money.money = true;
        money.fitColumn = true;
        // The money flag turns a number into a numeric cell with kMoneyFormat. On text it still
        // writes a string, as C4 shows.
        excel::WriteCell(xl, 1, 2, 4, QStringLiteral("1234567.5"), &money);
        excel::WriteCell(xl, 1, 3, 4, QStringLiteral("Очень длинное имя работника"), &money);  // text stays text
        // The fixed width of 6 for column C wins over the fit flag of C4's long text.
        excel::SetColumnWidth(xl, 1, 3, 3, 6);
        // The range runs from column 1, row 2 to column 3, row 2, and the text lands in its first
        // cell, A2.
        excel::MergeCells(xl, 1, 1, 2, 3, 2, QStringLiteral("Заголовок"), {false, false, true, false, true, true});
        excel::WriteBlank(xl, 1, 1, 5, {false, false, false, false, true, false});
        // Sheet 2 does not exist, and the second range's end column precedes its start. Both calls
        // are refused, and the workbook can still be saved.
        QVERIFY_THROWS_EXCEPTION(db::Refused, excel::SetPageSetup(xl, 2, {}));
        QVERIFY_THROWS_EXCEPTION(db::Refused, excel::MergeCells(xl, 1, 2, 2, 1, 2, QStringLiteral("x"), {}));
        excel::ExcelVisible(1, xl);
        const Workbook wb(xl.filePath());
        QVERIFY2(wb.ok(), qPrintable(wb.error()));
        QCOMPARE(wb.page(QStringLiteral("orientation")), QStringLiteral("landscape"));
        QCOMPARE(wb.page(QStringLiteral("paperSize")), QStringLiteral("9"));
        QCOMPARE(wb.page(QStringLiteral("fitToPage")), QStringLiteral("true"));
        QCOMPARE(wb.page(QStringLiteral("fitToWidth")), QStringLiteral("1"));
        // fitToWidth 1 with fitToHeight 0 means one page wide and any number of pages tall.
        QCOMPARE(wb.page(QStringLiteral("fitToHeight")), QStringLiteral("0"));
        QCOMPARE(wb.page(QStringLiteral("titleRows")), QStringLiteral("$2:$3"));
        QCOMPARE(wb.page(QStringLiteral("merged")), QStringLiteral("1"));
        const auto sum = wb.cell(QStringLiteral("B4"));
        QCOMPARE(sum.type, QStringLiteral("n"));
        QCOMPARE(sum.value.toDouble(), 1234567.5);
        QCOMPARE(sum.format, QString::fromLatin1(excel::kMoneyFormat));
        QCOMPARE(wb.cell(QStringLiteral("C4")).type, QStringLiteral("s"));
        QVERIFY(wb.width(QStringLiteral("C")) >= 6 && wb.width(QStringLiteral("C")) < 7);  // set, not fitted to the long text
        QCOMPARE(wb.cell(QStringLiteral("A2")).value.toString(), QStringLiteral("Заголовок"));
        QVERIFY(wb.cell(QStringLiteral("A5")).present);

        // A workbook without SetPageSetup stores no orientation and no title rows, and fitToPage
        // is false.
        excel::ExcelRef plain;
        excel::ExcelOpen(plain);
        excel::ExcelWriteCell(plain, 1, 1, 1, QStringLiteral("1"));
        excel::ExcelVisible(1, plain);
        const Workbook before(plain.filePath());
        QVERIFY2(before.ok(), qPrintable(before.error()));
        QCOMPARE(before.page(QStringLiteral("orientation")), QString());
        QCOMPARE(before.page(QStringLiteral("fitToPage")), QStringLiteral("false"));
        QCOMPARE(before.page(QStringLiteral("titleRows")), QString());
    }

    // With no folder set, the folder comes from the saved choice if there is one. Otherwise it
    // comes from TABEL_EXPORT_DIR if set, else a default ending in /Табель Excel.
    void folderAndFileNames() {
        excel::SetExportDir(QString());
        qunsetenv("TABEL_EXPORT_DIR");
        QCoreApplication::setOrganizationName(QStringLiteral("tabel-tests"));  // not the user's own settings
        excel::SaveExportDir(QString());
        QVERIFY(excel::ExportDir().endsWith(QStringLiteral("/Табель Excel")));  // the default; nothing is written there
        excel::SaveExportDir(dir(QStringLiteral("chosen")));  // the folder the user chose stays for later runs
        QCOMPARE(excel::ExportDir(), dir(QStringLiteral("chosen")));
        excel::SaveExportDir(QString());
        const QString envDir = dir(QStringLiteral("from-env"));
        qputenv("TABEL_EXPORT_DIR", envDir.toUtf8());
        QCOMPARE(excel::ExportDir(), envDir);
        {
            // Two open workbooks in the same folder get different names, and both files exist at
            // once.
            excel::ExcelRef a, b;
            excel::ExcelOpen(a);
            excel::ExcelOpen(b);
            QCOMPARE(QFileInfo(a.filePath()).absolutePath(), QDir(envDir).absolutePath());
            QVERIFY(a.filePath() != b.filePath());
            const QString abandoned = a.filePath();
            // Reopening an unsaved reference drops its file, and the new name may reuse it, so
            // either case passes. The folder still holds two xlsx: b's file and a's new one.
            excel::ExcelOpen(a);  // replaces the unsaved workbook (its name may come back)
            QVERIFY(!QFile::exists(abandoned) || a.filePath() == abandoned);
            QCOMPARE(QDir(envDir).entryList({QStringLiteral("*.xlsx")}, QDir::Files).size(), 2);
            excel::ExcelWriteCell(a, 1, 1, 1, QStringLiteral("x"));
            excel::ExcelVisible(1, a);
            QVERIFY(QFile::exists(a.filePath()));
            const QString kept = a.filePath();
            // Once a workbook is saved, reopening the reference leaves its file in place.
            excel::ExcelOpen(a);  // a saved workbook stays with the user
            QVERIFY(QFile::exists(kept));
        }
        // The variable is removed so later test functions see no folder from the environment.
        qunsetenv("TABEL_EXPORT_DIR");
    }
};

// This macro provides a main with a non-GUI application that runs the private slots in declaration
// order.
QTEST_GUILESS_MAIN(TestExcel)
#include "test_excel.moc"
