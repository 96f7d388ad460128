// Operation kinds: the kinds list and its dialog, in the reference book and as the operation dialog's picker.
#include "RefbookTest.h"
#include "core/refbooks/OperKinds.h"
#include "windows/refbooks/Unit8.h"
#include "windows/refbooks/Unit9.h"
#include "db/SqlText.h"
#include "windows/ui/DbGrid.h"

#include <QLineEdit>
#include <QPushButton>

using refbooktest::Env;
using refbooktest::Modals;
using testsupport::MessageScript;

class TestKinds : public QObject {
    Q_OBJECT
    std::unique_ptr<Env> m_env;
    std::unique_ptr<TForm8> m_list;
    std::unique_ptr<TForm9> m_dialog;
    qint64 m_welding = 0;  // a kind an operation uses
    qint64 m_spare = 0;    // a kind nothing uses

    qint64 KindCount(const QString& name) const {
        // The name goes through db::QuoteText, so a name with a quote, such as "Гибка 'Г'", is
        // counted. The match is exact, so a count of 1 also proves the stored name was trimmed.
        return m_env->scalar(QStringLiteral("select count(*) from accounts_dep.vid_oper where vid=") + db::QuoteText(name)).toLongLong();
    }
    // This locates the kind in the data module's Vid_oper dataset, the one the list window shows,
    // so a later button click acts on that row.
    void Select(qint64 id) { QVERIFY(DataModule6->Vid_oper->locate(QStringLiteral("ID"), id)); }

private slots:
    void init() {
        m_env = std::make_unique<Env>();
        // One exec runs three statements. Two kinds and a product are inserted, then an operation
        // links Сварка to the product. Сварка is therefore in use, and ёлка is free.
        m_env->exec(QStringLiteral(
            "insert into accounts_dep.vid_oper(vid) values ('Сварка'), ('ёлка');"
            "insert into cmn_gds_and_srv.gds_and_srv(s_caption, id_class_item) values ('РК-500', 2);"
            "insert into accounts_dep.oper(vid, naimen, i_id) select v.id, 0, g.id from accounts_dep.vid_oper v,"
            " cmn_gds_and_srv.gds_and_srv g where v.vid='Сварка' and g.s_caption='РК-500'"));
        m_welding = m_env->scalar(QStringLiteral("select id from accounts_dep.vid_oper where vid='Сварка'")).toLongLong();
        m_spare = m_env->scalar(QStringLiteral("select id from accounts_dep.vid_oper where vid='ёлка'")).toLongLong();
        m_list = std::make_unique<TForm8>();
        m_dialog = std::make_unique<TForm9>();
    }
    void cleanup() {
        m_dialog.reset();
        m_list.reset();
        m_env.reset();
    }

