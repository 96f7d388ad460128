/*
 * Explains how one time-sheet figure for one worker and month is made up. SelectionOf turns the
 * request's sheet, day, shift, night and group into which piecework entries and hour records the
 * figure sums. ReadEntries and ReadHours read them through the month's reading, so a closed month
 * uses the rows its sheets read, and each entry's stored price is traced back to a norm tier and
 * its factors. Explain then relabels brigade shares, sums the lines with the sheet's own rounding
 * and adds notes where the sheet's shown value disagrees. ExplainEntry does the same for a single
 * entry, while WriteText, WriteWorkbook and RunExplain render the result.
 */
#include "core/monthclose/Explain.h"
#include "db/DbError.h"
#include "db/Connection.h"
#include "db/Dataset.h"
#include "core/monthclose/Statements.h"
#include "db/ReservedCodes.h"
#include "core/refbooks/Prices.h"
#include "core/excel/ExcelBridge.h"
#include "core/journal/Brigade.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QTemporaryDir>
#include <QTextStream>
#include <algorithm>
#include <functional>
#include <map>

namespace monthclose {

namespace {

constexpr qint64 kAverageKind = db::kAveragePiecework;
// A maintenance kind is any code in db::kMaintenanceKinds. The month parts and the line labels use
// this test, while the groups maintenance sheet names its two kinds directly in SelectionOf.
bool IsMaintenanceKind(qint64 k) { return db::IsOneOf(k, db::kMaintenanceKinds); }

// Which items one figure sums.
struct Selection {
    // Whether piecework entries are read at all.
    bool entries = false;
    std::optional<int> shift;   // entries of one shift only
    // Whether hour records are read at all.
    bool hours = false;
    std::vector<int> kinds;     // hour records of these kinds; empty: every kind
    // Only hour records with this night flag; when empty, both day and night records are kept.
    std::optional<int> night;
    // Only lines of this group; when empty, a null parameter is bound.
    std::optional<qint64> group;
    // Only this calendar date within the month.
    std::optional<QDate> day;
};

// The request's day is a day number within the month, so day 1 is the month's first date and day 5
// is the first date plus four days. Month, general and salary sheets read both families, while
// piecework and shifts read only entries. The hour sheets read only records, narrowed by night
// and, on the two group sheets, by group.
Selection SelectionOf(const Request& r) {
    Selection s;
    if (r.day) s.day = r.month.first().addDays(*r.day - 1);
    switch (r.sheet) {
    case Sheet::Month:
    case Sheet::General:
        s.entries = s.hours = true;
        break;
    case Sheet::Piecework: s.entries = true; break;
    case Sheet::Shifts:
        s.entries = true;
        // the money column holds the worker's month in every shift; the days and hours one shift
        if (r.day || r.figure == Figure::Hours) s.shift = r.shift;
        break;
    case Sheet::Maintenance:
    case Sheet::Average:
    case Sheet::GroupsMaintenance:
    case Sheet::GroupsAverage: {
        s.hours = true;
        s.night = r.night;
        // Only the two group sheets narrow by group; the plain maintenance and average sheets sum
        // every group.
        if (r.sheet == Sheet::GroupsMaintenance || r.sheet == Sheet::GroupsAverage) s.group = r.group;
        // a day cell is the row's own kind; the month columns sum the sheet's kinds
        if (r.day && r.kind) s.kinds = {*r.kind};
        else if (r.sheet == Sheet::Maintenance) s.kinds = db::kMaintenanceKinds;
        else if (r.sheet == Sheet::GroupsMaintenance) s.kinds = {db::kMaintenanceWork, db::kMaintenanceWork2};
        else s.kinds = {int(kAverageKind)};
        break;
    }
    // The salary sheet sums both families within one group; its money is later rounded per day in
    // SalaryMoney rather than per family total.
    case Sheet::Salary:
        s.entries = s.hours = true;
        s.group = r.group;
        break;
    }
    return s;
}

// The sheets round money to kopecks in their statements (numeric(…,2)): halves away from zero.
Decimal Kopecks(const Decimal& d) { return d.rounded(2, Rounding::HalfAwayFromZero); }

// Swaps the dot for the default locale's decimal separator, so "1.5" shows as "1,5" under a locale
// that writes commas. Texts without a dot pass through unchanged.
QString Point(QString s) { return s.replace(QLatin1Char('.'), QLocale().decimalPoint()); }

// The operations' tiers, cheapest first (the price list hands on the smallest price), read by a tier
// statement with its parameters bound.
std::map<qint64, std::vector<NormTier>> ReadTiers(db::Connection& conn, const QString& tiersSql,
                                                  const std::function<void(db::Dataset&)>& bind) {
    // The caller's binder is applied to this dataset too. ReadEntries therefore gives the tier
    // statement the same worker, month and filters as its entry statement.
    db::Dataset q(conn);
    q.setSql(tiersSql);
    bind(q);
    q.open();
    std::map<qint64, std::vector<NormTier>> tiers;
    // Records are numbered from 1. Tiers are grouped by o_id in the order the statement returns
    // them, which is why front() of each vector is later treated as the cheapest tier.
    for (int rec = 1; rec <= q.recordCount(); ++rec) {
        NormTier t;
        t.id = q.fieldAt(rec, QStringLiteral("id")).asInt64();
        t.norma = q.fieldAt(rec, QStringLiteral("norma")).asInt64();
        t.price = Decimal::Of(q.fieldAt(rec, QStringLiteral("price")));
        t.prize = q.fieldAt(rec, QStringLiteral("prize")).asInt64();
        t.from = q.fieldAt(rec, QStringLiteral("d_from")).asDate();
        tiers[q.fieldAt(rec, QStringLiteral("o_id")).asInt64()].push_back(t);
    }
    return tiers;
}

// The tiers of an operation's set in force on the day (the latest first day not after it; those from
// the beginning while none is), in the order read.
std::vector<NormTier> InForce(const std::map<qint64, std::vector<NormTier>>& tiers, qint64 operId, const QDate& day) {
    // An operation with no tiers read yields an empty set, which PriceFromTiers treats as a price
    // written without a norm.
    const auto it = tiers.find(operId);
    if (it == tiers.end()) return {};
    QDate from;
    // Finds the latest valid first day that is not after the entry's day. With sets starting 01.01
    // and 01.03, an entry of 15.02 picks 01.01 and one of 20.03 picks 01.03.
    for (const NormTier& t : it->second)
        if (t.from.isValid() && t.from <= day && (!from.isValid() || t.from > from)) from = t.from;
    std::vector<NormTier> set;
    // When no valid first day qualifies, from stays a null date and matches exactly the tiers
    // whose first day is null; if there are none, the set is empty.
    for (const NormTier& t : it->second)
        if (t.from == from) set.push_back(t);
    return set;
}

// A price as the entry save stores it: to 4 places, halves to even.
Decimal Stored(const Decimal& price) { return price.rounded(4, Rounding::HalfEven); }

// A value that narrows a selection, or null when it does not.
template <class T>
QVariant Optional(const std::optional<T>& v) {
    return v ? QVariant::fromValue(*v) : QVariant();
}

// The tier and the factors that give the entry's stored price, as the operation pick computes it:
// the tier's price, × 2 on a day off, × 1.2 in shift 3 or × 1.5 in overtime, to 4 places.
void PriceFromTiers(Line& l, const Decimal& storedPrice, const std::vector<NormTier>& tiers) {
    // Factors are rebuilt on every call, so a line priced twice does not accumulate labels.
    l.factors.clear();
    // Adds only the label for shift 3 or overtime (shift 4); shifts 1 and 2 add none, and the
    // price itself is not recomputed here.
    const auto shiftFactors = [&l] {
        if (l.shift == 3) l.factors.push_back({QStringLiteral("3 смена"), QStringLiteral("1.2")});
        else if (l.shift == 4) l.factors.push_back({QStringLiteral("переработка"), QStringLiteral("1.5")});
    };
    // With no tiers, tier stays empty and tierCount is left as it was; EntrySteps then states that
    // the price was written without a norm.
    if (tiers.empty()) {
        l.priceFromNorm = false;
        return;
    }
    l.tierCount = int(tiers.size());
    const Decimal stored = Stored(storedPrice);
    // Each tier is tried at its ordinary price before its day-off price, and the first candidate
    // that equals the stored price wins, with both sides rounded to 4 places. If two tiers could
    // give the same price, the earlier one read is named.
    for (const NormTier& t : tiers) {
        for (bool dayOff : {false, true}) {
            if (Stored(refbooks::PickPrice(t.price, dayOff, l.shift)) != stored) continue;
            l.tier = t;
            // Records whether the matched tier is the first one read, which EntrySteps words as
            // the smallest price of the operation.
            l.cheapestTier = t.id == tiers.front().id;
            l.base = DecimalText(t.price);
            if (dayOff) l.factors.push_back({QStringLiteral("выходной"), QStringLiteral("2")});
            shiftFactors();
            l.priceFromNorm = true;
            return;
        }
    }
    // priced otherwise (the norm changed since, or a price typed for a team member): the cheapest tier
    l.tier = tiers.front();
    l.cheapestTier = true;
    l.base = DecimalText(tiers.front().price);
    shiftFactors();
    // priceFromNorm false together with a tier is what ReadEntries counts as off-norm and what
    // LineCells marks with "(?)".
    l.priceFromNorm = false;
}

// Reads a field as text with surrounding whitespace removed; used for the names shown in lines and
// headings.
QString Trimmed(const db::Dataset& q, int rec, const char* f) { return q.fieldAt(rec, QLatin1String(f)).asString().trimmed(); }

// Fills only what the entry statements return; tier, base and factors are left for PriceFromTiers.
Line EntryLine(const db::Dataset& q, int rec) {
    Line l;
    l.kind = Line::Kind::Entry;
    l.id = q.fieldAt(rec, QStringLiteral("id")).asInt64();
    l.date = q.fieldAt(rec, QStringLiteral("data")).asDate();
    l.shift = q.fieldAt(rec, QStringLiteral("smena")).asInteger();
    l.hours = q.fieldAt(rec, QStringLiteral("time")).asInt64();
    // Pieces and price are taken as text from the raw value rather than parsed into a Decimal;
    // Point later swaps their decimal dot for display.
    l.pieces = q.fieldAt(rec, QStringLiteral("kol_vo")).raw().toString();
    l.defects = q.fieldAt(rec, QStringLiteral("brak")).asInt64();
    l.operOrKind = q.fieldAt(rec, QStringLiteral("o_id")).asInt64();
    l.price = q.fieldAt(rec, QStringLiteral("cena_text")).raw().toString();
    // The amount arrives computed by the statement; nothing here recomputes it from pieces and
    // price.
    l.amount = Decimal::Of(q.fieldAt(rec, QStringLiteral("amount")));
    l.product = Trimmed(q, rec, "marka");
    l.group = q.fieldAt(rec, QStringLiteral("grp")).asInt64();
    l.operation = Trimmed(q, rec, "vid");
    l.part = QStringLiteral("Сделка");
    return l;
}

std::vector<Line> ReadEntries(db::Connection& conn, const db::MonthReading& rd, qint64 worker, const timesheets::SheetMonth& m,
                              const Selection& s, QStringList& notes) {
    // One binder serves both the entry lines and their tiers. The two statements therefore see the
    // same worker, the half-open month [first, next) and the optional shift, day and group.
    const auto bind = [&](db::Dataset& q) {
        q.setParam(QStringLiteral("w"), worker);
        q.setParam(QStringLiteral("first"), m.first());
        q.setParam(QStringLiteral("next"), m.next());
        q.setParam(QStringLiteral("smena"), Optional(s.shift));
        q.setParam(QStringLiteral("day"), Optional(s.day));
        q.setParam(QStringLiteral("grp"), Optional(s.group));
    };
    db::Dataset q(conn);
    q.setSql(rd.sql(Sql().entryLines));
    bind(q);
    q.open();
    const auto tiers = ReadTiers(conn, rd.sql(Sql().entryTiers), bind);
    std::vector<Line> lines;
    // Counts only entries that have tiers in force but whose price matches none of them; entries
    // of operations without tiers are not counted.
    int offNorm = 0;
    for (int rec = 1; rec <= q.recordCount(); ++rec) {
        Line l = EntryLine(q, rec);
        PriceFromTiers(l, Decimal::Of(q.fieldAt(rec, QStringLiteral("cena"))), InForce(tiers, l.operOrKind, l.date));
        if (!l.priceFromNorm && l.tier) ++offNorm;
        lines.push_back(std::move(l));
    }
    // A single note covers all such entries, and it is added only when there is at least one.
    if (offNorm > 0)
        notes << QStringLiteral("Записей с ценой не из нормативов своего дня (норма изменена после записи?): %1; "
                                "у них показан наименьший норматив.").arg(offNorm);
    return lines;
}

std::vector<Line> ReadHours(db::Connection& conn, const db::MonthReading& rd, qint64 worker, const timesheets::SheetMonth& m,
                            const Selection& s) {
    // The kinds are bound as a text array literal: kinds 3 and 5 bind "{3,5}", and an empty
    // selection binds "{}", which stands for every kind.
    QStringList kinds;
    for (int k : s.kinds) kinds << QString::number(k);
    db::Dataset q(conn);
    q.setSql(rd.sql(Sql().hourLines));
    q.setParam(QStringLiteral("w"), worker);
    q.setParam(QStringLiteral("first"), m.first());
    q.setParam(QStringLiteral("next"), m.next());
    q.setParam(QStringLiteral("kinds"), QStringLiteral("{") + kinds.join(QLatin1Char(',')) + QLatin1Char('}'));
    q.setParam(QStringLiteral("night"), Optional(s.night));
    q.setParam(QStringLiteral("day"), Optional(s.day));
    q.setParam(QStringLiteral("grp"), Optional(s.group));
    q.open();
    std::vector<Line> lines;
    for (int rec = 1; rec <= q.recordCount(); ++rec) {
        Line l;
        l.kind = Line::Kind::Hours;
        l.id = q.fieldAt(rec, QStringLiteral("id")).asInt64();
        l.date = q.fieldAt(rec, QStringLiteral("d_date")).asDate();
        l.operOrKind = q.fieldAt(rec, QStringLiteral("id_o")).asInt64();
        l.operation = Trimmed(q, rec, "vid");
        l.product = Trimmed(q, rec, "s_nom");
        l.group = q.fieldAt(rec, QStringLiteral("grp")).asInt64();
        l.hours = q.fieldAt(rec, QStringLiteral("cnt")).asInt64();
        const Decimal rate = Decimal::Of(q.fieldAt(rec, QStringLiteral("price")));
        l.price = rate.toString();  // 420, not 420.0000
        l.amount = Decimal::Of(q.fieldAt(rec, QStringLiteral("amount")));
        l.holiday = q.fieldAt(rec, QStringLiteral("i_holiday")).asInteger();
        l.night = q.fieldAt(rec, QStringLiteral("i_night")).asInteger();
        // The rate read is treated as already including the record's factors, so dividing by them
        // recovers the base rate. For example, a rate of 480 on a night of a day off divides by 2
        // × 1.2 = 2.4, giving 200 to 4 places.
        Decimal times(1);
        if (l.holiday) {
            l.factors.push_back({QStringLiteral("выходной"), QStringLiteral("2")});
            times = times * Decimal(2);
        }
        if (l.night) {
            l.factors.push_back({QStringLiteral("ночь"), QStringLiteral("1.2")});
            times = times * Decimal(12, 1);
        }
        l.base = Decimal::Quotient(rate, times, 4, Rounding::HalfAwayFromZero).toString();  // the factors are never 0
        // Labels the line by family: the average-piecework kind, any maintenance kind, or
        // otherwise the kind's own name.
        l.part = l.operOrKind == kAverageKind ? QStringLiteral("Ср. сдел.")
                 : IsMaintenanceKind(l.operOrKind) ? QStringLiteral("Хоз. работы")
                                                   : l.operation;
        lines.push_back(std::move(l));
    }
    return lines;
}

// Money and hours of the lines, each family rounded to kopecks on its own, as the general sheet adds
// its piecework and hour money.
struct Sums {
    // Money and hours are kept apart per family so that each family can be rounded to kopecks on
    // its own before the two are added.
    Decimal entries, hours;
    qint64 entryHours = 0, recordHours = 0;
};
// Without a predicate every line is summed; with one, only the lines it accepts.
Sums SumOf(const std::vector<Line>& lines, const std::function<bool(const Line&)>& take = {}) {
    Sums s;
    for (const Line& l : lines) {
        if (take && !take(l)) continue;
        if (l.kind == Line::Kind::Entry) {
            s.entries += l.amount;
            s.entryHours += l.hours;
        } else {
            s.hours += l.amount;
            s.recordHours += l.hours;
        }
    }
    return s;
}

// The salary sheet rounds each day's money of a group to kopecks, entries and records apart.
Decimal SalaryMoney(const std::vector<Line>& lines) {
    // Keys are (date, 0 for entries or 1 for records), so each day's entries and each day's
    // records are rounded separately. The map keeps them in date order.
    std::map<std::pair<QDate, int>, Decimal> days;
    for (const Line& l : lines) days[{l.date, l.kind == Line::Kind::Entry ? 0 : 1}] += l.amount;
    Decimal total;
    for (const auto& [key, money] : days) total += Kopecks(money);
    return total;
}

// A night flag of 0 reads as day; any other value reads as night.
QString NightText(int night) { return night ? QStringLiteral("ноч.") : QStringLiteral("дн."); }

// Builds the heading from the worker's name (or his number when the name is unknown), the month,
// the sheet and only the narrowings the request makes. The shift is named under the same condition
// that makes SelectionOf narrow by shift. The month sheet gets no total label; other sheets get
// one in hours or in roubles, depending on the figure.
QString Heading(db::Connection& conn, const db::MonthReading& rd, const Explanation& e) {
    const Request& r = e.request;
    QStringList parts{e.worker.isEmpty() ? QStringLiteral("работник %1").arg(r.worker) : e.worker, r.month.title(),
                      SheetName(r.sheet)};
    if (r.sheet == Sheet::Shifts && r.shift && (r.day || r.figure == Figure::Hours)) parts << ShiftName(*r.shift);
    if (r.night) parts << NightText(*r.night);
    // The group's caption is read through the month reading; a group id with no row adds nothing.
    if (r.group) {
        db::Dataset q(conn);
        q.setSql(rd.sql(Sql().groupName));
        q.setParam(QStringLiteral("id"), *r.group);
        q.open();
        if (q.recordCount() > 0) parts << q.field(QStringLiteral("s_caption")).asString().trimmed();
    }
    if (r.day) parts << QStringLiteral("день %1").arg(*r.day);
    else if (r.sheet != Sheet::Month) parts << (r.figure == Figure::Hours ? QStringLiteral("итого (ч.)") : QStringLiteral("итого (р.)"));
    return parts.join(QStringLiteral(", "));
}

// Returns an empty name when the worker has no row in the month's reading; RunExplain uses this,
// together with an empty line list, to report an unknown worker.
QString WorkerName(db::Connection& conn, const db::MonthReading& rd, qint64 worker) {
    db::Dataset q(conn);
    q.setSql(rd.sql(Sql().workerName));
    q.setParam(QStringLiteral("id"), worker);
    q.open();
    return q.recordCount() > 0 ? q.field(QStringLiteral("fio")).asString().trimmed() : QString();
}

// Adds the month sheet's breakdown: piecework, maintenance by day and by night, and average
// piecework by day and by night, each rounded to kopecks. It then adds the general total as the
// entry total and the record total, rounded apart and summed.
void AddMonthParts(Explanation& e) {
    const auto part = [&e](const QString& name, const std::function<bool(const Line&)>& take, bool entries) {
        const Sums s = SumOf(e.lines, take);
        bool any = false;
        // Tests whether any line matches rather than whether the sum is non-zero, so a part whose
        // lines sum to zero is still shown; a part with no lines is left out.
        for (const Line& l : e.lines) any = any || take(l);
        if (!any) return;
        e.parts.push_back({name, Kopecks(entries ? s.entries : s.hours), entries ? s.entryHours : s.recordHours});
    };
    part(QStringLiteral("Табель сделка"), [](const Line& l) { return l.kind == Line::Kind::Entry; }, true);
    for (int night : {0, 1}) {
        part(QStringLiteral("Табель хоз. работы, ") + NightText(night),
             [night](const Line& l) { return l.kind == Line::Kind::Hours && IsMaintenanceKind(l.operOrKind) && l.night == night; },
             false);
    }
    for (int night : {0, 1}) {
        part(QStringLiteral("Табель ср. сдельная, ") + NightText(night),
             [night](const Line& l) { return l.kind == Line::Kind::Hours && l.operOrKind == kAverageKind && l.night == night; },
             false);
    }
    const Sums all = SumOf(e.lines);
    // The general part appears whenever there are any lines at all.
    if (!e.lines.empty())
        e.parts.push_back({QStringLiteral("Общий табель"), Kopecks(all.entries) + Kopecks(all.hours), all.entryHours + all.recordHours});
}

// Renders a factor for display, for example "1.5" as "× 1,5" under a comma locale.
QString Times(const QString& factor) { return QStringLiteral("× ") + Point(factor); }

}  // namespace

// Every amount and rate in the explanation goes through this single general format.
QString DecimalText(const Decimal& d) { return d.general(); }

// Shift 4 is overtime; any other number is shown as a numbered shift.
QString ShiftName(int shift) {
    return shift == 4 ? QStringLiteral("Переработка") : QStringLiteral("Смена №%1").arg(shift);
}

QString SheetName(Sheet s) {
    switch (s) {
    case Sheet::Month: return QStringLiteral("весь месяц");
    case Sheet::Piecework: return QStringLiteral("Табель сделка");
    case Sheet::Maintenance: return QStringLiteral("Табель хоз. работы");
    case Sheet::Average: return QStringLiteral("Табель ср. сдельная");
    case Sheet::General: return QStringLiteral("Общий табель");
    case Sheet::Shifts: return QStringLiteral("Табель по сменам");
    case Sheet::Salary: return QStringLiteral("Общий табель ЗП");
    case Sheet::GroupsMaintenance: return QStringLiteral("Табель по ном. гр., хоз. работы");
    case Sheet::GroupsAverage: return QStringLiteral("Табель по ном. гр., ср. сдельная");
    }
    // Reached only for a value outside the enumerators.
    return QString();
}

// The lines that are brigade members' shares name their order, and the notes carry each order's split once.
static void AddBrigadeSplits(db::Connection& conn, Explanation& e) {
    // Orders already described, so a worker with several shares of one order gets that order's
    // split in the notes only once.
    std::vector<qint64> done;
    for (Line& l : e.lines) {
        // Only entries of the team-helper operation can be brigade shares; such an entry with no
        // order found keeps its own labels.
        if (l.kind != Line::Kind::Entry || l.operOrKind != db::kTeamHelper) continue;
        const std::optional<qint64> order = journal::BrigadeOfEntry(conn, l.id);
        if (!order) continue;
        l.operation = QStringLiteral("Бригадный наряд №%1").arg(*order);
        l.priceFromNorm = true;  // a share, not a price off its norm
        if (std::find(done.begin(), done.end(), *order) != done.end()) continue;
        done.push_back(*order);
        e.notes << BrigadeSteps(conn, *order, l.id);
    }
}

Explanation Explain(db::Connection& conn, const Request& r) {
    Explanation e;
    e.request = r;
    // a closed month is explained from the reference rows its sheets read
    const db::MonthReading rd = timesheets::ReadingOf(conn, r.month);
    e.worker = WorkerName(conn, rd, r.worker);
    // A day cell or an hours column is an hours figure; otherwise the figure is money. This
    // decides which of the shown values is checked below.
    e.hoursFigure = r.day.has_value() || r.figure == Figure::Hours;
    const Selection s = SelectionOf(r);
    // Entries are read first and records are appended after them, so the stable sort by date keeps
    // a day's entries ahead of its records.
    if (s.entries) e.lines = ReadEntries(conn, rd, r.worker, r.month, s, e.notes);
    if (s.hours) {
        std::vector<Line> h = ReadHours(conn, rd, r.worker, r.month, s);
        e.lines.insert(e.lines.end(), std::make_move_iterator(h.begin()), std::make_move_iterator(h.end()));
        // entries and records of one day together
        std::stable_sort(e.lines.begin(), e.lines.end(), [](const Line& a, const Line& b) { return a.date < b.date; });
    }
    // Relabelling changes only names and the norm flag, not amounts, so the sums below are the
    // same either way.
    AddBrigadeSplits(conn, e);
    const Sums sums = SumOf(e.lines);
    e.hours = sums.entryHours + sums.recordHours;
    // Salary rounds per day and family, while every other sheet rounds the entry total and the
    // record total apart. Take entries of 10.005 on each of two days: the general sheet gives
    // 20.010 → 20.01, the salary sheet 10.01 + 10.01 = 20.02.
    e.money = r.sheet == Sheet::Salary ? SalaryMoney(e.lines) : Kopecks(sums.entries) + Kopecks(sums.hours);
    if (r.sheet == Sheet::Month) AddMonthParts(e);
    // The salary note divides the money by 1.2 and rounds to kopecks, so 1200.00 gives 1000.00.
    if (r.sheet == Sheet::Salary)
        e.notes << QStringLiteral("Сумма без РК: %1").arg(DecimalText(Decimal::Quotient(e.money, Decimal(12, 1), 2, Rounding::HalfAwayFromZero)));
    // the day cells come from the time-sheet rows, which a rebuild brings back in step with the records
    if (r.shownHours && e.hoursFigure && *r.shownHours != e.hours)
        e.notes << QStringLiteral("В табеле показано %1 ч., по записям %2 ч.: строки табеля не совпадают с записями, перестройте месяц.")
                       .arg(*r.shownHours).arg(e.hours);
    if (r.shownMoney && !e.hoursFigure && *r.shownMoney != e.money)
        e.notes << QStringLiteral("В табеле показано %1 р., по записям %2 р.").arg(DecimalText(*r.shownMoney), DecimalText(e.money));
    // Built last because it uses the worker name read at the start.
    e.heading = Heading(conn, rd, e);
    return e;
}

// Returns with found false when the entry does not exist, or when it is missing from a closed
// month's reading.
EntryExplanation ExplainEntry(db::Connection& conn, qint64 entryId) {
    EntryExplanation x;
    // the worker's name is read apart: an entry of a deleted worker is still explained
    db::Dataset q(conn, Sql().entry);
    q.setParam(QStringLiteral("id"), entryId);
    q.open();
    // The first read uses the statement unchanged; the entry's date decides which month's reading
    // applies.
    if (q.recordCount() == 0) return x;
    // an entry of a closed month is read again as its month reads it
    const db::MonthReading rd = timesheets::ReadingOf(conn, timesheets::SheetMonth::Of(q.field(QStringLiteral("data")).asDate()));
    // Only a frozen month is read again, through the reading's own statement text, because that
    // reading may return different rows.
    if (rd.frozen()) {
        q.setSql(rd.sql(Sql().entry));
        q.open();
        if (q.recordCount() == 0) return x;
    }
    x.found = true;
    x.line = EntryLine(q, 1);
    {
        db::Dataset w(conn);
        w.setSql(rd.sql(Sql().entryWorker));
        w.setParam(QStringLiteral("id"), entryId);
        w.open();
        if (w.recordCount() > 0) x.worker = w.field(QStringLiteral("fio")).asString().trimmed();
    }
    // Tiers are read for this one operation and narrowed to the set in force on the entry's day
    // before the price is matched.
    const auto tiers = ReadTiers(conn, rd.sql(Sql().operationTiers),
                                 [&](db::Dataset& d) { d.setParam(QStringLiteral("o_id"), x.line.operOrKind); });
    x.tiers = InForce(tiers, x.line.operOrKind, x.line.date);
    PriceFromTiers(x.line, Decimal::Of(q.field(QStringLiteral("cena"))), x.tiers);

    // The ordinary steps are built first and are replaced wholesale when the entry turns out to be
    // a brigade share.
    x.steps = EntrySteps(x.line);
    // a brigade member's share: the whole split instead of a price and pieces of his own
    if (const std::optional<qint64> order = journal::BrigadeOfEntry(conn, entryId)) {
        x.line.operation = QStringLiteral("Бригадный наряд №%1").arg(*order);
        x.line.priceFromNorm = true;  // a share, not a price off its norm
        x.steps = BrigadeSteps(conn, *order, entryId);
    }
    return x;
}

// Gives three steps: which tier applies, how the price arises, and the amount as (pieces −
// defects) × price = amount. For example, 10 pieces and 2 defects at 12.5 read (10 − 2) × 12,5 =
// 100. The amount shown is the line's own, not recomputed here.
QStringList EntrySteps(const Line& l) {
    QStringList steps;
    // A tier with a valid first day also names the date on which its set began.
    if (l.tier) {
        const QString tier = QStringLiteral("Норматив: %1 шт., цена %2, премия %3 %")
                                 .arg(l.tier->norma)
                                 .arg(DecimalText(l.tier->price))
                                 .arg(l.tier->prize);
        // the set in force on the entry's day, named by its first day when a revision began it
        const QString set = l.tier->from.isValid()
                                ? QStringLiteral(", действуют с %1").arg(l.tier->from.toString(QStringLiteral("dd.MM.yyyy")))
                                : QString();
        steps << tier + (l.cheapestTier ? QStringLiteral(" (наименьшая цена из %1 нормативов операции%2)").arg(l.tierCount).arg(set)
                                        : QStringLiteral(" (один из %1 нормативов операции%2)").arg(l.tierCount).arg(set));
    } else {
        steps << QStringLiteral("У операции нет нормативов: цена записана без нормы.");
    }
    QString price = QStringLiteral("Цена: ");
    // The product base × factors = price is written only when the price was reproduced from a
    // tier. Otherwise only the stored price is shown, with a reason added when tiers existed.
    if (l.tier && l.priceFromNorm) {
        price += l.base;
        for (const Factor& f : l.factors) price += QLatin1Char(' ') + Times(f.times) + QStringLiteral(" (") + f.name + QLatin1Char(')');
        price += QStringLiteral(" = ") + Point(l.price);
        if (l.factors.empty()) price += QStringLiteral(" (без множителей)");
    } else {
        price += Point(l.price);
        if (l.tier) price += QStringLiteral(" (не получается из нормативов: норма изменена после записи или цена задана иначе)");
    }
    steps << price;
    steps << QStringLiteral("Сумма: (%1 − %2) × %3 = %4").arg(Point(l.pieces)).arg(l.defects).arg(Point(l.price), DecimalText(l.amount));
    return steps;
}

// Describes a whole brigade order: its heading, the brigade's output priced like an entry, the
// amount to kopecks and the split rule. It then lists each member's weight, exact and rounded
// shares, remainder and final share, and checks whether the shares add up to the brigade amount.
QStringList BrigadeSteps(db::Connection& conn, qint64 orderId, qint64 entryId) {
    const std::optional<journal::BrigadeOrder> o = journal::ReadBrigade(conn, orderId);
    // An unknown order yields a single step saying it was not found.
    if (!o) return {QStringLiteral("Бригадный наряд №%1 не найден.").arg(orderId)};
    const journal::BrigadeDraft& d = o->draft;
    QStringList steps;
    steps << QStringLiteral("Бригадный наряд №%1 от %2, %3: «%4», «%5».")
                 .arg(orderId)
                 .arg(d.date.toString(QStringLiteral("dd.MM.yyyy")), ShiftName(d.smena), o->product, o->operation);
    // the brigade's output priced as an entry of its own: tier, factors, amount
    Line l;
    l.kind = Line::Kind::Entry;
    l.date = d.date;
    l.shift = d.smena;
    l.operOrKind = d.operId;
    l.pieces = d.kolVo;
    l.defects = d.brak.toLongLong();
    l.price = journal::StoredPiecePrice(d.piecePrice).toString();
    // A quantity that does not parse counts as zero, so the amount becomes −defects × price.
    l.amount = (Decimal::Parse(d.kolVo).value_or(Decimal()) - Decimal(l.defects)) * journal::StoredPiecePrice(d.piecePrice);
    // The tier statement is used as written rather than through a month reading, and every tier
    // read for the operation is offered to the price match.
    const auto tiers = ReadTiers(conn, Sql().operationTiers.sql, [&](db::Dataset& q) { q.setParam(QStringLiteral("o_id"), d.operId); });
    const auto t = tiers.find(d.operId);
    PriceFromTiers(l, d.piecePrice, t == tiers.end() ? std::vector<NormTier>{} : t->second);
    for (const QString& step : EntrySteps(l)) steps << QStringLiteral("Бригада. ") + step;
    steps << QStringLiteral("Сумма бригады (до копеек): %1 р.").arg(o->amount.fixed(2, Rounding::HalfAwayFromZero));
    const journal::Split& sp = o->split;
    // The weight formula grows with the method: hours alone, then times the grade rate for other
    // methods, and times the ktu as well for GradeRateKtu.
    QString weight = QStringLiteral("часы");
    if (d.method != journal::SplitMethod::Hours) weight += QStringLiteral(" × ставка");
    if (d.method == journal::SplitMethod::GradeRateKtu) weight += QStringLiteral(" × КТУ");
    steps << QStringLiteral("Распределение %1: вес = %2; сумма весов %3; доля = %4 × вес ÷ %3.")
                 .arg(journal::MethodName(d.method), weight, DecimalText(sp.totalWeight), DecimalText(o->amount));
    QString remainderTo;
    // Members and shares are paired by position; if one list is longer, its extra items are
    // skipped.
    for (size_t i = 0; i < d.members.size() && i < sp.shares.size(); ++i) {
        const journal::BrigadeMember& m = d.members[i];
        const journal::MemberShare& s = sp.shares[i];
        QString inputs = QStringLiteral("%1 ч.").arg(m.hours);
        if (d.method != journal::SplitMethod::Hours)
            inputs += QStringLiteral(" × ставка %1").arg(m.gradeRate ? DecimalText(*m.gradeRate) : QStringLiteral("—"));
        if (d.method == journal::SplitMethod::GradeRateKtu) inputs += QStringLiteral(" × КТУ %1").arg(m.ktu.fixed(2, Rounding::HalfEven));
        else inputs += QStringLiteral(" (КТУ %1 не учитывается)").arg(m.ktu.fixed(2, Rounding::HalfEven));
        const QString who = m.name + (m.brigadier ? QStringLiteral(" (бригадир)") : QString());
        QString line = QStringLiteral("  %1: %2 = вес %3; точно %4, округлено %5")
                           .arg(who, inputs, DecimalText(s.weight), DecimalText(s.exact), s.rounded.fixed(2, Rounding::HalfEven));
        if (!s.remainder.isZero()) line += QStringLiteral(", остаток %1").arg(s.remainder.fixed(2, Rounding::HalfEven));
        line += QStringLiteral("; доля %1 р.").arg(s.share.fixed(2, Rounding::HalfEven));
        // Marks the member whose entry is the one being explained; an entry id of 0 marks no
        // member.
        if (i < o->entryIds.size() && o->entryIds[i] == entryId && entryId != 0) line += QStringLiteral("  ← эта запись");
        steps << line;
        // Names the member the rounding remainder went to; if remainderTo matches no paired
        // member, the name stays empty.
        if (int(i) == sp.remainderTo) remainderTo = who;
    }
    steps << journal::RemainderRule();
    if (sp.roundedDown)
        steps << QStringLiteral("Округление до ближайшей копейки оставило бы долю меньше нуля: доли округлены вниз.");
    steps << QStringLiteral("Остаток округления: %1 р. — отнесён на долю: %2").arg(sp.remainder.fixed(2, Rounding::HalfEven), remainderTo);
    Decimal total;
    for (const journal::MemberShare& s : sp.shares) total += s.share;
    // Uses exact Decimal equality, so any kopeck of difference shows the unequal sign.
    steps << QStringLiteral("Итого долей: %1 р. %2 сумма бригады %3 р.")
                 .arg(total.fixed(2, Rounding::HalfEven), total == o->amount ? QStringLiteral("=") : QStringLiteral("≠"),
                      o->amount.fixed(2, Rounding::HalfEven));
    return steps;
}

// Thirteen columns. LineCells returns its cells in the same order, and WriteWorkbook's text-column
// indices and its columns 8 (hours) and 13 (money) depend on that order.
QStringList LineHeaders() {
    return {QStringLiteral("Дата"),  QStringLiteral("Вид"),     QStringLiteral("Смена"),    QStringLiteral("Изделие / группа"),
            QStringLiteral("Операция"), QStringLiteral("Кол-во"), QStringLiteral("Брак"),  QStringLiteral("Часы"),
            QStringLiteral("Цена"),  QStringLiteral("По норме"), QStringLiteral("Норматив"), QStringLiteral("Множители"),
            QStringLiteral("Сумма")};
}

// Hour records leave pieces, defects and tier blank and show day or night where entries show the
// shift. Entries without tiers show "нет" as their tier.
QStringList LineCells(const Line& l) {
    const bool entry = l.kind == Line::Kind::Entry;
    QStringList factors;
    for (const Factor& f : l.factors) factors << f.name + QLatin1Char(' ') + Times(f.times);
    QString tier;
    if (entry && l.tier) tier = QStringLiteral("%1 шт.").arg(l.tier->norma);
    else if (entry) tier = QStringLiteral("нет");
    QString base = l.base;
    // The base of an entry whose price was not reproduced carries "(?)"; these are the same lines
    // that ReadEntries counts in its note.
    if (entry && l.tier && !l.priceFromNorm) base += QStringLiteral(" (?)");
    return {l.date.toString(QStringLiteral("dd.MM.yyyy")),
            l.part,
            entry ? ShiftName(l.shift) : NightText(l.night),
            l.product,
            l.operation,
            entry ? Point(l.pieces) : QString(),
            entry ? QString::number(l.defects) : QString(),
            QString::number(l.hours),
            Point(l.price),
            Point(base),
            tier,
            factors.join(QStringLiteral(", ")),
            DecimalText(l.amount)};
}

QString TotalText(const Explanation& e) {
    return QStringLiteral("Итого: %1 р., %2 ч.").arg(DecimalText(e.money)).arg(e.hours);
}

// Writes tab-separated text in the order heading, header row, lines, month parts, notes and total,
// then flushes so the caller sees it at once.
void WriteText(const Explanation& e, QTextStream& out) {
    out << e.heading << '\n';
    out << LineHeaders().join(QLatin1Char('\t')) << '\n';
    for (const Line& l : e.lines) out << LineCells(l).join(QLatin1Char('\t')) << '\n';
    for (const Part& p : e.parts) out << p.name << ": " << DecimalText(p.money) << " р., " << p.hours << " ч.\n";
    for (const QString& n : e.notes) out << n << '\n';
    out << TotalText(e) << '\n';
    out.flush();
}

// Fills sheet 1: the heading in row 1, headers in row 2 and lines from row 3, then parts, notes
// and the bold total. Excel is kept hidden while writing and shown at the end.
void WriteWorkbook(const Explanation& e, excel::ExcelRef& xl) {
    const QString name = QStringLiteral("Из чего сложилось ") + e.request.month.title();
    excel::ExcelOpen(xl, name, name);
    excel::SetPageSetup(xl, 1, {true, true, 1, 2});
    excel::ExcelVisible(0, xl);
    const auto put = [&xl](int column, int row, const QString& text, bool asText, bool bold) {
        excel::ExcelWriteCell(1, column, row, text, asText, true, bold, xl);
    };
    put(1, 1, e.heading, true, true);
    const QStringList headers = LineHeaders();
    for (int c = 0; c < headers.size(); ++c) put(c + 1, 2, headers[c], true, true);
    // names, dates and factor texts stay texts; the numbers become number cells
    const QList<int> texts{0, 1, 2, 3, 4, 9, 10, 11};
    int row = 3;
    for (const Line& l : e.lines) {
        const QStringList cells = LineCells(l);
        for (int c = 0; c < cells.size(); ++c) put(c + 1, row, cells[c], texts.contains(c), false);
        ++row;
    }
    // the sheets' sums are money to kopecks: grouped thousands and two decimals; the lines keep their
    // exact amounts in the general format
    const auto money = [&xl](int row, const Decimal& d, bool bold) {
        excel::CellFlags f;
        f.fitColumn = f.money = true;
        f.bold = bold;
        // Column 13 is the amount column; the value is written with a dot and 2 places whatever
        // the locale.
        excel::WriteCell(xl, 1, 13, row, d.toString(u".", 2), &f);
    };
    for (const Part& p : e.parts) {
        put(1, row, p.name, true, false);
        put(8, row, QString::number(p.hours), false, false);
        money(row, p.money, false);
        ++row;
    }
    for (const QString& n : e.notes) put(1, row++, n, true, false);
    put(1, row, QStringLiteral("Итого"), true, true);
    put(8, row, QString::number(e.hours), false, true);
    money(row, e.money, true);
    excel::ExcelVisible(1, xl);
}

// Explains a worker's whole month for the command line. It returns 0 on success, or 1 after
// writing one error line to standard error.
int RunExplain(db::Connection& conn, qint64 worker, const timesheets::SheetMonth& m, const QString& outXlsx, QTextStream& out) {
    Request r;
    r.worker = worker;
    r.month = m;
    r.sheet = Sheet::Month;
    const Explanation e = Explain(conn, r);
    // one line on standard error under the program's name, as every other mode writes its errors
    const auto fail = [](const QString& text) {
        QTextStream err(stderr);
        err << QStringLiteral("tabel: ") << text << '\n';
        return 1;
    };
    // A worker counts as unknown only when he has neither a name nor any line; a deleted worker
    // who still has lines is explained.
    if (e.worker.isEmpty() && e.lines.empty()) return fail(QStringLiteral("нет работника %1").arg(worker));
    if (outXlsx.isEmpty()) {
        WriteText(e, out);
        return 0;
    }
    // written in a folder of its own beside the target and moved onto it when whole
    const QFileInfo target(outXlsx);
    // The temporary folder sits beside the target, so the finished file moves within the same
    // parent folder. The folder and anything left in it are removed when work goes out of scope.
    if (!QFileInfo(target.absolutePath()).isDir()) return fail(QStringLiteral("нет папки %1").arg(target.absolutePath()));
    QTemporaryDir work(target.absolutePath() + QStringLiteral("/.tabel-explain-XXXXXX"));
    if (!work.isValid()) return fail(QStringLiteral("в папку %1 нельзя записать").arg(target.absolutePath()));
    excel::ExcelRef xl;
    QString refused;
    {
        // The export folder and the open-file hook are redirected only around the write and
        // restored afterwards, including when the write is refused with db::Refused.
        excel::SetExportDir(work.path());
        const excel::OpenFileHook prevHook = excel::SetOpenFileHook([](const QString&) { return true; });
        try {
            WriteWorkbook(e, xl);
        } catch (const db::Refused& r) {
            refused = r.text();
        }
        excel::SetOpenFileHook(prevHook);
        excel::SetExportDir(QString());
    }
    // A refusal, or a book that was not saved, leaves the target untouched.
    if (!refused.isEmpty() || !xl.saved())
        return fail(QStringLiteral("книга не записана") + (refused.isEmpty() ? QString() : QStringLiteral(": ") + refused));
    // QFile::rename does not overwrite an existing file, so an existing target is removed first.
    if ((target.exists() && !QFile::remove(outXlsx)) || !QFile::rename(xl.filePath(), outXlsx))
        return fail(QStringLiteral("не удалось записать файл %1").arg(outXlsx));
    return 0;
}

// Returns the ids of persons matching the trimmed name in the month's reading, in the order the
// statement returns them; several namesakes, or none, are both possible.
std::vector<qint64> WorkersNamed(db::Connection& conn, const QString& fio, const timesheets::SheetMonth& m) {
    db::Dataset q(conn);
    q.setSql(timesheets::ReadingOf(conn, m).sql(Sql().workersNamed));
    q.setParam(QStringLiteral("fio"), fio.trimmed());
    q.open();
    std::vector<qint64> ids;
    for (int rec = 1; rec <= q.recordCount(); ++rec) ids.push_back(q.fieldAt(rec, QStringLiteral("id")).asInt64());
    return ids;
}

}  // namespace monthclose
