// The price list, the operation dialog, the norm editor, the operation pick and the price list workbook.
#include "RefbookTest.h"
#include "../support/Fixture.h"
#include "../support/Workbook.h"
#include "db/Command.h"
#include "db/Connection.h"
#include "db/Entries.h"
#include "db/SqlText.h"
#include "windows/journal/Unit1.h"
#include "core/refbooks/Prices.h"
#include "windows/refbooks/Unit10.h"
#include "windows/refbooks/Unit22.h"
#include "windows/refbooks/Unit3.h"
#include "windows/refbooks/Unit4.h"
#include "windows/refbooks/Unit8.h"
#include "core/excel/ExcelBridge.h"
#include "windows/ui/DbGrid.h"

#include <QAbstractItemModelTester>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>

using refbooktest::Env;
using refbooktest::Modals;
using testsupport::Fixture;
using testsupport::MessageScript;

namespace {
// Every window of the price list, on the data module of the test.
struct Windows {
    // Every window is built as soon as Windows is constructed, so resetting the owning pointer
    // destroys all five together. The tests reach each window's buttons and grids through these
    // pointers while a modal session is running.
    std::unique_ptr<TForm4> list = std::make_unique<TForm4>();
    std::unique_ptr<TForm10> dialog = std::make_unique<TForm10>();
    std::unique_ptr<TForm22> norms = std::make_unique<TForm22>();
    std::unique_ptr<TForm8> kinds = std::make_unique<TForm8>();
    std::unique_ptr<TForm3> products = std::make_unique<TForm3>();
};

// Moves the cursor of the shared Oper dataset to the operation with this id. A failing QVERIFY
// returns only from this helper, so the calling test records the failure and keeps running.
void Select(qint64 operId) { QVERIFY(DataModule6->Oper->locate(QStringLiteral("id"), operId)); }
}  // namespace

// init and cleanup run around every test function, so each test gets a fresh environment, fixture
// data and set of windows.
class TestPrices : public QObject {
    Q_OBJECT
    std::unique_ptr<Env> m_env;
    // Holds the ids that Fixture::Create returned: group, kind, product, operation and an entry
    // owner. The tests build SQL and pick rows with these ids.
    Fixture m_fx;
    std::unique_ptr<Windows> m_w;

    // Runs the query on the test database and returns its first value as text. Callers convert
    // that text to a number where they need one.
    QString Scalar(const QString& sql) const { return m_env->scalar(sql); }
    // Counts every operation row on the server, so a test can check that a refused or failed
    // action added none.
    int OperCount() const { return Scalar(QStringLiteral("select count(*) from accounts_dep.oper")).toInt(); }

private slots:
    // The Russian locale makes the grids show decimals with a comma, as in "1,255", and read typed
    // values like "2,75". The expected strings below depend on this.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia)); }
    // The environment must exist first, because Fixture::Create writes into its database. The
    // windows are built only after the fixture rows are in place.
    void init() {
        m_env = std::make_unique<Env>();
        // The fixture's operation has naimen 0, and its two norm rows are 100/1.255/0 and
        // 200/1.5/5. Later tests rely on these values.
        m_fx = Fixture::Create(*m_env->db);  // РК-500, Сварка, an operation with norms 1.255 and 1.5
        m_w = std::make_unique<Windows>();
        // the list's and the norm editor's models stay consistent for their views through the test
        for (QAbstractItemModel* m : {m_w->list->DBGrid1->model(), m_w->norms->DBGrid1->model()})
            new QAbstractItemModelTester(m, QAbstractItemModelTester::FailureReportingMode::QtTest, m);
    }
    // Destroys the windows before the environment whose database they use, in the reverse order of
    // init.
    void cleanup() {
        m_w.reset();
        m_env.reset();
    }

    // The pick's price from the smallest norm price, by day off and shift view, exactly.
    void pickFactors_data() {
        // The base is passed as text and parsed as a decimal, so no double rounding enters before
        // PickPrice runs.
        QTest::addColumn<QString>("base");
        QTest::addColumn<bool>("dayOff");
        QTest::addColumn<int>("smenaNo");
        QTest::addColumn<QString>("price");
        // The rows give the factor table: shifts 1 and 2 leave the base unchanged, shift 3
        // multiplies it by 1.2, shift 4 (overtime) by 1.5, and a day off doubles it. For example,
        // a day off in shift 3 gives 10 × 2 × 1.2 = 24.
        QTest::newRow("shift 1") << "10" << false << 1 << "10";
        QTest::newRow("shift 2") << "10" << false << 2 << "10";
        QTest::newRow("shift 3") << "10" << false << 3 << "12";
        QTest::newRow("overtime") << "10" << false << 4 << "15";
        QTest::newRow("day off, shift 1") << "10" << true << 1 << "20";
        QTest::newRow("day off, shift 2") << "10" << true << 2 << "20";
        QTest::newRow("day off, shift 3") << "10" << true << 3 << "24";
        QTest::newRow("day off, overtime") << "10" << true << 4 << "30";
        // in double 2.65 × 1.2 is 3.1799999999999997 and 1.255 × 2 × 1.2 is 3.0119999999999996
        QTest::newRow("no binary noise, shift 3") << "2.65" << false << 3 << "3.18";
        // 1.255 × 2 × 1.2 = 3.012 exactly, with no trailing binary digits.
        QTest::newRow("no binary noise, day off") << "1.255" << true << 3 << "3.012";
        // 1.23456789 × 2 × 1.5 = 3.70370367, so all eight decimals survive the multiplication.
        QTest::newRow("every decimal kept") << "1.23456789" << true << 4 << "3.70370367";
    }
    // Comparing the decimal's text form checks the exact digits, which comparing doubles could not
    // do.
    void pickFactors() {
        QFETCH(QString, base);
        QFETCH(bool, dayOff);
        QFETCH(int, smenaNo);
        QFETCH(QString, price);
        QCOMPARE(refbooks::PickPrice(db::Decimal::Parse(base).value(), dayOff, smenaNo).toString(), price);
    }

