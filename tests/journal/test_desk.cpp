// The desk from the keyboard and the screen: one entry by keys alone, Esc that asks, sorting by a heading,
// the month and the window size kept per user, money and dates as the windows show them.
#include "../support/Fixture.h"
#include "../support/MessageScript.h"
#include "../support/TestDb.h"
#include "../support/Windows.h"
#include "db/Dataset.h"
#include "db/DbError.h"
#include "windows/app/Unit23.h"
#include "windows/app/Unit6.h"
#include "windows/journal/Unit1.h"
#include "windows/journal/Unit11.h"
#include "windows/refbooks/Unit4.h"
#include "windows/refbooks/Unit5.h"
#include "windows/timesheets/Unit27.h"
#include "windows/ui/DbGrid.h"
#include "windows/ui/Display.h"
#include "windows/ui/Remember.h"
#include "windows/ui/SheetWindow.h"
#include "windows/ui/StatusLine.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QtTest>
#include <functional>
#include <memory>

using testsupport::Fixture;
using testsupport::MessageScript;
using testsupport::TestDb;
using testsupport::Windows;

namespace {
const QDate kDay(2026, 3, 10);  // a Tuesday

// Keys as a user presses them: each goes to the widget that has the focus in the window, and is counted.
struct Keyboard {
    int count = 0;
    static QWidget* Target(QWidget* window) { return window->focusWidget() ? window->focusWidget() : window; }
    void press(QWidget* window, Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        ++count;
        QTest::keyClick(Target(window), key, mods);
    }
    void type(QWidget* window, const QString& text) {
        for (const QChar c : text) {
            ++count;
            // a letter of any alphabet, as the keyboard sends it (QTest's own key table is ASCII)
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
            QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
            QApplication::sendEvent(Target(window), &press);
            QApplication::sendEvent(Target(window), &release);
        }
    }
};

// A sheet window with nothing to read: its export progress alone is under test.
class BareSheet : public ui::SheetWindow {
public:
    void ComboBox1Change() override {}
};

// The text of the grid row (0-based, as sorted) in a column.
QString Shown(ui::DbGrid* g, int row, int column) { return g->model()->index(row, column).data().toString(); }
}  // namespace

class TestDesk : public QObject {
    Q_OBJECT
    std::unique_ptr<TestDb> m_db;
    Fixture m_fx;
    QTemporaryDir m_settings;

    // The journal after login with the word on kDay; inJournal runs while it is shown.
    std::unique_ptr<TForm1> Journal(Windows& w, const QString& word, const std::function<void(TForm1*)>& inJournal) {
        auto f = std::make_unique<TForm1>(m_db->args());
        TForm1* j = f.get();
        w.scripts["TForm1"] = [&, j] {
            j->DateT->setDate(kDay);
            j->DateTChange();
            inJournal(j);
        };
        Form23->Edit1->setText(word);
        Form23->Button1Click();
        return f;
    }

private slots:
    void init() {
        m_db = std::make_unique<TestDb>();
        m_fx = Fixture::Create(*m_db);
        ui::SetSettingsFile(m_settings.filePath(QStringLiteral("tabel.conf")));
    }
    void cleanup() {
        ui::SetSettingsFile(QString());
        QFile::remove(m_settings.filePath(QStringLiteral("tabel.conf")));
        m_db.reset();
    }

