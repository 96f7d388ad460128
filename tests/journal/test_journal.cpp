// Login, roles, the version check and the shift journal, through the real windows.
#include "../support/Fixture.h"
#include "../support/MessageScript.h"
#include "../support/Modals.h"
#include "../support/TestDb.h"
#include "windows/app/Unit23.h"
#include "windows/app/Unit6.h"
#include "db/Dataset.h"
#include "windows/journal/Unit1.h"
#include "windows/ui/DbGrid.h"
#include "windows/ui/Modal.h"

#include <QAction>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>
#include <functional>
#include <memory>

using testsupport::Fixture;
using testsupport::MessageScript;
using testsupport::TestDb;

namespace {
// The colour a widget is painted with at its top right corner, and whether its font is bold.
QColor Painted(QWidget* w) { return w->grab().toImage().pixelColor(w->width() - 1, 1); }
// The style sheet's font is applied only once the widget is polished, so reading the font before
// that could miss the bold.
bool Bold(QWidget* w) {
    w->ensurePolished();
    return w->font().bold();
}

// Plays the journal's part while the login shows it modally.
using ModalScript = testsupport::Modals;

// Pixels of the image inside the rectangle that are clearly of the colour (green or red text).
int PixelsOf(const QImage& img, const QRect& r, const QColor& c) {
    // QRect's bottom() and right() are inclusive, so every pixel of the cell's rectangle is
    // counted.
    int n = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) {
            const QColor p = img.pixelColor(x, y);
            // Only the green QColor(0, 128, 0) takes the green test; any other colour passed in is
            // judged by the red thresholds.
            if (c == QColor(0, 128, 0) ? (p.green() > 90 && p.red() < 60 && p.blue() < 60)
                                       : (p.red() > 180 && p.green() < 70 && p.blue() < 70))
                ++n;
        }
    return n;
}

// Ends the program's own database session from outside, as a server restart or a killed session does.
void KillProgramSession(const TestDb& db) {
    // The pid has to be read through the program's own connection; the kill is then sent over the
    // test's separate connection.
    db::Dataset pid(DataModule6->ADO_DB);
    pid.setSql(QStringLiteral("select pg_backend_pid() as p"));
    pid.open();
    // answers once the session has ended (false after 10 s)
    QCOMPARE(db.scalar(QStringLiteral("select pg_terminate_backend(%1, 10000)").arg(pid.field("p").asInt64())), QStringLiteral("1"));
}

// Returns the text of the ok column of one journal row, read straight from the database and not
// through the program.
QString RowStatus(const TestDb& db, int id) {
    return db.scalar(QStringLiteral("select ok from accounts_dep.smena where id=%1").arg(id));
}
}  // namespace

// Tests share one database and fixture, and each test opens its own journal, whose login window is
// the global Form23.
class TestJournal : public QObject {
    Q_OBJECT
    std::unique_ptr<TestDb> m_db;
    Fixture m_fx;

    // Opens a journal on the test database; the lambda lets QVERIFY return from itself on failure,
    // because QVERIFY cannot be used in a function returning a value.
    std::unique_ptr<TForm1> OpenJournal() {
        auto f = std::make_unique<TForm1>(m_db->args());
        [&] { QVERIFY(f->connected()); }();
        return f;
    }
    // Logs in with the word and shows the journal on the given date.
    std::unique_ptr<TForm1> LoginAt(const QString& word, const QDate& date) {
        auto f = OpenJournal();
        // The script must stay alive until Button1Click returns, since the login shows the journal
        // modally from inside that call.
        ModalScript modal;
        modal.onShow = [&](QDialog* d) {
            d->show();
            // The date change handler is called directly after setDate, so the shift queries are
            // re-read for that date before the test carries on.
            f->DateT->setDate(date);
            f->DateTChange();
        };
        // Form23 exists only after a journal has connected; with no connection it stays null.
        Form23->Edit1->setText(word);
        Form23->Button1Click();
        return f;
    }

private slots:
    void initTestCase() {
        m_db = std::make_unique<TestDb>();
        m_fx = Fixture::Create(*m_db);
    }
    void cleanupTestCase() { m_db.reset(); }

