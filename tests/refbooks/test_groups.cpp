// The nomenclature groups list and the group card, through the real windows.
#include "RefbookTest.h"
#include "../support/Fixture.h"
#include "windows/refbooks/Unit26.h"
#include "windows/refbooks/Unit29.h"
#include "windows/ui/DbGrid.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>

using refbooktest::Column;
using refbooktest::Modals;
using refbooktest::Type;
using testsupport::Fixture;
using testsupport::MessageScript;

class TestGroups : public QObject {
    Q_OBJECT
    std::unique_ptr<refbooktest::Env> m_env;
    Fixture m_fx;
    int m_unused = 0;    // Корпуса: nothing uses it
    int m_excluded = 0;  // Конвекторы: excluded
    std::unique_ptr<TForm26> m_list;
    std::unique_ptr<TForm29> m_card;

    QString Group(int id) const {
        return m_env->scalar(QStringLiteral("select s_caption || '|' || b_excluded || '|' || id_level from cmn_classifier.item where id=%1").arg(id));
    }
    int GroupCount() const { return m_env->scalar("select count(*) from cmn_classifier.item").toInt(); }

private slots:
    void init() {
        m_env = std::make_unique<refbooktest::Env>();
        m_fx = Fixture::Create(*m_env->db);
        // The doubled quote is SQL escaping, so the stored caption is Д'Арк. The search for "д'"
        // later has to find it.
        m_env->exec("insert into cmn_classifier.item(s_caption, b_excluded) values ('Корпуса', 0), ('Конвекторы', 1), ('Д''Арк', 0)");
        // The ids are read back by caption because the insert does not return them. Корпуса is the
        // group that nothing uses and Конвекторы is the excluded one.
        m_unused = m_env->scalar("select id from cmn_classifier.item where s_caption='Корпуса'").toInt();
        m_excluded = m_env->scalar("select id from cmn_classifier.item where s_caption='Конвекторы'").toInt();
        m_card = std::make_unique<TForm29>();
        m_list = std::make_unique<TForm26>();
    }
    // The windows are destroyed before the Env that owns the data module, so no form outlives the
    // module and connection it reads from.
    void cleanup() {
        m_list.reset();
        m_card.reset();
        m_env.reset();
    }

