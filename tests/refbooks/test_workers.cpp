// The workers list, the worker card and the hours dialog, through the real windows.
#include "RefbookTest.h"
#include "../support/Fixture.h"
#include "windows/refbooks/Unit132.h"
#include "windows/refbooks/Unit2.h"
#include "windows/refbooks/Unit5.h"
#include "windows/ui/DbGrid.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using refbooktest::Column;
using refbooktest::Modals;
using testsupport::Fixture;
using testsupport::MessageScript;

class TestWorkers : public QObject {
    Q_OBJECT
    std::unique_ptr<refbooktest::Env> m_env;
    Fixture m_fx;
    std::unique_ptr<TForm5> m_list;
    std::unique_ptr<TForm2> m_card;
    std::unique_ptr<TForm132> m_hours;

    db::Dataset* Workers() const { return DataModule6->Workers; }
    QString Fio(int id) const { return m_env->scalar(QStringLiteral("select fio from accounts_dep.person where id=%1").arg(id)); }
    int PersonCount() const { return m_env->scalar(QStringLiteral("select count(*) from accounts_dep.person")).toInt(); }

private slots:
    void init() {
        m_env = std::make_unique<refbooktest::Env>();
        m_fx = Fixture::Create(*m_env->db);
        m_env->exec(QStringLiteral(
            "insert into cmn_department.department(id, s_code, s_caption) values (10, '10', 'Цех №1'), (20, '20', 'Склад');"
            "insert into hrms_staffpos.staffpos(id, s_code, s_caption) values (1, '1', 'Штамповщик');"
            "insert into adm_role.roles(id, s_name, s_caption) values (1, 'worker', 'Рабочий');"));
        m_card = std::make_unique<TForm2>();
        m_hours = std::make_unique<TForm132>();
        m_list = std::make_unique<TForm5>();
    }
    void cleanup() {
        m_list.reset();
        m_card.reset();
        m_hours.reset();
        m_env.reset();
    }

