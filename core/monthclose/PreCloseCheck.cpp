#include "core/monthclose/PreCloseCheck.h"
#include "db/Connection.h"
#include "db/Dataset.h"
#include "core/timesheets/Rebuild.h"

#include <QLocale>
#include <QStringList>
#include <QTextStream>

namespace monthclose {

namespace {
// The pseudo-operations of hour kinds and pay entries: their norm rows hold hourly rates, not output.
const QString kReserved = QStringLiteral("7777, 7778, 7779, 7780, 7781, 7782, 7783, 7784");

// array[<prefix>d1, …, <prefix>d31]::bigint[]
QString DayArray(const QString& prefix) {
    QStringList cols;
    for (int n = 1; n <= 31; ++n) cols << prefix + QStringLiteral("d%1").arg(n);
    return QStringLiteral("array[") + cols.join(QStringLiteral(", ")) + QStringLiteral("]::bigint[]");
}

// A figure as the user reads it: whole numbers without a fraction, others with up to three places.
QString Num(double x) {
    if (x == qint64(x)) return QString::number(qint64(x));
    QString s = QLocale().toString(x, 'f', 3);
    while (s.endsWith(QLatin1Char('0'))) s.chop(1);
    return s;
}

QString Day(const QDate& d) { return d.toString(QStringLiteral("dd.MM.yyyy")); }

QString ShiftName(int smena) {
    return smena == 4 ? QStringLiteral("переработка") : QStringLiteral("смена %1").arg(smena);
}

QString Optional(const db::FieldValue& v) { return v.isNull() ? QStringLiteral("пусто") : Num(v.asFloat()); }
}  // namespace

QString KindName(FindingKind kind) {
    switch (kind) {
    case FindingKind::NotAccepted: return QStringLiteral("Не принята");
    case FindingKind::DefectsAbovePieces: return QStringLiteral("Брак больше количества");
    case FindingKind::LongDay: return QStringLiteral("Больше 12 ч за день");
    case FindingKind::TwoShifts: return QStringLiteral("Две смены за день");
    case FindingKind::AboveNorm: return QStringLiteral("Выше нормы");
    case FindingKind::ZeroPrice: return QStringLiteral("Цена 0");
    case FindingKind::ZeroRate: return QStringLiteral("Ставка часов 0");
    case FindingKind::SheetCell: return QStringLiteral("Табель");
    }
    return QString();
}

QString CheckMonthSql() {
    // Every check is a branch of one union over the month's entries (read once), its hour records and
    // its time-sheet rows beside the rows a rebuild would write; names are looked up for the findings only.
    // Columns: kind, id (entry or hour record), d, w, smena, i_id, o_id, figures a b c, note,
    // and for the sheet i_type, night, id_nom, day.
    return QStringLiteral(
               "with e as materialized (\n"
               "  select e.id, e.data, e.smena, e.w_id, e.i_id, e.o_id, e.cena, e.kol_vo, e.brak, e.\"time\" as tim, e.ok\n"
               "  from accounts_dep.smena e where e.data>=:first and e.data<:next),\n"
               // the largest norm of an operation is the most output its tiers foresee for a shift of 8 hours
               "n as (select n.o_id, max(n.norma) filter (where n.norma>0) as norma, min(n.price) as price\n"
               "  from accounts_dep.norm n where n.o_id in (select distinct e.o_id from e) group by n.o_id),\n"
               "dd as (select e.w_id, e.data, min(e.id) as id, sum(e.tim) as tim,\n"
               "  count(distinct e.smena) filter (where e.smena between 1 and 3) as shifts,\n"
               "  string_agg(distinct case when e.smena=4 then 'переработка' else e.smena::text end, ', ') as smenas\n"
               "  from e group by e.w_id, e.data\n"
               "  having sum(e.tim)>12 or count(distinct e.smena) filter (where e.smena between 1 and 3)>1),\n"
               "gen as (\n"
               "  select g.w_id::bigint as w, g.smena::integer as smena, 0::bigint as i_type, 0 as night, null::bigint as id_nom, %1 as days\n"
               "  from (%2) g\n"
               "  union all\n"
               "  select g.w_id::bigint, 0, g.i_type::bigint, g.i_night::integer, g.id_nom::bigint, %1\n"
               "  from (%3) g),\n"
               "cur as (select h.w_id::bigint as w, h.smena::integer as smena, h.i_type::bigint as i_type, h.i_night as night,\n"
               "  h.id_nom::bigint as id_nom, %4 as days\n"
               "  from accounts_dep.h_tabel h where h.month=:month and h.year=:year and h.smena>=0),\n"
               "cells as (\n"
               "  select 0 as src, c.w, c.smena, c.i_type, c.night, c.id_nom, x.day::integer as day, x.h\n"
               "  from cur c cross join lateral unnest(c.days) with ordinality as x(h, day) where x.h is not null\n"
               "  union all\n"
               "  select 1, g.w, g.smena, g.i_type, g.night, g.id_nom, x.day::integer, x.h\n"
               "  from gen g cross join lateral unnest(g.days) with ordinality as x(h, day) where x.h is not null),\n"
               "diff as (select c.w, c.smena, c.i_type, c.night, c.id_nom, c.day,\n"
               "  max(c.h) filter (where c.src=0) as val, max(c.h) filter (where c.src=1) as want\n"
               "  from cells c group by c.w, c.smena, c.i_type, c.night, c.id_nom, c.day\n"
               "  having coalesce(max(c.h) filter (where c.src=0), 0) <> coalesce(max(c.h) filter (where c.src=1), 0)),\n"
               "found as (\n"
               "  select 1 as kind, e.id::bigint as id, e.data as d, e.w_id::bigint as w, e.smena::integer as smena,\n"
               "    e.i_id::bigint as i_id, e.o_id::bigint as o_id, e.kol_vo::numeric as a, e.brak::numeric as b, null::numeric as c,\n"
               "    e.ok::text as note, null::bigint as i_type, null::integer as night, null::bigint as id_nom, null::integer as day\n"
               "  from e where e.ok not in ('ok', 'да', 'ta')\n"
               "  union all\n"
               "  select 2, e.id, e.data, e.w_id, e.smena, e.i_id, e.o_id, e.kol_vo, e.brak, null, null, null, null, null, null\n"
               "  from e where e.brak > e.kol_vo\n"
               "  union all\n"
               "  select 3, dd.id, dd.data, dd.w_id, fe.smena, null, null, dd.tim, null, null, dd.smenas, null, null, null, null\n"
               "  from dd join e fe on fe.id=dd.id where dd.tim>12\n"
               "  union all\n"
               "  select 4, dd.id, dd.data, dd.w_id, fe.smena, null, null, dd.tim, null, null, dd.smenas, null, null, null, null\n"
               "  from dd join e fe on fe.id=dd.id where dd.shifts>1\n"
               "  union all\n"
               // pieces per hour above twice the norm's: kol_vo/tim > 2*norma/8, multiplied out (no division)
               "  select 5, e.id, e.data, e.w_id, e.smena, e.i_id, e.o_id, e.kol_vo, e.tim, n.norma, null, null, null, null, null\n"
               "  from e join n on n.o_id=e.o_id\n"
               "  where e.tim>0 and n.norma>0 and e.o_id not in (%5) and e.kol_vo*4 > n.norma::numeric*e.tim\n"
               "  union all\n"
               "  select 6, e.id, e.data, e.w_id, e.smena, e.i_id, e.o_id, e.cena::numeric, n.price::numeric, null, null, null, null, null, null\n"
               "  from e left join n on n.o_id=e.o_id where e.cena=0 or n.price=0\n"
               "  union all\n"
               "  select 7, f.id, f.d_date, f.id_p::bigint, null, null, null, f.cnt, f.price, null, null, f.id_o::bigint, f.i_night,\n"
               "    f.id_nom::bigint, null\n"
               "  from accounts_dep.fatigue f where f.d_date>=:first and f.d_date<:next and f.price=0\n"
               "  union all\n"
               "  select 8, null, :first::date + (diff.day - 1), diff.w, diff.smena, null, null, diff.val, diff.want, null, null, diff.i_type, diff.night,\n"
               "    diff.id_nom, diff.day\n"
               "  from diff),\n"
               // a worker is an ERP person by his id or by his code, as the journal joins him
               "wn as (select ws.w, (select p.s_caption from cmn_contractor.person p where p.id=ws.w or p.s_code::t_id=ws.w\n"
               "    order by (p.id=ws.w) desc, p.id limit 1) as fio\n"
               "  from (select distinct found.w from found) ws)\n"
               "select f.*, wn.fio, g.s_caption as marka, v.vid as oper, k.vid as kind_name, i.s_caption as grp\n"
               "from found f left join wn on wn.w=f.w\n"
               "left join cmn_gds_and_srv.gds_and_srv g on g.id=f.i_id\n"
               "left join accounts_dep.oper o on o.id=f.o_id left join accounts_dep.vid_oper v on v.id=o.vid\n"
               "left join accounts_dep.vid_oper k on k.id=f.i_type\n"
               "left join cmn_classifier.item i on i.id=f.id_nom\n"
               "order by f.kind, f.d, wn.fio, f.w, f.id, f.smena, f.i_type, f.night, f.id_nom, f.day")
        .arg(DayArray(QStringLiteral("g.")), timesheets::ShiftRowsSql(), timesheets::HourRowsSql(), DayArray(QStringLiteral("h.")),
             kReserved);
}

namespace {
QString Worker(const db::Dataset& q) {
    const QString name = q.field(QStringLiteral("fio")).asString().trimmed();
    return name.isEmpty() ? QStringLiteral("рабочий №%1").arg(q.field(QStringLiteral("w")).asInt64()) : name;
}

// "РК-500, Сварка"
QString Work(const db::Dataset& q) {
    QStringList parts;
    for (const char* f : {"marka", "oper"}) {
        const QString s = q.field(QString::fromLatin1(f)).asString().trimmed();
        if (!s.isEmpty()) parts << s;
    }
    if (parts.isEmpty()) parts << QStringLiteral("операция №%1").arg(q.field(QStringLiteral("o_id")).asInt64());
    return parts.join(QStringLiteral(", "));
}

// "Хоз. работы, дн., группа Радиаторы"
QString HourRow(const db::Dataset& q) {
    QString kind = q.field(QStringLiteral("kind_name")).asString().trimmed();
    if (kind.isEmpty()) kind = QStringLiteral("вид %1").arg(q.field(QStringLiteral("i_type")).asInt64());
    const QString group = q.field(QStringLiteral("id_nom")).isNull()
                              ? QStringLiteral("без группы")
                              : QStringLiteral("группа ") + q.field(QStringLiteral("grp")).asString().trimmed();
    return kind + (q.field(QStringLiteral("night")).asInteger() != 0 ? QStringLiteral(", ноч., ") : QStringLiteral(", дн., ")) + group;
}

Finding Read(const db::Dataset& q, const timesheets::SheetMonth& m) {
    Finding f;
    f.kind = FindingKind(q.field(QStringLiteral("kind")).asInteger());
    f.date = q.field(QStringLiteral("d")).asDate();
    f.worker = q.field(QStringLiteral("w")).asInt64();
    f.smena = q.field(QStringLiteral("smena")).asInteger();
    f.operId = q.field(QStringLiteral("o_id")).asInt64();
    const qint64 id = q.field(QStringLiteral("id")).asInt64();
    const auto a = q.field(QStringLiteral("a")), b = q.field(QStringLiteral("b"));
    const QString head = Day(f.date) + QStringLiteral(" ") + Worker(q) + QStringLiteral(": ");
    const QString entry = head + Work(q) + QStringLiteral(", ") + ShiftName(f.smena);
    switch (f.kind) {
    case FindingKind::NotAccepted:
        f.entryId = id;
        f.text = entry + QStringLiteral(", %1 шт. — не принята (статус «%2»)")
                             .arg(Num(a.asFloat()), q.field(QStringLiteral("note")).asString().trimmed());
        break;
    case FindingKind::DefectsAbovePieces:
        f.entryId = id;
        f.text = entry + QStringLiteral(" — брак %1 шт. при количестве %2 шт.").arg(Num(b.asFloat()), Num(a.asFloat()));
        break;
    case FindingKind::LongDay:
    case FindingKind::TwoShifts: {
        f.entryId = id;
        const QString shifts = q.field(QStringLiteral("note")).asString();
        f.text = head + QStringLiteral("%1 ч за день, смены %2").arg(Num(a.asFloat()), shifts) +
                 (f.kind == FindingKind::LongDay ? QStringLiteral(" — больше 12 ч") : QStringLiteral(" — позиции в разных сменах"));
        break;
    }
    case FindingKind::AboveNorm: {
        f.entryId = id;
        const double pieces = a.asFloat(), hours = b.asFloat(), norm = q.field(QStringLiteral("c")).asFloat();
        // the statement lists only entries with hours and a norm above 0
        const QString perHour = hours > 0 ? Num(qRound64(pieces / hours * 10) / 10.0) : QStringLiteral("—");
        f.text = entry + QStringLiteral(" — %1 шт. за %2 ч (%3 шт./ч) при норме %4 шт. за 8 ч (%5 шт./ч)")
                             .arg(Num(pieces), Num(hours), perHour, Num(norm), Num(norm / 8));
        break;
    }
    case FindingKind::ZeroPrice:
        f.entryId = id;
        f.text = entry + (a.asFloat() == 0 ? QStringLiteral(" — цена позиции 0") : QStringLiteral(" — цена операции 0"));
        break;
    case FindingKind::ZeroRate:
        f.hourId = id;
        f.text = head + HourRow(q) + QStringLiteral(", %1 ч — ставка 0 (запись часов №%2)").arg(Num(a.asFloat())).arg(id);
        break;
    case FindingKind::SheetCell: {
        SheetCellRef c;
        c.month = m;
        c.worker = f.worker;
        c.smena = f.smena;
        c.kind = q.field(QStringLiteral("i_type")).asInt64();
        c.night = q.field(QStringLiteral("night")).asInteger();
        if (!q.field(QStringLiteral("id_nom")).isNull()) c.group = q.field(QStringLiteral("id_nom")).asInt64();
        c.day = q.field(QStringLiteral("day")).asInteger();
        if (!a.isNull()) c.value = a.asInt64();
        if (!b.isNull()) c.expected = b.asInt64();
        f.cell = c;
        f.date = QDate(m.year, m.month, 1).addDays(c.day - 1);
        const bool inMonth = c.day <= m.days();
        if (!inMonth) f.date = QDate();
        const QString day = inMonth ? Day(f.date) : QStringLiteral("день %1 (вне месяца)").arg(c.day);
        const QString row = c.isShiftRow() ? ShiftName(c.smena) : HourRow(q);
        f.text = QStringLiteral("%1 %2: табель, %3 — в табеле %4, по позициям и записям часов %5")
                     .arg(day, Worker(q), row, Optional(a), Optional(b));
        break;
    }
    }
    return f;
}
}  // namespace

QList<Finding> CheckMonth(db::Connection& conn, const timesheets::SheetMonth& m) {
    db::Dataset q(conn);
    q.setSql(CheckMonthSql());
    q.setParam(QStringLiteral("first"), m.first());
    q.setParam(QStringLiteral("next"), m.next());
    q.setParam(QStringLiteral("month"), m.month);
    q.setParam(QStringLiteral("year"), m.year);
    q.open();
    QList<Finding> out;
    out.reserve(q.recordCount());
    for (q.first(); !q.eof(); q.next()) out.append(Read(q, m));
    return out;
}

bool RebuildDisagreeing(db::Connection& conn, const timesheets::SheetMonth& m, const QList<Finding>& findings) {
    bool shifts = false, hours = false;
    for (const Finding& f : findings) {
        if (!f.cell) continue;
        (f.cell->isShiftRow() ? shifts : hours) = true;
    }
    if (shifts) timesheets::RebuildShiftRows(conn, m);
    if (hours) timesheets::RebuildHourRows(conn, m);
    return shifts || hours;
}

int RunCheck(db::Connection& conn, const timesheets::SheetMonth& m, QTextStream& out) {
    const QList<Finding> found = CheckMonth(conn, m);
    for (const Finding& f : found) out << KindName(f.kind) << QStringLiteral("\t") << f.text << QStringLiteral("\n");
    out << QStringLiteral("Проверка месяца %1: замечаний %2\n").arg(m.title()).arg(found.size());
    out.flush();
    return found.isEmpty() ? 0 : 1;
}

}  // namespace monthclose
