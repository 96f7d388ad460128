// The road of one entry through the real windows: login, the editor with its pickers, the journal,
// the time sheet, acceptance; and the editor's refusals and its team panel.
#include "../support/Fixture.h"
#include "../support/JournalLogin.h"
#include "../support/MessageScript.h"
#include "../support/TestDb.h"
#include "../support/Windows.h"
#include "windows/app/Unit23.h"
#include "windows/app/Unit6.h"
#include "windows/journal/Unit1.h"
#include "windows/journal/Unit11.h"
#include "windows/refbooks/Unit132.h"
#include "windows/refbooks/Unit4.h"
#include "windows/refbooks/Unit5.h"
#include "windows/ui/DbGrid.h"
#include "windows/ui/Modal.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>
#include <functional>
#include <memory>

using testsupport::Fixture;
using testsupport::MessageScript;
using testsupport::TestDb;
using testsupport::Windows;

namespace {
// 7 March 2026 is a Saturday, and the tests treat it as a day off. 6 March is a Friday, 8 March a
// Sunday, 9 March a Monday and 10 March a Tuesday.
const QDate kSaturday(2026, 3, 7);
}  // namespace

// Each slot drives the real windows through scripts in Windows::scripts, keyed by form class name.
// A script runs when a window of that class is shown. So a test must register every script before
// the call that opens the window, and a window with no script gets no scripted input.
class TestEditor : public QObject {
    Q_OBJECT
    std::unique_ptr<TestDb> m_db;
    // Rebuilt for each test by init. It supplies the worker, product and operation ids that the
    // scripts locate and the SQL checks filter on.
    Fixture m_fx;

    // Reads one value as text straight from the test database, so the checks see what the windows
    // actually committed, not what they display.
    QString Q(const QString& sql) const { return m_db->scalar(sql); }

    // The journal after login with the word, on the date and shift view given.
    std::unique_ptr<TForm1> Journal(Windows& w, const QString& word, const QDate& date, int view,
                                    const std::function<void(TForm1*)>& inJournal) {
        // The callback runs while the journal is open, and the editor scripts fire from the
        // buttons it presses. The returned pointer owns the journal window; a test keeps it until
        // reset, or until the end of scope.
        return testsupport::OpenJournal(w, m_db->args(), word, date, view, inJournal);
    }
    // Scripts the two pickers to choose the worker and the operation.
    void PickWith(Windows& w, qint64 worker, qint64 oper) {
        // The worker picker finds the row by id and confirms with Button2. If the id is not in the
        // grid, QVERIFY returns from the lambda before the click, and the test fails.
        w.scripts["TForm5"] = [worker] {
            QVERIFY(Form5->DBGrid1->dataset()->locate("id", worker));
            Form5->Button2Click();
        };
        // Same as the worker picker, but the operation list is searched by operation id.
        w.scripts["TForm4"] = [oper] {
            QVERIFY(Form4->DBGrid1->dataset()->locate("id", oper));
            Form4->Button2Click();
        };
    }

    // Scripts the workers list (mode 11) and the hours dialog to hand back a team member; counts
    // how often the hours were asked.
    void MemberWith(Windows& w, qint64 worker, const QString& hours, int* asked = nullptr) {
        // This overwrites any TForm5 script set by PickWith. The same workers window is then used
        // to choose a helper, as teamEntry does from inside the editor.
        w.scripts["TForm5"] = [worker] {
            QVERIFY(Form5->DBGrid1->dataset()->locate("id", worker));
            Form5->Button2Click();
        };
        // Counting is optional: with a null pointer the dialog still answers, only nothing is
        // counted.
        w.scripts["TForm132"] = [hours, asked] {
            if (asked) ++*asked;
            Form132->Edit1->setText(hours);
            Form132->Button1Click();
        };
    }

private slots:
    // Runs before every slot, so each test starts on a new database and fixture. No trigger or row
    // from an earlier test is left behind.
    void init() {
        m_db = std::make_unique<TestDb>();
        m_fx = Fixture::Create(*m_db);
    }
    // Drops the database after each slot, so windows still alive at that point would outlive it.
    void cleanup() { m_db.reset(); }