    // One entry from the keyboard alone: Ins in the list, the two pickers by their first letters, the
    // quantity and the hours, Enter writes it, Esc closes the editor; the journal says "Записано".
    void keyboardRoadOfOneEntry() {
        Windows w;
        MessageScript msgs;
        Keyboard keys;
        w.scripts["TForm5"] = [&] {
            keys.type(Form5, QStringLiteral("Ив"));
            keys.press(Form5, Qt::Key_Return);
        };
        w.scripts["TForm4"] = [&] {
            keys.type(Form4, QStringLiteral("РК"));
            keys.press(Form4, Qt::Key_Return);
        };
        bool editorClosedByEsc = false;
        w.scripts["TForm11"] = [&] {
            QCOMPARE(Form11->focusWidget(), Form11->Button3);
            keys.press(Form11, Qt::Key_Space);  // the worker
            QCOMPARE(Form11->Edit1->text(), QStringLiteral("Иванов И.И."));
            keys.press(Form11, Qt::Key_Tab);
            keys.press(Form11, Qt::Key_Space);  // the operation
            QVERIFY2(Form11->Edit2->text().startsWith(QStringLiteral("РК-500; ")), qPrintable(Form11->Edit2->text()));
            keys.press(Form11, Qt::Key_Tab);
            QCOMPARE(Form11->focusWidget(), Form11->Edit3);
            keys.type(Form11, QStringLiteral("10"));
            keys.press(Form11, Qt::Key_Tab);
            QCOMPARE(Form11->focusWidget(), Form11->Edit6);
            keys.type(Form11, QStringLiteral("8"));
            keys.press(Form11, Qt::Key_Return);  // "Запись"
            QVERIFY(!Form11->Button1->isEnabled());
            // Tab from the hours passes the computed boxes and reaches the date
            keys.press(Form11, Qt::Key_Escape);
            editorClosedByEsc = !Form11->isVisible();
        };
        auto f = Journal(w, QStringLiteral("lunetra"), [&](TForm1* j) {
            j->DBGrid2->setFocus();
            keys.press(j, Qt::Key_Insert);
            QCOMPARE(DataModule6->Smena1->recordCount(), 1);
            QVERIFY(ui::StatusLineOf(j));
            QVERIFY2(ui::StatusLineOf(j)->text().endsWith(QStringLiteral("Записано")), qPrintable(ui::StatusLineOf(j)->text()));
        });
        QVERIFY(editorClosedByEsc);
        QVERIFY2(msgs.shown().empty(), msgs.shown().empty() ? "" : qPrintable(msgs.shown().front().text));
        QCOMPARE(m_db->scalar("select kol_vo||'/'||time||'/'||w_id from accounts_dep.smena"),
                 QStringLiteral("10/8/%1").arg(m_fx.ivanov));
        // Ins 1, Space 1, "Ив" 2, Enter 1, Tab 1, Space 1, "РК" 2, Enter 1, Tab 1, "10" 2, Tab 1, "8" 1, Enter 1, Esc 1
        QCOMPARE(keys.count, 17);
    }

    // Tab order: the grid lets Tab, Shift+Tab and Ctrl+Tab out; the editor's computed boxes are passed by.
    void tabLeavesTheGrid() {
        Windows w;
        MessageScript msgs;
        auto f = Journal(w, QStringLiteral("5836"), [&](TForm1* j) {
            Keyboard keys;
            j->DBGrid2->setFocus();
            keys.press(j, Qt::Key_Tab);
            QCOMPARE(j->focusWidget(), j->Button1);
            j->DBGrid2->setFocus();
            keys.press(j, Qt::Key_Backtab, Qt::ShiftModifier);
            QCOMPARE(j->focusWidget(), j->DateT);
            j->DBGrid2->setFocus();
            keys.press(j, Qt::Key_Tab, Qt::ControlModifier);
            QCOMPARE(j->focusWidget(), j->Button1);
            // Enter on the date reads the day and goes to the list, from where Tab reaches the buttons
            j->DateT->setFocus();
            keys.press(j, Qt::Key_Return);
            QCOMPARE(j->focusWidget(), j->DBGrid2);
            keys.press(j, Qt::Key_Tab);
            QCOMPARE(j->focusWidget(), j->Button1);
        });
        for (QLineEdit* computed : {Form11->Edit7, Form11->Edit8, Form11->Edit9})
            QVERIFY(!(computed->focusPolicy() & Qt::TabFocus));
    }