    // What each login word enables in the journal, and the hidden status it sets.
    void roles_data() {
        QTest::addColumn<QString>("word");
        // Добавить, Изменить, Удалить, Обновить, shift/day/date, grid, Справочники, Табель, and the hours list
        // with the painting and team pay (they write pay entries, hour records and sheet days)
        QTest::addColumn<QList<bool>>("expected");
        // Nine flags per row, one for each group below; the ninth also decides whether the three
        // windows of the hours list open.
        QTest::newRow("foremen") << "lunetra" << QList<bool>{true, false, false, true, true, true, false, false, true};
        QTest::newRow("planners") << "pelmor" << QList<bool>{false, false, false, false, false, false, false, false, false};
        QTest::newRow("warehouse") << "murvo" << QList<bool>{false, false, false, true, true, true, false, false, false};
        QTest::newRow("administrators 8 digits") << "63517280" << QList<bool>{true, true, true, true, true, true, true, true, true};
        QTest::newRow("administrators 4 digits") << "5836" << QList<bool>{true, true, true, true, true, true, true, true, true};
        // Blanks and tabs around the word are dropped, so this gets exactly the foremen's rights.
        QTest::newRow("trimmed word") << "  lunetra \t" << QList<bool>{true, false, false, true, true, true, false, false, true};
    }
    void roles() {
        QFETCH(QString, word);
        QFETCH(QList<bool>, expected);
        auto f = OpenJournal();
        ModalScript modal;
        MessageScript msgs;
        QStringList opened;  // the windows the journal's buttons showed
        modal.onShow = [&](QDialog* d) {
            // Any dialog other than the journal was opened by one of its buttons; it is recorded
            // as class and title and not shown, so it cannot block the test.
            if (d != f.get()) {
                opened << QString::fromLatin1(d->metaObject()->className()) + QLatin1Char(' ') + d->windowTitle();
                return;
            }
            QVERIFY(!Form23->isVisible());
            auto state = [&](QObject* o) {
                // a control is usable when the role allows it and its window is part of the program
                const bool on = qobject_cast<QWidget*>(o) ? qobject_cast<QWidget*>(o)->isEnabled()
                                                          : qobject_cast<QAction*>(o)->isEnabled();
                return on;
            };
            const QList<QList<QObject*>> groups = {
                {f->Button1}, {f->Button2}, {f->Button3}, {f->Button8},
                {f->RadioButton1, f->RadioButton2, f->RadioButton3, f->RadioButton4, f->CBox1, f->DateT},
                {f->DBGrid2}, {f->N2}, {f->N11}, {f->Button5, f->Button6, f->Button7}};
            for (int i = 0; i < groups.size(); ++i)
                for (QObject* o : groups[i]) {
                    // A control must be enabled only when the role allows it and IsAvailable also
                    // says yes; an enabled control that should be off fails as well.
                    const bool want = expected[i] && f->IsAvailable(o);
                    if (state(o) != want)
                        QFAIL(qPrintable(QStringLiteral("control %1 of group %2: enabled %3").arg(o->objectName()).arg(i).arg(state(o))));
                }
            // "Копия" follows "Добавить"; exit, reports and the other buttons stay for every role
            QCOMPARE(state(f->N21), state(f->Button1));
            QVERIFY(state(f->Button4) && state(f->N5) && state(f->N7));
            // the hours list, the painting operator's and the auxiliary worker's pay open where enabled
            f->Button5->click();
            f->Button6->click();
            f->Button7->click();
            QCOMPARE(opened, expected[8] ? (QStringList{QStringLiteral("TForm25 Хоз. работы (25)"),
                                                        QStringLiteral("TForm33 Оператор покраски (134)"),
                                                        QStringLiteral("TForm33 Подсобный рабочий (134)")})
                                         : QStringList());
            // All four shift queries carry the same hidden ok parameter for every role tested
            // here.
            for (int n = 1; n <= 4; ++n) QCOMPARE(DataModule6->SmenaQuery(n)->param("ok").toString(), QStringLiteral("ta"));
            QCOMPARE(f->SmenaNo, 1);
            // UserWord holds bytes, so it is decoded as UTF-8 and compared with the trimmed word.
            QCOMPARE(QString::fromUtf8(f->UserWord), word.trimmed());
        };
        Form23->Edit1->setText(word);
        Form23->Button1Click();
        // With the hours list enabled, the journal and its three windows make four modal shows;
        // otherwise the journal is the only one.
        QCOMPARE(int(modal.shown.size()), expected[8] ? 4 : 1);
        QVERIFY(msgs.shown().empty());
    }