    // The journal is opened twice on one day and shift 3. First the foreman word saves the entry
    // but is refused acceptance. Then the admin word accepts it with the same double-click.
    void roadOfOneEntry() {
        Windows w;
        MessageScript msgs;
        // The picker scripts must exist before the journal opens, because Button3 and Button4 in
        // the editor open the pickers synchronously.
        PickWith(w, m_fx.ivanov, m_fx.oper);
        w.scripts["TForm11"] = [&] {
            QCOMPARE(Form11->windowTitle(), QStringLiteral("Заведение новой позиции (11)"));
            QCOMPARE(Form11->DTimeP->date(), kSaturday);
            Form11->Button3Click();
            QCOMPARE(Form11->Edit1->text(), QStringLiteral("Иванов И.И."));
            Form11->Button4Click();
            QCOMPARE(Form11->Edit2->text(), QStringLiteral("РК-500; Сварка; Готовая продукция"));
            QVERIFY(!Form11->Edit5->isEnabled());  // not a painting kind
            Form11->Edit3->setText("10");
            Form11->Edit4->setText("2");
            Form11->Edit6->setText("8");
            Form11->Edit6Exit();
            // The price is worked from the base 1.255: doubled for a day off gives 2.51, and × 1.2
            // for shift 3 gives 3.012.
            QCOMPARE(Form11->Edit7->text(), QStringLiteral("3.012"));  // 1.255 × 2 (day off) × 1.2 (shift 3)
            QCOMPARE(Form11->Edit8->text(), QStringLiteral("1.255"));
            // Edit9 is 10 pieces × 3.012 = 30.12. It uses the full quantity, not the 8 good ones.
            QCOMPARE(Form11->Edit9->text(), QStringLiteral("30.12"));
            Form11->Button1Click();
            QVERIFY(!Form11->Button1->isEnabled());  // saved: the entry is locked, the team panel opens
            QVERIFY(Form11->CheckBox1->isEnabled());
        };
        // The foreman word opens the journal. The day-off box is expected to be ticked already for
        // a Saturday.
        auto foreman = Journal(w, QStringLiteral("lunetra"), kSaturday, 3, [&](TForm1* j) {
            QVERIFY(j->CBox1->isChecked());
            j->Button1Click();
            db::Dataset* q = DataModule6->Smena3;
            QCOMPARE(q->recordCount(), 1);
            QCOMPARE(q->field("fio").asString(), QStringLiteral("Иванов И.И."));
            QCOMPARE(q->field("ok").asString(), QStringLiteral("no"));
            // The journal amount uses good pieces only: 8 × 3.012 = 24.096, shown as 24.1.
            QCOMPARE(q->field("summa").asFloat(), 24.1);  // (10 − 2) × 3.012
            j->DBGrid2DblClick();                          // a foreman cannot accept
            QCOMPARE(Q("select ok from accounts_dep.smena"), QStringLiteral("no"));
        });
        // No message box appeared anywhere in the foreman's session.
        QVERIFY(msgs.shown().empty());
        QCOMPARE(Q("select cena||'/'||kol_vo||'/'||brak||'/'||time||'/'||smena||'/'||data from accounts_dep.smena"),
                 QStringLiteral("3.012/10/2/8/3/2026-03-07"));
        // Day 7 of the worker's shift-3 row for March 2026 holds the 8 hours typed in the editor.
        QCOMPARE(Q(QStringLiteral("select d7 from accounts_dep.h_tabel where w_id=%1 and smena=3 and month=3 and year=2026").arg(m_fx.ivanov)),
                 QStringLiteral("8"));
        // Ends the foreman's journal before the admin opens a second one on a new Windows.
        foreman.reset();

        // No scripts are registered here, so the admin's double-click does not go through any
        // scripted editor.
        Windows w2;
        auto admin = Journal(w2, QStringLiteral("5836"), kSaturday, 3, [&](TForm1* j) {
            QCOMPARE(DataModule6->Smena3->recordCount(), 1);
            j->DBGrid2DblClick();
        });
        // The same double-click that changed nothing for the foreman accepts the entry for the
        // admin.
        QCOMPARE(Q("select ok from accounts_dep.smena"), QStringLiteral("ok"));
    }