    // Esc on the journal asks before the program ends ("Нет" the default and the answer kept); Esc in the
    // editor asks only when something typed is not written.
    void escAsks() {
        Windows w;
        MessageScript msgs;
        bool stayedAfterNo = false, closedAfterYes = false;
        int editorAsked = -1;
        bool editorStayed = false, editorClosed = false, untouchedClosed = false;
        w.scripts["TForm11"] = [&] {
            if (editorAsked < 0) {  // first opening: nothing typed
                editorAsked = 0;
                QTest::keyClick(Form11, Qt::Key_Escape);
                untouchedClosed = !Form11->isVisible();
                return;
            }
            Form11->Edit3->setFocus();
            QTest::keyClicks(Form11->Edit3, QStringLiteral("5"));
            msgs.answer(app::IDNO);
            QTest::keyClick(Form11->Edit3, Qt::Key_Escape);
            editorAsked = int(msgs.shown().size());
            editorStayed = Form11->isVisible();
            msgs.answer(app::IDYES);
            QTest::keyClick(Form11->Edit3, Qt::Key_Escape);
            editorClosed = !Form11->isVisible();
        };
        auto f = Journal(w, QStringLiteral("5836"), [&](TForm1* j) {
            j->Button1Click();
            j->Button1Click();
            msgs.clear();
            msgs.answer(app::IDNO);
            QTest::keyClick(j->DBGrid2, Qt::Key_Escape);
            stayedAfterNo = j->isVisible();
            QCOMPARE(msgs.shown().size(), size_t(1));
            QCOMPARE(msgs.shown().back().text, QStringLiteral("Завершить работу с программой?"));
            QCOMPARE(msgs.shown().back().flags, app::MB_YESNO | app::MB_ICONQUESTION | app::MB_DEFBUTTON2);
            msgs.answer(app::IDYES);
            QTest::keyClick(j->DBGrid2, Qt::Key_Escape);
            closedAfterYes = !j->isVisible();
        });
        QVERIFY(untouchedClosed);
        QCOMPARE(editorAsked, 1);
        QVERIFY(editorStayed);
        QVERIFY(editorClosed);
        QVERIFY(stayedAfterNo);
        QVERIFY(closedAfterYes);
    }