    // The "Табель" menu opens each time sheet on the current month; the sheet by shifts on the
    // journal's month.
    void timeSheetMenu() {
        auto f = OpenJournal();
        ModalScript modal;
        QStringList opened;
        modal.onShow = [&](QDialog* d) {
            if (d == f.get()) {
                f->DateT->setDate(QDate(2025, 11, 20));
                // The eight menu items fire in order while the journal is shown, and each dialog
                // they open is recorded by the other branch of this lambda.
                for (QAction* item : {f->N9, f->N13, f->N20, f->N22, f->N18, f->N19, f->N17, f->N23}) {
                    QVERIFY(item->isEnabled());
                    item->trigger();
                }
                return;
            }
            const auto* months = d->findChild<QComboBox*>();
            // The month is the combo box index plus one, or 0 for a window without a combo box.
            opened << QString::fromLatin1(d->metaObject()->className()) + QLatin1Char(' ') + d->windowTitle() + QLatin1Char(' ') +
                          QString::number(months ? months->currentIndex() + 1 : 0);
        };
        Form23->Edit1->setText(QStringLiteral("5836"));
        Form23->Button1Click();
        // Every sheet but TForm19 opens on the month of the run, so the expected list depends on
        // today's date.
        const QString now = QString::number(QDate::currentDate().month());
        QCOMPARE(opened, (QStringList{QStringLiteral("TForm27 Табель сделка (27) ") + now, QStringLiteral("TForm19 Табель по времени 11"),
                                      QStringLiteral("TForm27 Табель хоз. работы (27) ") + now,
                                      QStringLiteral("TForm31 Табель по ном. гр. хоз. работы (31) ") + now,
                                      QStringLiteral("TForm27 Табель ср. сдельная (27) ") + now,
                                      QStringLiteral("TForm31 Табель по ном. гр. ср. сдельная (31) ") + now,
                                      QStringLiteral("TForm27 Общий табель (27) ") + now, QStringLiteral("TForm30 Общий табель ЗП (30) ") + now}));
    }

    // No database: the message, and neither the login nor any other window.
    void unreachableServerShowsNoLogin() {
        MessageScript msgs;
        // The connection goes through a socket directory that does not exist, so the connection
        // can never be made.
        TForm1 f({QStringLiteral("vemra_erp"), QStringLiteral("/nonexistent-socket-dir")});
        QVERIFY(!f.connected());
        QCOMPARE(Form23, nullptr);
        QVERIFY(!f.isVisible());
        QCOMPARE(msgs.shown().size(), size_t(1));
        QCOMPARE(msgs.shown()[0].text.section(QLatin1Char('\n'), 0, 0), QStringLiteral("Подключение к БД отсутсвует!!!"));
        // The current shift dataset is still set to Smena1 even though nothing was connected.
        QCOMPARE(f.CurSmena, DataModule6->Smena1);
    }

    void wrongWordsRefused_data() {
        QTest::addColumn<QString>("word");
        QTest::newRow("capitalised") << "Lunetra";
        QTest::newRow("empty") << "";
        QTest::newRow("blanks only") << "   ";
        // A prefix of a valid word is refused, and so is a word that differs only in case.
        QTest::newRow("part of a word") << "583";
    }
    void wrongWordsRefused() {
        QFETCH(QString, word);
        auto f = OpenJournal();
        ModalScript modal;
        MessageScript msgs;
        Form23->Edit1->setText(word);
        Form23->Button1Click();
        QCOMPARE(int(modal.shown.size()), 0);
        QCOMPARE(msgs.shown().size(), size_t(1));
        QCOMPARE(msgs.shown()[0].text, QStringLiteral("Введены неверные данные."));
        QCOMPARE(msgs.shown()[0].caption, QStringLiteral("Ошибка"));
        QCOMPARE(msgs.shown()[0].flags, 16);
        // A refused login leaves the journal's menu item disabled.
        QVERIFY(!f->N11->isEnabled());
        // another try with the right word goes in
        Form23->Edit1->setText(QStringLiteral("5836"));
        Form23->Button1Click();
        // The retry shows the journal exactly once, and only then does the menu item become
        // enabled.
        QCOMPARE(int(modal.shown.size()), 1);
        QVERIFY(f->N11->isEnabled());
    }

