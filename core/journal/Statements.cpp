/*
 * Builds the shift journal's SQL texts once and registers each under a dotted key through the
 * inherited add(), keeping the registered statement in a member reference of matching name. Most
 * texts are fixed strings. The four day views are generated by View with the shift number written
 * into the text. The two day-rewrite pairs are generated from the row families ShiftRows() and
 * HourRows(). Sql() owns the single instance through which callers reach every statement, and
 * daysOf maps a row-family object back to its pair of rewrite statements. Parameters stay named
 * placeholders such as :w or :d for the caller to bind.
 */
#include "core/journal/Statements.h"
#include "core/journal/ShiftDay.h"
#include "core/journal/Hours.h"
#include "db/DbError.h"
#include "db/Entries.h"
#include "db/ReservedCodes.h"

#include <QStringList>

namespace journal {

namespace {
// Produces the entry list of shift smena for one day: entries joined with product, operation,
// operation kind and person. The person's name is found when the entry's w_id equals either the
// person's id or the person's s_code cast to t_id. Only :data and :ok are left for the caller to
// bind, and ok<>:ok drops entries with that one status. The product-kind name comes from
// db::NaimenCase, and the money comes from db::EntryMoney applied to the smena alias, rounded to 2
// places.
QString View(int smena) {
    // Each element is one line of the statement, and %1 is filled by arg before joining, so the
    // shift number becomes a literal. For example, View(3) ends its condition with "smena.smena=3
    // and smena.data=:data". As a result, four distinct statements are registered rather than one
    // statement with a shift parameter.
    QStringList lines{
        QStringLiteral("select smena.id, smena.data, smena.smena, smena.i_id, smena.o_id, smena.w_id, smena.cena, person.s_caption fio,"),
        QStringLiteral("izdel.marka, vid_oper.vid, %1 as nmn,").arg(db::NaimenCase()),
        QStringLiteral("oper.naimen, smena.brak, smena.kol_vo::numeric, round(%1, 2) as summa,").arg(db::EntryMoney(QStringLiteral("smena"))),
        QStringLiteral("smena.prize, color, time, smena.ok, vvod, smena.id_doc, smena.id_doc_item, smena.f_gds_qty_use,"),
        QStringLiteral("smena.id_gds_use, smena.id_cons_use"),
        QStringLiteral("from cmn_contractor.person person, accounts_dep.izdel,accounts_dep.oper,accounts_dep.smena,accounts_dep.vid_oper"),
        QStringLiteral("where smena.i_id=izdel.id and smena.o_id=oper.id and (w_id=person.id or s_code::t_id=w_id) and "
                       "oper.vid=vid_oper.id"),
        QStringLiteral("and smena.smena=%1 and smena.data=:data and ok<>:ok").arg(smena),
    };
    // the first shift's view lists a worker's entries by product, kind and colour too
    lines << (smena == 1 ? QStringLiteral("order by fio, izdel.marka, vid_oper.vid, oper.naimen, color") : QStringLiteral("order by fio"));
    // The order clause is appended after the where clause. The first shift sorts a worker's
    // entries by product, kind, operation and colour; the other shifts sort only by name, so
    // within one name their order is whatever the database returns.
    return lines.join(QLatin1Char('\n'));
}

// Joins statement lines with line breaks rather than spaces, which matters for the operation
// choice. Its "--and s.\"time\" >0" fragment is an SQL line comment that ends at the break. Joined
// with spaces, the group by and order by that follow would be swallowed by that comment.
QString Lines(const QStringList& lines) { return lines.join(QLatin1Char('\n')); }

// The worker in the reference book of persons, by his id or by his ERP code.
const QString kErpWorkerCount = QStringLiteral("select count(*) as cnt from cmn_contractor.person where id=:w or s_code=:code");
}  // namespace

Statements::Statements()
    : view1(add("journal.view_1", View(1))),
      view2(add("journal.view_2", View(2))),
      view3(add("journal.view_3", View(3))),
      view4(add("journal.view_4", View(4))),

