// The products list and the product card, through the real windows.
#include "RefbookTest.h"
#include "../support/Fixture.h"
#include "windows/refbooks/Unit3.h"
#include "windows/refbooks/Unit7.h"
#include "core/refbooks/Products.h"
#include "db/SqlText.h"
#include "windows/ui/DbGrid.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

using refbooktest::Column;
using refbooktest::Modals;
using refbooktest::Type;
using testsupport::Fixture;
using testsupport::MessageScript;

// Each test function drives the real list window (TForm3) and product card (TForm7) against a
// database rebuilt in init. Modal windows run the queued Modals steps in order, each step on the
// next dialog that opens. Message boxes are recorded by MessageScript, which returns the answers
// queued on it.
class TestProducts : public QObject {
    Q_OBJECT
    std::unique_ptr<refbooktest::Env> m_env;
    // Built from the environment's database in init; it supplies the ids the tests use (product,
    // group, oper, ivanov, petrov) and adds work entries through addEntry.
    Fixture m_fx;
    int m_other = 0;  // a second product, КБ-12, in the group Кронштейны
    // The id of the Кронштейны classifier item, read back after the insert in init; m_other is put
    // into it.
    int m_otherGroup = 0;
    std::unique_ptr<TForm3> m_list;
    std::unique_ptr<TForm7> m_card;

    db::Dataset* Izdel() const { return DataModule6->Izdel; }
    // Mass is cast to numeric(10,3), so the text does not depend on float formatting: a rate typed
    // as 12,5 reads back as "РК-500М|12.500|<group>". deleteQuestions takes an empty result to
    // mean the row no longer exists.
    QString Product(int id) const {
        return m_env->scalar(QStringLiteral("select marka || '|' || massa::numeric(10,3) || '|' || id_class_item from accounts_dep.izdel where id=%1").arg(id));
    }
    // The table name goes into the SQL as it stands, so only literal names written in this file
    // should be passed.
    int Count(const char* table) const { return m_env->scalar(QStringLiteral("select count(*) from %1").arg(QLatin1String(table))).toInt(); }
    // findText gives -1 for a name that is not offered, and also for the empty name used by the
    // "no group" rows; index -1 leaves the box with no selection.
    void SelectGroup(const QString& name) { m_card->cb_item->setCurrentIndex(m_card->cb_item->findText(name)); }

private slots:
    // QtTest calls this before every test function, so each one starts from the same rows; the
    // fixed row counts compared below depend on that.
    void init() {
        m_env = std::make_unique<refbooktest::Env>();
        m_fx = Fixture::Create(*m_env->db);
        // Конвекторы is marked excluded, so referenceBook can check that it is missing from the
        // card's group box.
        m_env->exec("insert into cmn_classifier.item(s_caption, b_excluded) values ('Кронштейны', 0), ('Конвекторы', 1)");
        m_otherGroup = m_env->scalar("select id from cmn_classifier.item where s_caption='Кронштейны'").toInt();
        // The brand is written into gds_and_srv with trailing blanks and read back through
        // accounts_dep.izdel by marka; because of the blanks, the lookup uses like 'КБ-12%'.
        m_env->exec(QStringLiteral("insert into cmn_gds_and_srv.gds_and_srv(s_caption, massa, id_class_item) values ('КБ-12  ', 0.05, %1)").arg(m_otherGroup));
        m_other = m_env->scalar("select id from accounts_dep.izdel where marka like 'КБ-12%'").toInt();
        m_card = std::make_unique<TForm7>();
        m_list = std::make_unique<TForm3>();
    }
    // Destroys the windows first and the environment last, so the windows go away while the
    // database they read still exists.
    void cleanup() {
        m_list.reset();
        m_card.reset();
        m_env.reset();
    }