    // The pick hands back product, operation, kind, price and text, starting on the entry's operation;
    // reserved operations are not handed back, and the search filter is off afterwards.
    void pickHandsBack() {
        // Adds a product "АБ-1" in the fixture group. It is then found in izdel by its marka and
        // gets an operation with naimen 1 and one norm row of norm 1 at price 3.
        m_env->exec(QStringLiteral("insert into cmn_gds_and_srv.gds_and_srv(s_caption, id_class_item) values ('АБ-1', %1);"
                                   "insert into accounts_dep.oper(vid, naimen, i_id) select %2, 1, id from accounts_dep.izdel"
                                   " where marka='АБ-1';"
                                   "insert into accounts_dep.norm(o_id, norma, price) select id, 1, 3 from accounts_dep.oper"
                                   " where naimen=1")
                        .arg(m_fx.group).arg(m_fx.kind));
        // Each then() callback runs against the next modal dialog the code opens and receives that
        // dialog. Callbacks are used in the order they were queued.
        Modals modals;
        // First pick session: the picker opens on the fixture operation, "Выбрать" is the default
        // button, and the add and delete buttons are disabled.
        modals.then([&](QDialog* d) {
            QCOMPARE(DataModule6->Oper->field(QStringLiteral("id")).asInt64(), qint64(m_fx.oper));
            QCOMPARE(m_w->list->Button2->text(), QStringLiteral("Выбрать"));
            QVERIFY(m_w->list->Button2->isDefault());
            QVERIFY(!m_w->list->Button1->isEnabled() && !m_w->list->Button3->isEnabled());
            // Typing "к-5" leaves only РК-500, so the filtered dataset has one record.
            refbooktest::Type(m_w->list->Edit1, QStringLiteral("к-5"));
            QCOMPARE(DataModule6->Oper->recordCount(), 1);
            QVERIFY(!DataModule6->Oper->locate(QStringLiteral("id"), 7777));  // filtered out: stays on РК-500
            // With CheckBox1 on, a double click in the menu mode opens the norm editor. In the
            // picker it still picks, and the dialog closes.
            m_w->list->CheckBox1->setChecked(true);  // a double click still picks in this mode
            emit m_w->list->DBGrid1->rowDoubleClicked();
            QVERIFY(!d->isVisible());
        });
        // OpenPicker returns true only when an operation was picked, and fills the Picked* fields
        // from that operation's row.
        QVERIFY(m_w->list->OpenPicker(m_fx.oper));
        QCOMPARE(m_w->list->PickedOperId, qint64(m_fx.oper));
        QCOMPARE(m_w->list->PickedProductId, qint64(m_fx.product));
        // Kind 0 goes with the text "Готовая продукция" for naimen 0. Kind 1 goes with
        // "Заготовки", as the next pick shows.
        QCOMPARE(m_w->list->PickedKind, 0);
        QCOMPARE(m_w->list->PickedBasePrice.toString(), QStringLiteral("1.255"));
        QCOMPARE(m_w->list->PickedPrice.toString(), QStringLiteral("1.255"));  // no journal: a working day in shift 1
        QCOMPARE(m_w->list->PickedText, QStringLiteral("РК-500; Сварка; Готовая продукция"));
        // After the picker closes, the search filter is off and the cursor stays on the picked
        // operation.
        QVERIFY(!DataModule6->Oper->filtered());
        QCOMPARE(DataModule6->Oper->field(QStringLiteral("id")).asInt64(), qint64(m_fx.oper));
        // "Выбрать" is the default only while the picker is open.
        QVERIFY(!m_w->list->Button2->isDefault());

        // blanks, then a reserved operation: "Выбрать" and double click leave the list open, nothing picked
        const qint64 blanks = Scalar(QStringLiteral("select id from accounts_dep.oper where naimen=1")).toLongLong();
        modals.then([&](QDialog*) {
            // The picker opens with an empty search box even though the previous session typed
            // "к-5".
            QVERIFY(m_w->list->Edit1->text().isEmpty());
            QCOMPARE(DataModule6->Oper->recordCount(), 6);  // АБ-1, РК-500 and the four reserved
            QCOMPARE(DataModule6->Oper->recNo(), 1);       // operation 0: the first row
            Select(blanks);
            m_w->list->Button2Click();
        });
        // Starting from operation 0 puts the cursor on the first row, as no operation has that id.
        QVERIFY(m_w->list->OpenPicker(0));
        QCOMPARE(m_w->list->PickedText, QStringLiteral("АБ-1; Сварка; Заготовки"));
        QCOMPARE(m_w->list->PickedKind, 1);
        modals.then([&](QDialog* d) {
            // Each reserved id is tried with both the button and a double click, and the dialog
            // must stay open after each one.
            for (qint64 id : {7777, 7778, 7782, 7783}) {
                Select(id);
                m_w->list->Button2Click();
                emit m_w->list->DBGrid1->rowDoubleClicked();
                QVERIFY(d->isVisible());
            }
        });
        // A session that ends without a pick returns false and clears PickedOperId and PickedText,
        // which the previous pick had set.
        QVERIFY(!m_w->list->OpenPicker(7783));
        QCOMPARE(m_w->list->PickedOperId, qint64(0));
        QVERIFY(m_w->list->PickedText.isEmpty());

        // an operation not priced yet is picked only when the user says so
        m_env->exec(QStringLiteral("update accounts_dep.norm set price=0 where o_id=%1").arg(blanks));
        // Answers are handed out in queue order: the first question gets "No", the second gets
        // "Yes".
        MessageScript msgs;
        msgs.answer(app::IDNO);
        msgs.answer(app::IDYES);
        modals.then([&](QDialog* d) {
            Select(blanks);
            m_w->list->Button2Click();
            QVERIFY(d->isVisible());  // "No": still choosing
            m_w->list->Button2Click();
        });
        // The same question is asked twice, once for each press of "Выбрать". The pick goes
        // through only after the second, "Yes" answer.
        QVERIFY(m_w->list->OpenPicker(blanks));
        QCOMPARE(msgs.shown().size(), size_t(2));
        QCOMPARE(msgs.shown()[0].text, QStringLiteral("Цена операции не задана (0 р.). Выбрать её?"));
        // The flags are compared as the raw number the list passes with its question.
        QCOMPARE(msgs.shown()[0].flags, 52);
        QCOMPARE(m_w->list->PickedOperId, blanks);
        // The picked price is 0, since the base price is 0 whatever the factors.
        QVERIFY(m_w->list->PickedPrice.isZero());
    }