    void versionCheck_data() {
        QTest::addColumn<int>("dbDate");
        QTest::addColumn<int>("dbTime");
        QTest::addColumn<int>("buildDate");
        QTest::addColumn<int>("buildTime");
        QTest::addColumn<bool>("refused");
        QTest::addColumn<bool>("written");
        // Dates are yyyymmdd numbers and times are seconds since midnight; a database stamp later
        // than the build refuses the program, an earlier one is raised to the build's stamp, and
        // an equal one is left alone.
        QTest::newRow("equal: no write") << 20260305 << 3600 << 20260305 << 3600 << false << false;
        QTest::newRow("database one second newer") << 20260305 << 3601 << 20260305 << 3600 << true << false;
        // The date is compared before the time: 20260306 at 0 s is later than 20260305 at 86399 s,
        // so the program is refused.
        QTest::newRow("database a day newer, earlier time") << 20260306 << 0 << 20260305 << 86399 << true << false;
        QTest::newRow("database older: raised") << 20260305 << 3599 << 20260305 << 3600 << false << true;
        // As plain numbers, 20251231 is below 20260105, so the database stamp is the older one and
        // gets raised.
        QTest::newRow("single-digit month and day sort before December") << 20251231 << 86399 << 20260105 << 0 << false << true;
    }
    void versionCheck() {
        QFETCH(int, dbDate);
        QFETCH(int, dbTime);
        QFETCH(int, buildDate);
        QFETCH(int, buildTime);
        QFETCH(bool, refused);
        QFETCH(bool, written);
        m_db->exec(QStringLiteral("update accounts_dep.ver set d=%1, t=%2, delim=','").arg(dbDate).arg(dbTime));
        // Any update of the row gives it a new xmin, so a changed xmin shows that the program
        // wrote the row even when the values stay the same.
        const QString xminBefore = m_db->scalar(QStringLiteral("select xmin::text from accounts_dep.ver"));
        auto f = OpenJournal();
        MessageScript msgs;
        // The build stamp is set before FormActivate runs the check, so each row tests its own
        // build.
        Form23->Stamp = {buildDate, buildTime};
        Form23->FormActivate();
        QCOMPARE(Form23->Terminated, refused);
        // The timer runs exactly when the program is refused.
        QCOMPARE(Form23->Timer1->isActive(), refused);
        QCOMPARE(msgs.shown().size(), size_t(refused ? 1 : 0));
        if (refused) {
            QCOMPARE(msgs.shown()[0].text, QStringLiteral("Версия программы не соответсвует БД! Запустите программу через 5 мин."));
            QCOMPARE(msgs.shown()[0].flags, 16);
        }
        const QString dt = m_db->scalar(QStringLiteral("select d || '.' || t from accounts_dep.ver"));
        QCOMPARE(dt, written ? QStringLiteral("%1.%2").arg(buildDate).arg(buildTime) : QStringLiteral("%1.%2").arg(dbDate).arg(dbTime));
        QCOMPARE(m_db->scalar(QStringLiteral("select xmin::text from accounts_dep.ver")) != xminBefore, written);
        if (!refused) QCOMPARE(DataModule6->DecimalSep, QStringLiteral(","));  // a refused program ends
        QCOMPARE(Form23->windowTitle(), QStringLiteral("Авторизация (build: %1.%2)").arg(buildDate).arg(buildTime));
        QCOMPARE(f->BuildDate, buildDate);
        // Puts back the zero stamp and '.' separator for the tests that follow.
        m_db->exec(QStringLiteral("update accounts_dep.ver set d=0, t=0, delim='.'"));
    }

    // Right after login every view shows its own entries when it is selected, without "Обновить".
    void everyViewShowsItsEntries() {
        // Shift n gets n entries for today, so each view's row count names the shift it shows.
        m_db->exec(QStringLiteral("delete from accounts_dep.smena"));
        const QDate today = QDate::currentDate();
        for (int shift = 1; shift <= 4; ++shift)
            for (int n = 0; n < shift; ++n) m_fx.addEntry(*m_db, m_fx.ivanov, today, shift, 1 + n, 0, 1, 1);
        auto f = OpenJournal();
        ModalScript modal;
        modal.onShow = [](QDialog* d) { d->show(); };
        Form23->Edit1->setText(QStringLiteral("lunetra"));
        Form23->Button1Click();
        QRadioButton* views[] = {f->RadioButton1, f->RadioButton2, f->RadioButton3, f->RadioButton4};
        // Every view is switched to without a refresh in between, and view 1 is entered last after
        // it has been left.
        for (int shift : {2, 4, 3, 1}) {
            views[shift - 1]->setChecked(true);
            QCOMPARE(f->DBGrid2->model()->rowCount(), shift);
        }
    }