    // Add (Enter in the search box), change and delete in the reference book.
    void referenceBook() {
        // Under the Russian locale the decimal separator is a comma, which is why the grid shows
        // 0,05; the C locale is set again after the list closes.
        QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
        MessageScript msgs;
        Modals modals;
        int added = 0;
        // The first step runs once the list opens. The two card dialogs it opens from inside take
        // the next two steps in turn.
        modals.then([&](QDialog*) {
            QCOMPARE(m_list->Button2->text(), QStringLiteral("Изменить"));
            QVERIFY(m_list->Button1->isEnabled() && m_list->Button3->isEnabled() && m_list->Edit1->isEnabled());
            // the reserved rows are listed too; the grid shows the number in the user's format
            QVERIFY(Izdel()->locate("id", m_other));
            // Column 2 of the grid is the mass, and the row is the dataset's current record.
            QCOMPARE(m_list->DBGrid1->cellText(Izdel()->recNo(), 2), QStringLiteral("0,05"));
            // The list stays on record 2 after the add, instead of moving to the new row.
            Izdel()->setRecNo(2);
            QTest::keyClick(m_list->Edit1, Qt::Key_Return);  // Enter adds a product
            QCOMPARE(Izdel()->recNo(), 2);
            // The card trims the typed brand: "  Кронштейн К-1 " is stored as "Кронштейн К-1".
            added = m_env->scalar("select id from accounts_dep.izdel where marka='Кронштейн К-1'").toInt();
            QVERIFY(added > 0);

            QVERIFY(Izdel()->locate("id", added));
            const int recNo = Izdel()->recNo();
            // Changing a product keeps the list on the same record, and the refreshed dataset
            // shows the new brand.
            m_list->Button2Click();
            QCOMPARE(Izdel()->recNo(), recNo);
            QCOMPARE(Izdel()->field("marka").asString(), QStringLiteral("КРОНШТЕЙН к-1"));

            // The new product has no prices or operations, so only the plain question is asked;
            // this single queued "yes" answers it.
            msgs.answer(app::IDYES);
            m_list->Button3Click();
            QCOMPARE(msgs.shown().back().text, QStringLiteral("Удалить изделие? "));
            QCOMPARE(msgs.shown().back().flags, app::MB_YESNO | app::MB_ICONQUESTION | app::MB_DEFBUTTON2);  // "Нет" the default
            QVERIFY(!Izdel()->locate("id", added));
            // Closing the list ends the modal loop, so OpenReference returns.
            m_list->Button4->click();
        });
        // The card opened by Enter in the search box, in its new-product form.
        modals.then([&](QDialog* d) {
            QCOMPARE(d->windowTitle(), QStringLiteral("Заведение нового изделия (7)"));
            QVERIFY(m_card->Edit1->text().isEmpty() && m_card->Edit2->text().isEmpty());
            // only the groups in use are offered, by name
            QStringList groups;
            for (int i = 0; i < m_card->cb_item->count(); ++i) groups << m_card->cb_item->itemText(i);
            QCOMPARE(groups, QStringList({"Кронштейны", "Радиаторы"}));
            Type(m_card->Edit1, QStringLiteral("  Кронштейн К-1 "));
            // Type sends keys one at a time. 'x' and '-' are dropped, and the comma is taken as
            // the separator and shown as '.', so "1x,5-" becomes "1.5".
            Type(m_card->Edit2, QStringLiteral("1x,5-"));  // only digits and the separator are taken
            QCOMPARE(m_card->Edit2->text(), QStringLiteral("1.5"));
            SelectGroup(QStringLiteral("Кронштейны"));
            // Enter in the brand box saves the card in the same way as Button1.
            QTest::keyClick(m_card->Edit1, Qt::Key_Return);
        });
        // The card opened by Button2Click, in its change form, filled from the stored row.
        modals.then([&](QDialog* d) {
            QCOMPARE(d->windowTitle(), QStringLiteral("Изменение данных изделия (7)"));
            QCOMPARE(m_card->Edit1->text(), QStringLiteral("Кронштейн К-1"));
            QCOMPARE(m_card->Edit2->text(), QStringLiteral("1.5"));
            QCOMPARE(m_card->cb_item->currentText(), QStringLiteral("Кронштейны"));
            m_card->Edit1->setText(QStringLiteral("КРОНШТЕЙН к-1"));  // the same brand in other letters is no duplicate
            m_card->Edit2->setText(QStringLiteral("2,25"));
            m_card->Button1->click();
        });
        // Shows the list modally and returns only after it closes; all three steps run inside this
        // call.
        m_list->OpenReference();
        QLocale::setDefault(QLocale::c());
        QVERIFY(modals.allPlayed());
        QCOMPARE(msgs.shown().size(), size_t(1));
        // The list closes its dataset when it closes.
        QVERIFY(!Izdel()->isOpen());
    }