    // Reserved operations in the price list: "Изменить" and double click do nothing; "Удалить" does
    // nothing for 7777, 7778 and 7782 and asks for 7783.
    void reservedOperations_data() {
        // Each row names an operation and whether its change and delete actions are expected to
        // act.
        QTest::addColumn<qint64>("id");
        QTest::addColumn<bool>("changeable");
        QTest::addColumn<bool>("deletable");
        QTest::newRow("7777") << qint64(7777) << false << false;
        QTest::newRow("7778") << qint64(7778) << false << false;
        QTest::newRow("7782") << qint64(7782) << false << false;
        // 7783 only gets the question. The script's default answer keeps the row, so the dataset
        // is left unchanged.
        QTest::newRow("7783") << qint64(7783) << false << true;
        QTest::newRow("an ordinary operation") << qint64(-1) << true << true;
    }
    void reservedOperations() {
        QFETCH(qint64, id);
        QFETCH(bool, changeable);
        QFETCH(bool, deletable);
        // A negative id selects the fixture's ordinary operation, read from m_fx when the row
        // runs.
        if (id < 0) id = m_fx.oper;
        MessageScript msgs;  // "No" to the question
        Modals modals;
        // One menu session tries "Изменить", a double click with CheckBox1 off, and "Удалить", in
        // that order.
        modals.then([&](QDialog*) {
            Select(id);
            m_w->list->Button2Click();
            emit m_w->list->DBGrid1->rowDoubleClicked();
            m_w->list->Button3Click();
        });
        m_w->list->OpenFromMenu();
        // An ordinary operation opens the operation dialog twice, once for "Изменить" and once for
        // the double click. A reserved one opens it zero times.
        QCOMPARE(int(modals.shown.count(m_w->dialog.get())), changeable ? 2 : 0);
        QCOMPARE(msgs.shown().size(), size_t(deletable ? 1 : 0));
        if (deletable) {
            QCOMPARE(msgs.shown()[0].text, QStringLiteral("Удалить операцию?"));
            QCOMPARE(msgs.shown()[0].flags, app::MB_YESNO | app::MB_ICONQUESTION | app::MB_DEFBUTTON2);  // "Нет" the default
        }
        // Closing the list from the menu also closes the shared Oper dataset.
        QVERIFY(!DataModule6->Oper->isOpen());
    }

    // The operation dialog refuses a second operation with the same kind, product and naimen, on
    // creation and on change; an unchanged operation is accepted; kind and product come from the pickers.
    void operationDuplicates() {
        // One message script and one modal queue serve the whole add session and its nested
        // dialogs.
        MessageScript msgs;
        Modals modals;
        const int before = OperCount();
        bool stayedOpen = false;
        // "Добавить": pick the product and the kind, finished product: that operation exists
        modals.then([&](QDialog*) { m_w->list->Button1Click(); })
            .then([&](QDialog* d) {
                QCOMPARE(d->windowTitle(), QStringLiteral("Заведение новой цены за операцию"));
                // A new operation starts with index 0 in the combo box, which is naimen 0.
                QCOMPARE(m_w->dialog->ComboBox1->currentIndex(), 0);
                // Pressing "OK" with nothing picked gives the first message, "Все поля должны быть
                // заполнены!", and the dialog stays open.
                m_w->dialog->Button1Click();  // nothing picked yet
                m_w->dialog->Button3Click();
                m_w->dialog->Button4Click();
                QCOMPARE(m_w->dialog->Edit1->text(), QStringLiteral("РК-500"));
                QCOMPARE(m_w->dialog->Edit2->text(), QStringLiteral("Сварка"));
                // The picked kind, product and naimen 0 match the fixture operation. The second
                // press is refused with the duplicate message.
                m_w->dialog->Button1Click();
                stayedOpen = d->isVisible();
            })
            .then([&](QDialog* d) {  // the products list
                // The products picker is the same TForm3 object that Windows holds.
                QCOMPARE(d, static_cast<QDialog*>(m_w->products.get()));
                QVERIFY(DataModule6->Izdel->locate(QStringLiteral("id"), m_fx.product));
                m_w->products->Button2Click();
            })
            .then([&](QDialog* d) {  // the kinds list
                QCOMPARE(d, static_cast<QDialog*>(m_w->kinds.get()));
                QVERIFY(DataModule6->Vid_oper->locate(QStringLiteral("ID"), m_fx.kind));
                m_w->kinds->Button2Click();
            });
        m_w->list->OpenFromMenu();
        // allPlayed confirms that all four queued callbacks ran, so every dialog actually opened.
        QVERIFY(modals.allPlayed());
        QVERIFY(stayedOpen);
        QCOMPARE(msgs.shown().size(), size_t(2));
        QCOMPARE(msgs.shown()[0].text, QStringLiteral("Все поля должны быть заполнены!"));
        QCOMPARE(msgs.shown()[1].text, QStringLiteral("Операция с такими параметрами уже заведена!"));
        QCOMPARE(msgs.shown()[1].flags, 16);
        // Both refusals leave the operation count as it was before the session.
        QCOMPARE(OperCount(), before);

        // "Изменить" without changing anything is accepted; changing into another operation's triple is not
        m_env->exec(QStringLiteral("insert into accounts_dep.oper(vid, naimen, i_id) values (%1, 1, %2)").arg(m_fx.kind).arg(m_fx.product));
        msgs.clear();
        bool unchangedAccepted = false, clashRefused = false;
        // Each "Изменить" press opens the dialog once. The two dialogs are handled by the next two
        // callbacks in turn.
        modals.then([&](QDialog*) {
                  Select(m_fx.oper);
                  m_w->list->Button2Click();
                  Select(m_fx.oper);
                  m_w->list->Button2Click();
              })
            .then([&](QDialog* d) {
                QCOMPARE(d->windowTitle(), QStringLiteral("Изменение данных о цене за операцию"));
                QCOMPARE(m_w->dialog->Edit1->text(), QStringLiteral("РК-500"));
                QCOMPARE(m_w->dialog->Edit2->text(), QStringLiteral("Сварка"));
                m_w->dialog->Button1Click();
                // The only row with the same kind, product and naimen is the operation itself, so
                // the unchanged dialog is accepted and closes.
                unchangedAccepted = !d->isVisible() && d->result() == QDialog::Accepted;
            })
            .then([&](QDialog* d) {
                // Index 1 is naimen 1, which matches the twin inserted above and must be refused.
                m_w->dialog->ComboBox1->setCurrentIndex(1);
                m_w->dialog->Button1Click();
                clashRefused = d->isVisible();
            });
        m_w->list->OpenFromMenu();
        QVERIFY(modals.allPlayed());
        QVERIFY(unchangedAccepted);
        QVERIFY(clashRefused);
        QCOMPARE(msgs.shown().size(), size_t(1));
        QCOMPARE(msgs.shown()[0].text, QStringLiteral("Операция с такими параметрами уже заведена!"));
        // After the refusal, the stored naimen stays 0.
        QCOMPARE(Scalar(QStringLiteral("select naimen from accounts_dep.oper where id=%1").arg(m_fx.oper)), QStringLiteral("0"));
    }