    // The selected row keeps its status colour: the row just accepted shows green at once.
    void selectedRowShowsItsStatusColour() {
        const QDate day(2026, 4, 7);
        m_db->exec(QStringLiteral("delete from accounts_dep.smena"));
        m_fx.addEntry(*m_db, m_fx.ivanov, day, 1, 1, 0, 1, 1);
        const int id = m_fx.addEntry(*m_db, m_fx.petrov, day, 1, 1, 0, 1, 1);
        auto f = LoginAt(QStringLiteral("5836"), day);
        // A fixed size makes the grabbed viewport and the cell rectangle come from a known layout.
        f->resize(1120, 640);
        QVERIFY(DataModule6->Smena1->locate("id", id));
        // the status cell of the row, taken anew after each re-read (an index does not outlive a reset)
        const auto status = [&] { return f->DBGrid2->model()->index(DataModule6->Smena1->recNo() - 1, 10); };
        QVERIFY(f->DBGrid2->selectionModel()->isRowSelected(status().row(), {}));
        const auto painted = [&](const QColor& c) {
            return PixelsOf(f->DBGrid2->viewport()->grab().toImage(), f->DBGrid2->visualRect(status()), c);
        };
        // More than five pixels are required, so that a few antialiased pixels do not count as
        // text.
        QVERIFY(painted(QColor(255, 0, 0)) > 5);  // "no" in red
        // The double click turns this row's status from no to ok, and the list is read again.
        f->DBGrid2DblClick();
        QCOMPARE(RowStatus(*m_db, id), QStringLiteral("ok"));
        QVERIFY(f->DBGrid2->selectionModel()->isRowSelected(status().row(), {}));
        QVERIFY(painted(QColor(0, 128, 0)) > 5);  // "ok" in green on the selection
        QCOMPARE(painted(QColor(255, 0, 0)), 0);
    }

    // A date moved in the calendar takes effect when the calendar closes, also with Esc.
    void calendarClosedWithEscape() {
        auto f = LoginAt(QStringLiteral("5836"), QDate(2026, 12, 14));  // a Monday
        // a click on the arrow opens the calendar
        QTest::mouseClick(f->DateT, Qt::LeftButton, {}, QPoint(f->DateT->width() - 6, f->DateT->height() / 2));
        QWidget* popup = f->DateT->calendarWidget()->window();
        QTRY_VERIFY(popup->isVisible());
        f->DateT->setDate(QDate(2026, 12, 12));  // moved with the keys to a Saturday
        QTest::keyClick(f->DateT->calendarWidget(), Qt::Key_Escape);
        // QTRY waits for the event loop, because the closing of the popup and the re-read come as
        // events.
        QTRY_COMPARE(DataModule6->Smena1->param("data").toDate(), QDate(2026, 12, 12));
        QVERIFY(f->CBox1->isChecked());
        // The date reaches the other shift queries as well, not only the one on view.
        QCOMPARE(DataModule6->Smena3->param("data").toDate(), QDate(2026, 12, 12));
    }

