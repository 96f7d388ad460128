#include "core/journal/ShiftEntry.h"
#include "core/journal/Statements.h"
#include "db/Command.h"
#include "db/Dataset.h"
#include "db/DbError.h"
#include "db/Locks.h"
#include "db/ReservedCodes.h"
#include "db/Transaction.h"
#include "core/journal/ShiftDay.h"

#include <QRegularExpression>
#include <limits>

namespace journal {

namespace {
// A count typed into a digits-only box; empty when it is no whole number or too long to read.
std::optional<qint64> Count(const QString& text) {
    static const QRegularExpression digits(QStringLiteral("^[0-9]+$"));
    if (!digits.match(text).hasMatch()) return std::nullopt;
    if (text.size() > 18) return std::numeric_limits<qint64>::max();  // above every limit below
    return text.toLongLong();
}

// The worker still exists: in the reference book, or as an ERP person that entries name by id or code.
bool WorkerExists(db::Connection& conn, qint64 workerId) {
    db::Dataset q(conn, Sql().erpWorkerCount);
    q.setParam(QStringLiteral("w"), workerId);
    q.setParam(QStringLiteral("code"), QString::number(workerId));
    q.open();
    return q.field(QStringLiteral("cnt")).asInt64() > 0;
}
}  // namespace

bool IsPaintingKind(const QString& text) {
    return QLocale().toUpper(text.trimmed()).contains(QStringLiteral("КРАСКА"));
}

EntrySnapshot SnapshotOf(const db::Dataset& row) {
    EntrySnapshot s;
    s.workerId = row.field(QStringLiteral("w_id")).asInt64();
    s.productId = row.field(QStringLiteral("i_id")).asInt64();
    s.operId = row.field(QStringLiteral("o_id")).asInt64();
    s.price = db::Decimal::Of(row.field(QStringLiteral("cena")));
    s.kolVo = row.field(QStringLiteral("kol_vo")).raw().toString();
    s.brak = row.field(QStringLiteral("brak")).asInt64();
    s.hours = row.field(QStringLiteral("time")).asInt64();
    s.color = row.field(QStringLiteral("color")).asInteger();
    s.smena = row.field(QStringLiteral("smena")).asInteger();
    s.date = row.field(QStringLiteral("data")).asDate();
    return s;
}

QString DraftError(const EntryDraft& d) {
    const std::optional<qint64> kolVo = Count(d.kolVo), brak = Count(d.brak), hours = Count(d.hours);
    if (!kolVo) return QStringLiteral("Поле «Кол-во» должно содержать целое число!");
    if (!brak) return QStringLiteral("Поле «Брак» должно содержать целое число!");
    if (!hours) return QStringLiteral("Поле «Время» должно содержать целое число!");
    if (*kolVo > kMaxQuantity) return QStringLiteral("Количество не может быть больше %1!").arg(kMaxQuantity);
    if (*brak > *kolVo) return QStringLiteral("Брак не может быть больше количества!");
    if (*brak > kMaxDefects) return QStringLiteral("Брак не может быть больше %1!").arg(kMaxDefects);
    if (*hours > kMaxEntryHours) return QStringLiteral("Время одной позиции не может быть больше %1 часов!").arg(kMaxEntryHours);
    return {};
}

qint64 SaveEntry(db::Connection& conn, const EntryDraft& d, std::optional<qint64> changeId) {
    if (const QString problem = DraftError(d); !problem.isEmpty()) throw db::Refused(problem);
    // the price as stored: rounded to 4 places, halves to even, written with a point whatever the
    // user's separator
    const QString price = d.piecePrice.rounded(4, db::Rounding::HalfEven).toString();

    // a refusal leaves the scope: the transaction rolls back and lets its locks go before the message
    // waits for the user
    db::Transaction tx(conn);
    std::optional<EntrySnapshot> before;  // the changed row as stored
    if (changeId) {
        db::Dataset row(conn);
        // both workers: the one the entry moves to and the one whose day it leaves
        if (!db::LockOwnedRow(conn, row, QStringLiteral("accounts_dep.smena"), QStringLiteral("w_id"), *changeId,
                              QStringLiteral("w_id, i_id, o_id, cena, kol_vo::numeric as kol_vo, brak, time, color, smena, data"),
                              {d.workerId}))
            throw db::Refused(QStringLiteral("Позицию удалил другой пользователь. Изменения не сохранены."));
        before = SnapshotOf(row);
        if (d.original && *before != *d.original)
            throw db::Refused(QStringLiteral("Позицию изменил другой пользователь, пока она была открыта. Изменения не "
                                             "сохранены: закройте окно, обновите список и внесите их заново."));
    } else {
        LockWorkers(conn, {d.workerId});
    }
    if (!WorkerExists(conn, d.workerId))
        throw db::Refused(QStringLiteral("Работник удалён из справочника другим пользователем. Выберите работника заново."));

    db::Dataset count(conn, Sql().duplicates);
    count.setParam(QStringLiteral("w"), d.workerId);
    count.setParam(QStringLiteral("o"), d.operId);
    count.setParam(QStringLiteral("i"), d.productId);
    count.setParam(QStringLiteral("d"), d.date);
    count.setParam(QStringLiteral("s"), d.smena);
    count.setParam(QStringLiteral("self"), changeId.value_or(0));
    count.setParam(QStringLiteral("c"), d.color);
    count.open();
    if (count.field(QStringLiteral("cnt")).asInt64() > 0)
        throw db::Refused(QStringLiteral("Позиция с такими параметрами уже заведена!"));

    db::Params values;
    values.set(QStringLiteral("w"), d.workerId);
    values.set(QStringLiteral("i"), d.productId);
    values.set(QStringLiteral("o"), d.operId);
    values.set(QStringLiteral("p"), price);
    values.set(QStringLiteral("k"), d.kolVo);
    values.set(QStringLiteral("b"), d.brak);
    values.set(QStringLiteral("d"), d.date);
    values.set(QStringLiteral("s"), d.smena);
    values.set(QStringLiteral("c"), d.color);
    values.set(QStringLiteral("h"), d.hours);
    values.set(QStringLiteral("today"), QDate::currentDate());
    qint64 entryId = 0;
    if (!changeId) {
        db::Dataset ins(conn, Sql().insertEntry);
        ins.params() = values;
        ins.open();
        entryId = ins.field(QStringLiteral("cur_id")).asInt64();
    } else {
        db::Command upd(conn, Sql().updateEntry);
        upd.params() = values;
        upd.setParam(QStringLiteral("id"), *changeId);
        upd.execute();
        entryId = *changeId;
    }
    // the entry's day, and the day it left when it moved
    std::vector<ShiftDayKey> days{{d.workerId, d.smena, d.date}};
    if (before) days.push_back({before->workerId, before->smena, before->date});
    RecomputeShiftDays(conn, days);
    tx.commit();
    return entryId;
}

db::Decimal MemberRate(const db::Decimal& piecePrice, const db::Decimal& goodPieces, const db::Decimal& entryHours) {
    if (entryHours.sign() <= 0) return {};
    return db::Decimal::Quotient(db::Decimal(7, 1) * piecePrice * goodPieces, entryHours, 2, db::Rounding::HalfEven);
}

// The amounts of the team are bound as values: PostgreSQL reads a number only with a point, so a
// comma from the separator setting written into the statement would break it.
void StageMember(db::Connection& conn, const QString& owner, qint64 entryId, qint64 memberId, const db::Decimal& rate,
                 const db::Decimal& hours) {
    if (entryId == 0) throw db::UsageError(QStringLiteral("Сначала запишите позицию, затем добавляйте подсобных рабочих"));
    db::Command ins(conn, Sql().stageMember);
    ins.setParam(QStringLiteral("s_id"), entryId);
    ins.setParam(QStringLiteral("p_id"), memberId);
    ins.setParam(QStringLiteral("rate"), rate.toString());
    ins.setParam(QStringLiteral("hours"), hours.toString());
    ins.setParam(QStringLiteral("owner"), owner);
    ins.execute();
}

int SaveMembers(db::Connection& conn, const QString& owner, qint64 entryId, qint64 productId, const QDate& date, int smena,
                int color) {
    db::Transaction tx(conn);
    db::Dataset staged(conn, Sql().stagedMembers);
    staged.setParam(QStringLiteral("s_id"), entryId);
    staged.setParam(QStringLiteral("owner"), owner);
    staged.open();
    std::vector<qint64> members;
    for (staged.first(); !staged.eof(); staged.next()) members.push_back(staged.field(QStringLiteral("id")).asInt64());
    // the team belongs to an entry that another client may delete meanwhile; a deletion holds the
    // entry's worker's lock, so the entry is looked for again under that lock too
    db::Dataset entry(conn, Sql().entryWorker);
    entry.setParam(QStringLiteral("id"), entryId);
    entry.open();
    const auto refuseGone = [&] {
        tx.rollback();
        DropStaged(conn, owner, entryId);
        throw db::Refused(QStringLiteral("Позицию удалил другой пользователь, пока заводили подсобных рабочих. "
                                         "Подсобные рабочие не сохранены."));
    };
    if (entry.eof()) refuseGone();
    const qint64 entryWorker = entry.field(QStringLiteral("w_id")).asInt64();
    members.push_back(entryWorker);
    LockWorkers(conn, members);
    members.pop_back();
    entry.reopen();
    if (entry.eof()) refuseGone();
    // moved to another worker meanwhile: his lock comes out of order, so it is only taken if free
    if (const qint64 now = entry.field(QStringLiteral("w_id")).asInt64(); now != entryWorker && !TryLockWorker(conn, now)) {
        tx.rollback();
        throw db::Refused(db::BusyText());
    }
    // read again under the locks: a worker deleted meanwhile has left the list, but not his staging row
    staged.reopen();
    db::Dataset all(conn, Sql().stagedCount);
    all.params() = staged.params();
    all.open();
    if (all.field(QStringLiteral("cnt")).asInt64() != staged.recordCount()) {
        tx.rollback();
        db::Command orphans(conn, Sql().dropOrphans);
        orphans.params() = staged.params();
        orphans.execute();
        throw db::Refused(QStringLiteral("Подсобного рабочего удалил из справочника другой пользователь, пока шло заведение. "
                                         "Ничего не сохранено; список перечитан, проверьте его и сохраните снова."));
    }
    int written = 0;
    std::vector<ShiftDayKey> days;  // each helper's hours count in his own day, as after a month's rebuild
    // one piece of the entry's product at the member's amount, entered now
    db::Dataset ins(conn, Sql().insertEntry);
    ins.setParam(QStringLiteral("i"), productId);
    ins.setParam(QStringLiteral("o"), db::kTeamHelper);
    ins.setParam(QStringLiteral("k"), QStringLiteral("1"));
    ins.setParam(QStringLiteral("b"), 0);
    ins.setParam(QStringLiteral("today"), QVariant());
    ins.setParam(QStringLiteral("d"), date);
    ins.setParam(QStringLiteral("s"), smena);
    ins.setParam(QStringLiteral("c"), color);
    db::Command del(conn, Sql().dropStagedById);
    for (staged.first(); !staged.eof(); staged.next()) {
        const qint64 member = staged.field(QStringLiteral("id")).asInt64();
        ins.setParam(QStringLiteral("w"), member);
        // the exact decimal texts as the database gave them
        ins.setParam(QStringLiteral("p"), staged.field(QStringLiteral("f_count")).raw().toString());
        ins.setParam(QStringLiteral("h"), staged.field(QStringLiteral("f_time")).raw().toString());
        ins.reopen();
        days.push_back({member, smena, date});
        del.setParam(QStringLiteral("id"), staged.field(QStringLiteral("pt_id")).asInt64());
        del.execute();
        ++written;
    }
    RecomputeShiftDays(conn, days);
    tx.commit();
    return written;
}

void DropStaged(db::Connection& conn, const QString& owner, qint64 entryId) {
    if (entryId == 0) return;  // nothing is ever staged before an entry is written
    db::Command del(conn, Sql().dropStaged);
    del.setParam(QStringLiteral("s_id"), entryId);
    del.setParam(QStringLiteral("owner"), owner);
    del.execute();
}

void DropStagedRow(db::Connection& conn, const QString& owner, qint64 stagingId) {
    db::Command del(conn, Sql().dropStagedRow);
    del.setParam(QStringLiteral("id"), stagingId);
    del.setParam(QStringLiteral("owner"), owner);
    del.execute();
}

}  // namespace journal