    // A new operation comes with its first norm row, so it is listed at once with price 0, as the current
    // row, and can be priced in the norm editor; the list then stays on it with the new price.
    void newOperationCanBePriced() {
        MessageScript msgs;
        Modals modals;
        qint64 created = 0;
        modals.then([&](QDialog*) { m_w->list->Button1Click(); })
            .then([&](QDialog*) {
                // KindId and ProductId are set directly instead of through the pickers. The edit
                // texts are filled too, since the dialog also checks that its fields are filled.
                m_w->dialog->KindId = m_fx.kind;
                m_w->dialog->Edit2->setText(QStringLiteral("Сварка"));
                m_w->dialog->ProductId = m_fx.product;
                m_w->dialog->Edit1->setText(QStringLiteral("РК-500"));
                m_w->dialog->ComboBox1->setCurrentIndex(1);
                m_w->dialog->Button1Click();
                db::Dataset* oper = DataModule6->Oper;
                // After the dialog is accepted, the list's current row is the new operation.
                created = oper->field(QStringLiteral("id")).asInt64();
                QCOMPARE(oper->field(QStringLiteral("nmn")).asString(), QStringLiteral("Заготовки"));
                // Oper's cena is the smallest norm price, and its norma is the number of norm
                // rows. The first norm row gives 0 and 1.
                QCOMPARE(oper->field(QStringLiteral("cena")).asFloat(), 0.0);
                QCOMPARE(oper->field(QStringLiteral("norma")).asInt64(), qint64(1));
                // With CheckBox1 on, the double click opens the norm editor instead of the
                // operation dialog.
                m_w->list->CheckBox1->setChecked(true);
                emit m_w->list->DBGrid1->rowDoubleClicked();
            })
            .then([&](QDialog* d) {
                QCOMPARE(d, static_cast<QDialog*>(m_w->norms.get()));
                QCOMPARE(m_w->norms->norm.count(), 1);
                // EditCell returns true only when the value was stored. The comma is the Russian
                // decimal separator.
                QVERIFY(m_w->norms->EditCell(0, refbooks::PriceColumn, QStringLiteral("2,75")));
                QVERIFY(m_w->norms->EditCell(0, refbooks::NormaColumn, QStringLiteral("40")));
                m_w->norms->Button1Click();
                // "Сохранить" re-reads the list, keeps it on the same operation, and shows the new
                // smallest price.
                QCOMPARE(DataModule6->Oper->field(QStringLiteral("id")).asInt64(), created);
                QCOMPARE(DataModule6->Oper->field(QStringLiteral("cena")).asFloat(), 2.75);
            });
        m_w->list->OpenFromMenu();
        QVERIFY(modals.allPlayed());
        QVERIFY(msgs.shown().empty());
        QVERIFY(created != 0);
        // The one norm row now holds the typed norm and price, with its bonus left at 0.
        QCOMPARE(Scalar(QStringLiteral("select string_agg(norma || '/' || price || '/' || prize, ' ') from accounts_dep.norm"
                                       " where o_id=%1").arg(created)),
                 QStringLiteral("40/2.75/0"));
        // cena_new is untouched by the norm editor and stays 0.
        QCOMPARE(Scalar(QStringLiteral("select cena_new from accounts_dep.oper where id=%1").arg(created)), QStringLiteral("0.0000"));
    }

    // The operation and its first norm row land together or not at all; the server's words are shown
    // and the dialog keeps the user's choice.
    void newOperationAllOrNothing() {
        // The trigger refuses every norm insert, so the operation insert only stays if operation
        // and norm are not written in one transaction.
        m_env->exec(QStringLiteral(
            "create function accounts_dep.refuse_norm() returns trigger language plpgsql as"
            " $$ begin raise exception 'нормы не принимаются'; end $$;"
            "create trigger refuse_norm before insert on accounts_dep.norm for each row"
            " execute function accounts_dep.refuse_norm()"));
        const int before = OperCount();
        MessageScript msgs;
        Modals modals;
        bool stayedOpen = false;
        modals.then([&](QDialog*) { m_w->list->Button1Click(); })
            .then([&](QDialog* d) {
                m_w->dialog->KindId = m_fx.kind;
                m_w->dialog->Edit2->setText(QStringLiteral("Сварка"));
                m_w->dialog->ProductId = m_fx.product;
                m_w->dialog->Edit1->setText(QStringLiteral("РК-500"));
                m_w->dialog->ComboBox1->setCurrentIndex(1);
                m_w->dialog->Button1Click();
                // The dialog must stay open and keep what was typed, so the user can retry.
                stayedOpen = d->isVisible() && m_w->dialog->Edit1->text() == QStringLiteral("РК-500");
            });
        m_w->list->OpenFromMenu();
        QVERIFY(stayedOpen);
        QCOMPARE(msgs.shown().size(), size_t(1));
        // The server's exception text is part of the message shown.
        QVERIFY2(msgs.shown()[0].text.contains(QStringLiteral("нормы не принимаются")), qPrintable(msgs.shown()[0].text));
        // No operation row is left behind by the refused norm insert.
        QCOMPARE(OperCount(), before);
    }

