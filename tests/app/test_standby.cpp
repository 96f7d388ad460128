// Reads from a streaming-replication standby: a real standby made by a base backup of the test cluster.
// With its replay paused, what a month-end command reads shows where it was answered: the ended month
// from the standby (the entry written after the pause is not there), the running month from the
// primary, and the ended month from the primary again once the standby is down; the windows' long reads
// (reports, printed sheet, payslips) go the same way.
#include "../support/Program.h"
#include "../support/TestDb.h"
#include "core/setup/Standby.h"
#include "db/Connection.h"
#include "db/ConnectionString.h"
#include "db/Dataset.h"
#include "db/DbError.h"
#include "windows/ui/Cancellable.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

using testsupport::ProgramInput;
using testsupport::RunProgram;
using testsupport::TestDb;

namespace {

QString Script(const QString& name) { return QStringLiteral(TABEL_SOURCE_DIR "/scripts/") + name; }

QString Run(const QString& program, const QStringList& args, int* code = nullptr) {
    QProcess p;
    p.start(QStringLiteral("bash"), QStringList{program} + args);
    p.waitForFinished(180000);
    if (code) *code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed() + QString::fromUtf8(p.readAllStandardError()).trimmed();
}

// The hours of the accruals' control total (the last line, the column before the amount).
QString TotalHours(const QString& csvPath) {
    QFile f(csvPath);
    if (!f.open(QIODevice::ReadOnly)) return QStringLiteral("no file");
    const QStringList lines = QString::fromUtf8(f.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    return lines.last().section(QLatin1Char(';'), -2, -2);
}

}  // namespace

class TestStandby : public QObject {
    Q_OBJECT
    QString m_primary, m_standby, m_sock;
    QTemporaryDir m_tmp;

private slots:
    void initTestCase() {
        m_primary = qEnvironmentVariable("TABEL_PG_DIR");
        if (m_primary.isEmpty()) QSKIP("no private cluster folder (TABEL_PG_DIR)");
        m_standby = m_primary + QStringLiteral("-standby-%1").arg(QCoreApplication::applicationPid());
        int code = 0;
        m_sock = Run(Script(QStringLiteral("pgstandby.sh")), {QStringLiteral("start"), m_primary, m_standby}, &code);
        QVERIFY2(code == 0, qPrintable(m_sock));
    }
    void cleanupTestCase() {
        if (m_standby.isEmpty()) return;
        Run(Script(QStringLiteral("pgstandby.sh")), {QStringLiteral("stop"), m_standby});
        QDir(m_standby).removeRecursively();
    }

    // Which months the standby may answer: ended ones and closed ones, never the running one.
    // (January 2027 is closed; "today" is given so that the cases do not move with the calendar.)
    void readableMonths_data() {
        QTest::addColumn<QDate>("first");
        QTest::addColumn<QDate>("next");
        QTest::addColumn<QDate>("today");
        QTest::addColumn<bool>("readable");
        const QDate today(2026, 12, 13);
        QTest::newRow("an ended month") << QDate(2026, 3, 1) << QDate(2026, 4, 1) << today << true;
        QTest::newRow("last month") << QDate(2026, 11, 1) << QDate(2026, 12, 1) << today << true;
        QTest::newRow("the running month") << QDate(2026, 12, 1) << QDate(2027, 1, 1) << today << false;
        QTest::newRow("a period into the running month") << QDate(2026, 11, 20) << QDate(2026, 12, 5) << today << false;
        QTest::newRow("the running month, closed") << QDate(2027, 1, 1) << QDate(2027, 2, 1) << QDate(2027, 1, 10) << true;
        QTest::newRow("an empty period") << QDate(2026, 3, 1) << QDate(2026, 3, 1) << today << false;
    }
    void readableMonths() {
        QFETCH(QDate, first);
        QFETCH(QDate, next);
        QFETCH(QDate, today);
        QFETCH(bool, readable);
        TestDb& db = TestDb::Reused();
        db.exec(QStringLiteral("select accounts_dep.month_close(2027, 1)"));
        db::Connection conn;
        conn.open(db.connectionString());
        QCOMPARE(app::ReadableOnStandby(conn, first, next, today), readable);
    }