    // A product whose group is no longer offered keeps it when it is changed (the reserved 7783 too).
    void groupNoLongerOfferedIsKept() {
        // The fixture product's group is no longer offered once it is excluded.
        m_env->exec(QStringLiteral("update cmn_classifier.item set b_excluded=1 where id=%1").arg(m_fx.group));
        Modals modals;
        // Each id takes two steps, the list and then its card, so OpenReference is called once per
        // id. The id is captured by value because the loop has ended before the steps run.
        for (qint64 id : {qint64(m_fx.product), qint64(7783)}) {
            modals.then([&, id](QDialog*) {
                QVERIFY(Izdel()->locate("id", id));
                m_list->Button2Click();
            });
            modals.then([&](QDialog*) {
                // The card still shows a group for the product even though that group is not
                // offered.
                QVERIFY(m_card->cb_item->currentIndex() >= 0);
                m_card->Edit2->setText(QStringLiteral("3"));
                m_card->Button1Click();
            });
        }
        m_list->OpenReference();
        m_list->OpenReference();
        QVERIFY(modals.allPlayed());
        // section('|', 1) drops the brand, leaving "mass|group".
        QCOMPARE(Product(m_fx.product).section('|', 1), QStringLiteral("3.000|%1").arg(m_fx.group));
        QCOMPARE(m_env->scalar(QStringLiteral("select id_class_item from accounts_dep.izdel where id=7783")), QStringLiteral("2"));
    }

    // A product without a group, changed from the list, is not put into the group the card showed
    // last: its box starts empty and the save is refused. A new product is still offered that group.
    void productWithoutGroupGetsNoGuess() {
        m_env->exec(QStringLiteral("update cmn_gds_and_srv.gds_and_srv set id_class_item=null where id=%1").arg(m_other));
        // coalesce is needed because in PostgreSQL concatenating a null makes the whole string
        // null; without it the before/after comparison would not show the group.
        const auto stored = [&] {
            return m_env->scalar(QStringLiteral("select marka || '|' || massa::numeric(10,3) || '|' ||"
                                                " coalesce(id_class_item::text, 'нет') from accounts_dep.izdel where id=%1").arg(m_other));
        };
        const QString before = stored();
        MessageScript msgs;
        Modals modals;
        bool refusedAndOpen = false;
        // A single list step opens three cards one after another: the fixture product, m_other,
        // and then a new product. The next three steps handle them in that order.
        modals.then([&](QDialog*) {
            QVERIFY(Izdel()->locate("id", m_fx.product));
            m_list->Button2Click();  // a product in Радиаторы: the box shows it
            QVERIFY(Izdel()->locate("id", m_other));
            m_list->Button2Click();
            m_list->Button1Click();
        });
        modals.then([&](QDialog*) { QCOMPARE(m_card->cb_item->currentText(), QStringLiteral("Радиаторы")); });
        modals.then([&](QDialog* d) {
            QCOMPARE(m_card->Edit1->text(), QStringLiteral("КБ-12"));
            // Index -1 means the group Радиаторы shown by the previous card was not carried over.
            QCOMPARE(m_card->cb_item->currentIndex(), -1);
            m_card->Edit2->setText(QStringLiteral("3"));
            m_card->Button1Click();
            // This is recorded inside the step, while the card is still open after the refused
            // save.
            refusedAndOpen = d->isVisible() && d->result() != QDialog::Accepted;
        });
        modals.then([&](QDialog* d) {
            QCOMPARE(d->windowTitle(), QStringLiteral("Заведение нового изделия (7)"));
            // A new product is still offered the last group shown.
            QCOMPARE(m_card->cb_item->currentText(), QStringLiteral("Радиаторы"));
        });
        m_list->OpenReference();
        QVERIFY(modals.allPlayed());
        QVERIFY(refusedAndOpen);
        QCOMPARE(msgs.shown().size(), size_t(1));
        QCOMPARE(msgs.shown()[0].text, QStringLiteral("Все поля должны быть заполнены!"));
        QCOMPARE(msgs.shown()[0].caption, QStringLiteral("Ошибка"));
        QCOMPARE(msgs.shown()[0].flags, 16);
        QCOMPARE(stored(), before);
        // The count of goods rows is unchanged, so nothing was inserted.
        QCOMPARE(Count("cmn_gds_and_srv.gds_and_srv"), 9);
    }

