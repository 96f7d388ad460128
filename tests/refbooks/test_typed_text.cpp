// Hostile text typed into the reference books' cards: the duplicate checks bind it (also where the
// server still reads backslash escapes in literals), and control characters are refused by name.
#include "RefbookTest.h"
#include "../support/Fixture.h"
#include "db/Checks.h"
#include "db/DbError.h"
#include "db/SqlText.h"
#include "core/refbooks/OperKinds.h"
#include "core/refbooks/Products.h"
#include "windows/refbooks/Unit2.h"
#include "windows/refbooks/Unit29.h"
#include "windows/refbooks/Unit7.h"
#include "windows/refbooks/Unit9.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

using refbooktest::Env;
using testsupport::Fixture;
using testsupport::MessageScript;

namespace {
// The four cards that store a typed name, each with the label of its name box.
struct Cards {
    // Each test builds its own Cards, so every card starts as a fresh dialog; the dialogs are
    // owned here and are destroyed when the Cards object goes out of scope.
    std::unique_ptr<TForm2> worker = std::make_unique<TForm2>();
    std::unique_ptr<TForm7> product = std::make_unique<TForm7>();
    std::unique_ptr<TForm9> kind = std::make_unique<TForm9>();
    std::unique_ptr<TForm29> group = std::make_unique<TForm29>();

    // Opens the card for a new row, types the name as given and presses "Записать".
    QDialog* save(const QString& card, const QString& name) {
        // The branches run in order, and any card name other than worker, product or kind falls
        // through to the group card.
        QDialog* d = nullptr;
        if (card == QLatin1String("worker")) {
            worker->Tag = 1;
            worker->ReopenLookups();
            worker->Edit1->setText(name);
            d = worker.get();
        } else if (card == QLatin1String("product")) {
            product->Tag = 1;
            product->OpenItems();
            // The product card also gets a group and a mass. Both are filled with ordinary values
            // so that the save turns on the typed name.
            product->cb_item->setCurrentIndex(product->cb_item->findText(QStringLiteral("Радиаторы")));
            product->Edit1->setText(name);
            product->Edit2->setText(QStringLiteral("1"));
            d = product.get();
        } else if (card == QLatin1String("kind")) {
            kind->Tag = 1;
            kind->Edit1->setText(name);
            d = kind.get();
        } else {
            group->Tag = 1;
            group->Edit1->setText(name);
            d = group.get();
        }
        // The result is reset to 0 before the press. A result other than 0 can then only come from
        // this Button1Click accepting the dialog, and a refused save leaves 0, which the tests
        // compare against.
        d->setResult(0);
        // The button is chosen by which dialog was filled, not by matching the card string a
        // second time.
        if (d == worker.get()) worker->Button1Click();
        else if (d == product.get()) product->Button1Click();
        else if (d == kind.get()) kind->Button1Click();
        else group->Button1Click();
        return d;
    }
};

// Where each card stores its name.
QString NameCountSql(const QString& card, const QString& name) {
    // Each card name is mapped to the table and column that hold its name; a card not named here
    // counts in the classifier's items. The name goes into the SQL through db::QuoteText, so a
    // stored name with an apostrophe still forms a single literal.
    const QString where = card == QLatin1String("worker")    ? QStringLiteral("accounts_dep.person where fio=")
                          : card == QLatin1String("product") ? QStringLiteral("accounts_dep.izdel where marka=")
                          : card == QLatin1String("kind")    ? QStringLiteral("accounts_dep.vid_oper where vid=")
                                                             : QStringLiteral("cmn_classifier.item where s_caption=");
    return QStringLiteral("select count(*) from ") + where + db::QuoteText(name);
}

// The five counts are joined with '/' into one string, so a single comparison covers persons,
// goods, operation kinds, classifier items and journal entries. The entries table is the one the
// injected statement tries to drop.
const char* const kRowCounts =
    "select (select count(*) from accounts_dep.person) || '/' || (select count(*) from cmn_gds_and_srv.gds_and_srv)"
    " || '/' || (select count(*) from accounts_dep.vid_oper) || '/' || (select count(*) from cmn_classifier.item)"
    " || '/' || (select count(*) from accounts_dep.smena)";
}  // namespace

class TestTypedText : public QObject {
    Q_OBJECT
    std::unique_ptr<Env> m_env;
    Fixture m_fx;

    // The text is taken before and after each test's actions; any row added or lost in any of the
    // five tables changes it.
    QString RowCounts() const { return m_env->scalar(QString::fromUtf8(kRowCounts)); }

private slots:
    void init() {
        m_env = std::make_unique<Env>();
        m_fx = Fixture::Create(*m_env->db);
        // This one journal entry makes the entries count non-zero, so a deleted or dropped table
        // would show in RowCounts.
        m_fx.addEntry(*m_env->db, m_fx.ivanov, QDate(2026, 3, 2), 1, 5, 0, 1.5, 8);
    }
    void cleanup() { m_env.reset(); }