      // one insert for the entry, a team member's entry and a pay entry: the values differ, the columns not
      insertEntry(add("journal.insert_entry",
                      QStringLiteral("insert into accounts_dep.SMENA(w_id, i_id, o_id, cena, kol_vo, brak, data, smena, color, time, "
                                     "vvod, ok, prize, id_doc, id_doc_item, f_gds_qty_use, id_gds_use, id_cons_use) values("
                                     ":w, :i, :o, :p::float8, :k::numeric, :b::smallint, :d::date, :s, :c, :h::numeric, "
                                     "coalesce(:today::date::timestamp, now()), 'no', 0, 0, 0, 0, 0, 0) returning id as cur_id"))),
      updateEntry(add("journal.update_entry",
                      QStringLiteral("update accounts_dep.SMENA set w_id=:w, i_id=:i, o_id=:o, cena=:p::float8, "
                                     "kol_vo=:k::numeric, brak=:b::smallint, data=:d::date, smena=:s, color=:c, "
                                     "time=:h::integer, vvod=:today::date, prize=0, id_doc=0, id_doc_item=0, "
                                     "f_gds_qty_use=0, id_gds_use=0, id_cons_use=0 where id=:id"))),
      duplicates(add("journal.duplicates",
                     QStringLiteral("select count(id) as cnt from accounts_dep.SMENA where w_id=:w and o_id=:o and i_id=:i "
                                    "and data=:d::date and smena=:s and id<>:self and color=:c"))),
      erpWorkerCount(add("journal.erp_worker_count", kErpWorkerCount)),
      setStatus(add("journal.set_status", QStringLiteral("update accounts_dep.smena set ok=:ok where id=:id"))),
      deleteEntry(add("journal.delete_entry", QStringLiteral("delete from accounts_dep.smena where id=:id"))),
      productWorkers(add("journal.product_workers", QStringLiteral("select distinct w_id from accounts_dep.smena where i_id=:id"))),
      deleteProductEntries(add("journal.delete_product_entries",
                               QStringLiteral("delete from accounts_dep.smena where i_id=:id returning w_id, smena, data"))),

      stageMember(add("journal.stage_member",
                      QStringLiteral("insert into accounts_dep.person_temp(id_smena, id_person, f_count, f_time, type, s_owner) "
                                     "values(:s_id, :p_id, :rate::numeric, :hours::numeric, 1, :owner)"))),
      stagedMembers(add("journal.staged_members",
                        QStringLiteral("select pt.id as pt_id, pt.f_time, pt.f_time*pt.f_count as f_count,  p.* from accounts_dep.person p, "
                                       "accounts_dep.person_temp pt where p.id=pt.id_person and pt.id_smena =:s_id and pt.s_owner=:owner "
                                       "order by pt.id"))),
      entryWorker(add("journal.entry_worker", QStringLiteral("select w_id from accounts_dep.smena where id=:id"))),
      stagedCount(add("journal.staged_count",
                      QStringLiteral("select count(*) as cnt from accounts_dep.person_temp where id_smena=:s_id and s_owner=:owner"))),
      dropOrphans(add("journal.drop_orphans",
                      QStringLiteral("delete from accounts_dep.person_temp where id_smena=:s_id and s_owner=:owner "
                                     "and id_person not in (select id from accounts_dep.person)"))),
      dropStagedById(add("journal.drop_staged_by_id", QStringLiteral("DELETE FROM accounts_dep.person_temp WHERE id=:id"))),
      dropStaged(add("journal.drop_staged",
                     QStringLiteral("DELETE FROM accounts_dep.person_temp WHERE id_smena=:s_id and s_owner=:owner"))),
      dropStagedRow(add("journal.drop_staged_row", QStringLiteral("DELETE FROM accounts_dep.person_temp WHERE id=:id and s_owner=:owner"))),