    void refusals() {
        Windows w;
        MessageScript msgs;
        // Adds a painting kind with one operation on the fixture product and a norm priced 2.
        // Picking that operation enables the colour field.
        m_db->exec(QStringLiteral("insert into accounts_dep.vid_oper(vid) values ('Покраска');"
                                  "insert into accounts_dep.oper(vid, naimen, i_id) select id, 1, %1 from accounts_dep.vid_oper where vid='Покраска';"
                                  "insert into accounts_dep.norm(o_id, norma, price, prize) select o.id, 1, 2, 0 from accounts_dep.oper o "
                                  "join accounts_dep.vid_oper v on v.id=o.vid where v.vid='Покраска';").arg(m_fx.product));
        const QString paint = Q("select o.id from accounts_dep.oper o join accounts_dep.vid_oper v on v.id=o.vid where v.vid='Покраска'");
        PickWith(w, m_fx.petrov, paint.toLongLong());
        w.scripts["TForm11"] = [&] {
            Form11->Button3Click();
            Form11->Button4Click();
            QVERIFY(Form11->Edit5->isEnabled());  // painting kind: the colour is asked
            Form11->Edit3->setText("5");
            // The quantity is filled and the colour is empty, which gives the first refusal.
            Form11->Button1Click();                // the colour box is empty
            QCOMPARE(msgs.shown().back().text, QStringLiteral("Все поля должны быть заполнены!"));
            Form11->Edit5->setText("3");
            Form11->Edit3->clear();                // an empty quantity
            // The colour is now filled but the quantity empty, which gives a second refusal. The
            // count of 2 shows both were reported and nothing reached the table.
            Form11->Button1Click();
            QCOMPARE(msgs.shown().size(), size_t(2));
            QCOMPARE(Q("select count(*) from accounts_dep.smena"), QStringLiteral("0"));
            Form11->Edit3->setText("5");
            Form11->Button1Click();
            QCOMPARE(Q("select color from accounts_dep.smena"), QStringLiteral("3"));
            // "Новый" and the same combination again: a duplicate, nothing written
            Form11->Button8Click();
            QVERIFY(Form11->Button1->isEnabled());
            Form11->Button3Click();
            Form11->Button4Click();
            Form11->Edit3->setText("7");
            Form11->Edit5->setText("3");
            // Same worker, operation, day, shift and colour 3, but quantity 7. It is refused as a
            // duplicate, so the quantity is not part of what makes an entry unique.
            Form11->Button1Click();
            QCOMPARE(msgs.shown().back().text, QStringLiteral("Позиция с такими параметрами уже заведена!"));
            QVERIFY(Form11->Button1->isEnabled());  // the editor stays as it was
            QCOMPARE(Q("select count(*) from accounts_dep.smena"), QStringLiteral("1"));
        };
        auto j = Journal(w, QStringLiteral("5836"), QDate(2026, 3, 9), 1, [](TForm1* f) { f->Button1Click(); });
    }