    // The norm editor: changes and new rows are stored, the last row is never deleted, and "Сохранить"
    // leaves the price list on the same row with the new smallest price and count.
    void normEditor() {
        // another product sorts first, so the operation under test is the list's second row
        m_env->exec(QStringLiteral("insert into cmn_gds_and_srv.gds_and_srv(s_caption, id_class_item) values ('АБ-1', %1);"
                                   "insert into accounts_dep.oper(vid, naimen, i_id) select %2, 0, id from accounts_dep.izdel"
                                   " where marka='АБ-1';"
                                   "insert into accounts_dep.norm(o_id, norma, price) select id, 1, 3 from accounts_dep.oper"
                                   " where i_id=(select id from accounts_dep.izdel where marka='АБ-1')")
                        .arg(m_fx.group).arg(m_fx.kind));
        // The id of the АБ-1 operation, which has exactly one norm row.
        const qint64 single = Scalar(QStringLiteral("select o.id from accounts_dep.oper o join accounts_dep.izdel i"
                                                    " on i.id=o.i_id where i.marka='АБ-1'")).toLongLong();
        MessageScript msgs;
        Modals modals;
        // Both double clicks open a norm editor in turn. The first is handled by the second
        // callback (one row), the second by the third (the fixture operation).
        modals.then([&](QDialog*) {
                  m_w->list->CheckBox1->setChecked(true);
                  Select(single);
                  emit m_w->list->DBGrid1->rowDoubleClicked();
                  Select(m_fx.oper);
                  // АБ-1 sorts before РК-500, so the fixture operation is the second record.
                  QCOMPARE(DataModule6->Oper->recNo(), 2);
                  emit m_w->list->DBGrid1->rowDoubleClicked();
              })
            .then([&](QDialog*) {  // one row: "Удалить" leaves it
                QCOMPARE(m_w->norms->norm.count(), 1);
                // With a single row, "Удалить" keeps it, so an operation always has at least one
                // norm row.
                m_w->norms->Button2Click();
                QCOMPARE(m_w->norms->norm.count(), 1);
                m_w->norms->Button1Click();
            })
            .then([&](QDialog*) {
                auto* g = m_w->norms->DBGrid1;
                QCOMPARE(g->model()->rowCount(), 3);  // 100 and 200, then the new row's line
                // The price column shows at least two decimals: 1.255 as "1,255" and 1.5 as
                // "1,50".
                QCOMPARE(g->model()->index(0, 1).data().toString(), QStringLiteral("1,255"));
                QCOMPARE(g->model()->index(1, 1).data().toString(), QStringLiteral("1,50"));
                // The vertical header marks the empty line for a new row with "*".
                QCOMPARE(g->model()->headerData(2, Qt::Vertical).toString(), QStringLiteral("*"));
                // Typing into the "*" line turns it into a real row and adds a fresh "*" line, so
                // the model grows to four rows.
                QVERIFY(m_w->norms->EditCell(2, refbooks::NormaColumn, QStringLiteral("300")));  // a third tier
                QVERIFY(m_w->norms->EditCell(2, refbooks::PriceColumn, QStringLiteral("0.9")));
                QCOMPARE(g->model()->rowCount(), 4);
                // Row 0 holds norm 100, so the delete below removes that row. The result is
                // 200/1.5/5 and 300/0.9/0.
                g->setCurrentIndex(g->model()->index(0, 0));
                m_w->norms->Button2Click();  // three rows: the current one goes
                QCOMPARE(m_w->norms->norm.count(), 2);
                m_w->norms->Button1Click();
            });
        m_w->list->OpenFromMenu();
        QVERIFY(modals.allPlayed());
        QVERIFY(msgs.shown().empty());
        QCOMPARE(Scalar(QStringLiteral("select string_agg(norma || '/' || price || '/' || prize, ' ' order by norma)"
                                       " from accounts_dep.norm where o_id=%1").arg(m_fx.oper)),
                 QStringLiteral("200/1.5/5 300/0.9/0"));
        // The one-row operation kept its norm row through the failed delete.
        QCOMPARE(Scalar(QStringLiteral("select count(*) from accounts_dep.norm where o_id=%1").arg(single)), QStringLiteral("1"));

        // the list as "Сохранить" left it: same row, re-read
        bool checked = false;
        // Second session, on the list as the previous "Сохранить" left it.
        modals.then([&](QDialog*) {
                  Select(m_fx.oper);
                  emit m_w->list->DBGrid1->rowDoubleClicked();
              })
            .then([&](QDialog*) {
                // typed into the cell's editor and not yet committed when "Сохранить" is pressed
                auto* g = m_w->norms->DBGrid1;
                // Row 0 is now the norm 200 row. Its in-place editor shows "1,5", not the grid's
                // display form "1,50".
                const QModelIndex cell = g->model()->index(0, refbooks::PriceColumn);
                g->setCurrentIndex(cell);
                g->edit(cell);
                auto* editor = g->viewport()->findChild<QLineEdit*>();
                QVERIFY(editor);
                QCOMPARE(editor->text(), QStringLiteral("1,5"));
                editor->setText(QStringLiteral("0,5"));
                // "Сохранить" must commit the open editor first. Otherwise 0.5 would not be saved,
                // and the smallest price would stay 0.9.
                m_w->norms->Button1Click();
                db::Dataset* oper = DataModule6->Oper;
                // The list stays on record 2 with cena 0.5, the smaller of 0.5 and 0.9, and with
                // two norm rows.
                QCOMPARE(oper->recNo(), 2);
                QCOMPARE(oper->field(QStringLiteral("id")).asInt64(), qint64(m_fx.oper));
                QCOMPARE(oper->field(QStringLiteral("cena")).asFloat(), 0.5);
                QCOMPARE(oper->field(QStringLiteral("norma")).asInt64(), qint64(2));
                // Lets the list grid take the re-read data and restore its current row before it
                // is inspected.
                QCoreApplication::processEvents();
                QCOMPARE(m_w->list->DBGrid1->currentIndex().row(), 1);
                QCOMPARE(m_w->list->DBGrid1->cellText(2, 3), QStringLiteral("0,5"));
                checked = true;
            });
        m_w->list->OpenFromMenu();
        QVERIFY(checked);
    }