    // Add (Enter in the search box), change, and delete in the reference book.
    void referenceBook() {
        MessageScript msgs;
        Modals modals;
        modals.then([&](QDialog*) {
            // The callbacks are queued in the order the dialogs should open: this one answers the
            // workers list, and the next two answer the cards that Enter and Button2Click open
            // from inside it, so they run nested in this one.
            QCOMPARE(m_list->Button2->text(), QStringLiteral("Изменить"));
            QVERIFY(m_list->Button1->isEnabled() && m_list->Button3->isEnabled());
            QCOMPARE(Column(Workers(), "fio"), QStringList({"Иванов И.И.", "Петров П.П."}));
            // In the reference book Enter adds a worker; in picker mode (see pickers) the same key
            // hands back the current row instead.
            QTest::keyClick(m_list->Edit1, Qt::Key_Return);  // Enter adds a worker
            // The new name comes back trimmed and sorted first, since "Д" sorts before "И".
            QCOMPARE(Column(Workers(), "fio"), QStringList({"Д'Арк Ж.", "Иванов И.И.", "Петров П.П."}));

            // change the last row's name: the list comes back to that row, the stored position stays
            Workers()->setRecNo(3);
            m_list->Button2Click();
            // The changed name "Петров П.С." still sorts last, so the cursor is back on row 3.
            QCOMPARE(Workers()->recNo(), 3);
            QCOMPARE(Workers()->field("fio").asString(), QStringLiteral("Петров П.С."));

            // delete: "No" keeps the worker, "Yes" deletes him and his ERP row
            Workers()->setRecNo(1);
            msgs.answer(app::IDNO);
            m_list->Button3Click();
            QCOMPARE(msgs.shown().back().text, QStringLiteral("Удалить работника?"));
            QCOMPARE(msgs.shown().back().caption, QStringLiteral("Удаление"));
            // MB_DEFBUTTON2 makes the second button, "Нет", the one Enter presses.
            QCOMPARE(msgs.shown().back().flags, app::MB_YESNO | app::MB_ICONQUESTION | app::MB_DEFBUTTON2);  // "Нет" the default
            // After "No" the count is still 2 fixture workers plus the one added.
            QCOMPARE(PersonCount(), 3);
            msgs.answer(app::IDYES);
            m_list->Button3Click();
            QCOMPARE(Column(Workers(), "fio"), QStringList({"Иванов И.И.", "Петров П.С."}));
            // With the first row gone, row 1 is now Иванов И.И.
            QCOMPARE(Workers()->recNo(), 1);
            // Button4 closes the list, which ends OpenReference below.
            m_list->Button4->click();
        });
        modals.then([&](QDialog* d) {  // the new worker's card
            QCOMPARE(d, static_cast<QDialog*>(m_card.get()));
            QCOMPARE(d->windowTitle(), QStringLiteral("Заведение данных нового работника"));
            QVERIFY(m_card->Edit1->text().isEmpty());
            // The counts match the rows inserted in init: two departments, one position and one
            // role.
            QCOMPARE(m_card->LCB_department->count(), 2);
            QCOMPARE(m_card->LCB_staffpos->count(), 1);
            QCOMPARE(m_card->LCB_roles->count(), 1);
            m_card->Edit1->setText(QStringLiteral("  Д'Арк Ж.  "));
            m_card->LCB_department->setCurrentIndex(m_card->LCB_department->findText(QStringLiteral("Цех №1")));
            m_card->Button1->click();
        });
        modals.then([&](QDialog*) {  // the card of the changed worker shows his own position
            QCOMPARE(m_card->windowTitle(), QStringLiteral("Изменение данных работника"));
            QCOMPARE(m_card->Edit1->text(), QStringLiteral("Петров П.П."));
            QCOMPARE(m_card->LCB_department->currentText(), QStringLiteral("Слесарь"));
            m_card->Edit1->setText(QStringLiteral("Петров П.С."));
            m_card->Button1Click();
        });
        m_list->OpenReference();
        QVERIFY(modals.allPlayed());
        // Three dialogs: the list, the new worker's card and the changed worker's card.
        QCOMPARE(modals.shown.size(), 3);
        QVERIFY(!Workers()->isOpen());
        QCOMPARE(m_env->scalar("select s_staffpos_hl from accounts_dep.person where fio='Петров П.С.'"), QStringLiteral("Слесарь"));
        // Zero rows show that deleting Д'Арк Ж. also removed his ERP row.
        QCOMPARE(m_env->scalar("select count(*) from cmn_contractor.person where s_caption='Д''Арк Ж.'"), QStringLiteral("0"));
        // Both messages are delete questions; a refusal would have made a third.
        QCOMPARE(msgs.shown().size(), size_t(2));
    }

    void addedWorkerIsStoredTrimmedWithTheDepartmentText() {
        // Tag 1 is the add mode; emptyNameRefused uses 2 for a change.
        m_card->Tag = 1;
        // The card is not shown: the lookups are filled directly and Button1Click saves as the
        // button would.
        m_card->ReopenLookups();
        m_card->Edit1->setText(QStringLiteral("  Д'Арк Ж.  "));
        m_card->LCB_department->setCurrentIndex(m_card->LCB_department->findText(QStringLiteral("Склад")));
        m_card->Button1Click();
        QCOMPARE(m_card->result(), int(QDialog::Accepted));
        // The chosen department's text is what lands in s_staffpos_hl.
        QCOMPARE(m_env->scalar("select s_staffpos_hl from accounts_dep.person where fio='Д''Арк Ж.'"), QStringLiteral("Склад"));
        // the next new worker is offered the same department; none chosen writes an empty text
        m_card->setResult(0);
        m_card->ReopenLookups();
        // The department of the last added worker is offered again.
        QCOMPARE(m_card->LCB_department->currentText(), QStringLiteral("Склад"));
        // Index -1 leaves the combo with no selection.
        m_card->LCB_department->setCurrentIndex(-1);
        m_card->Edit1->setText(QStringLiteral("Новиков Н.Н."));
        m_card->Button1Click();
        // With || a null would make the whole result null, so "[]" shows that an empty text was
        // written, not null.
        QCOMPARE(m_env->scalar("select '[' || s_staffpos_hl || ']' from accounts_dep.person where fio='Новиков Н.Н.'"), QStringLiteral("[]"));
    }

