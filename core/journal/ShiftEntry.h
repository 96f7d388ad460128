#pragma once
// Saving one shift entry with its time-sheet day, and the auxiliary workers staged for it.
#include "db/Decimal.h"

#include <QDate>
#include <QString>
#include <optional>

namespace db { class Connection; class Dataset; }

namespace journal {

// A painting kind: its text, upper-cased with the user's locale, contains "КРАСКА".
bool IsPaintingKind(const QString& text);

// Limits of what one entry may hold.
inline constexpr int kMaxEntryHours = 24;
inline constexpr qint64 kMaxQuantity = 999999999;
inline constexpr qint64 kMaxDefects = 32767;  // the defects column is a small integer

// An entry as the editor read it from the journal, to tell whether someone changed it meanwhile.
struct EntrySnapshot {
    qint64 workerId = 0, productId = 0, operId = 0;
    db::Decimal price;
    QString kolVo;  // the exact decimal text
    qint64 brak = 0, hours = 0;
    int color = 0;
    int smena = 0;
    QDate date;
    bool operator==(const EntrySnapshot&) const = default;
};
// The snapshot of the current row of a dataset that has the journal's entry fields (w_id, i_id,
// o_id, cena, kol_vo, brak, time, color, smena, data).
EntrySnapshot SnapshotOf(const db::Dataset& row);

// The values the editor writes; the counts are the texts of digits-only boxes.
struct EntryDraft {
    qint64 workerId = 0;
    qint64 operId = 0;
    qint64 productId = 0;
    db::Decimal piecePrice;
    QString kolVo, brak, hours;
    QDate date;
    int smena = 1;
    int color = 0;
    // In change mode: the entry as it was read when the editor opened; a save refuses when the
    // stored entry no longer matches it.
    std::optional<EntrySnapshot> original;
};

// Why the draft cannot be saved (defects above the quantity, more than 24 hours, numbers that do not
// fit their columns), as the message for the user; empty when it can.
QString DraftError(const EntryDraft& d);

// Saves the entry in one transaction: the duplicate check (same worker, operation, product, date,
// shift and colour), the insert (changeId empty) or the update of row changeId (status kept, bonus
// and links reset, input date today), and the worker's day in the shift time-sheet row. Everything
// runs under the locks of the worker and, in change mode, of the worker the entry had, so that saves,
// deletes and worker deletions of one worker never interleave. A change that moves an entry also
// rewrites the day it left. Answers the inserted entry (add and copy modes) or the changed one.
// Refusals (db::Refused, nothing written): the draft's numbers (DraftError), a duplicate (same worker,
// operation, product, date, shift and colour), the entry changed or deleted by another user since
// the editor read it, the worker deleted from the reference book.
qint64 SaveEntry(db::Connection& conn, const EntryDraft& d, std::optional<qint64> changeId = std::nullopt);

// The hourly amount of an auxiliary worker: 0.7 × piece price × good pieces ÷ entry hours, to kopecks
// (halves to even) from the exact quotient; 0 when the entry has no hours.
db::Decimal MemberRate(const db::Decimal& piecePrice, const db::Decimal& goodPieces, const db::Decimal& entryHours);
// Stages an auxiliary worker of the entry. Staging rows belong to this client (owner, the running
// program's staging mark): another client's editor never lists, saves or drops them.
void StageMember(db::Connection& conn, const QString& owner, qint64 entryId, qint64 memberId, const db::Decimal& rate,
                 const db::Decimal& hours);
// Turns every staged worker of the entry into an entry of his own (operation 7779, one piece,
// price = his amount, his hours, status "no"), writes his day into his shift time-sheet row and
// removes the staging rows, all in one transaction under the staged workers' locks.
// Answers how many entries were written; a worker deleted meanwhile refuses the whole save (db::Refused).
int SaveMembers(db::Connection& conn, const QString& owner, qint64 entryId, qint64 productId, const QDate& date, int smena, int color);
// Drops this client's staged workers of the entry.
void DropStaged(db::Connection& conn, const QString& owner, qint64 entryId);
// Drops one staged row of this client.
void DropStagedRow(db::Connection& conn, const QString& owner, qint64 stagingId);

}  // namespace journal
