/*
 * Validates and saves hour records of accounts_dep.fatigue and keeps the worker's time-sheet cell
 * in step with them. Each save first checks the draft with HourDraftError and CheckedRate. It then
 * opens a transaction, locks the affected worker (directly or through LockOwnedRow) and confirms
 * the worker still exists. It writes the record and passes the touched cells to RewriteDays with
 * the HourRows family before committing. HourRecordOf lets ChangeHours compare the stored row with
 * the one the dialog opened, while ComputeAverageRates is a single monthly update in its own
 * transaction.
 */
#include "core/journal/Hours.h"
#include "core/journal/Statements.h"
#include "db/Command.h"
#include "db/Connection.h"
#include "db/Dataset.h"
#include "db/DbError.h"
#include "db/ReservedCodes.h"
#include "db/Transaction.h"

#include <QRegularExpression>

namespace journal {

// Accepted only when the id is among db::kHourKinds.
bool IsHourKind(qint64 kind) { return db::IsOneOf(kind, db::kHourKinds); }

namespace {
// The rate column (numeric(15,4)) takes 11 digits before the point.
const db::Decimal kRateLimit(100000000000);

// The columns HourRecordOf reads; LockOwnedRow selects them so the locked row can be compared and
// its old cell rewritten.
const QString kRecordColumns = QStringLiteral("id, id_p, id_nom, id_o, cnt, price, i_holiday, i_night, d_date");

// Refuses when the count query finds no worker with this id; callers run it inside their
// transaction after locking the worker, so the refusal rolls everything back.
void RequireWorker(db::Connection& conn, qint64 workerId) {
    db::Dataset q(conn, Sql().workerCount);
    q.setParam(QStringLiteral("w"), workerId);
    q.open();
    if (q.field(QStringLiteral("cnt")).asInt64() == 0)
        throw db::Refused(QStringLiteral("Работник удалён из справочника другим пользователем. Выберите работника заново."));
}

// The record's rate from the draft, refused when it is no number or too large for the column.
QString CheckedRate(const HourDraft& d, bool night) {
    // The night flag comes from the caller: AddHours passes the draft's, ChangeHours the stored
    // record's.
    const std::optional<db::Decimal> rate = HourRate(d.kindRate, d.holiday, night);
    if (!rate) throw db::Refused(QStringLiteral("Для выбранного вида работы не задана ставка. Выберите вид работы заново."));
    // The text is built before the checks so both refusal messages can show the offending rate,
    // and it is also what gets written as the price parameter.
    const QString text = rate->toString();
    if (rate->sign() < 0)
        throw db::Refused(QStringLiteral("Ставка вида работы отрицательная (%1 р./ч.). Проверьте норму вида работы.").arg(text));
    if (*rate >= kRateLimit)
        throw db::Refused(QStringLiteral("Ставка с учётом коэффициентов (%1 р./ч.) слишком велика для записи. "
                                         "Проверьте норму вида работы.").arg(text));
    return text;
}

// Marked noreturn so ChangeHours can use it as the whole failure branch after LockOwnedRow.
[[noreturn]] void Gone() {
    throw db::Refused(QStringLiteral("Запись удалил другой пользователь. Изменения не сохранены."));
}
}  // namespace

std::optional<db::Decimal> HourRate(const QString& kindRate, bool holiday, bool night) {
    // Trimmed first so surrounding spaces do not make Parse fail; a text Parse rejects yields
    // nullopt, which CheckedRate turns into a refusal.
    std::optional<db::Decimal> rate = db::Decimal::Parse(kindRate.trimmed());
    if (!rate) return std::nullopt;
    // the kind's rate has 6 places (numeric(28,6)): × 2 × 1.2 stays exact
    if (holiday) *rate = *rate * db::Decimal(2);
    // Example: rate 150 on a day off at night becomes 150 × 2 = 300, then 300 × 1.2 = 360.
    if (night) *rate = *rate * db::Decimal(12, 1);
    return rate;
}

QString HourDraftError(const HourDraft& d) {
    // Zero is each id's default in HourDraft, so any unchosen field is caught here first.
    if (d.workerId == 0 || d.groupId == 0 || d.kind == 0) return QStringLiteral("Все поля должны быть заполнены!");
    if (!IsHourKind(d.kind)) return QStringLiteral("Выберите вид работы из списка!");
    static const QRegularExpression digits(QStringLiteral("^[0-9]+$"));
    const QString hours = d.hours.trimmed();
    // Only plain digits pass: a sign, a decimal point or an empty box all fail the pattern.
    if (!digits.match(hours).hasMatch()) return QStringLiteral("Нужно завести количество!");
    QString significant = hours;
    while (significant.size() > 1 && significant.startsWith(QLatin1Char('0'))) significant.remove(0, 1);
    if (significant.size() > 2 || significant.toInt() > kMaxRecordHours)
        return QStringLiteral("Время одной записи не может быть больше %1 часов!").arg(kMaxRecordHours);
    // "0" or "00" reaches here as "0" and is refused as no quantity; "25" was already refused
    // above as too many hours.
    if (significant.toInt() < 1) return QStringLiteral("Нужно завести количество!");
    return {};
}

HourRecord HourRecordOf(const db::Dataset& row) {
    HourRecord r;
    r.id = row.field(QStringLiteral("id")).asInt64();
    r.workerId = row.field(QStringLiteral("id_p")).asInt64();
    r.groupId = row.field(QStringLiteral("id_nom")).asInt64();
    r.kind = row.field(QStringLiteral("id_o")).asInt64();
    r.hours = row.field(QStringLiteral("cnt")).asInt64();
    // Price is kept as the field's raw text rather than a parsed number, so two records compare
    // equal only when their stored price text matches exactly.
    r.price = row.field(QStringLiteral("price")).raw().toString();
    r.holiday = row.field(QStringLiteral("i_holiday")).asInteger();
    r.night = row.field(QStringLiteral("i_night")).asInteger();
    r.date = row.field(QStringLiteral("d_date")).asDate();
    return r;
}

// Built once on first use and shared by every save and rewrite.
const DayRowFamily& HourRows() {
    static const DayRowFamily family{
        {{QStringLiteral("i_type"), QStringLiteral("o")},
         {QStringLiteral("i_night"), QStringLiteral("n")},
         {QStringLiteral("id_nom"), QStringLiteral("g")}},
        QStringLiteral("h.smena = 0"),  // inserted without smena: the column's default makes it 0
        QStringLiteral("select sum(f.cnt) from accounts_dep.fatigue f where f.id_p = days.w and f.id_o = days.o "
                       "and f.i_night = days.n and f.id_nom = days.g and f.d_date = days.d"),
        [](const db::Dataset& over) {
            // Message for a day whose summed hours do not fit the cell; it reads the day from
            // column d and the total from column tim of that row.
            return QStringLiteral("Сумма часов рабочего за %1 по хоз. работам/среднесдельной (%2 ч.) не помещается в табель. "
                                  "Проверьте часы записей этого дня.")
                .arg(over.field(QStringLiteral("d")).asDate().toString(QStringLiteral("dd.MM.yyyy")))
                .arg(over.field(QStringLiteral("tim")).asInt64());
        }};
    return family;
}

qint64 AddHours(db::Connection& conn, const HourDraft& d) {
    // Draft and rate are checked before the transaction opens, so a bad draft is refused without
    // touching the database.
    if (const QString problem = HourDraftError(d); !problem.isEmpty()) throw db::Refused(problem);
    // A missing date is thrown as UsageError, not as a user refusal.
    if (!d.date.isValid()) throw db::UsageError(QStringLiteral("Запись часов без даты"));
    const QString rate = CheckedRate(d, d.night);
    db::Transaction tx(conn);
    LockWorkers(conn, {d.workerId});
    RequireWorker(conn, d.workerId);
    db::Dataset ins(conn, Sql().addHours);
    ins.setParam(QStringLiteral("g"), d.groupId);
    ins.setParam(QStringLiteral("o"), d.kind);
    ins.setParam(QStringLiteral("w"), d.workerId);
    ins.setParam(QStringLiteral("d"), d.date);
    ins.setParam(QStringLiteral("m"), d.date.month());
    ins.setParam(QStringLiteral("y"), d.date.year());
    ins.setParam(QStringLiteral("cnt"), d.hours.trimmed());
    ins.setParam(QStringLiteral("price"), rate);
    ins.setParam(QStringLiteral("hol"), d.holiday ? 1 : 0);
    ins.setParam(QStringLiteral("night"), d.night ? 1 : 0);
    ins.open();
    // The insert is opened as a dataset because it returns the new record's id.
    const qint64 id = ins.field(QStringLiteral("id")).asInt64();
    // Rewritten after the insert so the sum includes the new record; the cell key is kind, night
    // flag as 0/1 and group.
    RewriteDays(conn, HourRows(), {{d.workerId, {d.kind, d.night ? 1 : 0, d.groupId}, d.date}});
    tx.commit();
    return id;
}

void ChangeHours(db::Connection& conn, qint64 id, const HourDraft& d, const std::optional<HourRecord>& original) {
    if (const QString problem = HourDraftError(d); !problem.isEmpty()) throw db::Refused(problem);
    db::Transaction tx(conn);
    db::Dataset row(conn);
    // both workers: the one the record moves to and the one whose cell it leaves
    if (!db::LockOwnedRow(conn, row, QStringLiteral("accounts_dep.fatigue"), QStringLiteral("id_p"), id, kRecordColumns,
                          {d.workerId}))
        Gone();
    // The row as stored and locked; its day, night flag and old worker, kind and group drive the
    // rewrite below.
    const HourRecord before = HourRecordOf(row);
    // Checked only when the caller passes the record it opened; HourRecord compares every field,
    // price text included.
    if (original && *original != before)
        throw db::Refused(QStringLiteral("Запись изменил другой пользователь, пока она была открыта. Изменения не сохранены: "
                                         "закройте окно, обновите список и внесите их заново."));
    RequireWorker(conn, d.workerId);
    // The stored night flag is used, not the draft's, matching the update, which has no night or
    // date parameter.
    const QString rate = CheckedRate(d, before.night != 0);
    db::Command upd(conn, Sql().changeHours);
    upd.setParam(QStringLiteral("g"), d.groupId);
    upd.setParam(QStringLiteral("o"), d.kind);
    upd.setParam(QStringLiteral("w"), d.workerId);
    upd.setParam(QStringLiteral("cnt"), d.hours.trimmed());
    upd.setParam(QStringLiteral("price"), rate);
    upd.setParam(QStringLiteral("hol"), d.holiday ? 1 : 0);
    upd.setParam(QStringLiteral("id"), id);
    upd.execute();
    // the record's cell, and the cell it left when its worker, kind or group changed
    RewriteDays(conn, HourRows(),
                {{d.workerId, {d.kind, before.night, d.groupId}, before.date},
                 {before.workerId, {before.kind, before.night, before.groupId}, before.date}});
    tx.commit();
}

bool DeleteHours(db::Connection& conn, qint64 id) {
    db::Transaction tx(conn);
    db::Dataset row(conn);
    if (!db::LockOwnedRow(conn, row, QStringLiteral("accounts_dep.fatigue"), QStringLiteral("id_p"), id, kRecordColumns))
        return false;  // already deleted by someone else
    // Read before the delete so the record's cell can still be found for the rewrite.
    const HourRecord r = HourRecordOf(row);
    db::Command del(conn, Sql().deleteHours);
    del.setParam(QStringLiteral("id"), id);
    del.execute();
    // Rewritten after the delete, so the sum leaves this record out.
    RewriteDays(conn, HourRows(), {{r.workerId, {r.kind, r.night, r.groupId}, r.date}});
    tx.commit();
    return true;
}

qint64 ComputeAverageRates(db::Connection& conn, int month, int year) {
    const QDate first(year, month, 1);
    // A month outside 1..12 makes first invalid and is thrown before any transaction opens.
    if (!first.isValid()) throw db::UsageError(QStringLiteral("Неверный месяц %1.%2").arg(month).arg(year));
    db::Transaction tx(conn);
    db::Command upd(conn, Sql().averageRate);
    upd.setParam(QStringLiteral("first"), first);
    upd.setParam(QStringLiteral("next"), first.addMonths(1));  // December runs to 1 January of the next year
    upd.setParam(QStringLiteral("m"), month);
    upd.setParam(QStringLiteral("y"), year);
    // The statement's affected-row count is the answer.
    const qint64 n = upd.execute();
    tx.commit();
    return n;
}

}  // namespace journal