    // Add, change, delete and search in the reference book.
    void referenceBook() {
        // MessageScript records every message box shown and answers with whatever was queued
        // through answer().
        MessageScript msgs;
        Modals modals;
        db::Dataset* item = m_list->item;
        // The steps are queued here and played in order, one each time a window is shown modally.
        // This first step runs while OpenReference, called further down, shows the list.
        modals.then([&](QDialog*) {
            QCOMPARE(m_list->Button3->text(), QStringLiteral("Изменить"));
            QVERIFY(m_list->Button1->isEnabled() && m_list->Button2->isEnabled());
            QCOMPARE(m_list->width(), 585);
            QVERIFY(!m_list->DBGrid1->isColumnHidden(1));
            // the reference book shows the excluded groups too, marked with V
            QCOMPARE(Column(item, "s_caption"), QStringList({"Д'Арк", "Конвекторы", "Корпуса", "Радиаторы", "Служебные"}));
            QCOMPARE(Column(item, "s_excl"), QStringList({"", "V", "", "", "V"}));

            // The cursor is put on the third row before adding. The add runs the card step below,
            // and the cursor must still be on row 3 afterwards.
            item->setRecNo(3);
            m_list->Button2->click();  // add
            QCOMPARE(item->recNo(), 3);
            QVERIFY(item->locate("s_caption", QStringLiteral("Щиты")));
            // The card step ticked CheckBox1, so the new group shows as excluded with V.
            QCOMPARE(item->field("s_excl").asString(), QStringLiteral("V"));

            // This opens the card again for the row just added, which is the third queued step.
            // That step clears the check box, so s_excl becomes empty.
            m_list->Button3->click();  // change the new group
            QCOMPARE(item->field("s_caption").asString(), QStringLiteral("Щиты настенные"));
            QCOMPARE(item->field("s_excl").asString(), QString());

            // Typing "КО" in capitals still matches Конвекторы and Корпуса, which are stored in
            // mixed case.
            Type(m_list->Edit1, QStringLiteral("КО"));  // the search, in any letter case
            QCOMPARE(Column(item, "s_caption"), QStringList({"Конвекторы", "Корпуса"}));
            // Left, Home and Delete are sent to the search field, and the check below requires the
            // typed text to come through unchanged.
            for (Qt::Key k : {Qt::Key_Left, Qt::Key_Home, Qt::Key_Delete}) QTest::keyClick(m_list->Edit1, k);
            QCOMPARE(m_list->Edit1->text(), QStringLiteral("КО"));
            // Down moves the grid cursor from the first match, Конвекторы, to the second, Корпуса,
            // which is the group deleted next.
            QTest::keyClick(m_list->Edit1, Qt::Key_Down);
            QCOMPARE(item->field("s_caption").asString(), QStringLiteral("Корпуса"));
            // The answer is queued before the click, because the delete question is modal and
            // takes the queued answer.
            msgs.answer(app::IDYES);
            m_list->Button1->click();  // delete the unused group
            QCOMPARE(msgs.shown().back().text, QStringLiteral("Удалить позицию из списка?"));
            QCOMPARE(msgs.shown().back().caption, QStringLiteral("Удаление"));
            QCOMPARE(msgs.shown().back().flags, app::MB_YESNO | app::MB_ICONQUESTION | app::MB_DEFBUTTON2);  // "Нет" the default
            // After the delete the search filter is still applied, so only the other "ко" match is
            // left.
            QCOMPARE(Column(item, "s_caption"), QStringList({"Конвекторы"}));
            m_list->Edit1->clear();
            // A lower-case search that contains an apostrophe must still find Д'Арк.
            Type(m_list->Edit1, QStringLiteral("д'"));
            QCOMPARE(Column(item, "s_caption"), QStringList({"Д'Арк"}));
            // Button4 closes the list, which lets OpenReference return. The dataset is then
            // expected to be closed.
            m_list->Button4->click();
        });
        modals.then([&](QDialog* d) {
            QCOMPARE(d, static_cast<QDialog*>(m_card.get()));
            QVERIFY(m_card->Edit1->text().isEmpty());
            // Blanks are typed around the name, and the next card step sees them trimmed to
            // "Щиты".
            Type(m_card->Edit1, QStringLiteral("  Щиты "));
            m_card->CheckBox1->setChecked(true);
            // Return in the name field accepts the card, just as Button1 does.
            QTest::keyClick(m_card->Edit1, Qt::Key_Return);
        });
        // The change card opens already loaded with the stored name and exclusion flag of the
        // group just added.
        modals.then([&](QDialog*) {
            QCOMPARE(m_card->Edit1->text(), QStringLiteral("Щиты"));
            QVERIFY(m_card->CheckBox1->isChecked());
            m_card->Edit1->setText(QStringLiteral("Щиты настенные"));
            m_card->CheckBox1->setChecked(false);
            m_card->Button1->click();
        });
        m_list->OpenReference();
        QVERIFY(modals.allPlayed());
        QVERIFY(!item->isOpen());
        // The only message box in the whole run is the delete question.
        QCOMPARE(msgs.shown().size(), size_t(1));
        QVERIFY(m_env->scalar(QStringLiteral("select count(*) from cmn_classifier.item where id=%1").arg(m_unused)) == "0");
        // After the change the new group is stored at level 2 and not excluded. The "2/0" is
        // id_level and b_excluded joined with a slash.
        QCOMPARE(m_env->scalar("select id_level || '/' || b_excluded from cmn_classifier.item where s_caption='Щиты настенные'"),
                 QStringLiteral("2/0"));
    }

    // Button1Click is called on the card without showing it. The card is set up with Tag 2 for the
    // unused group, and result is reset to 0 so that any accept would show up as a change.
    void emptyNameRefused() {
        MessageScript msgs;
        m_card->Tag = 2;
        m_card->GroupId = m_unused;
        m_card->setResult(0);
        // A name of blanks only counts as empty.
        m_card->Edit1->setText(QStringLiteral("   "));
        m_card->Button1Click();
        QCOMPARE(msgs.shown().size(), size_t(1));
        QCOMPARE(msgs.shown()[0].text, QStringLiteral("Наименование нужно заполнить!"));
        QCOMPARE(msgs.shown()[0].flags, 16);
        QCOMPARE(m_card->result(), 0);
        // The group row is left as it was: caption, not excluded, level 2.
        QCOMPARE(Group(m_unused), QStringLiteral("Корпуса|0|2"));
    }