    void emptyNameRefused_data() {
        QTest::addColumn<int>("tag");
        QTest::addColumn<QString>("name");
        QTest::newRow("add, empty") << 1 << "";
        QTest::newRow("add, blanks") << 1 << "   ";
        // A tab counts as a blank, like spaces.
        QTest::newRow("change, blanks") << 2 << " \t ";
    }
    void emptyNameRefused() {
        QFETCH(int, tag);
        QFETCH(QString, name);
        MessageScript msgs;
        m_card->Tag = tag;
        // Only the change mode uses PersonId; the add rows ignore it.
        m_card->PersonId = m_fx.ivanov;
        m_card->ReopenLookups();
        // Reset so that result() 0 below proves the refusal kept the card open.
        m_card->setResult(0);
        m_card->Edit1->setText(name);
        m_card->Button1Click();
        QCOMPARE(msgs.shown().size(), size_t(1));
        QCOMPARE(msgs.shown()[0].text, QStringLiteral("ФИО нужно заполнить!"));
        QCOMPARE(msgs.shown()[0].caption, QStringLiteral("Ошибка"));
        QCOMPARE(msgs.shown()[0].flags, 16);
        QCOMPARE(m_card->result(), 0);  // still open
        // Nothing is inserted: the fixture's two workers remain.
        QCOMPARE(PersonCount(), 2);
        // Nor is the existing worker renamed.
        QCOMPARE(Fio(m_fx.ivanov), QStringLiteral("Иванов И.И."));
    }

    // A worker that entries, hour records or time-sheet rows refer to is never deleted.
    void workerInUseIsKept_data() {
        QTest::addColumn<QString>("refs");
        QTest::addColumn<QString>("line");
        QTest::newRow("shift entry") << "entry" << "Записей в журнале смен: 1";
        // The shift entry refers to the worker by his ERP code, not by his id; the refusal is the
        // same.
        QTest::newRow("entry by the ERP code") << "code" << "Записей в журнале смен: 1";
        QTest::newRow("hour record") << "hours" << "Записей часов хоз. работ и ср. сдельной: 1";
        QTest::newRow("time-sheet row") << "sheet" << "Строк табеля: 1";
    }
    void workerInUseIsKept() {
        QFETCH(QString, refs);
        QFETCH(QString, line);
        const int id = m_fx.petrov;
        if (refs == "entry") m_fx.addEntry(*m_env->db, id, QDate(2026, 3, 2), 1, 5, 0, 1.5, 8);
        if (refs == "code") {
            // The code goes into the ERP row, and the entry below uses 777 where the other case
            // uses the id.
            m_env->exec(QStringLiteral("update cmn_contractor.person set s_code='777' where id=%1").arg(id));
            m_fx.addEntry(*m_env->db, 777, QDate(2026, 3, 2), 1, 5, 0, 1.5, 8);
        }
        if (refs == "hours")
            m_env->exec(QStringLiteral("insert into accounts_dep.fatigue(id_nom, id_o, id_p, d_date, i_mnth, i_year, cnt, price)"
                                       " values (%1, 7777, %2, '2026-03-02', 3, 2026, 4, 100)").arg(m_fx.group).arg(id));
        if (refs == "sheet")
            m_env->exec(QStringLiteral("insert into accounts_dep.h_tabel(w_id, month, year, smena, d2) values (%1, 3, 2026, 1, 8)").arg(id));
        MessageScript msgs;
        Modals modals;
        modals.then([&](QDialog*) {
            QVERIFY(Workers()->locate("id", id));
            msgs.answer(app::IDYES);
            m_list->Button3Click();
        });
        m_list->OpenReference();
        // The first message is the delete question, the second the refusal.
        QCOMPARE(msgs.shown().size(), size_t(2));
        const auto& refusal = msgs.shown()[1];
        // QVERIFY2 prints the whole refusal text when the check fails.
        QVERIFY2(refusal.text.startsWith(QStringLiteral("Работника нельзя удалить")), qPrintable(refusal.text));
        QVERIFY2(refusal.text.contains(line), qPrintable(refusal.text));
        QCOMPARE(refusal.flags, 16);
        QCOMPARE(Fio(id), QStringLiteral("Петров П.П."));
        // The ERP row is kept along with the worker.
        QCOMPARE(m_env->scalar(QStringLiteral("select count(*) from cmn_contractor.person where id=%1").arg(id)), QStringLiteral("1"));
    }