    void changedProductIsWritten() {
        // Tag 2 opens the card for changing the product given by ProductId, and Tag 1 for a new
        // one. OpenItems fills the fields and the group box without the dialog being shown.
        m_card->Tag = 2;
        m_card->ProductId = m_fx.product;
        m_card->OpenItems();
        m_card->Edit1->setText(QStringLiteral(" РК-500М "));
        m_card->Edit2->setText(QStringLiteral("12,5"));
        SelectGroup(QStringLiteral("Кронштейны"));
        m_card->Button1Click();
        QCOMPARE(m_card->result(), int(QDialog::Accepted));
        QCOMPARE(Product(m_fx.product), QStringLiteral("РК-500М|12.500|%1").arg(m_otherGroup));
        // Because a null would make the whole concatenation null, "6[]" also shows that
        // s_description is stored as an empty string, not null.
        QCOMPARE(m_env->scalar(QStringLiteral("select id_msm_bs || '[' || s_description || ']' from cmn_gds_and_srv.gds_and_srv where id=%1")
                                   .arg(m_fx.product)),
                 QStringLiteral("6[]"));
    }

    // Refusals of the card: nothing is written and the card stays open.
    void cardRefusals_data() {
        // For each row: the card mode (tag), the typed brand, rate and group, and the one error
        // text expected.
        QTest::addColumn<int>("tag");
        QTest::addColumn<QString>("brand");
        QTest::addColumn<QString>("rate");
        QTest::addColumn<QString>("group");
        QTest::addColumn<QString>("message");
        const QString fill = "Все поля должны быть заполнены!";
        const QString number = "Расценка должна быть числом, например 12.5!";
        const QString dup = "Такая марка изделия уже заведена!";
        QTest::newRow("empty brand") << 1 << "  " << "1" << "Радиаторы" << fill;
        QTest::newRow("empty rate") << 1 << "Новое" << " " << "Радиаторы" << fill;
        // An empty group name makes SelectGroup leave no group selected.
        QTest::newRow("no group") << 1 << "Новое" << "1" << "" << fill;
        QTest::newRow("product without a group, changed") << 2 << "РК-500" << "2" << "" << fill;
        // These rates are set with setText rather than typed key by key. The save then rejects any
        // text that is not one number with at most one separator.
        QTest::newRow("pasted letters") << 1 << "Новое" << "1.5abc" << "Радиаторы" << number;
        QTest::newRow("two separators") << 1 << "Новое" << "1.2.3" << "Радиаторы" << number;
        QTest::newRow("separator alone") << 1 << "Новое" << "," << "Радиаторы" << number;
        QTest::newRow("blank inside") << 1 << "Новое" << "1 000" << "Радиаторы" << number;
        QTest::newRow("statement pasted") << 1 << "Новое" << "1);delete--" << "Радиаторы" << number;
        // Duplicates are found on the trimmed brand regardless of letter case. Changing a product
        // into another product's brand is refused, while changing only the case of its own brand
        // is allowed (referenceBook).
        QTest::newRow("duplicate in other letters") << 1 << "рк-500" << "1" << "Радиаторы" << dup;
        QTest::newRow("duplicate with blanks around") << 1 << " кб-12 " << "1" << "Радиаторы" << dup;
        QTest::newRow("changed into another's brand") << 2 << "Кб-12" << "1" << "Радиаторы" << dup;
    }
    void cardRefusals() {
        QFETCH(int, tag);
        QFETCH(QString, brand);
        QFETCH(QString, rate);
        QFETCH(QString, group);
        QFETCH(QString, message);
        const QString before = Product(m_fx.product);
        MessageScript msgs;
        m_card->Tag = tag;
        m_card->ProductId = m_fx.product;
        m_card->OpenItems();
        // The result is reset to 0, so a refused save shows as the result still being 0.
        m_card->setResult(0);
        m_card->Edit1->setText(brand);
        m_card->Edit2->setText(rate);
        SelectGroup(group);
        m_card->Button1Click();
        QCOMPARE(msgs.shown().size(), size_t(1));
        QCOMPARE(msgs.shown()[0].text, message);
        QCOMPARE(msgs.shown()[0].caption, QStringLiteral("Ошибка"));
        QCOMPARE(msgs.shown()[0].flags, 16);
        QCOMPARE(m_card->result(), 0);
        QCOMPARE(m_card->Edit2->text(), rate);  // what was typed stays
        QCOMPARE(Count("cmn_gds_and_srv.gds_and_srv"), 9);
        QCOMPARE(Product(m_fx.product), before);
        // The fixture has no entries, and a refused save must not create any.
        QCOMPARE(Count("accounts_dep.smena"), 0);
    }