    // A group in use is never deleted, and no question is asked.
    void groupInUseIsKept_data() {
        QTest::addColumn<QString>("uses");
        QTest::addColumn<QString>("message");
        QTest::newRow("products and hour records") << "products hours" << "В номенклатурной группе есть изделия.";
        QTest::newRow("products with entries") << "products entries" << "В номенклатурной группе есть изделия.";
        QTest::newRow("hour records only") << "hours" << "В номенклатурной группе есть операции.";
    }
    void groupInUseIsKept() {
        QFETCH(QString, uses);
        QFETCH(QString, message);
        const int group = m_unused;
        // The fixture's product is moved into the group, so the group has a product.
        if (uses.contains("products"))
            m_env->exec(QStringLiteral("update cmn_gds_and_srv.gds_and_srv set id_class_item=%1 where id=%2").arg(group).arg(m_fx.product));
        // A work entry for the fixture's ivanov is added. It sits alongside the product moved into
        // the group above.
        if (uses.contains("entries")) m_fx.addEntry(*m_env->db, m_fx.ivanov, QDate(2026, 3, 2), 1, 5, 0, 1.5, 8);
        if (uses.contains("hours"))
            m_env->exec(QStringLiteral("insert into accounts_dep.fatigue(id_nom, id_o, id_p, d_date, i_mnth, i_year, cnt, price)"
                                       " values (%1, 7777, %2, '2026-03-02', 3, 2026, 4, 100)").arg(group).arg(m_fx.ivanov));
        MessageScript msgs;
        // Yes is queued in case a question is asked. The check that exactly one message was shown,
        // the refusal, proves that none was.
        msgs.answer(app::IDYES);
        Modals modals;
        modals.then([&](QDialog*) {
            QVERIFY(m_list->item->locate("id", group));
            m_list->Button1Click();
            // After the refused delete, the cursor is still on the group.
            QCOMPARE(m_list->item->field("id").asInt64(), qint64(group));
        });
        m_list->OpenReference();
        QCOMPARE(msgs.shown().size(), size_t(1));
        QCOMPARE(msgs.shown()[0].text, message);
        QCOMPARE(msgs.shown()[0].caption, QStringLiteral("Удаление"));
        QCOMPARE(msgs.shown()[0].flags, 16);
        QCOMPARE(Group(group), QStringLiteral("Корпуса|0|2"));
    }

    // Mode 24: only the groups in use, without the exclusion column, narrower; the window is set back afterwards.
    void picker() {
        m_list->Edit1->setText(QStringLiteral("Рад"));  // left from the reference book
        Modals modals;
        modals.then([&](QDialog*) {
            db::Dataset* item = m_list->item;
            QCOMPARE(m_list->Button3->text(), QStringLiteral("Выбрать"));
            QVERIFY(!m_list->Button1->isEnabled() && !m_list->Button2->isEnabled());
            QCOMPARE(m_list->width(), 460);
            QVERIFY(m_list->DBGrid1->isColumnHidden(1));
            QVERIFY(m_list->Edit1->text().isEmpty());
            // Only the three groups without V are shown. The excluded Конвекторы and Служебные are
            // left out.
            QCOMPARE(Column(item, "s_caption"), QStringList({"Д'Арк", "Корпуса", "Радиаторы"}));
            // a typed search replaces the opener's filter: excluded groups that match appear
            Type(m_list->Edit1, QStringLiteral("ко"));
            QCOMPARE(Column(item, "s_caption"), QStringList({"Конвекторы", "Корпуса"}));
            // Two backspaces empty the search. The list then shows all five groups rather than
            // returning to the picker's own filter.
            QTest::keyClick(m_list->Edit1, Qt::Key_Backspace);
            QTest::keyClick(m_list->Edit1, Qt::Key_Backspace);
            QCOMPARE(Column(item, "s_caption"), QStringList({"Д'Арк", "Конвекторы", "Корпуса", "Радиаторы", "Служебные"}));
            Type(m_list->Edit1, QStringLiteral("ко"));
            // After typing "ко", Down moves to Корпуса, the second row. The double click on model
            // row 1 then picks that row.
            QTest::keyClick(m_list->Edit1, Qt::Key_Down);
            emit m_list->DBGrid1->doubleClicked(m_list->DBGrid1->model()->index(1, 0));
        });
        QVERIFY(m_list->OpenPicker());
        // The double click handed back the unused group's id and caption.
        QCOMPARE(m_list->PickedId, qint64(m_unused));
        QCOMPARE(m_list->PickedName, QStringLiteral("Корпуса"));
        // The width, exclusion column and buttons are set back to the reference book's.
        QCOMPARE(m_list->width(), 585);
        QVERIFY(!m_list->DBGrid1->isColumnHidden(1));
        QVERIFY(m_list->Button1->isEnabled() && m_list->Button2->isEnabled());
        QVERIFY(!m_list->item->isOpen());
        QVERIFY(!m_list->item->filtered());

        // leaving without a choice hands nothing back
        Modals none;
        QVERIFY(!m_list->OpenPicker());
        QCOMPARE(m_list->PickedId, qint64(0));
    }
};

QTEST_MAIN(TestGroups)
#include "test_groups.moc"
