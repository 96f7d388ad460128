// Personal accounts in the real windows: a person signs in with his own server login, gets his group
// role's controls and a session that is his on the server.
#include "../support/MessageScript.h"
#include "../support/Modals.h"
#include "../support/TestDb.h"
#include "core/setup/Login.h"
#include "core/setup/Roles.h"
#include "db/Dataset.h"
#include "windows/app/Unit23.h"
#include "windows/app/Unit6.h"
#include "windows/journal/Unit1.h"

#include <QAction>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

using testsupport::MessageScript;
using testsupport::Modals;
using testsupport::TestDb;

namespace {
// Separators of the connection string, blanks and Cyrillic: the password reaches the server whole.
const QString kPassword = QStringLiteral("Пароль ;{1}} x");

QString SessionValue(const QString& expr) {
    db::Dataset d(DataModule6->ADO_DB);
    d.setSql(QStringLiteral("select (%1)::text as v").arg(expr));
    d.open();
    return d.field(QStringLiteral("v")).asString();
}

// The widget Tab moves to from w.
QWidget* NextOnTab(QWidget* w) {
    QWidget* next = w->nextInFocusChain();
    while (next != w && !(next->focusPolicy() & Qt::TabFocus)) next = next->nextInFocusChain();
    return next;
}

// Whether each button, box and menu item of the journal can be used, in the window's own order.
QList<bool> ControlStates(const TForm1& f) {
    QList<bool> states;
    for (const QWidget* w : f.findChildren<QWidget*>()) states << w->isEnabled();
    for (const QAction* a : f.findChildren<QAction*>()) states << a->isEnabled();
    return states;
}
}  // namespace

class TestPersonal : public QObject {
    Q_OBJECT
    std::unique_ptr<TestDb> m_db;
    QTemporaryDir m_dir;
    QString m_prefix;  // unique to this run: roles are the whole cluster's