    // A lost connection: the action says so in Russian and the list keeps its rows; the next action
    // connects again and works. A date change that met the loss leaves the date box on the list's day.
    void lostConnectionKeepsTheList() {
        const QDate day(2026, 4, 7);
        m_db->exec(QStringLiteral("delete from accounts_dep.smena"));
        m_fx.addEntry(*m_db, m_fx.ivanov, day, 1, 1, 0, 1, 1);
        m_fx.addEntry(*m_db, m_fx.petrov, day, 1, 1, 0, 1, 1);
        auto f = LoginAt(QStringLiteral("5836"), day);
        QCOMPARE(f->DBGrid2->model()->rowCount(), 2);
        // The reconnect count is taken before the kill, so the check below counts only the
        // reconnect this test caused.
        const int before = DataModule6->ADO_DB.reconnects();
        MessageScript msgs;
        KillProgramSession(*m_db);
        // Button8 is the refresh button; the first call after the kill meets the dead session.
        f->Button8Click();
        QCOMPARE(msgs.shown().size(), size_t(1));
        QVERIFY2(msgs.shown()[0].text.startsWith(QStringLiteral("Связь с сервером базы данных потеряна")), qPrintable(msgs.shown()[0].text));
        QCOMPARE(msgs.shown()[0].flags, 16);
        QCOMPARE(f->DBGrid2->model()->rowCount(), 2);
        // Added while the program is disconnected, so the third row can appear only if the next
        // refresh connects again.
        m_fx.addEntry(*m_db, m_fx.ivanov, day, 1, 2, 0, 1, 1);
        f->Button8Click();
        QCOMPARE(msgs.shown().size(), size_t(1));
        QCOMPARE(f->DBGrid2->model()->rowCount(), 3);
        // Exactly one reconnect: the failed refresh did not count one, and the working refresh
        // did.
        QCOMPARE(DataModule6->ADO_DB.reconnects(), before + 1);

        KillProgramSession(*m_db);
        f->DateT->setDate(day.addDays(1));
        f->DateTChange();
        QCOMPARE(msgs.shown().size(), size_t(2));
        // The failed change sets the date box back to the list's day, and the query parameter and
        // the rows stay as they were.
        QCOMPARE(f->DateT->date(), day);
        QCOMPARE(DataModule6->Smena1->param("data").toDate(), day);
        QCOMPARE(f->DBGrid2->model()->rowCount(), 3);
        f->DateT->setDate(day.addDays(1));
        f->DateTChange();
        QCOMPARE(msgs.shown().size(), size_t(2));
        // The second change reconnects with no new message, and the next day has no entries.
        QCOMPARE(f->DBGrid2->model()->rowCount(), 0);
    }

    // When the version cannot be checked the program refuses to go on; an empty version table gets
    // the program's stamp instead of switching the check off.
    void versionGate_data() {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QString>("undo");
        QTest::addColumn<bool>("refused");
        // Each row is a setup statement and the statement that undoes it; the undo runs before any
        // assertion, so a failing check cannot leave the table broken for the tests that follow.
        QTest::newRow("no version table") << "alter table accounts_dep.ver rename to ver_gone"
                                          << "alter table accounts_dep.ver_gone rename to ver" << true;
        QTest::newRow("no right to read it") << "revoke all on accounts_dep.ver from sys"
                                             << "grant all on accounts_dep.ver to sys" << true;
        QTest::newRow("empty table") << "delete from accounts_dep.ver" << "" << false;
        // The row already holds the build's stamp, so nothing has to be inserted and the missing
        // insert right never comes into play.
        QTest::newRow("a row, and no right to add one") << "revoke insert on accounts_dep.ver from sys; update accounts_dep.ver set d=20260305, t=3600"
                                                        << "grant insert on accounts_dep.ver to sys" << false;
    }
    void versionGate() {
        QFETCH(QString, setup);
        QFETCH(QString, undo);
        QFETCH(bool, refused);
        m_db->exec(setup);
        auto f = OpenJournal();
        MessageScript msgs;
        Form23->Stamp = {20260305, 3600};
        Form23->FormActivate();
        if (!undo.isEmpty()) m_db->exec(undo);
        QCOMPARE(Form23->Terminated, refused);
        QCOMPARE(Form23->Timer1->isActive(), refused);
        QCOMPARE(msgs.shown().size(), size_t(refused ? 1 : 0));
        if (refused) {
            QCOMPARE(msgs.shown()[0].text.section(QLatin1Char('\n'), 0, 0),
                     QStringLiteral("Не удалось проверить версию программы по базе данных, работа невозможна."));
            QCOMPARE(msgs.shown()[0].flags, 16);
        } else {
            QCOMPARE(m_db->scalar(QStringLiteral("select d || '.' || t || '.' || delim from accounts_dep.ver")),
                     QStringLiteral("20260305.3600.."));
            QCOMPARE(m_db->scalar(QStringLiteral("select count(*) from accounts_dep.ver")), QStringLiteral("1"));
        }
        // Rebuilds the single zero row whatever the case left behind.
        m_db->exec(QStringLiteral("delete from accounts_dep.ver; insert into accounts_dep.ver(d, t, delim) values (0, 0, '.')"));
    }