    // A brand or kind equal to the typed text (in another letter case) is a duplicate, a text that
    // differs is not, and nothing typed ever runs as a statement: with backslash escapes on in string
    // literals (standard_conforming_strings off, as on a legacy server) as well as on a normal session.
    void duplicateChecksBindTheText_data() {
        QTest::addColumn<bool>("legacy");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("different");
        struct Row {
            const char* name;
            QString typed, different;
        };
        // Each 'different' text is what a faulty match would confuse with 'typed'. A doubled
        // quote, a lost backslash, a pattern-style match of % and _, ё taken as е, or a
        // neighbouring emoji would each count it as a duplicate, so each must count 0.
        const Row rows[] = {
            {"statement after a backslash and a quote", QStringLiteral("\\');drop table accounts_dep.smena;--"),
             QStringLiteral("');drop table accounts_dep.smena;--")},
            {"apostrophe", QStringLiteral("O'Brien"), QStringLiteral("O''Brien")},
            {"backslash before a quote", QStringLiteral("a\\'b"), QStringLiteral("a'b")},
            {"backslash at the end", QStringLiteral("abc\\"), QStringLiteral("abc")},
            {"wildcards", QStringLiteral("%_*"), QStringLiteral("%a*")},
            {"Cyrillic with ё", QStringLiteral("Фёдоров"), QStringLiteral("Федоров")},
            {"emoji", QStringLiteral("Ив😀ан"), QStringLiteral("Ив😁ан")},
        };
        // Every row runs twice, once on a normal session and once with backslash escapes on, for
        // 14 rows in all.
        for (const bool legacy : {false, true})
            for (const Row& r : rows)
                QTest::newRow(qPrintable(QString::fromUtf8(r.name) + (legacy ? QStringLiteral(", backslash escapes on") : QString())))
                    << legacy << r.typed << r.different;
    }
    void duplicateChecksBindTheText() {
        QFETCH(bool, legacy);
        QFETCH(QString, typed);
        QFETCH(QString, different);
        // The name is stored upper-cased, so the checks must match case-insensitively. For
        // example, "Фёдоров" is stored as "ФЁДОРОВ" and must still count as a duplicate of the
        // typed "Фёдоров".
        const QString stored = typed.toUpper();
        m_env->exec(QStringLiteral("insert into cmn_gds_and_srv.gds_and_srv(s_caption, massa, id_class_item) values (%1, 1, %2);"
                                   "insert into accounts_dep.vid_oper(vid) values (%1)")
                        .arg(db::QuoteText(stored)).arg(m_fx.group));
        // The goods row inserted above is looked up in accounts_dep.izdel by its marka. The check
        // below requires both ids to be found before anything else is tested.
        const qint64 product = m_env->scalar(QStringLiteral("select id from accounts_dep.izdel where marka=") + db::QuoteText(stored)).toLongLong();
        const qint64 kind = m_env->scalar(QStringLiteral("select id from accounts_dep.vid_oper where vid=") + db::QuoteText(stored)).toLongLong();
        QVERIFY(product > 0 && kind > 0);
        // The counts are taken before the session setting changes and before any check or card
        // runs.
        const QString before = RowCounts();

        // The setting is changed on DataModule6->ADO_DB, the same connection the checks and cards
        // use below. The block that follows confirms it took effect, so the legacy rows really run
        // with escapes on.
        if (legacy) DataModule6->ADO_DB.executeDirect(QStringLiteral("set standard_conforming_strings = off"));
        {
            db::Dataset show(DataModule6->ADO_DB);
            show.setSql(QStringLiteral("select current_setting('standard_conforming_strings') as scs"));
            show.open();
            QCOMPARE(show.field(QStringLiteral("scs")).asString(), legacy ? QStringLiteral("off") : QStringLiteral("on"));
        }

        MessageScript msgs;
        const QString dupBrand = QStringLiteral("Такая марка изделия уже заведена!");
        const QString dupKind = QStringLiteral("Такая операция уже заведена!");
        db::Connection& conn = DataModule6->ADO_DB;
        // Each check is run three ways. The typed text counts 1, the different text counts 0, and
        // passing the stored row's own id also gives 0, because that row is left out of the count.
        QCOMPARE(db::CountOf(conn, refbooks::BrandCountSql(), refbooks::BrandCountParams(typed, 0)), qint64(1));
        QCOMPARE(db::CountOf(conn, refbooks::BrandCountSql(), refbooks::BrandCountParams(different, 0)), qint64(0));
        QCOMPARE(db::CountOf(conn, refbooks::BrandCountSql(), refbooks::BrandCountParams(typed, product)), qint64(0));
        QCOMPARE(refbooks::CountKindsNamed(conn, typed, 0), qint64(1));
        QCOMPARE(refbooks::CountKindsNamed(conn, different, 0), qint64(0));
        QCOMPARE(refbooks::CountKindsNamed(conn, typed, kind), qint64(0));
        // With a non-zero count, RefuseIfExists throws db::Refused.
        QVERIFY_THROWS_EXCEPTION(db::Refused, db::RefuseIfExists(conn, refbooks::BrandCountSql(), refbooks::BrandCountParams(typed, 0), dupBrand));

        // the cards ask the same: the typed text is refused as a duplicate and nothing is stored
        Cards cards;
        // A result of 0 means the card was not accepted, because its duplicate check refused the
        // name.
        QCOMPARE(cards.save(QStringLiteral("product"), typed)->result(), 0);
        QCOMPARE(cards.save(QStringLiteral("kind"), typed)->result(), 0);

        QStringList shown;
        for (const auto& m : msgs.shown()) shown << m.text;
        // There are exactly two messages, in the order the cards were saved, one duplicate warning
        // from each card.
        QCOMPARE(shown, QStringList({dupBrand, dupKind}));
        // The table the injected statement names must still exist; the counts and both stored
        // names must be unchanged too.
        QCOMPARE(m_env->scalar(QStringLiteral("select to_regclass('accounts_dep.smena') is not null")), QStringLiteral("1"));
        QCOMPARE(RowCounts(), before);
        QCOMPARE(m_env->scalar(QStringLiteral("select marka from accounts_dep.izdel where id=%1").arg(product)), stored);
        QCOMPARE(m_env->scalar(QStringLiteral("select vid from accounts_dep.vid_oper where id=%1").arg(kind)), stored);
    }