      // The operations table is not joined to the record: the list only requires that operations on the
      // pseudo-products exist, which "exists" says without multiplying every record by every operation.
      hoursList(add("journal.hours_list",
                    Lines({QStringLiteral("select vo.vid, p.fio, i.s_caption, (f.cnt*f.price) as summ, f.*, "
                                          "case when f.i_holiday=0 then '' else '+' end as s_holiday, "
                                          "case when f.i_night=0 then '' else '+' end as s_night"),
                           QStringLiteral("from accounts_dep.fatigue f, cmn_classifier.item i, accounts_dep.person p, accounts_dep.vid_oper vo"),
                           QStringLiteral("where f.id_nom =i.id and p.id=f.id_p and vo.id = f.id_o and f.d_date = :d_date"),
                           QStringLiteral("and exists (select 1 from accounts_dep.oper o where o.i_id >= %1)").arg(db::Code(db::kFirstReserved)),
                           QStringLiteral("order by p.fio, f.id")}))),
      // a kind whose operation has several norm rows is offered once, at its smallest price, as the price
      // list shows it
      hourKinds(add("journal.hour_kinds",
                    Lines({QStringLiteral("select vo.id, vo.vid, min(n.price)::numeric(28,6) as price, "
                                          "(min(n.price)::numeric(28,6)*:cnt::numeric)::numeric(28,10) as summ"),
                           QStringLiteral("from accounts_dep.vid_oper vo, accounts_dep.norm n, accounts_dep.oper o"),
                           QStringLiteral("where n.o_id =o.id and o.vid=vo.id and ") + db::CodeTest(QStringLiteral("vo.id"), db::kHourKinds),
                           QStringLiteral("group by vo.id, vo.vid order by vo.id")}))),
      workerCount(add("journal.worker_count", QStringLiteral("select count(*) as cnt from accounts_dep.person where id=:w"))),
      addHours(add("journal.add_hours",
                   QStringLiteral("insert into accounts_dep.fatigue(id_nom, id_o, id_p, d_date, i_mnth, i_year, i_smena, cnt, price, "
                                  "i_holiday, i_night) values(:g, :o, :w, :d::date, :m, :y, 1, :cnt::integer, :price::numeric, :hol, :night) "
                                  "returning id"))),
      changeHours(add("journal.change_hours",
                      QStringLiteral("update accounts_dep.fatigue set id_nom=:g, id_o=:o, id_p=:w, cnt=:cnt::integer, "
                                     "price=:price::numeric, i_holiday=:hol where id=:id"))),
      deleteHours(add("journal.delete_hours", QStringLiteral("delete from accounts_dep.fatigue where id=:id"))),
      // Per record, the worker's piecework earnings of the month per hour, with the record's own night and
      // day-off factors. The products table is not joined: it only multiplied both sums by its row count.
      // The worker is matched through the entries (s.w_id = f.id_p), which their index serves.
      averageRate(add("journal.average_rate",
                      Lines({QStringLiteral("UPDATE accounts_dep.fatigue f SET price=coalesce((select case when coalesce(sum(s.time),0)::numeric(10,2)=0 "
                                            "then 0 else coalesce(sum(%1*((1+f.i_night*0.2)*(case when f.i_holiday = 0 then 1 else 2 end)))"
                                            "/sum(s.time),0)::numeric(10,2) end").arg(db::EntryMoney(QStringLiteral("s"))),
                             QStringLiteral("from accounts_dep.smena s, accounts_dep.person p"),
                             QStringLiteral("where s.data < :next::date and s.data >= :first::date and p.id = s.w_id and s.w_id = f.id_p), 0)"),
                             QStringLiteral("where i_mnth = :m and i_year = :y and id_o = ") + db::Code(db::kAveragePiecework)}))),