    void buildStampIsADateAndATime() {
        const app::BuildStamp s = app::ProgramBuildStamp();
        // The stamp splits into year, month and day that must form a real date, and the time must
        // lie within one day's seconds.
        QVERIFY(QDate(s.date / 10000, s.date / 100 % 100, s.date % 100).isValid());
        QVERIFY(s.time >= 0 && s.time < 86400);
    }

    void acceptanceToggle_data() {
        QTest::addColumn<QString>("word");
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        // Values other than ok and да become ok, those two become no, and the foremen's word
        // changes nothing.
        QTest::newRow("no becomes ok") << "5836" << "no" << "ok";
        QTest::newRow("empty becomes ok") << "murvo" << "" << "ok";
        QTest::newRow("other becomes ok") << "5836" << "xx" << "ok";
        QTest::newRow("ok becomes no") << "murvo" << "ok" << "no";
        QTest::newRow("да becomes no") << "63517280" << "да" << "no";
        QTest::newRow("foremen change nothing") << "lunetra" << "no" << "no";
    }
    void acceptanceToggle() {
        QFETCH(QString, word);
        QFETCH(QString, before);
        QFETCH(QString, after);
        const QDate day(2026, 4, 7);
        m_db->exec(QStringLiteral("delete from accounts_dep.smena"));
        m_fx.addEntry(*m_db, m_fx.ivanov, day, 2, 1, 0, 1, 1);
        // The last argument sets the row's starting status; the other entry is there so that the
        // list has more than one row.
        const int id = m_fx.addEntry(*m_db, m_fx.petrov, day, 2, 1, 0, 1, 1, before);
        auto f = LoginAt(word, day);
        f->RadioButton2->setChecked(true);
        QCOMPARE(f->SmenaNo, 2);
        QCOMPARE(f->DBGrid2->dataset(), DataModule6->Smena2);
        QVERIFY(DataModule6->Smena2->locate("id", id));
        const int recNo = DataModule6->Smena2->recNo();
        f->DBGrid2DblClick();
        QCOMPARE(RowStatus(*m_db, id), after);
        // After the reread the dataset is placed back on the clicked row, not on the first.
        QCOMPARE(DataModule6->Smena2->recNo(), recNo);  // back on the same row after the reread
        QCOMPARE(DataModule6->Smena2->field("ok").asString(), after);
        // the status column: bold, green when accepted, red otherwise
        const QModelIndex cell = f->DBGrid2->model()->index(recNo - 1, 10);
        QCOMPARE(cell.data(Qt::ForegroundRole).value<QColor>(), after == "ok" ? QColor(0, 128, 0) : QColor(255, 0, 0));
        QVERIFY(cell.data(Qt::FontRole).value<QFont>().bold());
    }