    // A control character in a name is refused by the card with the field's name; the card stays open
    // and nothing is written.
    void controlCharactersRefused_data() {
        QTest::addColumn<QString>("card");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        // Four cards times three texts gives 12 rows. Each field string is the name the refusal
        // message must quote.
        const std::pair<const char*, QString> cards[] = {
            {"worker", QStringLiteral("ФИО")},
            {"product", QStringLiteral("Марка")},
            {"kind", QStringLiteral("Операция")},
            {"group", QStringLiteral("Наименование")},
        };
        const std::pair<const char*, QString> texts[] = {
            {"tab inside", QStringLiteral("Ново\tе")},
            {"line break inside", QStringLiteral("Ново\r\nе")},
            {"NUL at the end", QStringLiteral("Новое") + QChar(0)},
        };
        for (const auto& [card, field] : cards)
            for (const auto& [what, text] : texts)
                QTest::newRow(qPrintable(QStringLiteral("%1, %2").arg(QLatin1String(card), QLatin1String(what))))
                    << QString::fromLatin1(card) << field << text;
    }
    void controlCharactersRefused() {
        QFETCH(QString, card);
        QFETCH(QString, field);
        QFETCH(QString, typed);
        const QString before = RowCounts();
        MessageScript msgs;
        Cards cards;
        QDialog* d = cards.save(card, typed);
        QCOMPARE(d->result(), 0);
        // A refusal shows one message only; its exact wording, caption and flags are compared
        // next.
        QCOMPARE(msgs.shown().size(), size_t(1));
        QCOMPARE(msgs.shown()[0].text, QStringLiteral("Поле «%1» содержит недопустимые символы (перевод строки, табуляцию или"
                                                      " другие управляющие символы). Уберите их.").arg(field));
        QCOMPARE(msgs.shown()[0].caption, QStringLiteral("Ошибка"));
        QCOMPARE(msgs.shown()[0].flags, 16);
        // The card refused before writing anything, so all five counts stay as they were.
        QCOMPARE(RowCounts(), before);
    }

    // Printable names outside the basic plane are stored exactly; a line break pasted at the end goes
    // with the blanks around the name.
    void unusualNamesStored_data() {
        QTest::addColumn<QString>("card");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");
        // Each card gets two rows. One is a name with a character outside the basic plane; the
        // other is a name pasted with a leading blank and a trailing CR LF.
        for (const char* card : {"worker", "product", "kind", "group"}) {
            QTest::newRow(qPrintable(QStringLiteral("%1, emoji").arg(QLatin1String(card))))
                << QString::fromLatin1(card) << QStringLiteral("Ив😀ан") << QStringLiteral("Ив😀ан");
            // Unlike the control characters inside a name, which are refused, a line break at the
            // end is trimmed with the blanks around the name. " Новое\r\n" is stored as "Новое".
            QTest::newRow(qPrintable(QStringLiteral("%1, pasted with a line break").arg(QLatin1String(card))))
                << QString::fromLatin1(card) << QStringLiteral(" Новое\r\n") << QStringLiteral("Новое");
        }
    }
    void unusualNamesStored() {
        QFETCH(QString, card);
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        MessageScript msgs;
        Cards cards;
        // Such a save is accepted with no message shown. Exactly one row then holds the expected
        // stored name.
        QCOMPARE(cards.save(card, typed)->result(), int(QDialog::Accepted));
        QVERIFY(msgs.shown().empty());
        QCOMPARE(m_env->scalar(NameCountSql(card, stored)), QStringLiteral("1"));
    }
};

QTEST_MAIN(TestTypedText)
#include "test_typed_text.moc"