    // A worker whose only entry was deleted again keeps just an empty time-sheet row: he can be deleted,
    // and the empty row goes with him.
    void workerWithAnEmptiedRowIsDeleted() {
        const int id = m_fx.petrov;
        // Only month, year and shift: the row holds no hours.
        m_env->exec(QStringLiteral("insert into accounts_dep.h_tabel(w_id, month, year, smena) values (%1, 3, 2026, 1)").arg(id));
        MessageScript msgs;
        Modals modals;
        modals.then([&](QDialog*) {
            QVERIFY(Workers()->locate("id", id));
            msgs.answer(app::IDYES);
            m_list->Button3Click();
        });
        m_list->OpenReference();
        // No refusal follows the question.
        QCOMPARE(msgs.shown().size(), size_t(1));  // the question only
        QCOMPARE(m_env->scalar(QStringLiteral("select count(*) from accounts_dep.person where id=%1").arg(id)), QStringLiteral("0"));
        QCOMPARE(m_env->scalar(QStringLiteral("select count(*) from accounts_dep.h_tabel where w_id=%1").arg(id)), QStringLiteral("0"));
    }

    // The search: names that begin with the text, in any letter case, with quotes, wildcards and emoji
    // as typed; blanks before the text are ignored, as names are stored trimmed.
    void search_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("fios");
        // the server's order (Ё before the rest of the alphabet in the C collation of the test cluster)
        const QStringList all{"100% Тест", "1000 Тест", "A_B", "AxB", "Ёлкин Е.Е.", "Д'Арк Ж.", "Иванов И.И.", "Иванова А.А.",
                              "Ив😀ан", "Ив😁ан", "Петров П.П."};
        QTest::newRow("empty box: everyone") << "" << all;
        // Blanks alone are ignored just as an empty box is.
        QTest::newRow("blanks only: everyone") << "   " << all;
        QTest::newRow("lower case Cyrillic") << "ив" << QStringList{"Иванов И.И.", "Иванова А.А.", "Ив😀ан", "Ив😁ан"};
        QTest::newRow("leading blanks ignored") << "  иванов" << QStringList{"Иванов И.И.", "Иванова А.А."};
        QTest::newRow("ends in an emoji") << "ив😀" << QStringList{"Ив😀ан"};
        QTest::newRow("emoji inside") << "Ив😁А" << QStringList{"Ив😁ан"};
        QTest::newRow("upper case Cyrillic") << "ИВАНОВ" << QStringList{"Иванов И.И.", "Иванова А.А."};
        QTest::newRow("ё in the other case") << "ЁЛ" << QStringList{"Ёлкин Е.Е."};
        QTest::newRow("apostrophe") << "д'а" << QStringList{"Д'Арк Ж."};
        // "100%" finds "100% Тест" but not "1000 Тест", so % is not a wildcard; likewise "a_"
        // below finds "A_B" but not "AxB".
        QTest::newRow("percent is a percent") << "100%" << QStringList{"100% Тест"};
        QTest::newRow("underscore is an underscore") << "a_" << QStringList{"A_B"};
        // "ванов" lies inside "Иванов" but not at the start, so nothing matches.
        QTest::newRow("only the beginning") << "ванов" << QStringList{};
    }
    void search() {
        QFETCH(QString, typed);
        QFETCH(QStringList, fios);
        m_env->exec("insert into accounts_dep.person(fio) values ('Иванова А.А.'), ('Д''Арк Ж.'), ('100% Тест'), ('1000 Тест'),"
                    " ('A_B'), ('AxB'), ('Ёлкин Е.Е.'), ('Ив😀ан'), ('Ив😁ан')");
        Modals modals;
        QStringList got;
        modals.then([&](QDialog*) {
            refbooktest::Type(m_list->Edit1, typed);
            // The box keeps the text exactly as typed, leading blanks included, even though the
            // search ignores them.
            QCOMPARE(m_list->Edit1->text(), typed);
            got = Column(Workers(), "fio");
        });
        // Mode 1 is a picker; the callback runs while the list is open.
        m_list->OpenPicker(1);
        QCOMPARE(got, fios);
    }

    // The reference book keeps the last search; the shared query is left unfiltered for other windows.
    void referenceKeepsTheSearch() {
        // The search is typed before the window opens; the reference book uses it at once.
        m_list->Edit1->setText(QStringLiteral("пе"));
        Modals modals;
        int shown = -1;
        modals.then([&](QDialog*) { shown = Workers()->recordCount(); });
        m_list->OpenReference();
        // Only Петров П.П. begins with "пе".
        QCOMPARE(shown, 1);
        QCOMPARE(m_list->Edit1->text(), QStringLiteral("пе"));
        // Opening the shared dataset outside the window gives both workers again, so no filter was
        // left on it.
        Workers()->open();
        QCOMPARE(Workers()->recordCount(), 2);
        Workers()->close();
    }

    // Up and Down move the list from the search box; caret keys do nothing there; typing and Backspace edit.
    void searchBoxKeys() {
        Modals modals;
        modals.then([&](QDialog*) {
            // The list opens on its first row.
            QCOMPARE(Workers()->recNo(), 1);
            QTest::keyClick(m_list->Edit1, Qt::Key_Down);
            QCOMPARE(Workers()->recNo(), 2);
            QTest::keyClick(m_list->Edit1, Qt::Key_Up);
            QCOMPARE(Workers()->recNo(), 1);
            refbooktest::Type(m_list->Edit1, QStringLiteral("пе"));
            QCOMPARE(Workers()->recordCount(), 1);
            // Left, Home and Delete are swallowed: the text stays and the caret stays at its end,
            // position 2.
            for (Qt::Key k : {Qt::Key_Left, Qt::Key_Home, Qt::Key_Delete}) QTest::keyClick(m_list->Edit1, k);
            QCOMPARE(m_list->Edit1->text(), QStringLiteral("пе"));
            QCOMPARE(m_list->Edit1->cursorPosition(), 2);
            QTest::keyClick(m_list->Edit1, Qt::Key_Backspace);
            QTest::keyClick(m_list->Edit1, Qt::Key_Backspace);
            // With the box empty again both workers are listed.
            QCOMPARE(Workers()->recordCount(), 2);
        });
        // Mode 24 is another picker mode; the keys behave the same in it.
        m_list->OpenPicker(24);
        QVERIFY(modals.allPlayed());
    }

    // Modes 1, 24 and 33 hand back the trimmed name and the id, by Enter, the button or a double click.
    void pickers_data() {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("how");
        QTest::newRow("1, Enter") << 1 << "enter";
        QTest::newRow("24, button") << 24 << "button";
        QTest::newRow("33, double click") << 33 << "double click";
    }
    void pickers() {
        QFETCH(int, mode);
        QFETCH(QString, how);
        m_env->exec(QStringLiteral("update accounts_dep.person set fio='Петров П.П.   ' where id=%1").arg(m_fx.petrov));
        m_list->Edit1->setText(QStringLiteral("яяя"));  // a search left from the reference book
        Modals modals;
        modals.then([&](QDialog*) {
            // A picker clears a search left over from the reference book.
            QVERIFY(m_list->Edit1->text().isEmpty());
            QCOMPARE(Workers()->recordCount(), 2);
            // In picker mode Button2 is "Выбрать", the default button, while add and delete are
            // turned off.
            QCOMPARE(m_list->Button2->text(), QStringLiteral("Выбрать"));
            QVERIFY(m_list->Button2->isDefault() && m_list->Button2->isEnabled());
            QVERIFY(!m_list->Button1->isEnabled() && !m_list->Button3->isEnabled());
            QVERIFY(Workers()->locate("id", m_fx.petrov));
            if (how == "enter") {
                QTest::keyClick(m_list->Edit1, Qt::Key_Return);
            } else if (how == "button") {
                m_list->Button2->click();
            } else {
                // The grid's model rows start at 0 and record numbers at 1, hence recNo() - 1.
                emit m_list->DBGrid1->doubleClicked(m_list->DBGrid1->model()->index(Workers()->recNo() - 1, 0));
            }
        });
        // OpenPicker returns true when a worker was handed back.
        QVERIFY(m_list->OpenPicker(mode));
        QCOMPARE(m_list->Tag, mode);
        QCOMPARE(m_list->Chosen, 1);
        QCOMPARE(m_list->PickedId, qint64(m_fx.petrov));
        QCOMPARE(m_list->PickedFio, QStringLiteral("Петров П.П."));
        // The dataset is closed again once the picker is done.
        QVERIFY(!Workers()->isOpen());
    }

    void pickWithoutRowsHandsNothing() {
        Modals modals;
        modals.then([&](QDialog* d) {
            // No worker's name begins with "Щ".
            refbooktest::Type(m_list->Edit1, QStringLiteral("Щ"));
            QCOMPARE(Workers()->recordCount(), 0);
            // With no rows neither Enter nor the button hands anything back, and the list stays
            // open.
            QTest::keyClick(m_list->Edit1, Qt::Key_Return);
            m_list->Button2Click();
            QVERIFY(d->isVisible());
            QCOMPARE(m_list->Chosen, 0);
            // Escape closes the list without a choice.
            QTest::keyClick(m_list->Edit1, Qt::Key_Escape);
        });
        // So OpenPicker returns false and leaves the picked id at 0 and the name empty.
        QVERIFY(!m_list->OpenPicker(1));
        QCOMPARE(m_list->PickedId, qint64(0));
        QVERIFY(m_list->PickedFio.isEmpty());
    }

    // Mode 11: the hours dialog; at least one hour hands the member back, anything else keeps the list open.
    void teamMemberHours_data() {
        QTest::addColumn<QString>("typed");    // keys typed into the hours box; "cancel" presses Отмена
        QTest::addColumn<int>("hours");        // 0: nothing handed back
        QTest::addColumn<QString>("refusal");
        QTest::newRow("8 hours") << "8" << 8 << "";
        // The letter is not typed, so the box reads "12".
        QTest::newRow("letters are not typed") << "1z2" << 12 << "";
        QTest::newRow("a whole day") << "24" << 24 << "";
        // 24 is still accepted above, so the limit is inclusive.
        QTest::newRow("more than a day") << "25" << 0 << "Время не может быть больше 24 часов!";
        QTest::newRow("zero") << "0" << 0 << "Значение должно быть больше 0!";
        // An empty box is refused just like 0.
        QTest::newRow("empty") << "" << 0 << "Значение должно быть больше 0!";
        QTest::newRow("cancel") << "cancel" << 0 << "";
    }
    void teamMemberHours() {
        QFETCH(QString, typed);
        QFETCH(int, hours);
        QFETCH(QString, refusal);
        MessageScript msgs;
        Modals modals;
        // The list answers first; Button2 opens the hours dialog, which the next callback handles.
        // After a refusal or a cancel the list is still open and Button4 closes it.
        modals.then([&](QDialog* d) {
            QVERIFY(Workers()->locate("id", m_fx.ivanov));
            m_list->Button2->click();
            if (hours == 0) {  // the list is still open for another choice
                QVERIFY(d->isVisible());
                QCOMPARE(m_list->Chosen, 0);
                m_list->Button4->click();
            }
        });
        modals.then([&](QDialog* d) {
            QCOMPARE(d, static_cast<QDialog*>(m_hours.get()));
            // The hours dialog names the worker that was chosen in the list.
            QCOMPARE(m_hours->Label1->text(), QStringLiteral("Иванов И.И."));
            // The "5" left from the previous pick below is gone when the dialog opens.
            QVERIFY(m_hours->Edit1->text().isEmpty());
            if (typed == "cancel") {
                m_hours->Button2->click();
                return;
            }
            refbooktest::Type(m_hours->Edit1, typed);
            // Return submits the hours as typed.
            QTest::keyClick(m_hours->Edit1, Qt::Key_Return);
        });
        m_hours->Edit1->setText(QStringLiteral("5"));  // left from the last pick
        // Only a valid hour count makes the pick succeed.
        QCOMPARE(m_list->OpenPicker(11), hours > 0);
        QCOMPARE(m_list->Chosen, hours > 0 ? 1 : 0);
        QCOMPARE(m_list->PickedHours, hours);
        QCOMPARE(m_list->PickedId, qint64(hours > 0 ? m_fx.ivanov : 0));
        const bool refused = !refusal.isEmpty();
        // Only the refusals show a message; the cancel shows none.
        QCOMPARE(msgs.shown().size(), size_t(refused ? 1 : 0));
        if (refused) {
            QCOMPARE(msgs.shown()[0].text, refusal);
            QCOMPARE(msgs.shown()[0].caption, QStringLiteral("Ошибка"));
            QCOMPARE(msgs.shown()[0].flags, 16);
        }
    }
};

// QTEST_MAIN builds main, which runs each private slot in turn with init before it and cleanup
// after it.
QTEST_MAIN(TestWorkers)
#include "test_workers.moc"