    // Copy of an unchanged entry is a duplicate; change keeps the status.
    void copyAndChange() {
        // The stored entry has shift 2, quantity 4, no defects, price 1.5, 6 hours and status
        // "ok". The copy script checks that these values appear in the editor.
        const int id = m_fx.addEntry(*m_db, m_fx.ivanov, QDate(2026, 3, 9), 2, 4, 0, 1.5, 6, QStringLiteral("ok"));
        Windows w;
        MessageScript msgs;
        w.scripts["TForm11"] = [&] {
            QCOMPARE(Form11->Edit1->text(), QStringLiteral("Иванов И.И."));
            QCOMPARE(Form11->Edit3->text(), QStringLiteral("4"));
            QCOMPARE(Form11->Edit6->text(), QStringLiteral("6"));
            QCOMPARE(Form11->Edit7->text(), QStringLiteral("1.5"));
            Form11->Button1Click();
        };
        auto j = Journal(w, QStringLiteral("5836"), QDate(2026, 3, 9), 2, [&](TForm1* f) {
            // Copy opens the editor with the stored values, and the script saves them unchanged,
            // which is refused as a duplicate. A Tag of 0 afterwards is the state the test expects
            // once the duplicate copy is not written.
            f->N21Click();  // copy, unchanged
            QCOMPARE(msgs.shown().size(), size_t(1));
            QCOMPARE(msgs.shown().back().text, QStringLiteral("Позиция с такими параметрами уже заведена!"));
            QCOMPARE(Form11->Tag, 0);
            // Re-registered before Button2Click so the change opens with its own script. The
            // copy's script would only resave unchanged values.
            w.scripts["TForm11"] = [&] {
                QCOMPARE(Form11->windowTitle(), QStringLiteral("Изменение данных о позиции (11)"));
                Form11->Edit3->setText("9");
                Form11->Button1Click();
            };
            f->Button2Click();  // change
        });
        // The quantity changes to 9, the accepted status stays, and no second row appears.
        QCOMPARE(Q(QStringLiteral("select kol_vo||'/'||ok from accounts_dep.smena where id=%1").arg(id)), QStringLiteral("9/ok"));
        QCOMPARE(Q("select count(*) from accounts_dep.smena"), QStringLiteral("1"));
    }

    // The piece price follows the entry's own day: the journal's box for the journal's day, the calendar
    // for any other; picked on one day and moved to another, the price moves with it (base 1.255, view 1).
    void priceFollowsTheEntrysDate_data() {
        QTest::addColumn<QDate>("journalDay");
        QTest::addColumn<bool>("box");
        QTest::addColumn<QDate>("entryDay");
        QTest::addColumn<QString>("picked");
        QTest::addColumn<QString>("saved");
        // Columns: the journal day and its box, the date given in the editor, the price shown
        // after picking, and the price after the date change, which is also the price saved. A day
        // off doubles the base 1.255 to 2.51.
        QTest::newRow("Saturday moved to Friday") << kSaturday << true << QDate(2026, 3, 6) << "2.51" << "1.255";
        QTest::newRow("Friday moved to Saturday") << QDate(2026, 3, 6) << false << kSaturday << "1.255" << "2.51";
        QTest::newRow("to a Monday the calendar makes a day off") << QDate(2026, 3, 6) << false << QDate(2026, 3, 9) << "1.255" << "2.51";
        // Same Saturday, but with the box unticked by the user. The price stays at the base
        // because the journal's day uses the box, not the calendar.
        QTest::newRow("the box unticked by the user, date kept") << kSaturday << false << kSaturday << "1.255" << "1.255";
        QTest::newRow("the box unticked, moved to a Sunday") << kSaturday << false << QDate(2026, 3, 8) << "1.255" << "2.51";
    }
    void priceFollowsTheEntrysDate() {
        QFETCH(QDate, journalDay);
        QFETCH(bool, box);
        QFETCH(QDate, entryDay);
        QFETCH(QString, picked);
        QFETCH(QString, saved);
        Windows w;
        MessageScript msgs;
        PickWith(w, m_fx.ivanov, m_fx.oper);
        w.scripts["TForm11"] = [&] {
            Form11->Button3Click();
            Form11->Button4Click();
            QCOMPARE(Form11->Edit7->text(), picked);
            // Setting the date alone must reprice; the operation is not picked again.
            Form11->DTimeP->setDate(entryDay);
            QCOMPARE(Form11->Edit7->text(), saved);
            Form11->Edit3->setText("10");
            Form11->Edit4->setText("0");
            Form11->Edit6->setText("8");
            Form11->Edit6Exit();
            Form11->Button1Click();
        };
        auto j = Journal(w, QStringLiteral("lunetra"), journalDay, 1, [&](TForm1* f) {
            f->CBox1->setChecked(box);
            f->Button1Click();
        });
        QVERIFY(msgs.shown().empty());
        // Compares against the ISO form of the entry date, the same form roundMe's check used for
        // 2026-03-07.
        QCOMPARE(Q("select cena||'/'||data from accounts_dep.smena"), saved + "/" + entryDay.toString(Qt::ISODate));
    }