    // "Добавить": the name is stored trimmed; empty names and names taken in any letter case are refused.
    void addKind_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");   // empty: nothing stored
        QTest::addColumn<QString>("message");  // empty: none
        QTest::newRow("trimmed") << "  Покраска  " << "Покраска" << "";
        QTest::newRow("quote in the name") << "Гибка 'Г'" << "Гибка 'Г'" << "";
        QTest::newRow("blanks only") << "   " << "" << "Все поля должны быть заполнены!";
        QTest::newRow("taken, other case") << "СВАРКА" << "" << "Такая операция уже заведена!";
        QTest::newRow("taken, ё in other case") << " ЁЛКА" << "" << "Такая операция уже заведена!";
        QTest::newRow("a reserved kind's name") << "хоз. работы" << "" << "Такая операция уже заведена!";
    }
    void addKind() {
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        QFETCH(QString, message);
        // The count is kept as text and compared with the text read after a refusal.
        const QString before = m_env->scalar(QStringLiteral("select count(*) from accounts_dep.vid_oper"));
        MessageScript msgs;
        Modals modals;
        bool stayedOpen = false;
        // The first step runs when OpenFromMenu shows the list. Its Button1Click opens the dialog
        // modally, and the chained second step runs inside that dialog.
        modals.then([&](QDialog*) { m_list->Button1Click(); })
            .then([&](QDialog* d) {
                QCOMPARE(d, static_cast<QDialog*>(m_dialog.get()));
                QCOMPARE(d->windowTitle(), QStringLiteral("Заведение нового вида операций"));
                QVERIFY(m_dialog->Edit1->text().isEmpty());
                m_dialog->Edit1->setText(typed);
                m_dialog->Button1Click();
                // The dialog still being visible after Button1Click means the name was refused. On
                // success the dialog closes.
                stayedOpen = d->isVisible();
            });
        m_list->OpenFromMenu();
        QVERIFY(modals.allPlayed());
        QCOMPARE(stayedOpen, !message.isEmpty());
        if (message.isEmpty()) {
            QVERIFY(msgs.shown().empty());
            // Exactly one row holds the expected stored name, for example "Покраска" for "
            // Покраска  ".
            QCOMPARE(KindCount(stored), 1);
        } else {
            QCOMPARE(msgs.shown().size(), size_t(1));
            QCOMPARE(msgs.shown()[0].text, message);
            QCOMPARE(msgs.shown()[0].caption, QStringLiteral("Ошибка"));
            QCOMPARE(msgs.shown()[0].flags, 16);
            // A refused name adds no row.
            QCOMPARE(m_env->scalar(QStringLiteral("select count(*) from accounts_dep.vid_oper")), before);
        }
    }

    // A server whose character classification upper-cases no Cyrillic letter (LC_CTYPE=C, here the
    // column's collation) still refuses a taken name in any letter case, and the same name too.
    void takenNameWhateverTheServersCtype() {
        // With collation "C" the server's upper() leaves Cyrillic unchanged, so any case folding
        // must be done outside that function.
        m_env->exec(QStringLiteral("alter table accounts_dep.vid_oper alter column vid type varchar(50) collate \"C\""));
        // The scope guard restores the collation even when a QCOMPARE below fails and returns
        // early. The database is reused, so later tests depend on this.
        const auto restore = qScopeGuard([&] {
            m_env->exec(QStringLiteral("alter table accounts_dep.vid_oper alter column vid type varchar(50) collate \"default\""));
        });
        // This is the precondition check: upper('Сварка') really stays 'Сварка' under this
        // collation.
        QCOMPARE(m_env->scalar(QStringLiteral("select upper(vid) from accounts_dep.vid_oper where id=%1").arg(m_welding)),
                 QStringLiteral("Сварка"));
        for (const QString& typed : {QStringLiteral("Сварка"), QStringLiteral("сварка"), QStringLiteral("СВАРКА")})
            QCOMPARE(refbooks::CountKindsNamed(DataModule6->ADO_DB, typed, 0), qint64(1));
        // The third argument leaves out the kind with that id. Leaving out Сварка itself gives 0,
        // which lets a rename to its own name in another case pass.
        QCOMPARE(refbooks::CountKindsNamed(DataModule6->ADO_DB, QStringLiteral("сварка"), m_welding), qint64(0));
    }

    // "Изменить": the kind's own name in another letter case is accepted, another kind's name is not.
    void renameKind_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");
        QTest::newRow("own name, other case") << "СВАРКА" << "СВАРКА";
        QTest::newRow("new name, trimmed") << " Резка " << "Резка";
        // "Ёлка" is the other kind's name in another case. The rename is refused and Сварка stays.
        QTest::newRow("another kind's name") << "Ёлка" << "Сварка";
    }
    void renameKind() {
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        MessageScript msgs;
        Modals modals;
        modals.then([&](QDialog*) {
                  Select(m_welding);
                  m_list->Button2Click();
              })
            .then([&](QDialog* d) {
                QCOMPARE(d->windowTitle(), QStringLiteral("Изменение данных вида операции"));
                QCOMPARE(m_dialog->Edit1->text(), QStringLiteral("Сварка"));
                m_dialog->Edit1->setText(typed);
                m_dialog->Button1Click();
            });
        m_list->OpenFromMenu();
        QVERIFY(modals.allPlayed());
        QCOMPARE(m_env->scalar(QStringLiteral("select vid from accounts_dep.vid_oper where id=%1").arg(m_welding)), stored);
        // A message is expected exactly when the stored name differs from the trimmed typed text.
        // For example, " Резка " trims to "Резка", which is stored, so there is no message. "Ёлка"
        // leaves "Сварка" stored, so there is one message.
        QCOMPARE(msgs.shown().size(), size_t(stored == typed.trimmed() ? 0 : 1));
    }

    // Reserved kinds: never changed or picked; 7777, 7778 and 7782 never deleted, 7783 asked for.
    void reservedKinds_data() {
        QTest::addColumn<qint64>("id");
        QTest::addColumn<bool>("usable");
        QTest::addColumn<bool>("deletable");
        QTest::newRow("7777") << qint64(7777) << false << false;
        QTest::newRow("7778") << qint64(7778) << false << false;
        QTest::newRow("7782") << qint64(7782) << false << false;
        QTest::newRow("7783") << qint64(7783) << false << true;
        QTest::newRow("an ordinary kind") << qint64(-1) << true << true;
    }
    void reservedKinds() {
        QFETCH(qint64, id);
        QFETCH(bool, usable);
        QFETCH(bool, deletable);
        // The ordinary-kind row uses -1 as a marker, and it is replaced by the free kind ёлка.
        if (id < 0) id = m_spare;
        MessageScript msgs;  // answers "No" to the delete question
        Modals modals;
        modals.then([&](QDialog*) {
            // Both buttons are pressed in one step. Whether the dialog appeared is read from
            // modals.shown, and whether the delete was offered is read from the messages.
            Select(id);
            m_list->Button2Click();  // "Изменить"
            m_list->Button3Click();  // "Удалить"
        });
        m_list->OpenFromMenu();
        QCOMPARE(modals.shown.contains(m_dialog.get()), usable);
        // A kind that may not be deleted produces no message at all, not even a refusal.
        QCOMPARE(msgs.shown().size(), size_t(deletable ? 1 : 0));
        if (deletable) {
            QCOMPARE(msgs.shown()[0].text, QStringLiteral("Удалить вид операции?"));
            QCOMPARE(msgs.shown()[0].caption, QStringLiteral("Удаление"));
            QCOMPARE(msgs.shown()[0].flags, app::MB_YESNO | app::MB_ICONQUESTION | app::MB_DEFBUTTON2);  // "Нет" the default
        }
        // as the picker: a reserved kind is not handed back, the grid's double click neither
        bool picked = false;
        // A new step is queued on the same Modals after OpenFromMenu has returned, so it plays
        // when OpenPicker shows the list.
        modals.then([&](QDialog* d) {
            Select(id);
            emit m_list->DBGrid1->rowDoubleClicked();
            // The window closing after the double click means the kind was handed back.
            picked = !d->isVisible();
        });
        QCOMPARE(m_list->OpenPicker(), usable);
        QCOMPARE(picked, usable);
        // A kind that is not handed back leaves PickedId at 0.
        QCOMPARE(m_list->PickedId, usable ? id : 0);
        QCOMPARE(m_list->Button2->text(), QStringLiteral("Выбрать"));
        // Whatever the kind, the picker leaves Button2 as "Выбрать" with add and delete disabled
        // until the menu opens the list again.
        QVERIFY(!m_list->Button1->isEnabled() && !m_list->Button3->isEnabled());
    }

    // The picker hands back the trimmed name; the menu afterwards restores the reference book's buttons.
    void pickThenMenu() {
        // The stored name is padded with blanks, and the picker must hand it back trimmed.
        m_env->exec(QStringLiteral("update accounts_dep.vid_oper set vid='  ёлка  ' where vid='ёлка'"));
        Modals modals;
        modals.then([&](QDialog*) {
            Select(m_spare);
            m_list->Button2Click();
        });
        QVERIFY(m_list->OpenPicker());
        QCOMPARE(m_list->PickedName, QStringLiteral("ёлка"));
        QCOMPARE(m_list->PickedId, m_spare);
        // After the pick, the data module's dataset is closed.
        QVERIFY(!DataModule6->Vid_oper->isOpen());
        modals.then([&](QDialog*) {
            QCOMPARE(m_list->Button2->text(), QStringLiteral("Изменить"));
            QVERIFY(m_list->Button1->isEnabled() && m_list->Button3->isEnabled());
            // Opening from the menu makes Button1 the default again instead of Button2.
            QVERIFY(m_list->Button1->isDefault() && !m_list->Button2->isDefault());
        });
        m_list->OpenFromMenu();
        QVERIFY(modals.allPlayed());
    }

    // "Удалить": "Yes" deletes a free kind; a kind that operations use stays and the user is told why.
    void deleteKind_data() {
        QTest::addColumn<bool>("used");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("deleted");
        QTest::newRow("free, yes") << false << int(app::IDYES) << true;
        QTest::newRow("free, no") << false << int(app::IDNO) << false;
        // Yes is answered, yet the used kind stays.
        QTest::newRow("used by an operation") << true << int(app::IDYES) << false;
    }
    void deleteKind() {
        QFETCH(bool, used);
        QFETCH(int, answer);
        QFETCH(bool, deleted);
        const qint64 id = used ? m_welding : m_spare;
        MessageScript msgs;
        msgs.answer(answer);
        Modals modals;
        int rowsAfter = -1;
        modals.then([&](QDialog*) {
            Select(id);
            m_list->Button3Click();
            // The count is read inside the step, right after the delete while the list is still
            // open. This shows the list was re-read and not just left as it was.
            rowsAfter = DataModule6->Vid_oper->recordCount();
        });
        const int rowsBefore = m_env->scalar(QStringLiteral("select count(*) from accounts_dep.vid_oper")).toInt();
        m_list->OpenFromMenu();
        QCOMPARE(m_env->scalar(QStringLiteral("select count(*) from accounts_dep.vid_oper where id=%1").arg(id)),
                 deleted ? QStringLiteral("0") : QStringLiteral("1"));
        QCOMPARE(rowsAfter, rowsBefore - (deleted ? 1 : 0));  // the list was read again
        // For a used kind the question comes first and the refusal second, so the usage check runs
        // only after the user answers Yes.
        QCOMPARE(msgs.shown().size(), size_t(used ? 2 : 1));
        if (used) QCOMPARE(msgs.shown()[1].text, QStringLiteral("Этот вид операции используется в операциях, его нельзя удалить."));
    }
};

QTEST_MAIN(TestKinds)
#include "test_kinds.moc"