    // The pseudo-products of maintenance and average-piecework hours.
    void reservedRows_data() {
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("action");
        QTest::addColumn<bool>("refused");
        // 7783 may be changed but not deleted, and 7780 may be picked; the other reserved rows are
        // refused.
        QTest::newRow("7777 change") << 7777 << "change" << true;
        QTest::newRow("7778 pick") << 7778 << "pick" << true;
        QTest::newRow("7782 delete") << 7782 << "delete" << true;
        QTest::newRow("7783 delete") << 7783 << "delete" << true;
        QTest::newRow("7783 change") << 7783 << "change" << false;
        QTest::newRow("7780 pick") << 7780 << "pick" << false;
    }
    void reservedRows() {
        QFETCH(int, id);
        QFETCH(QString, action);
        QFETCH(bool, refused);
        MessageScript msgs;
        Modals modals;
        modals.then([&](QDialog* d) {
            QVERIFY(Izdel()->locate("id", id));
            if (action == "change") m_list->Button2->click();
            // Grid model rows start at 0 and recNo starts at 1, so record n is model row n-1.
            if (action == "pick") emit m_list->DBGrid1->doubleClicked(m_list->DBGrid1->model()->index(Izdel()->recNo() - 1, 0));
            if (action == "delete") m_list->Button3->click();
            if (refused) QVERIFY(d->isVisible());
        });
        // OpenPicker returns whether a product was picked, so a refused pick returns false.
        if (action == "pick") QCOMPARE(m_list->OpenPicker(), !refused);
        else m_list->OpenReference();
        // modals.shown holds every dialog that opened; the card must open only for a change that
        // is allowed.
        const bool cardShown = modals.shown.contains(m_card.get());
        QCOMPARE(cardShown, action == "change" && !refused);
        if (refused) {
            QCOMPARE(msgs.shown().size(), size_t(1));
            QVERIFY(msgs.shown()[0].text.startsWith(QStringLiteral("Это служебное изделие")));
            // After a refusal, PickedId is still 0.
            QCOMPARE(m_list->PickedId, qint64(0));
        } else if (action == "pick") {
            QCOMPARE(m_list->PickedId, qint64(id));
        }
        QCOMPARE(Count("cmn_gds_and_srv.gds_and_srv"), 9);
    }