    // Changing an entry's date reprices the stored price without picking the operation again.
    void changedDateRepricesTheStoredPrice() {
        // A stored Saturday price of 5.3 is, on the evidence of the Friday result, twice a base of
        // 2.65.
        const int id = m_fx.addEntry(*m_db, m_fx.ivanov, kSaturday, 1, 4, 0, 5.3, 6, QStringLiteral("no"));
        Windows w;
        MessageScript msgs;
        w.scripts["TForm11"] = [&] {
            QCOMPARE(Form11->Edit7->text(), QStringLiteral("5.3"));
            Form11->DTimeP->setDate(QDate(2026, 3, 6));  // Friday
            QCOMPARE(Form11->Edit7->text(), QStringLiteral("2.65"));
            Form11->Button1Click();
        };
        auto j = Journal(w, QStringLiteral("5836"), kSaturday, 1, [&](TForm1* f) { f->Button2Click(); });
        QVERIFY(msgs.shown().empty());
        QCOMPARE(Q(QStringLiteral("select cena||'/'||data from accounts_dep.smena where id=%1").arg(id)), QStringLiteral("2.65/2026-03-06"));
    }

    // Price 10, 100 pieces, 8 hours on a working day: a helper with 4 hours gets 87.5 an hour, 350 in all.
    void teamEntry() {
        // Sets a piece price of 10, so the helper rate is 0.7 × 10 × 100 ÷ 8 = 87.5 an hour.
        m_db->exec(QStringLiteral("update accounts_dep.norm set price=10 where o_id=%1").arg(m_fx.oper));
        Windows w;
        MessageScript msgs;
        PickWith(w, m_fx.ivanov, m_fx.oper);
        int hoursAsked = 0;
        w.scripts["TForm11"] = [&] {
            Form11->Button3Click();
            Form11->Button4Click();
            Form11->Edit3->setText("100");
            Form11->Edit6->setText("8");
            Form11->Button1Click();
            Form11->CheckBox1->setChecked(true);
            // Registered inside the editor script. TForm5 now has to hand back the helper, and the
            // hours dialog answers 4.
            MemberWith(w, m_fx.petrov, QStringLiteral("4"), &hoursAsked);  // the helper and his hours
            Form11->Button5Click();
            QCOMPARE(hoursAsked, 1);
            QCOMPARE(Form11->MemberRate, db::Decimal(875, 1));
            QCOMPARE(Form11->person->recordCount(), 1);
            // The helper's amount is 87.5 × 4 hours = 350.
            QCOMPARE(Form11->person->field("f_count").asFloat(), 350.0);
            Form11->Button6Click();  // save the team; the editor closes
        };
        auto j = Journal(w, QStringLiteral("lunetra"), QDate(2026, 3, 10), 1, [](TForm1* f) { f->Button1Click(); });
        // The helper's own row uses operation code 7779: one piece priced at his whole amount, his
        // 4 hours, not accepted. The staging table is empty once the team is saved.
        QCOMPARE(Q(QStringLiteral("select kol_vo||'/'||cena||'/'||time||'/'||ok from accounts_dep.smena where o_id=7779 and w_id=%1").arg(m_fx.petrov)),
                 QStringLiteral("1/350/4/no"));
        QCOMPARE(Q("select count(*) from accounts_dep.person_temp"), QStringLiteral("0"));
    }

    void closingWithoutSavingTheTeamDropsIt() {
        Windows w;
        MessageScript msgs;
        PickWith(w, m_fx.ivanov, m_fx.oper);
        w.scripts["TForm11"] = [&] {
            Form11->Button3Click();
            Form11->Button4Click();
            Form11->Edit3->setText("100");
            // 100 defects out of 100 pieces leave no good piece, so the rate is 0 and the helper
            // is still staged.
            Form11->Edit4->setText("100");  // every piece defective: the helper's rate is 0
            Form11->Edit6->setText("8");
            Form11->Button1Click();
            Form11->CheckBox1->setChecked(true);
            MemberWith(w, m_fx.petrov, QStringLiteral("2"));
            Form11->Button5Click();
            QCOMPARE(Form11->MemberRate, db::Decimal());
            QCOMPARE(Q("select count(*) from accounts_dep.person_temp"), QStringLiteral("1"));
            // Clicks the button itself rather than calling a handler, so the path taken is the one
            // a user's click takes.
            Form11->Button2->click();  // "Выход" without "Сохранить"
        };
        auto j = Journal(w, QStringLiteral("lunetra"), QDate(2026, 3, 9), 1, [](TForm1* f) { f->Button1Click(); });
        // Leaving without saving removes the staged row and writes no team entry.
        QCOMPARE(Q("select count(*) from accounts_dep.person_temp"), QStringLiteral("0"));
        QCOMPARE(Q("select count(*) from accounts_dep.smena where o_id=7779"), QStringLiteral("0"));
    }