      // Groups without hours are listed too (the condition stays commented out); choosing one is refused.
      operationChoice(add("journal.operation_choice",
                          Lines({QStringLiteral("select person.s_caption p_fio, s.w_id, sum(%1)::numeric(100,2) as f_summ, "
                                                "sum(s.\"time\") as t_time,").arg(db::EntryMoney(QStringLiteral("s"))),
                                 QStringLiteral(" vid_oper.vid, oper.naimen,  color, s.\"data\", s.smena, vid_oper.id v_id"),
                                 QStringLiteral("from cmn_contractor.person person, accounts_dep.izdel,accounts_dep.oper,accounts_dep.smena s,accounts_dep.vid_oper"),
                                 QStringLiteral("where s.i_id=izdel.id and s.o_id=oper.id and (w_id=person.id or s_code::t_id=w_id) and "),
                                 QStringLiteral("oper.vid=vid_oper.id and s.smena=:i_smena and s.data=:d_date --and s.\"time\" >0 "),
                                 QStringLiteral("group by s.data, s.smena, s.w_id, vid_oper.vid, oper.naimen,  color, vid_oper.id,person.s_caption"),
                                 QStringLiteral("order by p_fio, oper.naimen, color")}))),
      // The included worker is found by his id or by his ERP code, as the operation choice finds him,
      // and the kind by a left join: an item counted in the totals is always listed.
      composition(add("journal.composition",
                      Lines({QStringLiteral("SELECT p.s_caption w_fio, pt.id_p, pt.id, vo.vid, pt.color, pt.f_time, (pt.f_count*pt.f_time)::t_money f_count"),
                             QStringLiteral("FROM accounts_dep.painting_temp pt LEFT JOIN accounts_dep.vid_oper vo ON vo.id=pt.v_id"),
                             QStringLiteral("LEFT JOIN LATERAL (SELECT p.s_caption FROM cmn_contractor.person p WHERE p.id=pt.id_w OR p.s_code::t_id=pt.id_w"),
                             QStringLiteral("ORDER BY p.id=pt.id_w DESC LIMIT 1) p ON true"),
                             QStringLiteral("where pt.id_p =:p_id and pt.s_owner=:owner"),
                             QStringLiteral("order by pt.id")}))),
      compositionTotals(add("journal.composition_totals",
                            QStringLiteral("SELECT count(*) cnt, coalesce(sum(pt.f_count*pt.f_time), 0) f_count, coalesce(sum(pt.f_time), 0) f_time "
                                           "FROM accounts_dep.painting_temp pt where pt.id_p =:p_id and pt.s_owner=:owner"))),
      addPaintingItem(add("journal.add_painting_item",
                          QStringLiteral("insert into accounts_dep.painting_temp(id_p, id_w, v_id, f_count, f_time, color, s_owner) "
                                         "values(:p_id, :w_id, :v_id, :rate::numeric, :hours::numeric, :color, :owner)"))),
      dropPaintingItem(add("journal.drop_painting_item",
                           QStringLiteral("DELETE FROM accounts_dep.painting_temp WHERE id=:id and s_owner=:owner"))),
      dropComposition(add("journal.drop_composition", QStringLiteral("DELETE FROM accounts_dep.painting_temp WHERE s_owner=:owner"))),
      dropWorkerComposition(add("journal.drop_worker_composition",
                                QStringLiteral("DELETE FROM accounts_dep.painting_temp WHERE id_p=:p_id and s_owner=:owner"))),

      lockMonthShared(add("journal.lock_month_shared", QStringLiteral("select pg_advisory_xact_lock_shared(:space::integer, :month::integer)"))),
      lockMonth(add("journal.lock_month", QStringLiteral("select pg_advisory_xact_lock(:space::integer, :month::integer)"))),
      dayKind(add("journal.day_kind", QStringLiteral("select kind from accounts_dep.calendar where d_date = :d::date"))),
      yearKinds(add("journal.year_kinds", QStringLiteral("select d_date, kind from accounts_dep.calendar where d_date >= "
                                                         "make_date(:y::integer, 1, 1) and d_date < make_date(:y::integer + 1, 1, 1) "
                                                         "order by d_date"))),
      setDayKind(add("journal.set_day_kind", QStringLiteral("insert into accounts_dep.calendar(d_date, kind) values (:d::date, "
                                                            ":k::smallint) on conflict (d_date) do update set kind = excluded.kind"))),

      shiftDays{add("journal.shift_day_over", DayOverSql(ShiftRows())), add("journal.shift_day_rewrite", RewriteDaysSql(ShiftRows()))},
      hourDays{add("journal.hour_day_over", DayOverSql(HourRows())), add("journal.hour_day_rewrite", RewriteDaysSql(HourRows()))} {}

// Finds the family by object identity, not by value. Only the very objects that ShiftRows() and
// HourRows() return can match, so a copied family falls through to the error. The statements
// handed back are the ones the constructor generated from that same object.
const DayStatements& Statements::daysOf(const DayRowFamily& family) const {
    if (&family == &ShiftRows()) return shiftDays;
    // The hour-record rows have their own pair, generated from HourRows() in the constructor just
    // as the shift pair was from ShiftRows().
    if (&family == &HourRows()) return hourDays;
    // Any other family is reported as a db::UsageError rather than answered with the wrong pair of
    // rewrite statements.
    throw db::UsageError(QStringLiteral("День табеля: неизвестное семейство строк"));
}

// The local static is constructed on the first call and kept for the rest of the process. C++
// initializes it once even when threads race on that first call. Every later call returns the same
// object, so the member references obtained from it stay valid.
const Statements& Sql() {
    static const Statements statements;
    return statements;
}

}  // namespace journal