    void deleteRewritesOnlyThatDay() {
        const QDate day(2026, 4, 7);
        // Both tables are emptied, so the hour sheet holds only the two rows inserted below.
        m_db->exec(QStringLiteral("delete from accounts_dep.smena; delete from accounts_dep.h_tabel;"));
        const int single = m_fx.addEntry(*m_db, m_fx.ivanov, day, 1, 5, 0, 1, 8);
        const int first = m_fx.addEntry(*m_db, m_fx.petrov, day, 1, 5, 0, 1, 3);
        m_fx.addEntry(*m_db, m_fx.petrov, day, 1, 6, 0, 1, 4);
        // The entries fall on April 7, so d7 is that day's cell: the first worker's 8 and the
        // second worker's 7, which is 3 plus 4 from the second worker's two entries.
        m_db->exec(QStringLiteral("insert into accounts_dep.h_tabel(w_id, smena, month, year, d6, d7, d8) values"
                                  "(%1, 1, 4, 2026, 11, 8, 10), (%2, 1, 4, 2026, 2, 7, 9)").arg(m_fx.ivanov).arg(m_fx.petrov));
        auto f = LoginAt(QStringLiteral("5836"), day);
        db::Dataset* q = DataModule6->Smena1;
        QCOMPARE(q->recordCount(), 3);
        MessageScript msgs;

        // "No": nothing changes, the list is read again
        QVERIFY(q->locate("id", single));
        msgs.answer(app::IDNO);
        f->Button3Click();
        // the question names the entry
        QCOMPARE(msgs.shown().back().text, QStringLiteral("Удалить запись?\n\nИванов И.И., РК-500, Сварка, кол-во 5"));
        QCOMPARE(msgs.shown().back().caption, QStringLiteral("Удаление"));
        // The answer is taken from the script, so the flags prove what the question offers and not
        // what it returns.
        QCOMPARE(msgs.shown().back().flags, app::MB_YESNO | app::MB_ICONQUESTION | app::MB_DEFBUTTON2);  // "Нет" the default
        QCOMPARE(q->recordCount(), 3);

        // the worker's last entry of the day: only that day's cell is cleared
        QVERIFY(q->locate("id", single));
        msgs.answer(app::IDYES);
        f->Button3Click();
        QCOMPARE(q->recordCount(), 2);
        // An emptied cell reads as NULL, shown here as '-', while days 6 and 8 keep 11 and 10.
        QCOMPARE(m_db->scalar(QStringLiteral("select coalesce(d6::text,'-')||'/'||coalesce(d7::text,'-')||'/'||coalesce(d8::text,'-') "
                                             "from accounts_dep.h_tabel where w_id=%1").arg(m_fx.ivanov)),
                 QStringLiteral("11/-/10"));

        // one of several: the day holds the hours that remain
        QVERIFY(q->locate("id", first));
        msgs.answer(app::IDYES);
        f->Button3Click();
        // After the 3-hour entry goes, day 7 holds the 4 hours of the entry left, and the other
        // days stay at 2 and 9.
        QCOMPARE(m_db->scalar(QStringLiteral("select d6||'/'||d7||'/'||d8 from accounts_dep.h_tabel where w_id=%1").arg(m_fx.petrov)),
                 QStringLiteral("2/4/9"));
        QCOMPARE(m_db->scalar(QStringLiteral("select count(*) from accounts_dep.smena")), QStringLiteral("1"));
    }

    void dayOffFollowsTheWeekday() {
        auto f = LoginAt(QStringLiteral("5836"), QDate(2026, 12, 12));  // a Saturday
        // A Saturday ticks the day-off box by itself, and its label is red and bold.
        QVERIFY(f->CBox1->isChecked());
        QCOMPARE(Painted(f->CBox1), QColor(255, 0, 0));
        QVERIFY(Bold(f->CBox1));
        f->DateT->setDate(QDate(2026, 12, 13));  // Sunday
        f->DateTChange();
        QVERIFY(f->CBox1->isChecked());
        f->DateT->setDate(QDate(2026, 12, 14));  // Monday
        f->DateTChange();
        QVERIFY(!f->CBox1->isChecked());
        // A working day unticks it and drops both the bold and the red.
        QVERIFY(!Bold(f->CBox1));
        QVERIFY(Painted(f->CBox1) != QColor(255, 0, 0));
        f->CBox1->setChecked(true);  // set by hand: stays until the date changes
        f->Button8Click();
        QVERIFY(f->CBox1->isChecked());
        f->DateT->setDate(QDate(2026, 12, 15));
        // Return in the date edit runs the date change, which unticks the box set by hand, and the
        // query gets the new date.
        QTest::keyClick(f->DateT, Qt::Key_Return);  // Enter in the picker changes the date
        QVERIFY(!f->CBox1->isChecked());
        QCOMPARE(DataModule6->Smena1->param("data").toDate(), QDate(2026, 12, 15));
    }

    void shiftViewStyle() {
        auto f = LoginAt(QStringLiteral("5836"), QDate(2026, 4, 7));
        // The selected view's button is bold and green; the button left behind loses both.
        QVERIFY(Bold(f->RadioButton1));
        QCOMPARE(Painted(f->RadioButton1), QColor(0, 128, 0));
        f->RadioButton4->setChecked(true);
        QCOMPARE(f->SmenaNo, 4);
        QVERIFY(Bold(f->RadioButton4));
        QCOMPARE(Painted(f->RadioButton4), QColor(0, 128, 0));
        QVERIFY(!Bold(f->RadioButton1));
        QVERIFY(Painted(f->RadioButton1) != QColor(0, 128, 0));
        // The grid shows the selected shift's dataset.
        QCOMPARE(f->DBGrid2->dataset(), DataModule6->Smena4);
    }
};

QTEST_MAIN(TestJournal)
#include "test_journal.moc"
