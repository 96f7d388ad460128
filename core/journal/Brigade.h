#pragma once
// Brigade orders: one operation's output of a day and shift done by a brigade, its money split among
// the members by hours, by hours × grade rate or by hours × grade rate × КТУ, each share saved as the
// member's own shift entry together with the order in one transaction.
#include "db/Decimal.h"
#include "db/Statement.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace db { class Connection; }

namespace journal {

enum class SplitMethod { Hours = 1, GradeRate = 2, GradeRateKtu = 3 };
// "по часам", "по часам × тарифной ставке", "по часам × тарифной ставке × КТУ"
QString MethodName(SplitMethod m);

// Limits of a member's inputs.
inline constexpr int kMaxMemberHours = 24;
inline const db::Decimal kMaxKtu{3};

struct BrigadeMember {
    qint64 workerId = 0;
    QString name;                         // for messages and the drill-down
    int hours = 0;
    std::optional<db::Decimal> gradeRate;  // the worker's rate; read from the workers' book at the save
    db::Decimal ktu{1};
    bool brigadier = false;
};

// One member's part of the split, in the order of the members.
struct MemberShare {
    db::Decimal weight;     // hours, × rate, × КТУ as the method says
    db::Decimal exact;      // amount × weight ÷ total weight, 12 places
    db::Decimal rounded;    // exact to kopecks
    db::Decimal remainder;  // the rounding remainder added here (0 for all but one member)
    db::Decimal share;      // rounded + remainder: the money of his entry
};

struct Split {
    std::vector<MemberShare> shares;
    db::Decimal totalWeight;
    db::Decimal remainder;  // amount − Σ rounded (may be negative)
    int remainderTo = -1;   // the member who got it
    bool roundedDown = false;  // shares rounded down (the nearest rounding would leave a share below 0)
};

// Why the members cannot be split by the method (no members, a worker twice, no brigadier or two,
// hours or КТУ out of range, a member without a grade rate under a rate method, all weights zero), as
// the message for the user; empty when they can. Without withRates the rates are not known yet (a save
// reads them from the workers' book under the locks): they are neither required nor weighed.
QString MembersError(SplitMethod method, const std::vector<BrigadeMember>& members, bool withRates = true);

// Splits amount (kopecks, ≥ 0) among the members: weight = hours (× grade rate (× КТУ)); each share is
// amount × weight ÷ Σ weight rounded to kopecks (halves away from zero); what the shares miss of the
// amount (a few kopecks either way) goes to the largest share, of equal largest to the brigadier, else
// to the first of them. Should that leave a share below zero (a tiny amount among many), every share is
// rounded down instead and the remainder added the same way. The shares add up to amount exactly.
// Refusals (db::Refused): MembersError.
Split SplitAmount(const db::Decimal& amount, SplitMethod method, const std::vector<BrigadeMember>& members);

// The brigade's money: good pieces × the piece price as an entry stores it (4 places, halves to even),
// to kopecks (halves away from zero, as the sheets' statements round money).
db::Decimal BrigadeAmount(const db::Decimal& piecePrice, const db::Decimal& goodPieces);
db::Decimal StoredPiecePrice(const db::Decimal& piecePrice);

// The rule as the drill-down and the window state it.
QString RemainderRule();

struct BrigadeDraft {
    QDate date;
    int smena = 1;
    qint64 productId = 0, operId = 0;
    int color = 0;
    QString kolVo, brak;        // digits-only texts, as the editor's boxes
    db::Decimal piecePrice;     // as the editor prices an entry of this operation on this date and shift
    SplitMethod method = SplitMethod::Hours;
    std::vector<BrigadeMember> members;
};

// Why the draft cannot be saved (its numbers, no operation, MembersError without the rates), or empty.
QString BrigadeDraftError(const BrigadeDraft& d);

// Saves the order in one transaction: under the locks of every member (and, in change mode, of every
// member the order had), lowest id first, and the shared locks of the months it touches, it reads the
// members' grade rates from the workers' book, splits the amount, writes the order and its members, and
// one entry per member (the share's operation, the order's product, one piece at his share, his
// hours), rewriting each member's time-sheet day. A change removes the order's previous entries and
// rewrites the days they leave. Answers the order's id. Refusals (db::Refused, nothing written):
// BrigadeDraftError, a member deleted from the workers' book or without a rate the method needs, the
// order deleted meanwhile, a closed month, a worker's lock held by another save beyond the wait.
qint64 SaveBrigade(db::Connection& conn, const BrigadeDraft& d, std::optional<qint64> orderId = std::nullopt);

// Deletes the order with its members' entries and rewrites their days, in one transaction under their
// locks. Answers false when it was already gone.
bool DeleteBrigade(db::Connection& conn, qint64 orderId);

// A stored order, as saved.
struct BrigadeOrder {
    qint64 id = 0;
    BrigadeDraft draft;
    db::Decimal amount;
    QString product, operation;  // texts for the drill-down
    Split split;                 // the stored weights, shares and remainder
    std::vector<qint64> entryIds;  // each member's entry, in the members' order
};
std::optional<BrigadeOrder> ReadBrigade(db::Connection& conn, qint64 orderId);
// The order whose member's share the entry is, if any.
std::optional<qint64> BrigadeOfEntry(db::Connection& conn, qint64 entryId);
// The members' current names and grade rates in the workers' book, for a window's preview.
void FillFromBook(db::Connection& conn, std::vector<BrigadeMember>& members);

struct BrigadeStatements : db::StatementList {
    BrigadeStatements();
    const db::Statement& workers;        // id, fio, rate of the workers :ids (an array text)
    const db::Statement& order;          // the order :id with its product and operation texts
    const db::Statement& lockOrder;      // the order :id for update
    const db::Statement& members;        // the members of order :id in list order
    const db::Statement& insertOrder;    // answers cur_id
    const db::Statement& updateOrder;
    const db::Statement& deleteOrder;
    const db::Statement& dropMembers;    // the members of order :id with their entries; answers w_id
    const db::Statement& insertMember;
    const db::Statement& ofEntry;        // order_id of the member whose entry is :id
    const db::Statement& installed;      // n: 1 when the brigade tables exist
};
const BrigadeStatements& BrigadeSql();

}  // namespace journal