    QString Person(const QString& who) const { return m_prefix + who; }
    void UseSettings(const QByteArray& text) {
        const QString path = m_dir.filePath(QStringLiteral("tabel.conf"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
        qputenv(app::kSettingsEnv, path.toLocal8Bit());
    }
    std::unique_ptr<TForm1> OpenPersonal(QStringList args) {
        auto f = std::make_unique<TForm1>(args);
        [&] {
            QVERIFY(f->connected());
            QVERIFY(Form23 && Form23->LoginEdit);
            QCOMPARE(Form23->Edit1->echoMode(), QLineEdit::Password);
            QCOMPARE(NextOnTab(Form23->LoginEdit), Form23->Edit1);  // Tab goes from the login to the password
            QVERIFY(!DataModule6->ADO_DB.isOpen());  // nothing opened before a person signs in
        }();
        return f;
    }
    void SignIn(const QString& login, const QString& password) {
        Form23->LoginEdit->setText(login);
        Form23->Edit1->setText(password);
        Form23->Button1Click();
    }

private slots:
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        UseSettings(QByteArray());  // the machine's own settings files play no part
        m_db = std::make_unique<TestDb>();
        m_prefix = QStringLiteral("tp%1_").arg(QCoreApplication::applicationPid());
        for (const char* w : {"administrators", "foremen", "planners", "warehouse", "nobody"}) {
            const QString who = QLatin1String(w);
            m_db->exec(QStringLiteral("drop role if exists %1").arg(Person(who)));
            m_db->exec(QStringLiteral("create role %1 login password '%2'").arg(Person(who), kPassword));
            if (who != QLatin1String("nobody")) m_db->exec(QStringLiteral("grant tabel_%1 to %2").arg(who, Person(who)));
        }
        // the server's grants of the group roles are tested on their own; where this database has none
        // yet, the groups get its tables so that the windows can be driven
        if (m_db->scalar(QStringLiteral("select has_table_privilege('tabel_planners', 'accounts_dep.ver', 'select')")) != QLatin1String("1"))
            for (const QString& g : app::AllGroups())
                m_db->exec(QStringLiteral("grant usage on schema accounts_dep to %1; "
                                          "grant select, insert, update, delete on all tables in schema accounts_dep to %1; "
                                          "grant usage, select on all sequences in schema accounts_dep to %1")
                               .arg(g));
    }
    void cleanupTestCase() {
        for (const char* who : {"administrators", "foremen", "planners", "warehouse", "nobody"})
            m_db->exec(QStringLiteral("drop role if exists %1").arg(Person(who)));
        m_db.reset();
        qunsetenv(app::kSettingsEnv);
    }

    // A wrong password and an empty login keep the window for another try; the right password opens the
    // journal with the person's name in its title and a session that runs as him.
    void wrongPasswordThenRight() {
        auto f = OpenPersonal(QStringList{app::kPersonalFlag} + m_db->args());
        Modals modal;
        MessageScript msgs;
        QString sessionUser, program, title;
        modal.onShow = [&](QDialog* d) {
            QCOMPARE(d, f.get());
            sessionUser = SessionValue(QStringLiteral("session_user"));
            program = SessionValue(QStringLiteral("current_setting('application_name')"));
            title = f->windowTitle();
        };
        SignIn(Person("foremen"), QStringLiteral("wrong"));
        SignIn(QStringLiteral("  "), kPassword);
        QCOMPARE(int(modal.shown.size()), 0);
        QCOMPARE(msgs.shown().size(), size_t(2));
        QCOMPARE(msgs.shown()[0].text, app::kWrongLoginText);
        QCOMPARE(msgs.shown()[0].flags, 16);
        QCOMPARE(msgs.shown()[1].text, QStringLiteral("Введите имя пользователя."));
        QVERIFY(!DataModule6->ADO_DB.isOpen());
        QVERIFY(Form23->Edit1->text().isEmpty());  // a typed password is not kept in the box

        SignIn(QStringLiteral(" ") + Person("foremen") + QStringLiteral(" "), kPassword);
        QCOMPARE(int(modal.shown.size()), 1);
        QCOMPARE(msgs.shown().size(), size_t(2));
        QCOMPARE(sessionUser, Person("foremen"));
        QCOMPARE(program, app::SessionName(app::Role::Foremen));
        QCOMPARE(title, QStringLiteral("Табель — ") + Person("foremen") + QStringLiteral(" (мастера)"));
        QCOMPARE(f->UserRole, app::Role::Foremen);
        QVERIFY(f->UserWord.isEmpty());
    }

    // The group role gives the person exactly the controls the role's login word gives.
    void roleControls_data() {
        QTest::addColumn<QString>("who");
        QTest::addColumn<QString>("word");
        QTest::addColumn<int>("role");
        QTest::newRow("administrators") << "administrators" << "5836" << int(app::Role::Administrators);
        QTest::newRow("foremen") << "foremen" << "lunetra" << int(app::Role::Foremen);
        QTest::newRow("planners") << "planners" << "pelmor" << int(app::Role::Planners);
        QTest::newRow("warehouse") << "warehouse" << "murvo" << int(app::Role::Warehouse);
    }
    void roleControls() {
        QFETCH(QString, who);
        QFETCH(QString, word);
        QFETCH(int, role);
        QList<bool> byWord, byPerson;
        {
            TForm1 f(m_db->args());
            QVERIFY(f.connected());
            QVERIFY(!Form23->LoginEdit);  // without --personal the window is as it always was
            Modals modal;
            modal.onShow = [&](QDialog*) { byWord = ControlStates(f); };
            Form23->Edit1->setText(word);
            Form23->Button1Click();
            QCOMPARE(int(modal.shown.size()), 1);
        }
        auto f = OpenPersonal(QStringList{app::kPersonalFlag} + m_db->args());
        Modals modal;
        MessageScript msgs;
        modal.onShow = [&](QDialog*) { byPerson = ControlStates(*f); };
        SignIn(Person(who), kPassword);
        QCOMPARE(int(modal.shown.size()), 1);
        QVERIFY(msgs.shown().empty());
        QCOMPARE(int(f->UserRole), role);
        QVERIFY(!byWord.isEmpty());
        QCOMPARE(byPerson, byWord);
    }

    // A login without any of the four group roles: the message, no journal, and no session left on the server.
    void noGroupRole() {
        auto f = OpenPersonal(QStringList{app::kPersonalFlag} + m_db->args());
        Modals modal;
        MessageScript msgs;
        SignIn(Person("nobody"), kPassword);
        QCOMPARE(int(modal.shown.size()), 0);
        QCOMPARE(msgs.shown().size(), size_t(1));
        QCOMPARE(msgs.shown()[0].text, QStringLiteral("Нет прав на работу с программой"));
        QVERIFY(!DataModule6->ADO_DB.isOpen());
        QTRY_COMPARE(m_db->scalar(QStringLiteral("select count(*) from pg_stat_activity where usename = '%1'").arg(Person("nobody"))),
                     QStringLiteral("0"));
    }

    // The version check runs on the person's own connection, once he has signed in: a database that has
    // seen a newer program ends it before the journal opens.
    void versionCheckedAfterSignIn() {
        const QString kept = m_db->scalar(QStringLiteral("select d || ',' || t from accounts_dep.ver"));
        m_db->exec(QStringLiteral("update accounts_dep.ver set d = 99991231, t = 0"));
        auto f = OpenPersonal(QStringList{app::kPersonalFlag} + m_db->args());
        Modals modal;
        MessageScript msgs;
        Form23->FormActivate();
        QVERIFY(msgs.shown().empty());  // nothing to check before a person signs in
        SignIn(Person("administrators"), kPassword);
        m_db->exec(QStringLiteral("update accounts_dep.ver set d = %1, t = %2").arg(kept.section(',', 0, 0), kept.section(',', 1, 1)));
        QVERIFY(Form23->Terminated);
        QCOMPARE(int(modal.shown.size()), 0);
        QCOMPARE(msgs.shown().size(), size_t(1));
        QCOMPARE(msgs.shown()[0].text, app::kNewerProgramText);
    }

    // A server that cannot be reached: the program's connection message, and the window stays.
    void unreachableServer() {
        auto f = OpenPersonal({app::kPersonalFlag, QStringLiteral("vemra_erp"), QStringLiteral("/nonexistent-socket-dir")});
        Modals modal;
        MessageScript msgs;
        SignIn(Person("foremen"), kPassword);
        QCOMPARE(int(modal.shown.size()), 0);
        QCOMPARE(msgs.shown().size(), size_t(1));
        QCOMPARE(msgs.shown()[0].text.section(QLatin1Char('\n'), 0, 0), QStringLiteral("Подключение к БД отсутсвует!!!"));
        QVERIFY(!msgs.shown()[0].text.contains(kPassword));
    }

    // personal=true in the settings file, with its database and server, needs no argument at all;
    // personal=false with the arguments is the shared connection at start as always.
    void personalFromSettings() {
        UseSettings(QStringLiteral("personal=true\ndatabase=%1\nserver=%2\n").arg(m_db->name(), m_db->server()).toUtf8());
        {
            auto f = OpenPersonal({});
            Modals modal;
            QString sessionUser;
            modal.onShow = [&](QDialog*) { sessionUser = SessionValue(QStringLiteral("session_user")); };
            SignIn(Person("planners"), kPassword);
            QCOMPARE(sessionUser, Person("planners"));
        }
        UseSettings("personal=false\n");
        TForm1 f(m_db->args());
        QVERIFY(f.connected());
        QVERIFY(DataModule6->ADO_DB.isOpen());
        QVERIFY(!Form23->LoginEdit);
        UseSettings(QByteArray());
    }
};

QTEST_MAIN(TestPersonal)
#include "test_personal.moc"