    // The questions of a delete and what each set of answers removes, in one transaction.
    void deleteQuestions_data() {
        QTest::addColumn<bool>("withEntries");
        QTest::addColumn<QList<int>>("answers");
        QTest::addColumn<QStringList>("questions");
        // For example, "0/1/2/0" means the product is gone, its one operation and two norms
        // remain, and no entries remain.
        QTest::addColumn<QString>("left");  // product, operations (with norms), entries that remain
        const QString prices = "По изделию есть расценки они будут удалены!!!";
        const QString withOps = "По изделию есть операции в текущем, предыдущем месяцах и ранее, они будут удалены. Удалить изделие? ";
        const QString plain = "Удалить изделие? ";
        const int y = app::IDYES, n = app::IDNO;
        QTest::newRow("yes, yes: all of it") << true << QList<int>{y, y} << QStringList{prices, withOps} << "0/0/0/0";
        // Answering "no" to the prices question keeps the operations and their norms, while the
        // product and its entries are deleted.
        QTest::newRow("no, yes: operations stay") << true << QList<int>{n, y} << QStringList{prices, withOps} << "0/1/2/0";
        // Answering "no" to the second question deletes nothing at all, not even after a "yes" to
        // the prices.
        QTest::newRow("yes, no: nothing") << true << QList<int>{y, n} << QStringList{prices, withOps} << "1/1/2/2";
        QTest::newRow("no entries: yes, yes") << false << QList<int>{y, y} << QStringList{prices, plain} << "0/0/0/0";
        QTest::newRow("no entries: yes, no") << false << QList<int>{y, n} << QStringList{prices, plain} << "1/1/2/0";
    }
    void deleteQuestions() {
        QFETCH(bool, withEntries);
        QFETCH(QList<int>, answers);
        QFETCH(QStringList, questions);
        QFETCH(QString, left);
        if (withEntries) {
            // One entry is recent and one is old; both are expected to remain or go together.
            m_fx.addEntry(*m_env->db, m_fx.ivanov, QDate(2026, 3, 2), 1, 5, 0, 1.5, 8);
            m_fx.addEntry(*m_env->db, m_fx.petrov, QDate(2001, 5, 2), 1, 5, 0, 1.5, 8);
        }
        MessageScript msgs;
        // The answers are used in order, one per question asked.
        for (int a : answers) msgs.answer(a);
        Modals modals;
        modals.then([&](QDialog*) {
            QVERIFY(Izdel()->locate("id", m_fx.product));
            m_list->Button3Click();
        });
        m_list->OpenReference();
        QStringList asked;
        for (const auto& m : msgs.shown()) {
            asked << m.text;
            QCOMPARE(m.caption, QStringLiteral("Удаление"));
            QCOMPARE(m.flags, app::MB_YESNO | app::MB_ICONQUESTION | app::MB_DEFBUTTON2);  // "Нет" the default
        }
        QCOMPARE(asked, questions);
        const QString p = QString::number(m_fx.product);
        // A single query builds the four counts joined with '/', to compare against the row's
        // expected text.
        QCOMPARE(m_env->scalar("select (select count(*) from cmn_gds_and_srv.gds_and_srv where id=" + p + ") || '/' ||"
                               " (select count(*) from accounts_dep.oper where i_id=" + p + ") || '/' ||"
                               " (select count(*) from accounts_dep.norm where o_id=" + QString::number(m_fx.oper) + ") || '/' ||"
                               " (select count(*) from accounts_dep.smena where i_id=" + p + ")"),
                 left);
        // The other product must not be touched by the delete.
        QCOMPARE(Product(m_other).isEmpty(), false);
    }