    // After "Изменить" the team is staged under the changed entry and this client, never under 0;
    // "Новый" answered "No" drops what was staged.
    void changedEntryStagesItsTeam() {
        const int id = m_fx.addEntry(*m_db, m_fx.ivanov, QDate(2026, 3, 9), 1, 100, 0, 10, 8);
        // Two staged rows for a different owner string: one under entry 0 and one under this
        // entry. Both must survive this editor's staging and dropping.
        m_db->exec(QStringLiteral("insert into accounts_dep.person_temp(id_smena, id_person, f_count, f_time, type, s_owner) "
                                  "values (0, %1, 1, 1, 1, 'другой клиент'), (%2, %1, 1, 1, 1, 'другой клиент')").arg(m_fx.petrov).arg(id));
        Windows w;
        MessageScript msgs;
        w.scripts["TForm11"] = [&] {
            Form11->Edit3->setText("90");
            Form11->Button1Click();
            // The change save keeps the entry's id. The helper is therefore staged under that id,
            // not under 0.
            QCOMPARE(Form11->EntryId, qint64(id));
            QCOMPARE(Form11->person->recordCount(), 0);  // another client's staging is not listed
            Form11->CheckBox1->setChecked(true);
            MemberWith(w, m_fx.petrov, QStringLiteral("4"));
            Form11->Button5Click();
            QCOMPARE(Form11->person->recordCount(), 1);
            QCOMPARE(Q(QStringLiteral("select count(*) from accounts_dep.person_temp where id_smena=%1 and s_owner='%2'")
                           .arg(id).arg(DataModule6->StagingOwner)), QStringLiteral("1"));
            // The answer is queued before "Новый" so the unsaved-team question is answered No.
            // That drops only this client's staged rows.
            msgs.answer(app::IDNO);
            Form11->Button8Click();  // "Новый", the team not saved
            QCOMPARE(msgs.shown().back().text, QStringLiteral("Данные о подсобных рабочих не сохранены. Сохранить?"));
            QCOMPARE(Q(QStringLiteral("select count(*) from accounts_dep.person_temp where s_owner='%1'").arg(DataModule6->StagingOwner)),
                     QStringLiteral("0"));
        };
        auto j = Journal(w, QStringLiteral("5836"), QDate(2026, 3, 9), 1, [](TForm1* f) { f->Button2Click(); });
        QCOMPARE(Q(QStringLiteral("select kol_vo from accounts_dep.smena where id=%1").arg(id)), QStringLiteral("90"));
        QCOMPARE(Q("select count(*) from accounts_dep.smena where o_id=7779"), QStringLiteral("0"));
        // Both of the other owner's rows remain, including the one under 0.
        QCOMPARE(Q("select count(*) from accounts_dep.person_temp where s_owner='другой клиент'"), QStringLiteral("2"));
    }