    // A value typed into a norm row that another user deleted since the editor read it is not shown as
    // stored: the user is told, and the grid shows the operation's rows as the server has them now.
    void normRowDeletedMeanwhile_data() {
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("typed");
        // Each row types one value into row 0 after another client has deleted that row.
        QTest::addColumn<bool>("inEditor");  // typed into the cell's editor and committed by leaving the cell
        QTest::newRow("price") << int(refbooks::PriceColumn) << "9,99" << false;
        QTest::newRow("norm") << int(refbooks::NormaColumn) << "150" << false;
        QTest::newRow("bonus") << int(refbooks::PrizeColumn) << "7" << false;
        QTest::newRow("price, in the cell's editor") << int(refbooks::PriceColumn) << "9,99" << true;
    }
    void normRowDeletedMeanwhile() {
        QFETCH(int, column);
        QFETCH(QString, typed);
        QFETCH(bool, inEditor);
        TForm22* editor = m_w->norms.get();
        editor->OpenFor(m_fx.oper);  // 100/1.255/0 and 200/1.5/5
        QCOMPARE(editor->norm.count(), 2);
        {  // another client deletes the first row and reprices the second
            // A second connection is a separate session, so the editor's rows read before it are
            // stale.
            db::Connection other;
            other.open(m_env->db->connectionString());
            db::Command del(other, QStringLiteral("delete from accounts_dep.norm where o_id=:o and norma=100"));
            del.setParam(QStringLiteral("o"), m_fx.oper);
            // execute returns the number of rows affected, so exactly one row must be deleted and
            // one updated.
            QCOMPARE(del.execute(), 1);
            db::Command upd(other, QStringLiteral("update accounts_dep.norm set price=2.5 where o_id=:o and norma=200"));
            upd.setParam(QStringLiteral("o"), m_fx.oper);
            QCOMPARE(upd.execute(), 1);
        }
        MessageScript msgs;
        QTableView* g = editor->DBGrid1;
        if (inEditor) {
            // The editor window is shown only while the in-place editor is used, and hidden again
            // afterwards.
            editor->show();
            const QModelIndex cell = g->model()->index(0, column);
            g->setCurrentIndex(cell);
            g->edit(cell);
            auto* box = g->viewport()->findChild<QLineEdit*>();
            QVERIFY(box);
            box->setText(typed);
            // Moving the current index to another column of the same row closes the in-place
            // editor and commits the typed value.
            g->setCurrentIndex(g->model()->index(0, column == 0 ? 1 : 0));  // leaving the cell commits it
            QCoreApplication::processEvents();
            editor->hide();
        } else {
            // EditCell returns false because the row no longer exists on the server.
            QVERIFY(!editor->EditCell(0, column, typed));
        }
        QCOMPARE(msgs.shown().size(), size_t(1));
        QCOMPARE(msgs.shown()[0].text, QStringLiteral("Строка норматива удалена другим пользователем. Список перечитан."));
        QCOMPARE(msgs.shown()[0].caption, QStringLiteral("Ошибка"));
        QCOMPARE(msgs.shown()[0].flags, 16);
        // After the re-read only the norm 200 row is left, with the other client's price 2.5.
        QCOMPARE(editor->norm.count(), 1);
        QCOMPARE(g->model()->rowCount(), 2);  // the remaining row and the new row's line
        QCOMPARE(g->model()->index(0, 0).data().toString(), QStringLiteral("200"));
        QCOMPARE(g->model()->index(0, 1).data().toString(), QStringLiteral("2,50"));
        QCOMPARE(g->model()->index(0, 2).data().toString(), QStringLiteral("5"));
        QCOMPARE(Scalar(QStringLiteral("select string_agg(norma || '/' || price || '/' || prize, ' ') from accounts_dep.norm"
                                       " where o_id=%1").arg(m_fx.oper)),
                 QStringLiteral("200/2.5/5"));
    }

    // What the norm grid refuses: a message, and nothing written.
    void normBadInput_data() {
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("typed");
        QTest::newRow("price: letters") << int(refbooks::PriceColumn) << "abc";
        QTest::newRow("price: negative") << int(refbooks::PriceColumn) << "-1";
        QTest::newRow("price: two separators") << int(refbooks::PriceColumn) << "1,2,3";
        QTest::newRow("price: empty") << int(refbooks::PriceColumn) << "";
        QTest::newRow("norm: fraction") << int(refbooks::NormaColumn) << "1,5";
        // The name of the row calls this norm too large, and the grid must refuse it like the
        // other inputs.
        QTest::newRow("norm: too large") << int(refbooks::NormaColumn) << "99999999999";
        QTest::newRow("bonus: letters") << int(refbooks::PrizeColumn) << "5%";
    }
    void normBadInput() {
        QFETCH(int, column);
        QFETCH(QString, typed);
        const QString sql = QStringLiteral("select string_agg(norma || '/' || price || '/' || prize, ' ' order by norma)"
                                           " from accounts_dep.norm where o_id=%1").arg(m_fx.oper);
        // Snapshot of the norm rows, compared after the refusal to prove nothing was written.
        const QString before = Scalar(sql);
        MessageScript msgs;
        m_w->norms->OpenFor(m_fx.oper);
        QVERIFY(!m_w->norms->EditCell(0, column, typed));
        QCOMPARE(msgs.shown().size(), size_t(1));
        QCOMPARE(msgs.shown()[0].caption, QStringLiteral("Ошибка"));
        QCOMPARE(Scalar(sql), before);
        // The refusal leaves both of the editor's rows in memory.
        QCOMPARE(m_w->norms->norm.count(), 2);
    }