    // The entries the user agreed to delete were deleted by another client meanwhile: the product
    // still goes, without an error.
    void entriesGoneMeanwhile() {
        // Called with every option set and with no entries present, which is the same as entries
        // already removed by another client.
        refbooks::DeleteProduct(DataModule6->ADO_DB, m_fx.product, {true, true, true});
        QCOMPARE(m_env->scalar(QStringLiteral("select count(*) from cmn_gds_and_srv.gds_and_srv where id=%1").arg(m_fx.product)),
                 QStringLiteral("0"));
    }

    // The delete check counts entries from the first of the previous month of the year 2000.
    void deleteCheckMonth_data() {
        QTest::addColumn<QDate>("today");
        QTest::addColumn<QDate>("entry");
        QTest::addColumn<bool>("counted");
        // In January 2027 the previous month is December, so counting starts on 1 December 2000.
        // In March it starts on 1 February 2000.
        QTest::newRow("January: 30 November 2000 is not counted") << QDate(2027, 1, 15) << QDate(2000, 11, 30) << false;
        QTest::newRow("January: 1 December 2000 is counted") << QDate(2027, 1, 15) << QDate(2000, 12, 1) << true;
        QTest::newRow("March: 31 January 2000 is not counted") << QDate(2027, 3, 10) << QDate(2000, 1, 31) << false;
        QTest::newRow("March: 1 February 2000 is counted") << QDate(2027, 3, 10) << QDate(2000, 2, 1) << true;
    }
    void deleteCheckMonth() {
        QFETCH(QDate, today);
        QFETCH(QDate, entry);
        QFETCH(bool, counted);
        m_env->exec(QStringLiteral("update cmn_gds_and_srv.gds_and_srv set s_caption='Старое' where id=%1").arg(m_other));
        m_fx.addEntry(*m_env->db, m_fx.ivanov, entry, 1, 5, 0, 1.5, 8);
        // The entry is moved to m_other, which has no operations, so whether the question is asked
        // depends only on the entry's date.
        m_env->exec(QStringLiteral("update accounts_dep.smena set i_id=%1").arg(m_other));  // a product without operations
        // Today is replaced, so the month used by the delete check is fixed.
        m_list->Today = [today] { return today; };
        MessageScript msgs;
        Modals modals;
        modals.then([&](QDialog*) {
            QVERIFY(Izdel()->locate("id", m_other));
            m_list->Button3Click();
        });
        m_list->OpenReference();
        // m_other has no prices, so only one question is shown.
        QCOMPARE(msgs.shown().size(), size_t(1));
        QCOMPARE(msgs.shown()[0].text.startsWith(QStringLiteral("По изделию есть операции")), counted);
        QCOMPARE(Count("accounts_dep.smena"), 1);  // "No" deletes nothing
    }

