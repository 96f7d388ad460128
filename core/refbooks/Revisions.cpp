/*
 * Plans and applies price revisions: tier sets that start on a future day, read as typed or from a
 * table file. They are checked against closed months and reserved operations, then written per
 * operation in one transaction that first drops any set already starting on that day. The file
 * also answers which tier set holds on a day and reprices an entry moved between days. For a
 * what-if, last month's entries of the revised operations are priced by their new smallest tier
 * price, summed by worker, by group and in total, and written as text lines or as a workbook.
 */
#include "core/refbooks/Revisions.h"
#include "core/excel/ExcelBridge.h"
#include "core/journal/Calendar.h"
#include "core/refbooks/Prices.h"
#include "core/refbooks/Statements.h"
#include "db/Command.h"
#include "db/Dataset.h"
#include "db/DbError.h"
#include "db/ReservedCodes.h"
#include "db/Transaction.h"

#include <QFileInfo>
#include <QHash>
#include <QLocale>
#include <QMap>
#include <QRegularExpression>
#include <algorithm>

namespace refbooks {

namespace {

// Trims, collapses inner runs of blanks and folds case, so header names and operation texts match
// regardless of spacing and letter case.
QString Folded(const QString& text) { return text.simplified().toCaseFolded(); }

// Builds an array literal such as "{12,40}" from the revision's operation ids, bound as the :ops
// parameter.
QString IdArray(const Revision& r) {
    QStringList ids;
    for (const auto& [id, tiers] : r.tiers) ids << QString::number(id);
    return QLatin1Char('{') + ids.join(QLatin1Char(',')) + QLatin1Char('}');
}

// Months are 1-based here; value() answers an empty name for a month out of range.
QString MonthWord(int m) { return timesheets::MonthNames().value(m - 1).toLower(); }

// The days off of the calendar, a year read once (a day it lacks: Saturday and Sunday).
class DaysOff {
public:
    explicit DaysOff(db::Connection& conn) : m_conn(conn) {}
    // Each year's calendar is read on first use and kept; a date absent from it falls back to its
    // weekday's kind.
    bool operator()(const QDate& d) {
        auto it = m_years.find(d.year());
        if (it == m_years.end()) it = m_years.insert(d.year(), journal::YearKinds(m_conn, d.year()));
        const auto kind = it->find(d);
        return journal::IsDayOffKind(kind == it->end() ? journal::WeekendKind(d) : *kind);
    }

private:
    db::Connection& m_conn;
    QHash<int, QMap<QDate, journal::DayKind>> m_years;
};

// A whole number from 0 typed in a cell ("8", "8,0"); empty for anything else.
std::optional<qint64> Count(const QString& text) {
    // ParseTyped accepts the user's separator; a negative value, a fraction or more than nine
    // digits then fails.
    const auto d = db::Decimal::ParseTyped(text);
    if (!d || d->sign() < 0) return std::nullopt;
    static const QRegularExpression whole(QStringLiteral("^[0-9]{1,9}$"));
    const QString s = d->toString();
    if (!whole.match(s).hasMatch()) return std::nullopt;
    return s.toLongLong();
}

}  // namespace

RevisionTier ParseTier(const QString& norma, const QString& price, const QString& prize) {
    QStringList why;
    RevisionTier t;
    // A blank bonus counts as 0; the norm and the price have no default.
    const QString prizeText = prize.trimmed().isEmpty() ? QStringLiteral("0") : prize.trimmed();
    const auto n = Count(norma.trimmed());
    const auto p = db::Decimal::ParseTyped(price);
    const auto b = Count(prizeText);
    // Every field is checked before anything is thrown, so one refusal lists all the bad fields
    // joined by "; ". For example, norm "x", price "-1" and a blank bonus give two reasons, one
    // for the norm and one for the price.
    if (!n) why << QStringLiteral("норматив «%1» не целое число от 0").arg(norma.trimmed());
    else t.norma = *n;
    if (!p || p->sign() < 0) why << QStringLiteral("цена «%1» не число от 0").arg(price.trimmed());
    else t.price = *p;
    if (!b) why << QStringLiteral("премия «%1» не целое число от 0").arg(prizeText);
    else t.prize = *b;
    if (!why.isEmpty()) throw db::Refused(why.join(QStringLiteral("; ")));
    return t;
}

TierSetOn TierOn(db::Connection& conn, qint64 operId, const QDate& day) {
    db::Dataset q(conn, Sql().tierOn);
    q.setParam(QStringLiteral("o_id"), operId);
    q.setParam(QStringLiteral("d"), day);
    q.open();
    TierSetOn t;
    // With no row, found stays false and the other members keep their defaults.
    if (q.recordCount() == 0) return t;
    t.found = true;
    t.from = q.field(QStringLiteral("d_from")).asDate();
    t.basePrice = db::Decimal::Of(q.field(QStringLiteral("price")));
    t.count = int(q.field(QStringLiteral("cnt")).asInt64());
    return t;
}

DatedPrice RepriceForDate(db::Connection& conn, qint64 operId, const db::Decimal& price, const QDate& pricedOn, bool pricedDayOff,
                          const QDate& day, bool dayOff, int smenaNo) {
    // Only moving a priced entry to another day can change its tier set; a new operation, a
    // missing date or the same day skips both reads.
    if (operId != 0 && pricedOn.isValid() && day.isValid() && pricedOn != day) {
        const TierSetOn was = TierOn(conn, operId, pricedOn), now = TierOn(conn, operId, day);
        // The new day's set wins when it exists and either the old day had none or its first day
        // differs. The price is then picked afresh from that set's base, and the base is answered
        // too.
        if (now.found && (!was.found || was.from != now.from)) return {PickPrice(now.basePrice, dayOff, smenaNo), now.basePrice};
    }
    // Otherwise both days share one set, so the stored price is only adjusted for a change of day
    // off, and no base is answered.
    return {journal::RepriceForDay(price, pricedDayOff, dayOff), std::nullopt};
}

void TierPrices::read(db::Connection& conn) {
    db::Dataset q(conn, Sql().tierPrices);
    q.open();
    m_sets.clear();
    // Sets are appended per operation in the statement's order, and baseOn relies on that order
    // being ascending by first day.
    for (q.first(); !q.eof(); q.next())
        m_sets[q.field(QStringLiteral("o_id")).asInt64()].emplace_back(q.field(QStringLiteral("d_from")).asDate(),
                                                                       db::Decimal::Of(q.field(QStringLiteral("price"))));
}

std::optional<db::Decimal> TierPrices::baseOn(qint64 operId, const QDate& day) const {
    const auto it = m_sets.find(operId);
    if (it == m_sets.end()) return std::nullopt;
    std::optional<db::Decimal> found;
    // sets ascending by their first day, from the beginning first: the last one begun by the day holds
    for (const auto& [from, price] : it->second)
        if (!from.isValid() || from <= day) found = price;
    return found;
}

std::vector<TierHistoryRow> TierHistory(db::Connection& conn, qint64 operId, const QDate& day) {
    db::Dataset q(conn, Sql().tierHistory);
    q.setParam(QStringLiteral("o_id"), operId);
    q.setParam(QStringLiteral("d"), day);
    q.open();
    std::vector<TierHistoryRow> rows;
    for (q.first(); !q.eof(); q.next()) {
        TierHistoryRow r;
        r.id = q.field(QStringLiteral("id")).asInt64();
        r.from = q.field(QStringLiteral("d_from")).asDate();
        r.norma = q.field(QStringLiteral("norma")).asInt64();
        r.price = db::Decimal::Of(q.field(QStringLiteral("price")));
        r.prize = q.field(QStringLiteral("prize")).asInt64();
        // Any nonzero in_force marks the row as part of the set in force on the day.
        r.inForce = q.field(QStringLiteral("in_force")).asInt64() != 0;
        rows.push_back(r);
    }
    return rows;
}

QString TierFromText(const QDate& from) {
    // An invalid date stands for the set that holds from the beginning.
    return from.isValid() ? QStringLiteral("с ") + from.toString(QStringLiteral("dd.MM.yyyy")) : QStringLiteral("с начала");
}

namespace {
// A revision's day: after today, and no closed month from its month on (a closed month reads the tiers
// it was closed with; opened again it would read the revision's) — refused in the month lock's words.
void RefuseDay(db::Connection& conn, const QDate& from, const QDate& today) {
    // The checks run in order: a date is given, it is strictly after today, then the closed-month
    // query. The first failure refuses.
    if (!from.isValid()) throw db::Refused(QStringLiteral("Не указана дата, с которой действуют новые расценки."));
    if (from <= today)
        throw db::Refused(QStringLiteral("Пересмотр расценок назначается на будущую дату: позже %1. Записи прошлых дней "
                                         "уже оценены по действовавшим расценкам.")
                              .arg(today.toString(QStringLiteral("dd.MM.yyyy"))));
    db::Dataset q(conn, Sql().monthClosed);
    q.setParam(QStringLiteral("y"), from.year());
    q.setParam(QStringLiteral("m"), from.month());
    q.open();
    // Any record means a closed month; the message names the month and year the query returned.
    if (q.recordCount() > 0)
        throw db::Refused(QStringLiteral("Месяц закрыт: %1 %2. Изменения за закрытый месяц не принимаются; откройте месяц, "
                                         "если нужно исправить.")
                              .arg(MonthWord(q.field(QStringLiteral("i_mnth")).asInteger()))
                              .arg(q.field(QStringLiteral("i_year")).asInteger()));
}
}  // namespace

void CheckRevision(db::Connection& conn, const Revision& r, const QDate& today) {
    RefuseDay(conn, r.from, today);
    // An empty revision, a reserved operation, an operation without tiers or a negative value each
    // refuses the whole revision before the operations are read.
    if (r.tiers.empty()) throw db::Refused(QStringLiteral("В пересмотре нет ни одной операции."));
    for (const auto& [id, tiers] : r.tiers) {
        if (db::IsOneOf(id, db::kReservedCodes))
            throw db::Refused(QStringLiteral("Операция %1 служебная: её расценки пересмотром не меняются.").arg(id));
        if (tiers.empty()) throw db::Refused(QStringLiteral("У операции %1 нет ни одного норматива.").arg(id));
        for (const RevisionTier& t : tiers)
            if (t.price.sign() < 0 || t.norma < 0 || t.prize < 0)
                throw db::Refused(QStringLiteral("У операции %1 норматив, цена и премия должны быть не меньше нуля.").arg(id));
    }
    // in the revision's transaction this read also locks the operations' rows: a deletion of an
    // operation or of its tiers waits for the revision
    db::Dataset q(conn, Sql().revisionOperations);
    q.setParam(QStringLiteral("ops"), IdArray(r));
    q.open();
    // The per-id search runs only when the counts differ, to name the first id missing from the
    // reference book.
    if (q.recordCount() != int(r.tiers.size())) {
        for (const auto& [id, tiers] : r.tiers)
            if (!q.locate(QStringLiteral("id"), id)) throw db::Refused(QStringLiteral("Операции %1 нет в справочнике.").arg(id));
    }
}

int SetRevision(db::Connection& conn, const Revision& r, const QDate& today) {
    db::Transaction tx(conn);
    // The check runs inside the transaction, so the row locks it takes last until the commit.
    CheckRevision(conn, r, today);
    int written = 0;
    for (const auto& [id, tiers] : r.tiers) {
        // The set already starting on that day is dropped first, so setting a revision twice for
        // the same day replaces its tiers instead of doubling them.
        db::Command drop(conn, Sql().dropTierSet);
        drop.setParam(QStringLiteral("o_id"), id);
        drop.setParam(QStringLiteral("d"), r.from);
        drop.execute();
        for (const RevisionTier& t : tiers) {
            db::Command ins(conn, Sql().addDatedNorm);
            ins.setParam(QStringLiteral("o_id"), id);
            ins.setParam(QStringLiteral("norma"), t.norma);
            // The price is passed as decimal text, so it reaches the server without binary
            // rounding.
            ins.setParam(QStringLiteral("price"), t.price.toString());
            ins.setParam(QStringLiteral("prize"), t.prize);
            ins.setParam(QStringLiteral("d"), r.from);
            ins.execute();
            // The answer counts tier rows inserted across all operations, not operations.
            ++written;
        }
    }
    tx.commit();
    return written;
}

int CancelRevision(db::Connection& conn, qint64 operId, const QDate& from, const QDate& today) {
    db::Transaction tx(conn);
    // The operation's row is locked before the day checks, so a concurrent revision or deletion of
    // it waits.
    db::Dataset lock(conn, Sql().revisionOperations);
    lock.setParam(QStringLiteral("ops"), QStringLiteral("{%1}").arg(operId));
    lock.open();
    RefuseDay(conn, from, today);
    db::Command drop(conn, Sql().dropTierSet);
    drop.setParam(QStringLiteral("o_id"), operId);
    drop.setParam(QStringLiteral("d"), from);
    const qint64 n = drop.execute();
    // Nothing dropped means no set starts on that day; the refusal is thrown before the commit, so
    // nothing is committed.
    if (n <= 0)
        throw db::Refused(QStringLiteral("У операции нет нормативов с %1: пересмотр уже отменён.").arg(from.toString(QStringLiteral("dd.MM.yyyy"))));
    tx.commit();
    return int(n);
}

Revision RevisionFromTable(db::Connection& conn, const QStringList& header, const QList<QPair<int, QStringList>>& rows,
                           const QDate& from, QStringList& refusals) {
    enum { Oper, Norma, Price, Prize, Count_ };
    const char* const names[Count_] = {"Операция", "Норматив", "Цена", "Премия"};
    int col[Count_];
    // Headers match by folded text, and when two columns match, the later one wins. Only the bonus
    // column may be missing; its cells then read as empty and so count as 0.
    for (int c = 0; c < Count_; ++c) {
        col[c] = -1;
        for (int i = 0; i < header.size(); ++i)
            if (Folded(header[i]) == Folded(QString::fromUtf8(names[c]))) col[c] = i;
        if (col[c] < 0 && c != Prize)
            throw db::Refused(QStringLiteral("В первой строке файла нет столбца «%1». Нужны столбцы: Операция, Норматив, Цена, "
                                             "Премия.")
                                  .arg(QString::fromUtf8(names[c])));
    }
    // the operations as the price list names them
    QHash<qint64, bool> known;
    QMultiHash<QString, qint64> byText;
    // Reuses the price-list export so that operations are named exactly as an exported workbook
    // names them, which lets such a file be read back.
    db::Dataset o(conn, Sql().priceListExport);
    o.open();
    for (o.first(); !o.eof(); o.next()) {
        const qint64 id = o.field(QStringLiteral("id")).asInt64();
        known.insert(id, true);
        byText.insert(Folded(OperationText(o.field(QStringLiteral("MARKA")).asString(), o.field(QStringLiteral("VID")).asString(),
                                           o.field(QStringLiteral("NAIMEN")).asInteger())),
                      id);
    }
    Revision r;
    r.from = from;
    static const QRegularExpression number(QStringLiteral("^[0-9]{1,9}$"));
    for (const auto& [line, cells] : rows) {
        // A row shorter than the header, or a missing column, gives an empty cell.
        const auto cell = [&](int c) { return col[c] >= 0 && col[c] < cells.size() ? cells[col[c]].trimmed() : QString(); };
        QStringList why;
        qint64 id = 0;
        const QString oper = cell(Oper);
        // A number counts as an id only when it is a known operation; any other text, numbers
        // included, is looked up by its folded price-list text.
        if (number.match(oper).hasMatch() && known.contains(oper.toLongLong())) id = oper.toLongLong();
        else {
            QList<qint64> ids = byText.values(Folded(oper));
            // Duplicate ids under one text are merged, so only operations that really differ make
            // the text ambiguous.
            std::sort(ids.begin(), ids.end());
            ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
            if (oper.isEmpty()) why << QStringLiteral("операция не указана");
            else if (ids.isEmpty()) why << QStringLiteral("неизвестная операция «%1»").arg(oper);
            else if (ids.size() > 1) why << QStringLiteral("неоднозначно указана операция «%1»").arg(oper);
            else id = ids.first();
        }
        // The tier is still parsed after an operation problem, so the line's refusal lists every
        // reason.
        if (id != 0 && db::IsOneOf(id, db::kReservedCodes)) why << QStringLiteral("служебная операция %1 не пересматривается").arg(oper);
        RevisionTier t;
        try {
            t = ParseTier(cell(Norma), cell(Price), cell(Prize));
        } catch (const db::Refused& bad) {
            why << bad.text();
        }
        // A refused line is reported with its file line number and left out; the other lines still
        // form the revision.
        if (!why.isEmpty()) {
            refusals << QStringLiteral("Строка %1: %2").arg(line).arg(why.join(QStringLiteral("; ")));
            continue;
        }
        // Tiers collect per operation in file order, so an operation named on several lines gets
        // several tiers.
        r.tiers[id].push_back(t);
    }
    return r;
}

// The month before the revision's first day, whose entries the what-if reprices.
timesheets::SheetMonth WhatIfMonth(const QDate& from) { return timesheets::SheetMonth::Of(from.addMonths(-1)); }

WhatIf ComputeWhatIf(db::Connection& conn, const Revision& r, const timesheets::SheetMonth& m) {
    WhatIf w;
    w.month = m;
    w.from = r.from;
    w.total.name = QStringLiteral("Итого");
    if (r.tiers.empty()) return w;
    // the new base price of each operation: its new tiers' smallest price, as the price list hands on
    std::map<qint64, db::Decimal> base;
    // Each operation's base is the smallest price among its new tiers; an operation with no tiers
    // gets no base.
    for (const auto& [id, tiers] : r.tiers) {
        if (tiers.empty()) continue;
        db::Decimal least = tiers.front().price;
        for (const RevisionTier& t : tiers) least = std::min(least, t.price);
        base[id] = least;
    }
    db::Dataset q(conn, Sql().whatIfEntries);
    q.setParam(QStringLiteral("first"), m.first());
    q.setParam(QStringLiteral("next"), m.next());
    q.setParam(QStringLiteral("ops"), IdArray(r));
    q.open();
    DaysOff daysOff(conn);
    std::map<qint64, WhatIfSum> workers, groups;
    for (q.first(); !q.eof(); q.next()) {
        WhatIfLine l;
        l.entryId = q.field(QStringLiteral("id")).asInt64();
        l.date = q.field(QStringLiteral("data")).asDate();
        l.smena = q.field(QStringLiteral("smena")).asInteger();
        l.workerId = q.field(QStringLiteral("w_id")).asInt64();
        l.worker = q.field(QStringLiteral("fio")).asString().trimmed();
        l.groupId = q.field(QStringLiteral("grp")).asInt64();
        l.group = q.field(QStringLiteral("grp_name")).asString().trimmed();
        if (l.group.isEmpty()) l.group = QStringLiteral("(без группы)");
        l.operId = q.field(QStringLiteral("o_id")).asInt64();
        l.pieces = q.field(QStringLiteral("kol_vo")).asString();
        l.defects = q.field(QStringLiteral("brak")).asInt64();
        l.oldPrice = db::Decimal::Of(q.field(QStringLiteral("cena")));
        l.before = db::Decimal::Of(q.field(QStringLiteral("amount")));
        l.dayOff = daysOff(l.date);
        const auto b = base.find(l.operId);
        // Entries of an operation without a base are left out of both the lines and the sums.
        if (b == base.end()) continue;
        // priced as the entry save prices and stores it
        l.newPrice = PickPrice(b->second, l.dayOff, l.smena).rounded(4, db::Rounding::HalfEven);
        // Good pieces are the quantity minus the defects; an unreadable quantity falls back to a
        // default decimal. Example: 10 pieces, 2 defects and a new price of 1.5 give 8 × 1.5 = 12.
        const db::Decimal good = db::Decimal::Parse(l.pieces).value_or(db::Decimal()) - db::Decimal(l.defects);
        l.after = good * l.newPrice;
        // One pass adds the line to its worker's sum and to its group's sum; each sum's key and
        // name come from the same line.
        for (auto* sums : {&workers, &groups}) {
            const bool byWorker = sums == &workers;
            WhatIfSum& s = (*sums)[byWorker ? l.workerId : l.groupId];
            s.id = byWorker ? l.workerId : l.groupId;
            s.name = byWorker ? l.worker : l.group;
            ++s.entries;
            s.before += l.before;
            s.after += l.after;
        }
        ++w.total.entries;
        w.total.before += l.before;
        w.total.after += l.after;
        w.lines.push_back(std::move(l));
    }
    const auto byName = [](const WhatIfSum& a, const WhatIfSum& b) {
        // Names compare by locale; only exactly equal names fall back to the id, which keeps
        // namesakes in a stable order.
        return a.name.localeAwareCompare(b.name) < 0 || (a.name == b.name && a.id < b.id);
    };
    for (auto& [id, s] : workers) w.byWorker.push_back(s);
    for (auto& [id, s] : groups) w.byGroup.push_back(s);
    std::sort(w.byWorker.begin(), w.byWorker.end(), byName);
    std::sort(w.byGroup.begin(), w.byGroup.end(), byName);
    return w;
}

QString WhatIfMoney(const db::Decimal& d) {
    // Example: -1234567.891 gives "-1234567.89". Its whole part "1234567" becomes "1 234 567" with
    // no-break spaces, and the answer is "−1 234 567" with a true minus sign, the locale's decimal
    // point and "89".
    const QString fixed = d.toString(2, db::Rounding::HalfAwayFromZero);
    const bool negative = fixed.startsWith(QLatin1Char('-'));
    // Relies on the two-decimal text always holding a '.'; the whole part leaves out the sign.
    QString whole = fixed.mid(negative ? 1 : 0, fixed.indexOf(QLatin1Char('.')) - (negative ? 1 : 0));
    // Inserting from the right every three digits keeps the earlier insert positions valid.
    for (int i = whole.size() - 3; i > 0; i -= 3) whole.insert(i, QChar(0x00A0));
    return (negative ? QStringLiteral("−") : QString()) + whole + QLocale().decimalPoint() + fixed.right(2);
}

QStringList WhatIfText(const WhatIf& w) {
    QStringList out;
    out << QStringLiteral("Пересмотр расценок %1: записи за %2, по новым расценкам")
               .arg(TierFromText(w.from), w.month.title().toLower());
    const auto block = [&out](const QString& title, const std::vector<WhatIfSum>& sums) {
        out << title;
        for (const WhatIfSum& s : sums)
            out << QStringLiteral("  %1\tзаписей %2\tбыло %3\tстанет %4\tизменение %5")
                       .arg(s.name)
                       .arg(s.entries)
                       .arg(WhatIfMoney(s.before), WhatIfMoney(s.after), WhatIfMoney(s.change()));
    };
    block(QStringLiteral("По работникам:"), w.byWorker);
    block(QStringLiteral("По номенклатурным группам:"), w.byGroup);
    // The total is passed as a one-element list, so it prints like the other blocks.
    block(QStringLiteral("Всего:"), {w.total});
    return out;
}

void WriteWhatIfWorkbook(const WhatIf& w, excel::ExcelRef& xl) {
    const QString name = QStringLiteral("Пересмотр расценок ") + (w.from.isValid() ? w.from.toString(QStringLiteral("dd.MM.yyyy")) : QString());
    excel::ExcelOpen(xl, name, QStringLiteral("Пересмотр"));
    excel::SetPageSetup(xl, 1, {true, true, 0, 0});
    // In this writer the first flag after the text writes the cell as text and the last makes it
    // bold. Text cells here are written as text; counts and prices are not.
    const auto text = [&xl](int column, int row, const QString& t, bool bold = false) {
        excel::ExcelWriteCell(1, column, row, t, true, true, bold, xl);
    };
    const auto money = [&xl](int column, int row, const db::Decimal& d, bool bold = false) {
        excel::CellFlags f;
        f.fitColumn = f.money = true;
        f.bold = bold;
        // Money is written as its two-decimal text with the money flag, so the sheet rounds as
        // WhatIfMoney does.
        excel::WriteCell(xl, 1, column, row, d.toString(2, db::Rounding::HalfAwayFromZero), &f);
    };
    const auto count = [&xl](int column, int row, qint64 n) { excel::ExcelWriteCell(1, column, row, QString::number(n), false, true, false, xl); };
    int row = 1;
    // Row 1 holds the bold title; each block then starts after a blank row with a bold header row.
    text(1, row++, QStringLiteral("Пересмотр расценок %1: записи за %2").arg(TierFromText(w.from), w.month.title().toLower()), true);
    const auto block = [&](const QString& title, const std::vector<WhatIfSum>& sums, bool bold) {
        ++row;
        const QStringList heads{title, QStringLiteral("Записей"), QStringLiteral("Было, р."), QStringLiteral("Станет, р."),
                                QStringLiteral("Изменение, р.")};
        for (int c = 0; c < heads.size(); ++c) text(c + 1, row, heads[c], true);
        ++row;
        for (const WhatIfSum& s : sums) {
            text(1, row, s.name, bold);
            count(2, row, s.entries);
            money(3, row, s.before, bold);
            money(4, row, s.after, bold);
            money(5, row, s.change(), bold);
            ++row;
        }
    };
    block(QStringLiteral("Работник"), w.byWorker, false);
    block(QStringLiteral("Номенклатурная группа"), w.byGroup, false);
    // The total block is the only one written in bold.
    block(QStringLiteral("Всего"), {w.total}, true);
    ++row;
    const QStringList heads{QStringLiteral("Дата"), QStringLiteral("Смена"), QStringLiteral("Работник"), QStringLiteral("Группа"),
                            QStringLiteral("Операция"), QStringLiteral("Кол-во"), QStringLiteral("Брак"), QStringLiteral("Выходной"),
                            QStringLiteral("Цена была"), QStringLiteral("Цена станет"), QStringLiteral("Было, р."), QStringLiteral("Станет, р.")};
    for (int c = 0; c < heads.size(); ++c) text(c + 1, row, heads[c], true);
    ++row;
    for (const WhatIfLine& l : w.lines) {
        text(1, row, l.date.toString(QStringLiteral("dd.MM.yyyy")));
        count(2, row, l.smena);
        text(3, row, l.worker);
        text(4, row, l.group);
        count(5, row, l.operId);
        // The quantity goes through unchanged, as its stored text.
        excel::ExcelWriteCell(1, 6, row, l.pieces, false, true, false, xl);
        count(7, row, l.defects);
        text(8, row, l.dayOff ? QStringLiteral("да") : QString());
        excel::ExcelWriteCell(1, 9, row, l.oldPrice.toString(), false, true, false, xl);
        excel::ExcelWriteCell(1, 10, row, l.newPrice.toString(), false, true, false, xl);
        money(11, row, l.before);
        money(12, row, l.after);
        ++row;
    }
    excel::ExcelVisible(1, xl);
}

void WriteWhatIfFile(const WhatIf& w, const QString& path) {
    const QFileInfo target(path);
    // The suffix is compared without regard to case; anything other than .xlsx is refused before a
    // workbook is started.
    if (target.suffix().toLower() != QLatin1String("xlsx"))
        throw db::Refused(QStringLiteral("Расчёт записывается в книгу .xlsx, а не в «%1».").arg(target.fileName()));
    // WriteWhatIfWorkbook lays out the sheet inside the callback handed to the file writer.
    excel::WriteWorkbookFile(path, QStringLiteral("Книга расчёта не записана: %1"),
                             [&](excel::ExcelRef& xl) { WriteWhatIfWorkbook(w, xl); });
}

}  // namespace refbooks