    // A click on a heading sorts by the column's values (numbers as numbers), a second click turns the
    // order; the current row still names the dataset's record; the list opens in its usual order.
    void sortingByHeading() {
        m_fx.addEntry(*m_db, m_fx.petrov, kDay, 1, 9, 0, 1, 8);
        m_fx.addEntry(*m_db, m_fx.ivanov, kDay, 1, 100, 0, 1, 8);
        m_fx.addEntry(*m_db, m_fx.ivanov, kDay, 1, 10, 0, 1, 8);
        Windows w;
        MessageScript msgs;
        auto f = Journal(w, QStringLiteral("5836"), [&](TForm1* j) {
            ui::DbGrid* g = j->DBGrid2;
            db::Dataset* q = DataModule6->Smena1;
            QCOMPARE(q->recordCount(), 3);
            for (int row = 0; row < 3; ++row) QCOMPARE(g->recNoAt(row), row + 1);
            QHeaderView* h = g->horizontalHeader();
            const auto clickHeading = [&](int column) {
                QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, QPoint(h->sectionViewportPosition(column) + 5, h->height() / 2));
            };
            const int sum = 8;  // "Итого (р.)"
            clickHeading(sum);
            QStringList sums;
            for (int row = 0; row < 3; ++row) sums << Shown(g, row, sum);
            QCOMPARE(sums.join(QLatin1Char('|')), ui::MoneyText("9") + '|' + ui::MoneyText("10") + '|' + ui::MoneyText("100"));
            clickHeading(sum);
            QCOMPARE(Shown(g, 0, sum), ui::MoneyText("100"));
            // the row chosen in the sorted grid is the dataset's current record
            g->setCurrentIndex(g->model()->index(2, 0));
            QCOMPARE(q->field("kol_vo").asInteger(), 9);
            clickHeading(0);  // the workers' names
            QCOMPARE(Shown(g, 0, 0), QStringLiteral("Иванов И.И."));
            QCOMPARE(Shown(g, 2, 0), QStringLiteral("Петров П.П."));
        });
    }

    // The month a sheet showed last and the sheet window's size come back at the next opening, for the
    // same user only.
    void rememberedMonth() {
        const timesheets::SheetMonth now = timesheets::SheetMonth::Of(QDate::currentDate());
        const timesheets::SheetMonth other{now.month == 1 ? 2 : 1, now.year};
        Windows w;
        MessageScript msgs;
        QList<timesheets::SheetMonth> opened;
        QList<QSize> sizes;
        w.scripts["TForm27"] = [&] {
            opened << Form27->Month();
            sizes << Form27->size();
            if (opened.size() == 1) {
                Form27->ComboBox1->setCurrentIndex(other.month - 1);
                emit Form27->ComboBox1->activated(other.month - 1);
                Form27->resize(Form27->width() + 40, Form27->height() + 30);
            }
        };
        auto f = Journal(w, QStringLiteral("5836"), [&](TForm1* j) {
            j->N9->trigger();
            j->N9->trigger();
            ui::SetSettingsUser(QStringLiteral("кто-то другой"));
            j->N9->trigger();
        });
        QCOMPARE(opened.size(), 3);
        QCOMPARE(opened[0].month, now.month);
        QCOMPARE(opened[1].month, other.month);
        QCOMPARE(opened[1].year, other.year);
        QCOMPARE(sizes[1], sizes[0] + QSize(40, 30));
        QCOMPARE(opened[2].month, now.month);  // another user's settings are his own
    }

    // An export's progress: the caption counts, "Отмена" in the progress box stops the export with a
    // refusal, and the caption reads "Excel" again however the export ended.
    void exportProgressCancels() {
        BareSheet w;
        QPushButton button(QStringLiteral("Excel"), &w);
        w.ShowExportProgress(&button, 0, 5);
        w.ShowExportProgress(&button, 2, 5);
        QCOMPARE(button.text(), QStringLiteral("Excel (2 из 5)"));
        auto* box = w.findChild<QProgressDialog*>();
        QVERIFY(box);
        box->cancel();
        bool refused = false;
        try {
            w.ShowExportProgress(&button, 3, 5);
        } catch (const db::Refused& e) {
            refused = e.text().startsWith(QStringLiteral("Выгрузка отменена"));
        }
        QVERIFY(refused);
        QCOMPARE(button.text(), QStringLiteral("Excel"));
        QVERIFY(!box->isVisible());
        // a new export starts a new count and ends on the plain caption
        w.ShowExportProgress(&button, 0, 2);
        w.ShowExportProgress(&button, 1, 2);
        QCOMPARE(button.text(), QStringLiteral("Excel (1 из 2)"));
        w.ShowExportProgress(&button, 2, 2);
        QCOMPARE(button.text(), QStringLiteral("Excel"));
    }

    // Money with grouped thousands and two decimals; dates alone; the status in words.
    void shownValues_data() {
        QTest::addColumn<QString>("raw");
        QTest::addColumn<QString>("money");
        const QString s(QChar(0x202F));
        QTest::newRow("integer") << "636" << "636,00";
        QTest::newRow("one decimal") << "4281.3" << "4" + s + "281,30";
        QTest::newRow("three decimals") << "44271.240" << "44" + s + "271,24";
        QTest::newRow("half away from zero") << "1203.745" << "1" + s + "203,75";
        QTest::newRow("millions, negative") << "-1234567.5" << "-1" + s + "234" + s + "567,50";
        QTest::newRow("zero") << "0" << "0,00";
        QTest::newRow("not a number") << "abc" << "abc";
    }
    void shownValues() {
        QFETCH(QString, raw);
        QFETCH(QString, money);
        QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
        QCOMPARE(ui::MoneyText(raw), money);
        QCOMPARE(ui::CellText(db::FieldValue(raw, db::FieldType::Decimal), ui::Shown::Money), money);
        QCOMPARE(ui::CellText(db::FieldValue(QDateTime(QDate(2026, 3, 7), QTime(14, 5)), db::FieldType::DateTime), ui::Shown::Date),
                 QStringLiteral("07.03.2026"));
        QCOMPARE(ui::CellText(db::FieldValue(QStringLiteral("ok"), db::FieldType::Text), ui::Shown::Status), QStringLiteral("да"));
        QCOMPARE(ui::CellText(db::FieldValue(QStringLiteral("no"), db::FieldType::Text), ui::Shown::Status), QStringLiteral("нет"));
        QLocale::setDefault(QLocale::c());
    }
};

QTEST_MAIN(TestDesk)
#include "test_desk.moc"