    // The picker hands back the trimmed brand and the id; the search finds brands by their beginning.
    void searchAndPick_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("brands");
        QTest::newRow("other letter case") << "кб" << QStringList{"КБ-12  "};
        // An apostrophe in the search must be taken literally and not break the query.
        QTest::newRow("apostrophe") << "o'" << QStringList{"O'Neil"};
        // '5%' must find only "5% сталь". If % acted as a wildcard it would also match "55 сталь",
        // which searchAndPick inserts.
        QTest::newRow("percent") << "5%" << QStringList{"5% сталь"};
        QTest::newRow("asterisk is no wildcard") << "5*" << QStringList{};
        QTest::newRow("leading blank ignored") << " кб" << QStringList{"КБ-12  "};
    }
    void searchAndPick() {
        QFETCH(QString, typed);
        QFETCH(QStringList, brands);
        // The apostrophe in O'Neil is doubled inside the SQL literal.
        m_env->exec(QStringLiteral("insert into cmn_gds_and_srv.gds_and_srv(s_caption, massa, id_class_item) values"
                                   " ('O''Neil', 1, %1), ('5% сталь', 1, %1), ('55 сталь', 1, %1)").arg(m_fx.group));
        // Text left over from the reference book must be cleared when the picker opens.
        m_list->Edit1->setText(QStringLiteral("РК"));  // left from the reference book
        Modals modals;
        modals.then([&](QDialog*) {
            QVERIFY(m_list->Edit1->text().isEmpty());
            QCOMPARE(m_list->Button2->text(), QStringLiteral("Выбрать"));
            QVERIFY(m_list->Button2->isDefault());
            QVERIFY(!m_list->Button1->isEnabled() && !m_list->Button3->isEnabled());
            // Up and Down move the list; other keys edit the box as usual
            QTest::keyClick(m_list->Edit1, Qt::Key_Down);
            QCOMPARE(Izdel()->recNo(), 2);
            QTest::keyClick(m_list->Edit1, Qt::Key_Up);
            QCOMPARE(Izdel()->recNo(), 1);
            Type(m_list->Edit1, typed);
            // Home moving the cursor to 0 shows that keys other than Up and Down still reach the
            // box.
            QTest::keyClick(m_list->Edit1, Qt::Key_Home);
            QCOMPARE(m_list->Edit1->cursorPosition(), 0);
            QCOMPARE(Column(Izdel(), "marka"), brands);
            QTest::keyClick(m_list->Edit1, Qt::Key_Return);
            // When nothing matches, Enter picks nothing, so the list has to be closed with
            // Button4.
            if (brands.isEmpty()) m_list->Button4->click();
        });
        QCOMPARE(m_list->OpenPicker(), !brands.isEmpty());
        // The picked brand is trimmed: "КБ-12  " is handed back as "КБ-12".
        QCOMPARE(m_list->PickedMarka, brands.isEmpty() ? QString() : brands[0].trimmed());
        if (!brands.isEmpty())
            QCOMPARE(m_list->PickedId, m_env->scalar("select id from accounts_dep.izdel where marka=" + db::QuoteText(brands[0])).toLongLong());
        // After the picker closes, the default button, the search box state and the dataset are
        // restored.
        QVERIFY(!m_list->Button2->isDefault());
        QVERIFY(!m_list->Edit1->isEnabled());
        QVERIFY(!Izdel()->isOpen());
    }

    // A database error shows the server's words; the card keeps what was typed and nothing is written.
    void databaseErrorKeepsTheCard() {
        MessageScript msgs;
        m_card->Tag = 1;
        m_card->OpenItems();
        m_card->setResult(0);
        m_card->Edit1->setText(QStringLiteral("Новое"));
        m_card->Edit2->setText(QStringLiteral("3"));
        SelectGroup(QStringLiteral("Кронштейны"));
        // The group is deleted after it was chosen in the box, so the insert fails on the foreign
        // key. Its name appears in the server message shown to the user.
        m_env->exec(QStringLiteral("update cmn_gds_and_srv.gds_and_srv set id_class_item=null where id=%1;"
                                   "delete from cmn_classifier.item where id=%1").arg(m_otherGroup));  // gone meanwhile
        m_card->Button1Click();
        QCOMPARE(msgs.shown().size(), size_t(1));
        QVERIFY2(msgs.shown()[0].text.contains(QStringLiteral("gds_and_srv_item_fk")), qPrintable(msgs.shown()[0].text));
        QCOMPARE(m_card->result(), 0);
        QCOMPARE(m_card->Edit1->text(), QStringLiteral("Новое"));
        QCOMPARE(Count("cmn_gds_and_srv.gds_and_srv"), 9);
    }
};

QTEST_MAIN(TestProducts)
#include "test_products.moc"
