/*
 * Splits a brigade order's money among its members and stores the order, its member rows and one
 * shift entry per member. SaveBrigade validates the draft and locks the workers and months. In
 * change mode it rereads the order under those locks. It then takes names and rates from the
 * workers' book, splits the amount with SplitAmount (WeightOf, then Distribute), writes
 * everything, rewrites the affected time-sheet days and commits. DeleteBrigade takes the same
 * locks. ReadBrigade rebuilds the Split from the stored weights, shares and remainders. Every SQL
 * text comes from one lazily built BrigadeStatements.
 */
#include "core/journal/Brigade.h"
#include "core/journal/ShiftDay.h"
#include "core/journal/ShiftEntry.h"
#include "core/journal/Statements.h"
#include "db/Command.h"
#include "db/Dataset.h"
#include "db/DbError.h"
#include "db/Locks.h"
#include "db/ReservedCodes.h"
#include "db/Transaction.h"

#include <QSet>
#include <algorithm>

namespace journal {

using db::Decimal;
using db::Rounding;

namespace {
// One kopeck: the step Down takes back when rounding to two places went up.
const Decimal kKopeck(1, 2);

// Builds a PostgreSQL array literal such as "{3,7,12}" for the workers statement, which casts :ids
// to integer[]. An empty vector gives "{}".
QString ArrayText(const std::vector<qint64>& ids) {
    QStringList items;
    for (qint64 id : ids) items << QString::number(id);
    return QLatin1Char('{') + items.join(QLatin1Char(',')) + QLatin1Char('}');
}

// The name used in messages. A blank or all-space name falls back to the id, e.g. "№15".
QString Who(const BrigadeMember& m) { return m.name.trimmed().isEmpty() ? QStringLiteral("№%1").arg(m.workerId) : m.name.trimmed(); }

// Hours alone for Hours, × rate for GradeRate, × rate × КТУ for GradeRateKtu. A missing rate
// weighs as a default Decimal, i.e. zero. Example: 8 hours, rate 150, КТУ 1.20 gives 1440 under
// GradeRateKtu.
Decimal WeightOf(SplitMethod method, const BrigadeMember& m) {
    Decimal w(m.hours);
    if (method != SplitMethod::Hours) w = w * m.gradeRate.value_or(Decimal());
    if (method == SplitMethod::GradeRateKtu) w = w * m.ktu;
    return w;
}

// To kopecks, down (the values are never negative).
Decimal Down(const Decimal& v) {
    // Half-even to two places, then one kopeck back if that landed above v. 1.239 → 1.24 → 1.23;
    // 0.005 → 0.00, which stays.
    Decimal r = v.rounded(2, Rounding::HalfEven);
    if (r > v) r -= kKopeck;
    return r;
}

// Each share rounded by the rule; the remainder to the largest (brigadier on a tie, else the first).
Split Distribute(const Decimal& amount, const std::vector<BrigadeMember>& members, std::vector<MemberShare> shares,
                 const Decimal& total, bool down) {
    // shares comes by value, so SplitAmount can run this twice on the same exact values. The
    // remainder goes to exactly one member, so the shares always add up to amount.
    Split s;
    s.totalWeight = total;
    s.roundedDown = down;
    Decimal sum;
    for (MemberShare& m : shares) {
        m.rounded = down ? Down(m.exact) : m.exact.rounded(2, Rounding::HalfAwayFromZero);
        m.remainder = Decimal();
        sum += m.rounded;
    }
    // Negative when rounding up outweighs rounding down. Example: 0.05 among ten equal weights
    // gives an exact 0.005 each, 0.01 when rounded, a sum of 0.10 and a remainder of −0.05.
    s.remainder = amount - sum;
    // Strictly larger rounded shares win. On a tie, a brigadier displaces a non-brigadier;
    // otherwise the earlier member stays. With shares 3.33, 3.33, 3.33 and the brigadier second,
    // index 1 gets the remainder.
    int best = 0;
    for (int i = 1; i < int(shares.size()); ++i) {
        if (shares[i].rounded > shares[best].rounded ||
            (shares[i].rounded == shares[best].rounded && members[i].brigadier && !members[best].brigadier))
            best = i;
    }
    s.remainderTo = best;
    // Every other member's remainder is zero, so share equals rounded for them.
    for (int i = 0; i < int(shares.size()); ++i) {
        shares[i].remainder = i == best ? s.remainder : Decimal();
        shares[i].share = shares[i].rounded + shares[i].remainder;
    }
    s.shares = std::move(shares);
    return s;
}
}  // namespace

// A value outside the enum, such as a stored method number cast in ReadBrigade, matches no case
// and gives an empty text.
QString MethodName(SplitMethod m) {
    switch (m) {
    case SplitMethod::Hours: return QStringLiteral("по часам");
    case SplitMethod::GradeRate: return QStringLiteral("по часам × тарифной ставке");
    case SplitMethod::GradeRateKtu: return QStringLiteral("по часам × тарифной ставке × КТУ");
    }
    return QString();
}

// The text for users describing how Distribute picks the member who takes the remainder.
QString RemainderRule() {
    return QStringLiteral("Каждая доля округлена до копеек (половина — от нуля); остаток округления до суммы бригады "
                          "отнесён на наибольшую долю, при равных — бригадиру, иначе первому из них в списке.");
}

// Checks run in order and the first problem found is answered. Duplicates come first, by workerId,
// then each member's ranges, then the brigadier count, then the total weight.
QString MembersError(SplitMethod method, const std::vector<BrigadeMember>& members, bool withRates) {
    if (members.empty()) return QStringLiteral("В наряде нет ни одного работника бригады.");
    QSet<qint64> seen;
    int brigadiers = 0;
    for (const BrigadeMember& m : members) {
        if (seen.contains(m.workerId)) return QStringLiteral("Работник «%1» записан в бригаду дважды.").arg(Who(m));
        seen.insert(m.workerId);
        if (m.brigadier) ++brigadiers;
        if (m.hours < 0 || m.hours > kMaxMemberHours)
            return QStringLiteral("Часы работника «%1» должны быть от 0 до %2.").arg(Who(m)).arg(kMaxMemberHours);
        // КТУ must lie in 0…3 with at most two decimals. 1.25 passes; 1.255 rounds to 1.26,
        // differs from itself and is refused.
        if (m.ktu.sign() < 0 || m.ktu > kMaxKtu || m.ktu.rounded(2, Rounding::HalfEven) != m.ktu)
            return QStringLiteral("КТУ работника «%1» должен быть от 0,00 до 3,00 (две цифры после запятой).").arg(Who(m));
        // A missing rate is refused only when rates are known and the method weighs them. A
        // negative rate is refused under any method.
        if (withRates && method != SplitMethod::Hours && !m.gradeRate)
            return QStringLiteral("У работника «%1» не задана тарифная ставка: распределение %2 невозможно. "
                                  "Задайте ставку в карточке работника или выберите распределение по часам.")
                .arg(Who(m), MethodName(method));
        if (m.gradeRate && m.gradeRate->sign() < 0)
            return QStringLiteral("Тарифная ставка работника «%1» отрицательна.").arg(Who(m));
    }
    // Counted over the whole list, so both zero and two brigadiers fail here.
    if (brigadiers != 1) return QStringLiteral("В бригаде должен быть ровно один бригадир.");
    Decimal total;
    for (BrigadeMember m : members) {
        if (!withRates) m.gradeRate = Decimal(1);
        total += WeightOf(method, m);
    }
    // A zero total would be the divisor of Decimal::Quotient in SplitAmount.
    if (total.isZero())
        return QStringLiteral("Сумма весов бригады равна нулю (у всех 0 часов, нулевые ставки или КТУ 0): делить сумму "
                              "не на что. Проверьте часы и КТУ.");
    return {};
}

Split SplitAmount(const Decimal& amount, SplitMethod method, const std::vector<BrigadeMember>& members) {
    // Rates are required here, so a member without a rate under a rate method is refused before
    // any arithmetic.
    if (const QString problem = MembersError(method, members); !problem.isEmpty()) throw db::Refused(problem);
    if (amount.sign() < 0) throw db::Refused(QStringLiteral("Сумма бригады не может быть отрицательной."));
    // shares is indexed like members. Distribute's brigadier tie-break and SaveBrigade's member
    // loop both rely on that.
    std::vector<MemberShare> shares(members.size());
    Decimal total;
    for (size_t i = 0; i < members.size(); ++i) {
        shares[i].weight = WeightOf(method, members[i]);
        total += shares[i].weight;
    }
    // Example: amount 100.00 with weights 8 and 4 (total 12) gives 66.666666666667 and
    // 33.333333333333. These round to 66.67 and 33.33, so the remainder is 0.
    for (MemberShare& m : shares) m.exact = Decimal::Quotient(amount * m.weight, total, 12, Rounding::HalfEven);
    Split s = Distribute(amount, members, shares, total, false);
    // Only when the member taking the remainder went below zero. In the 0.05-among-ten case,
    // rounding down gives 0.00 each and the +0.05 goes to the brigadier, since all shares tie.
    if (s.shares[s.remainderTo].share.sign() < 0) s = Distribute(amount, members, shares, total, true);
    return s;
}

// Four places, halves to even: 12.34565 → 12.3456.
Decimal StoredPiecePrice(const Decimal& piecePrice) { return piecePrice.rounded(4, Rounding::HalfEven); }

Decimal BrigadeAmount(const Decimal& piecePrice, const Decimal& goodPieces) {
    // Example: 37 good pieces at 1.23456 → 1.2346 × 37 = 45.6802 → 45.68.
    return (goodPieces * StoredPiecePrice(piecePrice)).rounded(2, Rounding::HalfAwayFromZero);
}

QString BrigadeDraftError(const BrigadeDraft& d) {
    // A throwaway entry draft carrying only the counts and a "0" hours text, so DraftError judges
    // kolVo and brak by the entry rules.
    EntryDraft e;
    e.kolVo = d.kolVo;
    e.brak = d.brak;
    e.hours = QStringLiteral("0");
    if (d.operId == 0 || d.productId == 0) return QStringLiteral("Выберите операцию наряда.");
    if (!d.date.isValid()) return QStringLiteral("Укажите дату наряда.");
    if (d.smena < 1 || d.smena > 4) return QStringLiteral("Смена наряда должна быть от 1 до 4.");
    if (const QString problem = DraftError(e); !problem.isEmpty()) return problem;
    if (d.piecePrice.sign() < 0) return QStringLiteral("Цена операции не может быть отрицательной.");
    // Without rates: a save reads them under its locks, so rates are not required here.
    return MembersError(d.method, d.members, false);
}

// One query covers all ids; each member is then looked up by id. A member not found keeps his name
// but loses his rate. A null rate in the book clears the member's rate too.
void FillFromBook(db::Connection& conn, std::vector<BrigadeMember>& members) {
    if (members.empty()) return;
    std::vector<qint64> ids;
    for (const BrigadeMember& m : members) ids.push_back(m.workerId);
    db::Dataset q(conn, BrigadeSql().workers);
    q.setParam(QStringLiteral("ids"), ArrayText(ids));
    q.open();
    for (BrigadeMember& m : members) {
        if (!q.locate(QStringLiteral("id"), m.workerId)) {
            m.gradeRate.reset();
            continue;
        }
        m.name = q.field(QStringLiteral("fio")).asString().trimmed();
        const auto rate = q.field(QStringLiteral("rate"));
        if (rate.isNull()) m.gradeRate.reset();
        else m.gradeRate = Decimal::Of(rate);
    }
}

qint64 SaveBrigade(db::Connection& conn, const BrigadeDraft& draft, std::optional<qint64> orderId) {
    if (const QString problem = BrigadeDraftError(draft); !problem.isEmpty()) throw db::Refused(problem);
    // A copy, so names and rates from the book can be written without touching the caller's draft.
    BrigadeDraft d = draft;
    const QString price = StoredPiecePrice(d.piecePrice).toString();
    // Good pieces are kolVo − brak. Both texts have passed BrigadeDraftError just above.
    const Decimal amount = BrigadeAmount(d.piecePrice, *Decimal::Parse(d.kolVo) - *Decimal::Parse(d.brak));

    // a refusal leaves the scope: the transaction rolls back and lets its locks go
    db::Transaction tx(conn);
    // The lock set covers the new members and, in change mode, the old ones. The dates include the
    // old date, so an order moved to another month locks both months.
    std::vector<qint64> workers;
    for (const BrigadeMember& m : d.members) workers.push_back(m.workerId);
    std::vector<QDate> dates{d.date};
    std::optional<BrigadeOrder> before;
    if (orderId) {
        // This read, made before any lock, only tells whom to lock. It is repeated under the locks
        // below.
        before = ReadBrigade(conn, *orderId);
        if (!before) throw db::Refused(QStringLiteral("Наряд удалил другой пользователь. Изменения не сохранены."));
        for (const BrigadeMember& m : before->draft.members) workers.push_back(m.workerId);
        dates.push_back(before->draft.date);
    }
    LockWorkers(conn, workers);
    LockMonthsShared(conn, dates);
    if (orderId) {
        // under the locks: the order as it is now, whoever changed it between the reads
        db::Dataset lock(conn, BrigadeSql().lockOrder);
        lock.setParam(QStringLiteral("id"), *orderId);
        lock.open();
        if (lock.isEmpty()) throw db::Refused(QStringLiteral("Наряд удалил другой пользователь. Изменения не сохранены."));
        before = ReadBrigade(conn, *orderId);
        // Members added by another change between the two reads are not in the locked set. Each is
        // tried without waiting, and a busy one refuses the save.
        for (const BrigadeMember& m : before->draft.members)
            if (std::find(workers.begin(), workers.end(), m.workerId) == workers.end() && !TryLockWorker(conn, m.workerId))
                throw db::Refused(db::BusyText());
    }
    // the rates and names of the workers' book as they are under the locks
    for (BrigadeMember& m : d.members) m.name.clear();
    // Names were cleared above, so a worker missing from the book keeps an empty name and is
    // refused next.
    FillFromBook(conn, d.members);
    for (const BrigadeMember& m : d.members)
        if (m.name.isEmpty())
            throw db::Refused(QStringLiteral("Работника №%1 удалил из справочника другой пользователь. Наряд не сохранён.").arg(m.workerId));
    // Split with the rates just read, so a rate removed from the book meanwhile is refused here.
    const Split split = SplitAmount(amount, d.method, d.members);

    // Each (worker, shift, date) whose time-sheet day must be rewritten: the old members at the
    // old date and shift, then the new ones.
    std::vector<ShiftDayKey> days;
    qint64 id = 0;
    db::Params order;
    order.set(QStringLiteral("d"), d.date);
    order.set(QStringLiteral("s"), d.smena);
    order.set(QStringLiteral("i"), d.productId);
    order.set(QStringLiteral("o"), d.operId);
    order.set(QStringLiteral("c"), d.color);
    order.set(QStringLiteral("k"), d.kolVo);
    order.set(QStringLiteral("b"), d.brak);
    order.set(QStringLiteral("p"), price);
    order.set(QStringLiteral("a"), amount.toString());
    order.set(QStringLiteral("m"), static_cast<int>(d.method));
    // MembersError guarantees exactly one brigadier, so this picks a single id.
    qint64 brigadier = 0;
    for (const BrigadeMember& m : d.members)
        if (m.brigadier) brigadier = m.workerId;
    order.set(QStringLiteral("w"), brigadier);
    if (orderId) {
        // Deletes the old member rows and their entries before the update. Their days are queued
        // so the days they leave are rewritten.
        db::Dataset drop(conn, BrigadeSql().dropMembers);
        drop.setParam(QStringLiteral("id"), *orderId);
        drop.open();
        for (const BrigadeMember& m : before->draft.members) days.push_back({m.workerId, before->draft.smena, before->draft.date});
        db::Command upd(conn, BrigadeSql().updateOrder);
        upd.params() = order;
        upd.setParam(QStringLiteral("id"), *orderId);
        upd.execute();
        id = *orderId;
    } else {
        db::Dataset ins(conn, BrigadeSql().insertOrder);
        ins.params() = order;
        ins.open();
        // The new order's id; member rows refer to it through :order.
        id = ins.field(QStringLiteral("cur_id")).asInt64();
    }

    // each member's share: one piece of the order's product at his share, his hours, entered now
    db::Dataset entry(conn, Sql().insertEntry);
    // Parameters shared by every member's entry are set once. Only the worker, price and hours
    // change inside the loop.
    entry.setParam(QStringLiteral("i"), d.productId);
    entry.setParam(QStringLiteral("o"), db::kTeamHelper);
    entry.setParam(QStringLiteral("k"), QStringLiteral("1"));
    entry.setParam(QStringLiteral("b"), 0);
    entry.setParam(QStringLiteral("today"), QVariant());
    entry.setParam(QStringLiteral("d"), d.date);
    entry.setParam(QStringLiteral("s"), d.smena);
    entry.setParam(QStringLiteral("c"), d.color);
    db::Command member(conn, BrigadeSql().insertMember);
    member.setParam(QStringLiteral("order"), id);
    for (size_t i = 0; i < d.members.size(); ++i) {
        const BrigadeMember& m = d.members[i];
        const MemberShare& s = split.shares[i];
        entry.setParam(QStringLiteral("w"), m.workerId);
        entry.setParam(QStringLiteral("p"), s.share.toString());
        entry.setParam(QStringLiteral("h"), m.hours);
        // Runs the insert again with the current parameters; its cur_id links the member row at
        // "e".
        entry.reopen();
        // Positions from 1. The members statement orders by pos, so ReadBrigade returns the
        // members in this order.
        member.setParam(QStringLiteral("pos"), int(i) + 1);
        member.setParam(QStringLiteral("w"), m.workerId);
        member.setParam(QStringLiteral("h"), m.hours);
        // Under Hours no rate is stored, so a reread member of such an order has none.
        member.setParam(QStringLiteral("rate"), d.method == SplitMethod::Hours || !m.gradeRate ? QVariant() : QVariant(m.gradeRate->toString()));
        member.setParam(QStringLiteral("ktu"), m.ktu.toString());
        member.setParam(QStringLiteral("weight"), s.weight.toString());
        member.setParam(QStringLiteral("share"), s.share.toString());
        member.setParam(QStringLiteral("rem"), s.remainder.toString());
        member.setParam(QStringLiteral("e"), entry.field(QStringLiteral("cur_id")).asInt64());
        member.execute();
        days.push_back({m.workerId, d.smena, d.date});
    }
    // Days are rewritten before commit; any refusal or error before commit leaves nothing written.
    RecomputeShiftDays(conn, days);
    tx.commit();
    return id;
}

bool DeleteBrigade(db::Connection& conn, qint64 orderId) {
    db::Transaction tx(conn);
    // Read first to learn whom to lock. An order already gone answers false before any lock.
    std::optional<BrigadeOrder> o = ReadBrigade(conn, orderId);
    if (!o) return false;
    std::vector<qint64> workers;
    for (const BrigadeMember& m : o->draft.members) workers.push_back(m.workerId);
    LockWorkers(conn, workers);
    // The same locks as a save takes, over this order's members and month.
    LockMonthsShared(conn, {o->draft.date});
    db::Dataset lock(conn, BrigadeSql().lockOrder);
    lock.setParam(QStringLiteral("id"), orderId);
    lock.open();
    // Deleted by someone between the read and the lock; nothing has been written yet.
    if (lock.isEmpty()) return false;
    db::Dataset drop(conn, BrigadeSql().dropMembers);
    drop.setParam(QStringLiteral("id"), orderId);
    // Removes the member rows with their entries and answers the removed workers' ids, ordered by
    // id.
    drop.open();
    std::vector<ShiftDayKey> days;
    for (drop.first(); !drop.eof(); drop.next()) {
        const qint64 w = drop.field(QStringLiteral("w_id")).asInt64();
        // a member added by another change between the two reads: his lock only if free at once
        if (std::find(workers.begin(), workers.end(), w) == workers.end() && !TryLockWorker(conn, w))
            throw db::Refused(db::BusyText());
        days.push_back({w, o->draft.smena, o->draft.date});
    }
    // The order row goes after its members, whose rows name it.
    db::Command del(conn, BrigadeSql().deleteOrder);
    del.setParam(QStringLiteral("id"), orderId);
    del.execute();
    RecomputeShiftDays(conn, days);
    tx.commit();
    return true;
}

std::optional<BrigadeOrder> ReadBrigade(db::Connection& conn, qint64 orderId) {
    db::Dataset q(conn, BrigadeSql().order);
    q.setParam(QStringLiteral("id"), orderId);
    q.open();
    // No row means no such order; callers treat nullopt as deleted meanwhile.
    if (q.isEmpty()) return std::nullopt;
    BrigadeOrder o;
    o.id = orderId;
    BrigadeDraft& d = o.draft;
    d.date = q.field(QStringLiteral("data")).asDate();
    d.smena = q.field(QStringLiteral("smena")).asInteger();
    d.productId = q.field(QStringLiteral("i_id")).asInt64();
    d.operId = q.field(QStringLiteral("o_id")).asInt64();
    d.color = q.field(QStringLiteral("color")).asInteger();
    d.kolVo = Decimal::Of(q.field(QStringLiteral("kol_vo"))).toString();
    d.brak = QString::number(q.field(QStringLiteral("brak")).asInt64());
    d.piecePrice = Decimal::Of(q.field(QStringLiteral("cena")));
    d.method = static_cast<SplitMethod>(q.field(QStringLiteral("method")).asInteger());
    o.amount = Decimal::Of(q.field(QStringLiteral("amount")));
    o.product = q.field(QStringLiteral("marka")).asString().trimmed();
    o.operation = q.field(QStringLiteral("vid")).asString().trimmed();
    const qint64 brigadier = q.field(QStringLiteral("brigadier")).asInt64();

    db::Dataset m(conn, BrigadeSql().members);
    m.setParam(QStringLiteral("id"), orderId);
    m.open();
    Decimal sum;
    for (m.first(); !m.eof(); m.next()) {
        BrigadeMember b;
        b.workerId = m.field(QStringLiteral("w_id")).asInt64();
        b.name = m.field(QStringLiteral("fio")).asString().trimmed();
        b.hours = m.field(QStringLiteral("hours")).asInteger();
        // A null stored rate leaves gradeRate empty, as it is for orders split by hours.
        if (!m.field(QStringLiteral("grade_rate")).isNull()) b.gradeRate = Decimal::Of(m.field(QStringLiteral("grade_rate")));
        b.ktu = Decimal::Of(m.field(QStringLiteral("ktu")));
        // Brigadier is taken from the order's brigadier column, not from the member rows.
        b.brigadier = b.workerId == brigadier;
        d.members.push_back(b);
        MemberShare s;
        s.weight = Decimal::Of(m.field(QStringLiteral("weight")));
        s.share = Decimal::Of(m.field(QStringLiteral("share")));
        s.remainder = Decimal::Of(m.field(QStringLiteral("remainder")));
        // The rounded share is rebuilt as share − remainder.
        s.rounded = s.share - s.remainder;
        o.split.totalWeight += s.weight;
        // The member with a non-zero stored remainder; remainderTo stays −1 when every remainder
        // is zero.
        if (!s.remainder.isZero()) o.split.remainderTo = int(o.split.shares.size());
        sum += s.rounded;
        o.split.shares.push_back(s);
        o.entryIds.push_back(m.field(QStringLiteral("smena_id")).asInt64());
    }
    o.split.remainder = o.amount - sum;
    // Exact shares are recomputed from the stored weights; they are skipped when the total weight
    // is zero.
    for (MemberShare& s : o.split.shares)
        if (!o.split.totalWeight.isZero()) s.exact = Decimal::Quotient(o.amount * s.weight, o.split.totalWeight, 12, Rounding::HalfEven);
    // the stored shares tell which rounding was used: nearest unless a rounded-down share is off it
    for (const MemberShare& s : o.split.shares)
        if (s.rounded != s.exact.rounded(2, Rounding::HalfAwayFromZero)) o.split.roundedDown = true;
    // Same choice as Distribute: largest rounded share, brigadier on a tie, else the first.
    if (o.split.remainderTo < 0 && !o.split.shares.empty()) {
        // no remainder: the rule's member all the same
        int best = 0;
        for (int i = 1; i < int(o.split.shares.size()); ++i)
            if (o.split.shares[i].rounded > o.split.shares[best].rounded ||
                (o.split.shares[i].rounded == o.split.shares[best].rounded && d.members[i].brigadier && !d.members[best].brigadier))
                best = i;
        o.split.remainderTo = best;
    }
    return o;
}

std::optional<qint64> BrigadeOfEntry(db::Connection& conn, qint64 entryId) {
    db::Dataset q(conn, BrigadeSql().ofEntry);
    q.setParam(QStringLiteral("id"), entryId);
    q.open();
    // No member row names this entry, so it is not a brigade share.
    if (q.isEmpty()) return std::nullopt;
    return q.field(QStringLiteral("order_id")).asInt64();
}

// Each add registers a named SQL text. The references are bound in declaration order. The members
// statement substitutes '' for a worker gone from the book. installed counts 1 only when
// to_regclass finds the table, and 0 otherwise.
BrigadeStatements::BrigadeStatements()
    : workers(add("brigade.workers", QStringLiteral("select id, fio, f_grade_rate as rate from accounts_dep.person "
                                                    "where id = any(:ids::integer[]) order by id"))),
      order(add("brigade.order",
                QStringLiteral("select b.*, i.marka, v.vid from accounts_dep.brigade_order b "
                               "left join accounts_dep.izdel i on i.id = b.i_id left join accounts_dep.oper o on o.id = b.o_id "
                               "left join accounts_dep.vid_oper v on v.id = o.vid where b.id = :id"))),
      lockOrder(add("brigade.lock_order", QStringLiteral("select id from accounts_dep.brigade_order where id = :id for update"))),
      members(add("brigade.members",
                  QStringLiteral("select m.*, coalesce(p.fio, '') as fio from accounts_dep.brigade_member m "
                                 "left join accounts_dep.person p on p.id = m.w_id where m.order_id = :id order by m.pos"))),
      insertOrder(add("brigade.insert_order",
                      QStringLiteral("insert into accounts_dep.brigade_order(data, smena, i_id, o_id, color, kol_vo, brak, cena, "
                                     "amount, method, brigadier) values(:d::date, :s, :i, :o, :c, :k::numeric, :b::integer, "
                                     ":p::numeric, :a::numeric, :m, :w) returning id as cur_id"))),
      updateOrder(add("brigade.update_order",
                      QStringLiteral("update accounts_dep.brigade_order set data = :d::date, smena = :s, i_id = :i, o_id = :o, "
                                     "color = :c, kol_vo = :k::numeric, brak = :b::integer, cena = :p::numeric, "
                                     "amount = :a::numeric, method = :m, brigadier = :w, vvod = now() where id = :id"))),
      deleteOrder(add("brigade.delete_order", QStringLiteral("delete from accounts_dep.brigade_order where id = :id"))),
      // the members first (their rows name the entries), then the entries, in one statement
      dropMembers(add("brigade.drop_members",
                      QStringLiteral("with m as (delete from accounts_dep.brigade_member where order_id = :id "
                                     "returning smena_id, w_id), e as (delete from accounts_dep.smena where id in "
                                     "(select smena_id from m) returning id) select w_id from m order by w_id"))),
      insertMember(add("brigade.insert_member",
                       QStringLiteral("insert into accounts_dep.brigade_member(order_id, pos, w_id, hours, grade_rate, ktu, weight, "
                                      "share, remainder, smena_id) values(:order, :pos, :w, :h::integer, :rate::numeric, "
                                      ":ktu::numeric, :weight::numeric, :share::numeric, :rem::numeric, :e)"))),
      ofEntry(add("brigade.of_entry", QStringLiteral("select order_id from accounts_dep.brigade_member where smena_id = :id"))),
      installed(add("brigade.installed",
                    QStringLiteral("select count(*) as n from pg_catalog.pg_class where oid = to_regclass('accounts_dep.brigade_order')"))) {}

const BrigadeStatements& BrigadeSql() {
    // A function-local static: built on the first call, with initialisation the language makes
    // thread-safe, then shared by every caller.
    static const BrigadeStatements statements;
    return statements;
}

}  // namespace journal