    void commandsReadTheStandby() {
        TestDb db;
        db.exec(QStringLiteral("insert into accounts_dep.person(fio) values ('Андреев А.А.');"
                               "insert into cmn_classifier.item(s_caption) values ('Двери');"));
        const QString w = db.scalar(QStringLiteral("select id from accounts_dep.person where fio='Андреев А.А.'"));
        const QString g = db.scalar(QStringLiteral("select id from cmn_classifier.item where s_caption='Двери'"));
        db.exec(QStringLiteral("insert into cmn_gds_and_srv.gds_and_srv(s_caption, id_class_item) values ('Д-1', %1)").arg(g));
        const QString p = db.scalar(QStringLiteral("select id from cmn_gds_and_srv.gds_and_srv where s_caption='Д-1'"));
        const auto entry = [&](const QString& day, int hours) {
            db.exec(QStringLiteral("insert into accounts_dep.smena(data, smena, w_id, i_id, o_id, cena, kol_vo, brak, time) "
                                   "values (date '%1', 1, %2, %3, 1, 10, 1, 0, %4)").arg(day, w, p).arg(hours));
        };
        const QDate today = QDate::currentDate();
        const QDate ended = QDate(today.year(), today.month(), 1).addMonths(-2);
        entry(ended.toString(Qt::ISODate), 8);

        // the standby has replayed the first entry; then its replay stops
        db::Connection standby;
        const QString count = QStringLiteral("select count(*) from accounts_dep.smena");
        const auto seen = [&] {
            try {
                standby.open(app::BuildConnectionString(db.name(), m_sock));
                db::Dataset q(standby);
                q.setSql(count);
                q.open();
                return q.field(QStringLiteral("count")).asString();
            } catch (const db::DbError&) {
                return QString();  // the database itself not replayed yet
            }
        };
        // up to two minutes: beside a full parallel test run the standby replays every other test's new
        // database first
        for (int i = 0; i < 1200 && seen() != QLatin1String("1"); ++i) QThread::msleep(100);
        QCOMPARE(seen(), QStringLiteral("1"));
        int code = 0;
        const QString paused = Run(Script(QStringLiteral("pgcluster.sh")),
                                   {QStringLiteral("psql"), m_standby, QStringLiteral("-d"), QStringLiteral("postgres"),
                                    QStringLiteral("-c"), QStringLiteral("select pg_wal_replay_pause()")}, &code);
        QVERIFY2(code == 0, qPrintable(paused));
        entry(ended.addDays(1).toString(Qt::ISODate), 4);
        entry(today.toString(Qt::ISODate), 2);

        // a window's long read: the ended month on the standby, the running month on the primary
        {
            db::Connection primary;
            primary.open(db.connectionString());
            app::ConnectionOptions standbyOptions;
            standbyOptions.database = db.name();
            standbyOptions.server = m_sock;
            const auto entriesSeen = [&](const QDate& month) {
                int n = -1;
                const bool done = ui::RunCancellable(nullptr, QStringLiteral("…"), primary,
                                                     {standbyOptions, month, month.addMonths(1)}, [&](db::Connection& c) {
                                                         db::Dataset q(c);
                                                         q.setSql(count);
                                                         q.open();
                                                         n = int(q.field(QStringLiteral("count")).asInt64());
                                                     });
                return done ? n : -2;
            };
            QCOMPARE(entriesSeen(QDate(ended.year(), ended.month(), 1)), 1);
            QCOMPARE(entriesSeen(QDate(today.year(), today.month(), 1)), 3);
        }

        const QString config = m_tmp.filePath(QStringLiteral("tabel.conf"));
        {
            QFile f(config);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(QStringLiteral("standby=%1\n").arg(m_sock).toUtf8());
        }
        ProgramInput in;
        in.env << QStringLiteral("TABEL_CONFIG=") + config;
        const auto accruals = [&](const QDate& month, const QString& file) {
            const QString out = m_tmp.filePath(file);
            const testsupport::ProgramRun r =
                RunProgram({QStringLiteral("--export"), QStringLiteral("accruals"), QStringLiteral("--month"), QString::number(month.month()),
                            QStringLiteral("--year"), QString::number(month.year()), QStringLiteral("--out"), out, db.name(), db.server()}, in);
            return std::make_pair(r, TotalHours(out));
        };
        // the ended month from the standby: the entry written after the pause is not there
        auto [r1, hours1] = accruals(ended, QStringLiteral("ended.csv"));
        QCOMPARE(r1.code, 0);
        QCOMPARE(hours1, QStringLiteral("8"));
        QVERIFY2(r1.err.isEmpty(), qPrintable(r1.err));
        // the running month from the primary
        auto [r2, hours2] = accruals(today, QStringLiteral("running.csv"));
        QCOMPARE(r2.code, 0);
        QCOMPARE(hours2, QStringLiteral("2"));
        // the standby down: the primary answers, and says why
        Run(Script(QStringLiteral("pgstandby.sh")), {QStringLiteral("stop"), m_standby});
        auto [r3, hours3] = accruals(ended, QStringLiteral("fallback.csv"));
        QCOMPARE(r3.code, 0);
        QCOMPARE(hours3, QStringLiteral("12"));
        QVERIFY2(r3.err.contains(QStringLiteral("резервный сервер")), qPrintable(r3.err));
    }
};

QTEST_MAIN(TestStandby)
#include "test_standby.moc"
