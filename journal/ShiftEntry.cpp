/*
 * Saves one journal entry of a worker, and the entries of his team that follow from it. SaveEntry
 * checks the typed numbers, locks the worker, refuses a duplicate, inserts or updates the row, and
 * rewrites each time-sheet day the row left or entered, all in one transaction. Team members are
 * first staged in accounts_dep.person_temp by StageMember. SaveMembers then turns each staged row
 * into an entry of its own and rewrites that member's day. DropStaged discards whatever was staged
 * for an entry.
 */
#include "journal/ShiftEntry.h"
#include "app/Messages.h"
#include "app/Unit6.h"
#include "db/Command.h"
#include "db/Dataset.h"
#include "db/DbError.h"
#include "db/SqlText.h"
#include "db/Transaction.h"
#include "journal/ShiftDay.h"

#include <QRegularExpression>
#include <cmath>

namespace journal {

namespace {
// A namespace for the advisory locks that serialise saves of one worker's entries.
constexpr int kEntryLockSpace = 7011;

QString Int(qint64 v) { return QString::number(v); }

void RequireDigits(const QString& text, const char* what) {
    static const QRegularExpression digits(QStringLiteral("^[0-9]+$"));
    // The pattern is anchored and allows digits only, so empty text, a sign, spaces or a decimal
    // separator are refused.
    if (!digits.match(text).hasMatch())
        throw db::UsageError(QStringLiteral("Поле «%1» должно содержать целое число").arg(QString::fromUtf8(what)));
}
}  // namespace

double RoundHalfEven(double x, int places) {
    const double scale = std::pow(10.0, places);
    // the scaled value is first cut to 9 significant decimals of its fraction, so that 1.23455
    // (stored as 1.2345499999...) counts as the half it was typed as
    const double scaled = std::round(x * scale * 1e6) / 1e6;
    // For 1.23455 to 4 places, the product 12345.4999... is cut to 12345.5 and rounds to the even
    // 12346, giving 1.2346. For 0.125 to 2 places, 12.5 rounds to 12, giving 0.12.
    return std::nearbyint(scaled) / scale;  // the default rounding mode rounds halves to even
}

QString GeneralNumber(double x, const QLocale& locale) {
    QString s = QString::number(x, 'g', 15);
    // For very small or large values 'g' writes an exponent, so the fixed form is used instead.
    // For example, 1e-05 becomes 0.000010000000000 and is then trimmed to 0.00001.
    if (s.contains(QLatin1Char('e'))) s = QString::number(x, 'f', 15);
    if (s.contains(QLatin1Char('.'))) {
        while (s.endsWith(QLatin1Char('0'))) s.chop(1);
        if (s.endsWith(QLatin1Char('.'))) s.chop(1);
    }
    if (s == QLatin1String("-0")) s = QStringLiteral("0");
    // Callers pass QLocale::c() for text sent to the database, so the point stays a point.
    return s.replace(QLatin1Char('.'), locale.decimalPoint());
}

bool IsPaintingKind(const QString& text) {
    // Both texts are upper-cased in the default locale, so КРАСКА in any case, anywhere in the
    // trimmed text, matches.
    return QLocale().toUpper(text.trimmed()).contains(QStringLiteral("КРАСКА"));
}

SaveResult SaveEntry(TDataModule6& dm, const EntryDraft& d, std::optional<qint64> changeId) {
    // These three texts are spliced as they are into the statements below, so only digits may
    // reach them.
    RequireDigits(d.kolVo, "Кол-во");
    RequireDigits(d.brak, "Брак");
    RequireDigits(d.hours, "Время");
    db::Connection& conn = dm.ADO_DB;
    // the database always receives a point here, whatever the user's separator
    const QString P = GeneralNumber(RoundHalfEven(d.piecePrice, 4), QLocale::c());
    const QString D = db::DateText(d.date);
    const QString T = db::DateText(QDate::currentDate());
    // Each id is turned into text from an integer, so only digits and a minus sign enter the
    // statements.
    const QString W = Int(d.workerId), O = Int(d.operId), I = Int(d.productId), S = Int(d.smena), C = Int(d.color);

    db::Transaction tx(conn);
    // kEntryLockSpace has the same value as kWorkerLockSpace, so this is the worker lock
    // LockWorkers takes. The RecomputeShiftDay calls below take it again at no cost.
    db::Command lock(conn, QStringLiteral("select pg_advisory_xact_lock(:space::integer, :worker::integer)"));
    lock.setParam(QStringLiteral("space"), kEntryLockSpace);
    lock.setParam(QStringLiteral("worker"), d.workerId);
    lock.execute();

    std::optional<std::pair<qint64, std::pair<int, QDate>>> before;  // worker, shift, date of the changed row
    // When an entry is changed, its old row is locked and its day is kept, so the day it leaves
    // can be rewritten as well.
    if (changeId) {
        db::Dataset old(conn);
        old.setSql(QStringLiteral("select w_id, smena, data from accounts_dep.smena where id=:id for update"));
        old.setParam(QStringLiteral("id"), *changeId);
        old.open();
        // The throw leaves tx uncommitted; rolling back releases the lock.
        if (old.isEmpty()) throw db::UsageError(QStringLiteral("Позиция удалена другим пользователем"));
        before = {old.field(QStringLiteral("w_id")).asInt64(),
                  {old.field(QStringLiteral("smena")).asInteger(), old.field(QStringLiteral("data")).asDate()}};
    }

    // Another row with the same worker, operation, product, date, shift and colour counts as a
    // duplicate. When an entry is changed, its own row is excluded.
    const QString dup = QStringLiteral("select count(id) as cnt from accounts_dep.SMENA where w_id=") + W +
                        QStringLiteral(" and o_id=") + O + QStringLiteral(" and i_id=") + I +
                        QStringLiteral(" and data=to_date('") + D + QStringLiteral("', 'DD.MM.YYYY') and smena=") + S +
                        (changeId ? QStringLiteral(" and id<>") + Int(*changeId) : QString()) +
                        QStringLiteral(" and color=") + C;
    db::Dataset count(conn);
    count.setSql(dup);
    count.open();
    if (count.field(QStringLiteral("cnt")).asInt64() > 0) {
        // the locks are let go before the message waits for the user
        tx.rollback();
        app::ShowMessage(QStringLiteral("Позиция с такими параметрами уже заведена!"), QStringLiteral("Ошибка"),
                         app::MB_OK | app::MB_ICONERROR);
        // Nothing is written in this case, and the caller gets the Duplicate outcome.
        return {SaveOutcome::Duplicate, 0};
    }
    SaveResult r;
    if (!changeId) {
        db::Dataset ins(conn);
        ins.setSql(QStringLiteral("insert into accounts_dep.SMENA(w_id, i_id, o_id, cena, kol_vo, brak, data, smena, color, time, "
                                  "vvod,ok, prize, id_doc, id_doc_item, f_gds_qty_use, id_gds_use, id_cons_use) values(") +
                   W + QStringLiteral(", ") + I + QStringLiteral(", ") + O + QStringLiteral(", ") + P + QStringLiteral(",") +
                   d.kolVo + QStringLiteral(", ") + d.brak + QStringLiteral(", to_date('") + D +
                   QStringLiteral("', 'DD.MM.YYYY HH24:MI:SS'), ") + S + QStringLiteral(", ") + C + QStringLiteral(", ") +
                   d.hours + QStringLiteral(", ") + db::DateLiteral(QDate::currentDate()) +
                   QStringLiteral(", 'no', 0, 0, 0, 0, 0, 0) returning id as cur_id"));
        ins.open();
        // The new row's id comes back through returning and is answered to the caller.
        r.entryId = ins.field(QStringLiteral("cur_id")).asInt64();
    } else {
        db::Command upd(conn, QStringLiteral("update accounts_dep.SMENA set w_id=") + W + QStringLiteral(", i_id=") + I +
                                  QStringLiteral(", o_id=") + O + QStringLiteral(", cena=") + P + QStringLiteral(", kol_vo=") +
                                  d.kolVo + QStringLiteral(", brak=") + d.brak + QStringLiteral(", data=to_date('") + D +
                                  QStringLiteral("', 'DD.MM.YYYY'), smena=") + S + QStringLiteral(", color=") + C +
                                  QStringLiteral(", time=") + d.hours + QStringLiteral(", vvod=to_date('") + T +
                                  QStringLiteral("', 'DD.MM.YYYY'), prize=0, id_doc=0, id_doc_item=0, f_gds_qty_use=0, "
                                                 "id_gds_use=0, id_cons_use=0 where id=") +
                                  Int(*changeId));
        upd.execute();
    }
    // The new day is always rewritten. The old day is rewritten only when the worker, shift or
    // date changed, since otherwise it is the same cell.
    RecomputeShiftDay(conn, d.workerId, d.smena, d.date);
    if (before && (before->first != d.workerId || before->second.first != d.smena || before->second.second != d.date))
        RecomputeShiftDay(conn, before->first, before->second.first, before->second.second);
    tx.commit();
    return r;
}

double MemberRate(double piecePrice, double goodPieces, double entryHours) {
    if (entryHours <= 0) return 0;
    // With a price of 1.5, 7 good pieces and 2 hours, 0.7 × 1.5 × 7 / 2 is about 3.675, which
    // rounds to 3.68. Zero or negative hours answer 0 instead of dividing.
    return RoundHalfEven(0.7 * piecePrice * goodPieces / entryHours, 2);
}

// The amounts of the team are bound as values: PostgreSQL reads a number only with a point, so a
// comma from the separator setting written into the statement would break it.
void StageMember(TDataModule6& dm, qint64 entryId, qint64 memberId, double rate, double hours) {
    db::Command ins(dm.ADO_DB, QStringLiteral("insert into accounts_dep.person_temp(id_smena, id_person, f_count, f_time, type) "
                                              "values(:s_id, :p_id, :rate::numeric, :hours::numeric, 1)"));
    ins.setParam(QStringLiteral("s_id"), entryId);
    ins.setParam(QStringLiteral("p_id"), memberId);
    // Rate and hours are sent as text with a point and cast to numeric in the statement.
    ins.setParam(QStringLiteral("rate"), GeneralNumber(rate, QLocale::c()));
    ins.setParam(QStringLiteral("hours"), GeneralNumber(hours, QLocale::c()));
    ins.execute();
}

QString StagedMembersSql() {
    // f_count here answers the member's amount, hours times rate: 2 hours at 3.68 give 7.36.
    return QStringLiteral("select pt.id as pt_id, pt.f_time, pt.f_time*pt.f_count as f_count,  p.* from accounts_dep.person p, "
                          "accounts_dep.person_temp pt where p.id=pt.id_person and pt.id_smena =:s_id");
}

int SaveMembers(TDataModule6& dm, qint64 entryId, qint64 productId, const QDate& date, int smena, int color) {
    db::Connection& conn = dm.ADO_DB;
    db::Transaction tx(conn);
    db::Dataset staged(conn);
    // Ordering by pt.id writes the members in the order they were staged.
    staged.setSql(StagedMembersSql() + QStringLiteral(" order by pt.id"));
    staged.setParam(QStringLiteral("s_id"), entryId);
    staged.open();
    int written = 0;
    for (staged.first(); !staged.eof(); staged.next()) {
        // Each staged member becomes an entry of his own. w_id is the person's id from p.*, not
        // the staged row's pt_id. kol_vo is 1, brak is 0, the amount goes to cena and the staged
        // hours to time.
        db::Command ins(conn, QStringLiteral("insert into accounts_dep.SMENA(w_id, i_id, o_id, cena, kol_vo, brak, data, smena, color, "
                                             "time, vvod,ok, prize, id_doc, id_doc_item, f_gds_qty_use, id_gds_use, id_cons_use) values(") +
                                  Int(staged.field(QStringLiteral("id")).asInt64()) + QStringLiteral(", ") + Int(productId) +
                                  QStringLiteral(", 7779, :amount::numeric,1,0, to_date('") + db::DateText(date) +
                                  QStringLiteral("', 'DD.MM.YYYY HH24:MI:SS'), ") + Int(smena) + QStringLiteral(", ") + Int(color) +
                                  QStringLiteral(", :hours::numeric, Now(), 'no', 0, 0, 0, 0, 0, 0)"));
        // the exact decimal texts as the database gave them
        ins.setParam(QStringLiteral("amount"), staged.field(QStringLiteral("f_count")).raw().toString());
        ins.setParam(QStringLiteral("hours"), staged.field(QStringLiteral("f_time")).raw().toString());
        ins.execute();
        // his hours count in his own day of the shift sheet, as they do after a month's rebuild
        RecomputeShiftDay(conn, staged.field(QStringLiteral("id")).asInt64(), smena, date);
        // The staged row is deleted in the same transaction that wrote its entry. A failure
        // therefore leaves both the staged rows and the entries as they were.
        db::Command del(conn, QStringLiteral("DELETE FROM accounts_dep.person_temp WHERE id=") +
                                  Int(staged.field(QStringLiteral("pt_id")).asInt64()));
        del.execute();
        ++written;
    }
    tx.commit();
    // Answers how many staged rows became entries. With nothing staged it answers 0 and writes
    // nothing.
    return written;
}

void DropStaged(TDataModule6& dm, qint64 entryId) {
    // Unlike SaveMembers, this deletes every staged row of the entry at once, through the module's
    // DelSmena command.
    dm.DelSmena.setSql(QStringLiteral("DELETE FROM accounts_dep.person_temp WHERE id_smena=") + Int(entryId));
    dm.DelSmena.execute();
}

}  // namespace journal
