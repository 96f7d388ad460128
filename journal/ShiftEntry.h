#pragma once
// Saving one shift entry with its time-sheet day, and the auxiliary workers staged for it.
#include <QDate>
#include <QLocale>
#include <QString>
#include <optional>

class TDataModule6;

namespace journal {

// x rounded to the given decimal places, halves to the even neighbour (2.5 -> 2, 1.23455 -> 1.2346 at 4).
double RoundHalfEven(double x, int places);
// The general number form: up to 15 significant digits, no trailing zeros, no digit grouping,
// the locale's decimal separator.
QString GeneralNumber(double x, const QLocale& locale = QLocale());
// A painting kind: its text, upper-cased with the user's locale, contains "КРАСКА".
bool IsPaintingKind(const QString& text);

// The values the editor writes; the counts are the texts of digits-only boxes.
struct EntryDraft {
    qint64 workerId = 0;
    qint64 operId = 0;
    qint64 productId = 0;
    double piecePrice = 0;
    QString kolVo, brak, hours;
    QDate date;
    int smena = 1;
    int color = 0;
};

enum class SaveOutcome { Saved, Duplicate };
struct SaveResult {
    SaveOutcome outcome = SaveOutcome::Saved;
    qint64 entryId = 0;  // the inserted entry in add and copy modes
};

// Saves the entry in one transaction: the duplicate check (same worker, operation, product, date,
// shift and colour; the message is shown after the transaction has let its locks go), the insert (changeId empty) or the
// update of row changeId (status kept, bonus and links reset, input date today), and the worker's
// day in the shift time-sheet row. The check and the write are serialised per worker with a
// transaction-scoped lock, so two clients cannot both save the same combination.
// A change that moves an entry also rewrites the day it left.
SaveResult SaveEntry(TDataModule6& dm, const EntryDraft& d, std::optional<qint64> changeId = std::nullopt);

// The hourly amount of an auxiliary worker: 0.7 × piece price × good pieces ÷ entry hours, to kopecks
// (halves to even); 0 when the entry has no hours.
double MemberRate(double piecePrice, double goodPieces, double entryHours);
// Stages an auxiliary worker of the entry.
void StageMember(TDataModule6& dm, qint64 entryId, qint64 memberId, double rate, double hours);
// Turns every staged worker of the entry into an entry of his own (operation 7779, one piece,
// price = his amount, his hours, status "no"), writes his day into his shift time-sheet row and
// removes the staging rows, all in one transaction.
// Answers how many entries were written.
int SaveMembers(TDataModule6& dm, qint64 entryId, qint64 productId, const QDate& date, int smena, int color);
// Drops the staged workers of the entry.
void DropStaged(TDataModule6& dm, qint64 entryId);
// The statement of the editor's list of staged workers (parameter s_id).
QString StagedMembersSql();

}  // namespace journal
