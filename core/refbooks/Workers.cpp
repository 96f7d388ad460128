/*
 * Handles the workers reference book over a database connection: it counts the rows that refer to
 * a worker, builds the refusal text, adds, changes and deletes workers, and checks, parses and
 * stores the grade rate. DeleteWorker works in one transaction. It locks the worker by id, and by
 * his code when he has one. It then counts his usage and deletes only when nothing refers to him.
 * The rate statements sit in their own list, built once by WorkerRateSql. The rated ChangeWorker
 * writes name, post and rate in one transaction.
 */
#include "core/refbooks/Workers.h"
#include "core/refbooks/Statements.h"
#include "db/Command.h"
#include "db/Connection.h"
#include "db/Dataset.h"
#include "db/Filter.h"
#include "db/Transaction.h"
#include "core/journal/ShiftDay.h"

#include <QStringList>

namespace refbooks {

// The three counts come from the usage statement's columns cnt_s, cnt_f and cnt_h, all bound to
// the same id.
WorkerUsage CountWorkerUsage(db::Connection& conn, qint64 workerId) {
    db::Dataset q(conn, Sql().workerUsage);
    q.setParam(QStringLiteral("id"), workerId);
    q.open();
    WorkerUsage u;
    u.entries = q.field(QStringLiteral("cnt_s")).asInt64();
    u.hours = q.field(QStringLiteral("cnt_f")).asInt64();
    u.sheetRows = q.field(QStringLiteral("cnt_h")).asInt64();
    return u;
}

// Only nonzero counts add a line. For example, entries 3, hours 0 and sheetRows 2 give the heading
// plus two lines, joined by newlines.
QString WorkerInUseMessage(const WorkerUsage& usage) {
    QStringList lines{QStringLiteral("Работника нельзя удалить: по нему есть записи.")};
    if (usage.entries > 0) lines << QStringLiteral("Записей в журнале смен: %1").arg(usage.entries);
    if (usage.hours > 0) lines << QStringLiteral("Записей часов хоз. работ и ср. сдельной: %1").arg(usage.hours);
    if (usage.sheetRows > 0) lines << QStringLiteral("Строк табеля: %1").arg(usage.sheetRows);
    return lines.join(QLatin1Char('\n'));
}

void AddWorker(db::Connection& conn, const QString& fio, const QString& post) {
    db::Command cmd(conn, Sql().addWorker);
    cmd.setParam(QStringLiteral("fio"), fio);
    cmd.setParam(QStringLiteral("post"), post);
    cmd.execute();
}

void ChangeWorker(db::Connection& conn, qint64 workerId, const QString& fio, const QString& post) {
    db::Command cmd(conn, Sql().changeWorker);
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
    // The code is read inside the transaction, before locking, so that the lock also covers
    // entries keyed by code. A missing row or a null code leaves only the id in keys.
    db::Dataset code(conn, Sql().workerCode);
    code.setParam(QStringLiteral("id"), workerId);
    code.open();
    if (!code.isEmpty() && !code.field(QStringLiteral("k")).isNull()) keys.push_back(code.field(QStringLiteral("k")).asInt64());
    // Locking comes before counting. Counting first would let a save made between the count and
    // the delete attach rows to a worker who is then removed.
    journal::LockWorkers(conn, keys);
    const WorkerUsage usage = CountWorkerUsage(conn, workerId);
    if (usage.any()) return usage;  // rolled back: nothing was written
    // the time-sheet rows his deleted entries left empty go with him
    db::Command rows(conn, Sql().deleteWorkerRows);
    rows.setParam(QStringLiteral("id"), workerId);
    rows.execute();
    db::Command del(conn, Sql().deleteWorker);
    del.setParam(QStringLiteral("id"), workerId);
    del.execute();
    tx.commit();
    return usage;
}

QString GradeRateError(const QString& text) {
    // A blank text is no error: it means the worker has no rate.
    if (text.trimmed().isEmpty()) return {};
    const std::optional<db::Decimal> d = db::Decimal::ParseTyped(text);
    // This rejects text that does not parse, negatives, more than two decimals and values above
    // the bound, which matches the message's 9999999999,99. Too many decimals are caught because
    // rounding then changes the value: "12,345" rounds half-even to 12,34 and is refused, while
    // "150,5" passes.
    if (!d || d->sign() < 0 || d->rounded(2, db::Rounding::HalfEven) != *d || *d > db::Decimal(999999999999LL, 2))
        return QStringLiteral("Тарифная ставка должна быть числом от 0 до 9999999999,99 с двумя знаками после запятой "
                              "или пустой.");
    return {};
}

std::optional<db::Decimal> ParseGradeRate(const QString& text) {
    // Blank and invalid texts both answer nullopt, so callers must check GradeRateError first to
    // tell them apart.
    if (text.trimmed().isEmpty() || !GradeRateError(text).isEmpty()) return std::nullopt;
    return db::Decimal::ParseTyped(text);
}

QString GradeRateText(const std::optional<db::Decimal>& rate) { return rate ? rate->general() : QString(); }

std::optional<db::Decimal> WorkerGradeRate(db::Connection& conn, qint64 workerId) {
    db::Dataset q(conn, WorkerRateSql().rate);
    q.setParam(QStringLiteral("id"), workerId);
    q.open();
    // A missing worker and a null rate both answer nullopt.
    if (q.isEmpty() || q.field(QStringLiteral("rate")).isNull()) return std::nullopt;
    return db::Decimal::Of(q.field(QStringLiteral("rate")));
}

namespace {
// The rate is sent as its decimal text, or as null when absent. The statements cast
// :rate::numeric, so null clears f_grade_rate.
QVariant RateValue(const std::optional<db::Decimal>& rate) { return rate ? QVariant(rate->toString()) : QVariant(); }
}  // namespace

void AddWorker(db::Connection& conn, const QString& fio, const QString& post, const std::optional<db::Decimal>& rate) {
    db::Command cmd(conn, WorkerRateSql().addWorkerRated);
    cmd.setParam(QStringLiteral("fio"), fio);
    cmd.setParam(QStringLiteral("post"), post);
    cmd.setParam(QStringLiteral("rate"), RateValue(rate));
    cmd.execute();
}

void ChangeWorker(db::Connection& conn, qint64 workerId, const QString& fio, const QString& post,
                  const std::optional<db::Decimal>& rate) {
    // The inner ChangeWorker runs inside this transaction, so name, post and rate are committed
    // together or not at all.
    db::Transaction tx(conn);
    ChangeWorker(conn, workerId, fio, post);
    db::Command cmd(conn, WorkerRateSql().setRate);
    cmd.setParam(QStringLiteral("rate"), RateValue(rate));
    cmd.setParam(QStringLiteral("id"), workerId);
    cmd.execute();
    tx.commit();
}

WorkerRateStatements::WorkerRateStatements()
    : addWorkerRated(add("refbooks.add_worker_rated",
                         QStringLiteral("INSERT INTO accounts_dep.person (fio, s_staffpos_hl, f_grade_rate) "
                                        "VALUES (:fio, :post, :rate::numeric)"))),
      setRate(add("refbooks.set_worker_rate",
                  QStringLiteral("UPDATE accounts_dep.person SET f_grade_rate = :rate::numeric WHERE id = :id"))),
      rate(add("refbooks.worker_rate", QStringLiteral("select f_grade_rate as rate from accounts_dep.person where id = :id"))) {}

// Built once, on first use, as a function-local static, and shared by every later call.
const WorkerRateStatements& WorkerRateSql() {
    static const WorkerRateStatements statements;
    return statements;
}

QString WorkersSearchFilter(const QString& text) { return db::FilterLikePrefix(QStringLiteral("fio"), text); }

}  // namespace refbooks