    // The search box narrows the rows already read to the products containing the text as typed:
    // %, _, * and the backslash are plain characters, an emoji is one character, blanks before the text
    // are ignored.
    void search_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("rows");
        QTest::addColumn<QStringList>("brands");  // checked when rows are few
        // Ten rows are the fixture's five (РК-500 and the four reserved) plus the five brands
        // inserted by the test.
        QTest::newRow("blanks only: every row") << "   " << 10 << QStringList{};
        QTest::newRow("two letters inside the name") << "к-" << 1 << QStringList{"РК-500"};
        QTest::newRow("other letter case") << "рк-500" << 1 << QStringList{"РК-500"};
        QTest::newRow("no such product") << "ЯЯ" << 0 << QStringList{};
        // A quote in the search text must not break the filter, and simply matches nothing.
        QTest::newRow("a quote") << "O'B" << 0 << QStringList{};
        QTest::newRow("percent is a percent") << "5%" << 1 << QStringList{"Сталь 5%_1"};
        QTest::newRow("underscore is an underscore") << "_" << 1 << QStringList{"Сталь 5%_1"};
        QTest::newRow("asterisk is an asterisk") << "*" << 0 << QStringList{};
        QTest::newRow("backslash is a backslash") << "\\" << 1 << QStringList{"C:\\dir"};
        // 😀 and 😁 share their first UTF-16 code unit, so only a match on whole characters finds
        // "Ив😀ан" alone.
        QTest::newRow("an emoji") << "😀" << 1 << QStringList{"Ив😀ан"};
        QTest::newRow("leading blanks ignored") << "  рк" << 1 << QStringList{"РК-500"};
    }
    void search() {
        QFETCH(QString, typed);
        QFETCH(int, rows);
        QFETCH(QStringList, brands);
        // QuoteText turns each brand into an SQL literal, so the quote and the backslash reach the
        // database as typed.
        for (const char* brand : {"Сталь 5%_1", "Сталь 5x", "C:\\dir", "Ив😀ан", "Ив😁ан"}) {
            m_env->exec(QStringLiteral("insert into cmn_gds_and_srv.gds_and_srv(s_caption, id_class_item) values (%1, %2)")
                            .arg(db::QuoteText(QString::fromUtf8(brand))).arg(m_fx.group));
            m_env->exec(QStringLiteral("insert into accounts_dep.oper(vid, naimen, i_id) select %1, 0, id from accounts_dep.izdel"
                                       " where marka=%2;"
                                       "insert into accounts_dep.norm(o_id, norma, price) select o.id, 1, 2 from accounts_dep.oper o"
                                       " join accounts_dep.izdel i on i.id=o.i_id where i.marka=%2")
                            .arg(m_fx.kind).arg(db::QuoteText(QString::fromUtf8(brand))));
        }
        Modals modals;
        int seen = -1;
        QStringList seenBrands;
        modals.then([&](QDialog*) {
            // setText alone applies the filter, so the record count is read right after it.
            m_w->list->Edit1->setText(typed);
            seen = DataModule6->Oper->recordCount();
            seenBrands = refbooktest::Column(DataModule6->Oper, QStringLiteral("MARKA"));
        });
        m_w->list->OpenFromMenu();
        QCOMPARE(seen, rows);
        // Brands are compared only when one or no row is expected, which keeps the expected lists
        // short.
        if (rows <= 1) QCOMPARE(seenBrands, brands);
        // the text and its filter stay for the next opening
        modals.then([&](QDialog*) { seen = DataModule6->Oper->recordCount(); });
        m_w->list->OpenFromMenu();
        QCOMPARE(seen, rows);
    }

    // "Удалить": an operation without entries goes with its norms; one that entries use stays.
    void deleteOperation() {
        m_env->exec(QStringLiteral("insert into accounts_dep.oper(vid, naimen, i_id) values (%1, 1, %2);"
                                   "insert into accounts_dep.norm(o_id, norma, price) select id, 1, 2 from accounts_dep.oper"
                                   " where naimen=1 and i_id=%2").arg(m_fx.kind).arg(m_fx.product));
        // The id of the naimen 1 operation just added for the fixture product, which no entry
        // uses.
        const qint64 free = Scalar(QStringLiteral("select id from accounts_dep.oper where naimen=1 and i_id=%1").arg(m_fx.product)).toLongLong();
        // The entry uses the fixture operation, so that operation must not be deleted.
        m_fx.addEntry(*m_env->db, m_fx.ivanov, QDate(2026, 3, 5), 1, 10, 0, 1.255, 8);
        MessageScript msgs;
        // In order, the answers are: "Yes" to deleting the fixture operation, "OK" to the refusal,
        // and "Yes" to deleting the free operation.
        msgs.answer(app::IDYES);
        msgs.answer(app::IDOK);  // the refusal
        msgs.answer(app::IDYES);
        Modals modals;
        modals.then([&](QDialog*) {
            Select(m_fx.oper);
            m_w->list->Button3Click();
            Select(free);
            m_w->list->Button3Click();
            // The list is read again after a delete, so the free operation can no longer be
            // located.
            QVERIFY(!DataModule6->Oper->locate(QStringLiteral("id"), free));  // read again
        });
        m_w->list->OpenFromMenu();
        QCOMPARE(msgs.shown().size(), size_t(3));
        QCOMPARE(msgs.shown()[1].text, QStringLiteral("По этой операции есть записи в журнале смен, её нельзя удалить."));
        QCOMPARE(Scalar(QStringLiteral("select count(*) from accounts_dep.oper where id in (%1, %2)").arg(m_fx.oper).arg(free)),
                 QStringLiteral("1"));
        // The free operation's norm rows went with it, while the fixture operation keeps both of
        // its rows.
        QCOMPARE(Scalar(QStringLiteral("select count(*) from accounts_dep.norm where o_id=%1").arg(free)), QStringLiteral("0"));
        QCOMPARE(Scalar(QStringLiteral("select count(*) from accounts_dep.norm where o_id=%1").arg(m_fx.oper)), QStringLiteral("2"));
    }

    // The pick reads the journal's "Выходной" and shift view.
    void pickReadsTheJournal() {
        // The test's own windows are dropped. The price list used here is built in w, after the
        // journal window.
        m_w.reset();
        // The journal window is opened on the test database with the environment's connection
        // arguments.
        TForm1 journal(m_env->db->args());
        QVERIFY(journal.connected());
        Windows w;
        // CBox1 is the journal's day-off box and SmenaNo its shift. The picker reads both when it
        // computes the price.
        journal.CBox1->setChecked(true);
        journal.SmenaNo = 3;
        Modals modals;
        modals.then([&](QDialog*) { w.list->Button2Click(); });
        QVERIFY(w.list->OpenPicker(m_fx.oper));
        QCOMPARE(w.list->PickedPrice.toString(), QStringLiteral("3.012"));  // 1.255 × 2 × 1.2
        journal.CBox1->setChecked(false);
        journal.SmenaNo = 4;
        modals.then([&](QDialog*) { w.list->Button2Click(); });
        QVERIFY(w.list->OpenPicker(m_fx.oper));
        QCOMPARE(w.list->PickedPrice.toString(), QStringLiteral("1.8825"));  // 1.255 × 1.5
    }

    // The demo price list in a workbook: the header, then every operation (with or without norms) with
    // its stored price as a number, in the list's order.
    void exportDemoPriceList() {
        // Nothing of the default environment is kept. This test runs on its own demo database.
        m_w.reset();
        m_env.reset();
        testsupport::TestDb db(testsupport::TestDb::Kind::Demo);
        TDataModule6 dm;
        dm.ADO_DB.open(db.connectionString());
        // An operation with no norm rows but a stored cena_new of 12.5. The export must list it
        // with that price.
        db.exec(QStringLiteral("insert into accounts_dep.oper(vid, naimen, i_id, cena_new)"
                               " select 7784, 1, id, 12.5 from accounts_dep.izdel where id=7777"));
        TForm4 list;
        QTemporaryDir out;
        // The workbook is written into a temporary folder that is removed with out.
        excel::SetExportDir(out.path());
        QStringList opened;
        // The hook records the path instead of opening the file, and returns true as if the file
        // opened. The previous hook is restored right after the export.
        const auto prevHook = excel::SetOpenFileHook([&](const QString& p) {
            opened << p;
            return true;
        });
        MessageScript msgs;
        list.Button5Click();
        excel::SetOpenFileHook(prevHook);
        excel::SetExportDir(QString());
        QVERIFY(msgs.shown().empty());
        QCOMPARE(opened.size(), 1);
        testsupport::Workbook wb(opened[0]);
        QVERIFY2(wb.ok(), qPrintable(wb.error()));

        // A separate query with the export SQL gives the rows the workbook is compared against,
        // one by one.
        db::Dataset q(dm.ADO_DB);
        q.setSql(refbooks::PriceListExportSql());
        q.open();
        QVERIFY(q.recordCount() > 20);
        // The workbook's last row is the record count plus the header row.
        QCOMPARE(wb.maxRow(), q.recordCount() + 1);
        // every operation of a product, with or without norm rows, and nothing else
        QCOMPARE(q.recordCount(), db.scalar(QStringLiteral("select count(*) from accounts_dep.oper o"
                                                           " where exists (select 1 from accounts_dep.izdel i where i.id = o.i_id)")).toInt());
        const QStringList header{QStringLiteral("Марка"), QStringLiteral("Операция"), QStringLiteral("Цена"), QStringLiteral("Вид")};
        // The header is in A1 to D1, with the column letter built from 'A' plus c.
        for (int c = 0; c < 4; ++c) QCOMPARE(wb.cell(QString(QChar(u'A' + c)) + QLatin1Char('1')).value.toString(), header[c]);
        bool sawNoNorms = false;
        for (int r = 1; r <= q.recordCount(); ++r) {
            // Record r sits in workbook row r + 1 because row 1 holds the header.
            const QString row = QString::number(r + 1);
            const QString marka = q.fieldAt(r, QStringLiteral("marka")).asString();
            const auto a = wb.cell(QStringLiteral("A") + row);
            // A marka made only of digits may be written as a number cell. It is then compared as
            // a double.
            if (a.type == QLatin1String("n")) QCOMPARE(a.value.toDouble(), marka.toDouble());
            else QCOMPARE(a.value.toString(), marka);
            QCOMPARE(wb.cell(QStringLiteral("B") + row).value.toString(), q.fieldAt(r, QStringLiteral("vid")).asString());
            const auto price = wb.cell(QStringLiteral("C") + row);
            // The price is always written as a number cell, never as text.
            QCOMPARE(price.type, QStringLiteral("n"));
            QCOMPARE(price.value.toDouble(), q.fieldAt(r, QStringLiteral("cena")).asFloat());
            // Column D holds the kind text that NaimenText gives for the row's naimen.
            QCOMPARE(wb.cell(QStringLiteral("D") + row).value.toString(),
                     db::NaimenText(q.fieldAt(r, QStringLiteral("naimen")).asInteger()));
            // Finds the operation without norm rows that was inserted above, exported with its
            // 12.5.
            if (q.fieldAt(r, QStringLiteral("oper_vid")).asInt64() == 7784 && price.value.toDouble() == 12.5) sawNoNorms = true;
        }
        QVERIFY(sawNoNorms);
        // Column A must be wider than 8 so that long brand names show in full.
        QVERIFY(wb.width(QStringLiteral("A")) > 8);  // the names show whole
    }
};

// QTEST_MAIN builds main. It runs initTestCase once, then each slot with init and cleanup around
// it.
QTEST_MAIN(TestPrices)
#include "test_prices.moc"