    // Two editors on one entry: the later save is refused instead of overwriting, and the editor
    // keeps what was typed.
    void laterEditorDoesNotOverwrite() {
        const int id = m_fx.addEntry(*m_db, m_fx.ivanov, QDate(2026, 3, 9), 1, 100, 0, 10, 8);
        Windows w;
        MessageScript msgs;
        w.scripts["TForm11"] = [&] {
            // Changes the row after the editor read it but before its save, to stand for another
            // editor's save.
            m_db->exec(QStringLiteral("update accounts_dep.smena set kol_vo=120 where id=%1").arg(id));  // the other editor's save
            Form11->Edit3->setText("90");
            Form11->Button1Click();
            QCOMPARE(msgs.shown().size(), size_t(1));
            QVERIFY(msgs.shown()[0].text.startsWith(QStringLiteral("Позицию изменил другой пользователь")));
            QVERIFY(Form11->Button1->isEnabled());
            // The refused editor keeps its typed 90 and stays savable, while the table keeps the
            // other editor's 120.
            QCOMPARE(Form11->Edit3->text(), QStringLiteral("90"));
        };
        auto j = Journal(w, QStringLiteral("5836"), QDate(2026, 3, 9), 1, [](TForm1* f) { f->Button2Click(); });
        QCOMPARE(Q(QStringLiteral("select kol_vo from accounts_dep.smena where id=%1").arg(id)), QStringLiteral("120"));
    }

    // Pay entries (a team member's, the painting operator's, the auxiliary worker's, the hanger's)
    // are not opened in the editor: it would price them as a piece-rate operation.
    void payEntriesAreNotOpened_data() {
        // The operation codes used by pay entries. The product column gives each row's product id,
        // and the insert reuses the code as the colour.
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("product");
        QTest::newRow("team member") << 7779 << 7781;
        QTest::newRow("painting operator") << 7780 << 7780;
        QTest::newRow("auxiliary worker") << 7781 << 7781;
        QTest::newRow("hanging") << 7784 << 7784;
    }
    void payEntriesAreNotOpened() {
        QFETCH(int, code);
        QFETCH(int, product);
        m_db->exec(QStringLiteral("insert into accounts_dep.smena(data, smena, w_id, i_id, o_id, cena, kol_vo, brak, color, time, ok) "
                                  "values ('2026-03-09', 1, %1, %2, %3, 128, 1, 0, %3, 8, 'no')").arg(m_fx.ivanov).arg(product).arg(code));
        Windows w;
        int opened = 0;
        w.scripts["TForm11"] = [&] { ++opened; };
        auto j = Journal(w, QStringLiteral("5836"), QDate(2026, 3, 9), 1, [&](TForm1* f) {
            QCOMPARE(f->DBGrid2->model()->rowCount(), 1);
            // Neither change nor copy may open the editor, so the TForm11 script must never run.
            f->Button2Click();
            f->N21Click();
        });
        QCOMPARE(opened, 0);
    }

    void failedSaveLeavesTheEditorAsItWas() {
        // Any write to the time sheet raises an error, so the save fails after the entry's own
        // insert would have run. init gives the next test a new database, so the trigger is not
        // dropped here.
        m_db->exec(QStringLiteral(
            "create function fail_h() returns trigger language plpgsql as $$ begin raise exception 'табель занят'; end $$;"
            "create trigger fail_h before insert or update on accounts_dep.h_tabel for each row execute function fail_h();"));
        Windows w;
        MessageScript msgs;
        PickWith(w, m_fx.ivanov, m_fx.oper);
        w.scripts["TForm11"] = [&] {
            Form11->Button3Click();
            Form11->Button4Click();
            Form11->Edit3->setText("10");
            Form11->Edit6->setText("8");
            Form11->Button1Click();
            QCOMPARE(msgs.shown().size(), size_t(1));
            QVERIFY(msgs.shown()[0].text.contains(QStringLiteral("табель занят")));  // the server's words
            QVERIFY(Form11->Button1->isEnabled());
            QCOMPARE(Form11->Edit3->text(), QStringLiteral("10"));
            // An EntryId of 0 means no saved entry is attached. With the smena count of 0 checked
            // below, this shows the failed save left no row behind.
            QCOMPARE(Form11->EntryId, 0);
        };
        auto j = Journal(w, QStringLiteral("lunetra"), QDate(2026, 3, 9), 1, [](TForm1* f) { f->Button1Click(); });
        QCOMPARE(Q("select count(*) from accounts_dep.smena"), QStringLiteral("0"));
    }
};

// Creates the application object the windows need, then runs every private slot in order.
QTEST_MAIN(TestEditor)
#include "test_editor.moc"
