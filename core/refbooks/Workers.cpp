#include "core/refbooks/Workers.h"
#include "db/Command.h"
#include "db/Connection.h"
#include "db/Dataset.h"
#include "db/Filter.h"
#include "db/Transaction.h"
#include "core/journal/ShiftDay.h"

#include <QStringList>

namespace refbooks {

namespace {
// The worker's keys: his id and, where it is a number, his ERP code, which older entries and the
// shift time-sheet rows carry instead of the id.
const char* const kWorkerKeys =
    "select :id::integer as k union "
    "select case when s_code ~ '^-?[0-9]{1,9}$' then s_code::integer end from cmn_contractor.person where id = :id";
// A time-sheet row that holds hours on some day; rows left empty by deleted entries do not count.
QString RowHasHours() {
    QStringList days;
    for (int d = 1; d <= 31; ++d) days << QStringLiteral("h.d%1").arg(d);
    return QStringLiteral("coalesce(") + days.join(QStringLiteral(", ")) + QStringLiteral(") is not null");
}
}  // namespace

WorkerUsage CountWorkerUsage(db::Connection& conn, qint64 workerId) {
    db::Dataset q(conn);
    const QString keys = QString::fromUtf8(kWorkerKeys);
    q.setSqlLines({
        QStringLiteral("with keys as (") + keys + QStringLiteral(")"),
        QStringLiteral("select (select count(*) from accounts_dep.smena s where s.w_id in (select k from keys)) as cnt_s,"),
        QStringLiteral("(select count(*) from accounts_dep.fatigue f where f.id_p = :id) as cnt_f,"),
        QStringLiteral("(select count(*) from accounts_dep.h_tabel h where h.w_id in (select k from keys) and ") + RowHasHours() +
            QStringLiteral(") as cnt_h"),
    });
    q.setParam(QStringLiteral("id"), workerId);
    q.open();
    WorkerUsage u;
    u.entries = q.field(QStringLiteral("cnt_s")).asInt64();
    u.hours = q.field(QStringLiteral("cnt_f")).asInt64();
    u.sheetRows = q.field(QStringLiteral("cnt_h")).asInt64();
    return u;
}

QString WorkerInUseMessage(const WorkerUsage& usage) {
    QStringList lines{QStringLiteral("Работника нельзя удалить: по нему есть записи.")};
    if (usage.entries > 0) lines << QStringLiteral("Записей в журнале смен: %1").arg(usage.entries);
    if (usage.hours > 0) lines << QStringLiteral("Записей часов хоз. работ и ср. сдельной: %1").arg(usage.hours);
    if (usage.sheetRows > 0) lines << QStringLiteral("Строк табеля: %1").arg(usage.sheetRows);
    return lines.join(QLatin1Char('\n'));
}

void AddWorker(db::Connection& conn, const QString& fio, const QString& post) {
    db::Command cmd(conn, QStringLiteral("INSERT INTO accounts_dep.person (fio, s_staffpos_hl) VALUES (:fio, :post)"));
    cmd.setParam(QStringLiteral("fio"), fio);
    cmd.setParam(QStringLiteral("post"), post);
    cmd.execute();
}

void ChangeWorker(db::Connection& conn, qint64 workerId, const QString& fio, const QString& post) {
    db::Command cmd(conn, QStringLiteral("UPDATE accounts_dep.person SET fio = :fio, s_staffpos_hl = :post "
                                         "where accounts_dep.person.id = :id"));
    cmd.setParam(QStringLiteral("fio"), fio);
    cmd.setParam(QStringLiteral("post"), post);
    cmd.setParam(QStringLiteral("id"), workerId);
    cmd.execute();
}

WorkerUsage DeleteWorker(db::Connection& conn, qint64 workerId) {
    db::Transaction tx(conn);
    // the locks entry saves take for this worker (by his id, and by his ERP code that older entries
    // carry): a save in progress finishes first and is counted, a later one finds him gone
    std::vector<qint64> keys{workerId};
    db::Dataset code(conn);
    code.setSql(QStringLiteral("select case when s_code ~ '^-?[0-9]{1,9}$' then s_code::integer end as k "
                               "from cmn_contractor.person where id = :id"));
    code.setParam(QStringLiteral("id"), workerId);
    code.open();
    if (!code.isEmpty() && !code.field(QStringLiteral("k")).isNull()) keys.push_back(code.field(QStringLiteral("k")).asInt64());
    journal::LockWorkers(conn, keys);
    const WorkerUsage usage = CountWorkerUsage(conn, workerId);
    if (usage.any()) return usage;  // rolled back: nothing was written
    // the time-sheet rows his deleted entries left empty go with him
    db::Command rows(conn, QStringLiteral("with keys as (") + QString::fromUtf8(kWorkerKeys) +
                               QStringLiteral(") delete from accounts_dep.h_tabel h where h.w_id in (select k from keys)"));
    rows.setParam(QStringLiteral("id"), workerId);
    rows.execute();
    db::Command del(conn, QStringLiteral("delete from accounts_dep.person where id = :id"));
    del.setParam(QStringLiteral("id"), workerId);
    del.execute();
    tx.commit();
    return usage;
}

QString WorkersSearchFilter(const QString& text) { return db::FilterLikePrefix(QStringLiteral("fio"), text); }

}  // namespace refbooks
