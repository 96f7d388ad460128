/*
 * Builds the reference books' SQL statements once, as one Statements object that Sql() hands out:
 * workers, products, operation kinds, operations, norm tiers and their dated revisions, the
 * what-if's entries and nomenclature groups. Small helpers build the fragments that several
 * statements share: the condition that picks an operation's tier set in force on a day, a delete
 * that spares a row still in use, a count by id, the price list for a date expression and an
 * update of one norm column. Values are bound by name (":id", ":o_id", ":d"). Date expressions,
 * table and column names are pasted into the SQL text.
 */
#include "core/refbooks/Statements.h"
#include "db/Entries.h"

#include <QStringList>

namespace refbooks {

namespace {
// Joins SQL pieces with line breaks and no trailing break. The break is the whitespace between
// pieces, so a piece needs no trailing space, and an error position in the statement falls on a
// readable line.
QString Lines(const QStringList& lines) { return lines.join(QLatin1Char('\n')); }

// The worker's keys: his id and, where it is a number, his ERP code, which older entries and the
// shift time-sheet rows carry instead of the id.
const QString kWorkerKeys = QStringLiteral(
    "with keys as (select :id::integer as k union "
    "select case when s_code ~ '^-?[0-9]{1,9}$' then s_code::integer end from cmn_contractor.person where id = :id)");

// A time-sheet row that holds hours on some day; rows left empty by deleted entries do not count.
QString RowHasHours() {
    // Builds "coalesce(h.d1, h.d2, …, h.d31) is not null". coalesce is null only when all 31 day
    // columns are null, so the test holds as soon as one day has hours. The fragment names the
    // alias h, so the statement using it must call the time-sheet table h.
    QStringList days;
    for (int d = 1; d <= 31; ++d) days << QStringLiteral("h.d%1").arg(d);
    return QStringLiteral("coalesce(") + days.join(QStringLiteral(", ")) + QStringLiteral(") is not null");
}

// Deletes the reference row :id unless the condition holds (a use added by another client after the
// user's question still keeps the row).
QString DeleteUnless(const char* table, const char* usedWhen) {
    // The statement deletes nothing when the condition holds at the moment it runs. A use
    // committed by another client after the user confirmed therefore still keeps the row, and the
    // caller can tell from zero rows deleted. Table and condition are literals pasted into the
    // text; both expect the row's id bound as :id.
    return QStringLiteral("delete from %1 where id=:id and not (%2)").arg(QLatin1String(table), QLatin1String(usedWhen));
}
// Answers one row whose column cnt is 0 or 1 for an id key, e.g. to tell whether a row another
// client may have deleted still exists.
QString CountById(const char* table) {
    return QStringLiteral("select count(*) as cnt from %1 where id=:id").arg(QLatin1String(table));
}

// day is SQL text, not a bound value: "current_date" for today's list, or ":d::date" so the caller
// binds the day. The same statement thus serves both the current list and the list on a chosen
// day.
QString PriceList(const QString& day) {
    // Each operation's tiers in force on the day are grouped into one line. norma is the number of
    // tiers in that set and cena its smallest price, the base price an entry gets. The joins are
    // inner, so an operation with no tier in force on the day, or without a product, kind or
    // classifier item, does not appear.
    return Lines({
        QStringLiteral("SELECT izdel.MARKA, vid_oper.VID, oper.NAIMEN, i.s_caption,"),
        db::NaimenCase() + QStringLiteral(" as nmn,"),
        QStringLiteral("count(o_id) norma, min(price)::numeric cena, oper.id, oper.i_id, oper.VID as oper_vid"),
        QStringLiteral("from accounts_dep.norm,accounts_dep.OPER,accounts_dep.IZDEL,accounts_dep.VID_OPER, "
                       "cmn_classifier.item i"),
        QStringLiteral("where OPER.i_id=IZDEL.id and norm.o_id=oper.id and oper.vid=vid_oper.id and "
                       "i.id =izdel.id_class_item and ") + TierInForce(QStringLiteral("norm"), day),
        QStringLiteral("group by izdel.MARKA, vid_oper.VID, oper.NAIMEN, oper.id, oper.i_id, oper.VID, i.s_caption"),
        QStringLiteral("order by izdel.marka, vid_oper.vid, oper.naimen"),
    });
}

// column is a literal pasted into the text. The new value is bound as :v and the norm row as :id,
// so set_norma, set_price and set_prize share one shape and each changes a single column.
QString SetNorm(const char* column) {
    return QStringLiteral("update accounts_dep.norm set %1=:v where id=:id").arg(QLatin1String(column));
}
}  // namespace

// Each member takes its statement from add under a dotted name. Some statements carry their rule
// in the SQL itself. delete_norm refuses to remove the last tier of its date's set.
// revision_operations locks the revision's operations in id order, so two revisions lock shared
// rows in the same order. tier_prices orders each operation's sets with the undated one first, the
// order TierPrices keeps. has_tier_dates checks the catalog for norm.d_from. what_if_entries names
// a worker from accounts_dep.person first, then a contractor person matched by id ahead of one
// matched by code, else by the id as text.
Statements::Statements()
    : workers(add("refbooks.workers", QStringLiteral("select * from accounts_dep.person order by fio"))),
      products(add("refbooks.products", QStringLiteral("select *  from accounts_dep.IZDEL order by marka"))),
      kinds(add("refbooks.kinds", QStringLiteral("select * from accounts_dep.VID_OPER order by vid"))),
      priceList(add("refbooks.price_list", PriceList(QStringLiteral("current_date")))),
      priceListOn(add("refbooks.price_list_on", PriceList(QStringLiteral(":d::date")))),
      departments(add("refbooks.departments",
                      QStringLiteral("select id, id_branch, s_code, s_caption, s_description, id_parent from cmn_department.department"))),
      staffPositions(add("refbooks.staff_positions",
                         QStringLiteral("select id, id_department, s_code, s_caption, d_begin, d_end, s_description "
                                        "from hrms_staffpos.staffpos"))),
      roles(add("refbooks.roles", QStringLiteral("select id, s_name, s_caption, d_begin, d_end, b_active from adm_role.roles"))),

      workerUsage(add("refbooks.worker_usage",
                      Lines({
                          kWorkerKeys,
                          QStringLiteral("select (select count(*) from accounts_dep.smena s where s.w_id in (select k from keys)) as cnt_s,"),
                          QStringLiteral("(select count(*) from accounts_dep.fatigue f where f.id_p = :id) as cnt_f,"),
                          QStringLiteral("(select count(*) from accounts_dep.h_tabel h where h.w_id in (select k from keys) and ") +
                              RowHasHours() + QStringLiteral(") as cnt_h"),
                      }))),
      addWorker(add("refbooks.add_worker",
                    QStringLiteral("INSERT INTO accounts_dep.person (fio, s_staffpos_hl) VALUES (:fio, :post)"))),
      changeWorker(add("refbooks.change_worker", QStringLiteral("UPDATE accounts_dep.person SET fio = :fio, s_staffpos_hl = :post "
                                                                "where accounts_dep.person.id = :id"))),
      workerCode(add("refbooks.worker_code",
                     QStringLiteral("select case when s_code ~ '^-?[0-9]{1,9}$' then s_code::integer end as k "
                                    "from cmn_contractor.person where id = :id"))),
      // the time-sheet rows his deleted entries left empty go with him
      deleteWorkerRows(add("refbooks.delete_worker_rows",
                           kWorkerKeys + QStringLiteral(" delete from accounts_dep.h_tabel h where h.w_id in (select k from keys)"))),
      deleteWorker(add("refbooks.delete_worker", QStringLiteral("delete from accounts_dep.person where id = :id"))),

      productEntries(add("refbooks.product_entries",
                         QStringLiteral("select count(*) as cnt from accounts_dep.smena s where s.i_id =:id_ii and s.\"data\">=:dt"))),
      productOperations(add("refbooks.product_operations",
                            QStringLiteral("select count(*) as cnt from accounts_dep.oper o where o.i_id =:id_ii"))),
      deleteProductOperations(add("refbooks.delete_product_operations",
                                  QStringLiteral("delete from accounts_dep.oper o where o.i_id = :id"))),
      deleteProduct(add("refbooks.delete_product", QStringLiteral("delete from cmn_gds_and_srv.gds_and_srv where id = :id"))),
      brandCount(add("refbooks.brand_count",
                     QStringLiteral("select count(*) as cnt from accounts_dep.izdel where upper(btrim(marka))=upper(:marka)"
                                    " and id<>:exclude"))),
      addProduct(add("refbooks.add_product",
                     QStringLiteral("INSERT INTO cmn_gds_and_srv.gds_and_srv(s_caption, s_description, id_msm_bs, massa, id_class_item) "
                                    "VALUES (:marka, '', 6, cast(:massa as numeric), :grp)"))),
      changeProduct(add("refbooks.change_product",
                        QStringLiteral("UPDATE cmn_gds_and_srv.gds_and_srv SET s_caption = :marka, s_description = '', id_msm_bs = 6, "
                                       "massa = cast(:massa as numeric), id_class_item = :grp where id = :id"))),
      productGroups(add("refbooks.product_groups",
                        QStringLiteral("select id_classifier, id_level, s_code, s_caption, s_description, d_excluded_date, id_parent, "
                                       "id, b_excluded from cmn_classifier.item where id_level=2 and (b_excluded=0 or id=:current) "
                                       "order by s_caption"))),

      kindNames(add("refbooks.kind_names", QStringLiteral("select vid from accounts_dep.vid_oper where id<>:exclude"))),
      addKind(add("refbooks.add_kind", QStringLiteral("insert into accounts_dep.vid_oper(vid) values (:vid) returning id"))),
      renameKind(add("refbooks.rename_kind", QStringLiteral("update accounts_dep.vid_oper set vid=:vid where id=:id"))),
      deleteUnusedKind(add("refbooks.delete_unused_kind",
                           DeleteUnless("accounts_dep.vid_oper", "exists (select 1 from accounts_dep.oper where vid=:id)"))),
      kindExists(add("refbooks.kind_exists", CountById("accounts_dep.vid_oper"))),

      operCount(add("refbooks.oper_count",
                    QStringLiteral("select count(ID) as cnt from accounts_dep.OPER where vid=:vid and naimen=:naimen and i_id=:i_id "
                                   "and id<>:exclude"))),
      addOperation(add("refbooks.add_operation",
                       QStringLiteral("insert into accounts_dep.oper(vid, naimen, i_id, cena_new) values (:vid, :naimen, :i_id, 0)"
                                      " returning id"))),
      addFirstNorm(add("refbooks.add_first_norm",
                       QStringLiteral("insert into accounts_dep.norm(o_id, norma, price, prize) values (:o_id, 0, 0, 0)"))),
      changeOperation(add("refbooks.change_operation",
                          QStringLiteral("update accounts_dep.oper set vid=:vid, naimen=:naimen, i_id=:i_id where id=:id"))),
      deleteUnusedOperation(add("refbooks.delete_unused_operation",
                                DeleteUnless("accounts_dep.oper", "exists (select 1 from accounts_dep.smena where o_id=:id)"))),
      operationExists(add("refbooks.operation_exists", CountById("accounts_dep.oper"))),
      priceListExport(add("refbooks.price_list_export",
                          Lines({
                              QStringLiteral("select izdel.MARKA, vid_oper.VID, oper.NAIMEN,"),
                              db::NaimenCase() + QStringLiteral(" as nmn,"),
                              QStringLiteral("oper.CENA_new as cena, oper.id, oper.i_id, oper.VID as oper_vid"),
                              QStringLiteral("from accounts_dep.OPER,accounts_dep.IZDEL,accounts_dep.VID_OPER"),
                              QStringLiteral("where OPER.i_id=IZDEL.id and oper.vid=vid_oper.id"),
                              QStringLiteral("order by izdel.marka, vid_oper.vid, oper.naimen"),
                          }))),

      normRows(add("refbooks.norm_rows",
                   QStringLiteral("select n.id, n.norma, n.price, n.prize, n.d_from from accounts_dep.norm n where n.o_id=:o_id and ") +
                       TierInForce(QStringLiteral("n"), QStringLiteral(":d::date")) + QStringLiteral(" order by n.norma, n.id"))),
      setNorma(add("refbooks.set_norma", SetNorm("norma"))),
      setPrice(add("refbooks.set_price", SetNorm("price"))),
      setPrize(add("refbooks.set_prize", SetNorm("prize"))),
      addNorm(add("refbooks.add_norm",
                  QStringLiteral("insert into accounts_dep.norm(o_id, norma, price, prize, d_from) "
                                 "values (:o_id, :norma, :price, :prize, :d_from::date) returning id"))),
      // the operation's row serialises deletions of its norms, so two users cannot remove the last two
      lockOperation(add("refbooks.lock_operation", QStringLiteral("select id from accounts_dep.oper where id=:o_id for update"))),
      // never the last tier of its set: the set of its date stays priced
      deleteNorm(add("refbooks.delete_norm",
                     QStringLiteral("delete from accounts_dep.norm n where n.id=:id"
                                    " and (select count(*) from accounts_dep.norm m where m.o_id=:o_id"
                                    " and m.d_from is not distinct from n.d_from) > 1"))),

      tierOn(add("refbooks.tier_on",
                 QStringLiteral("select n.d_from, min(n.price)::numeric as price, count(*) as cnt from accounts_dep.norm n "
                                "where n.o_id=:o_id and ") + TierInForce(QStringLiteral("n"), QStringLiteral(":d::date")) +
                     QStringLiteral(" group by n.d_from"))),
      tierPrices(add("refbooks.tier_prices",
                     QStringLiteral("select n.o_id, n.d_from, min(n.price)::numeric as price from accounts_dep.norm n "
                                    "group by n.o_id, n.d_from order by n.o_id, n.d_from nulls first"))),
      tierHistory(add("refbooks.tier_history",
                      QStringLiteral("select n.id, n.d_from, n.norma, n.price::numeric as price, n.prize, "
                                     "coalesce(to_char(n.d_from, 'DD.MM.YYYY'), 'с начала') as s_from, "
                                     "(n.d_from is not distinct from accounts_dep.norm_from(n.o_id, :d::date))::integer as in_force "
                                     "from accounts_dep.norm n where n.o_id=:o_id order by n.d_from nulls first, n.norma, n.id"))),
      hasTierDates(add("refbooks.has_tier_dates",
                       QStringLiteral("select count(*) as n from pg_attribute a join pg_class c on c.oid=a.attrelid "
                                      "join pg_namespace s on s.oid=c.relnamespace where s.nspname='accounts_dep' and "
                                      "c.relname='norm' and a.attname='d_from' and not a.attisdropped"))),
      // the earliest closed month from the month :y, :m on
      monthClosed(add("refbooks.month_closed",
                      QStringLiteral("select i_year, i_mnth from accounts_dep.month_lock where i_year*100+i_mnth >= :y::integer*100+:m::integer "
                                     "order by i_year, i_mnth limit 1"))),
      revisionOperations(add("refbooks.revision_operations",
                             QStringLiteral("select o.id, z.marka, v.vid, o.naimen from accounts_dep.oper o "
                                            "join accounts_dep.izdel z on z.id=o.i_id join accounts_dep.vid_oper v on v.id=o.vid "
                                            "where o.id = any(:ops::integer[]) order by o.id for update of o"))),
      dropTierSet(add("refbooks.drop_tier_set",
                      QStringLiteral("delete from accounts_dep.norm where o_id=:o_id and d_from=:d::date"))),
      addDatedNorm(add("refbooks.add_dated_norm",
                       QStringLiteral("insert into accounts_dep.norm(o_id, norma, price, prize, d_from) "
                                      "values (:o_id, :norma::integer, :price::numeric, :prize::integer, :d::date)"))),
      // a worker is his person by id, or an ERP person by his code, as the journal joins him
      whatIfEntries(add("refbooks.what_if_entries",
                        Lines({QStringLiteral("select s.id, s.data, s.smena, s.w_id::bigint as w_id, s.o_id, s.kol_vo::text as kol_vo, s.brak,"),
                               QStringLiteral("s.cena::numeric::text as cena, ") + db::EntryMoney(QStringLiteral("s")) +
                                   QStringLiteral("::text as amount,"),
                               QStringLiteral("coalesce((select p.fio from accounts_dep.person p where p.id=s.w_id),"),
                               QStringLiteral("  (select p.s_caption from cmn_contractor.person p where p.id=s.w_id or p.s_code::t_id=s.w_id"),
                               QStringLiteral("   order by (p.id=s.w_id) desc, p.id limit 1), s.w_id::text) as fio,"),
                               QStringLiteral("g.id_class_item::bigint as grp, coalesce(i.s_caption, '') as grp_name"),
                               QStringLiteral("from accounts_dep.smena s"),
                               QStringLiteral("left join cmn_gds_and_srv.gds_and_srv g on g.id=s.i_id"),
                               QStringLiteral("left join cmn_classifier.item i on i.id=g.id_class_item"),
                               QStringLiteral("where s.data>=:first::date and s.data<:next::date and s.o_id = any(:ops::integer[])"),
                               QStringLiteral("order by s.data, s.smena, s.id")}))),

      groups(add("refbooks.groups",
                 QStringLiteral("select *, case when b_excluded=1  then 'V' else '' end as s_excl from cmn_classifier.item "
                                "where id_level=2 order by s_caption"))),
      groupUsage(add("refbooks.group_usage",
                     Lines({
                         QStringLiteral("select (select count(gds.*) cnt_gds from cmn_gds_and_srv.gds_and_srv gds "
                                        "where gds.id_class_item = :id_nom3) as cnt_gds,"),
                         QStringLiteral("(select count(f.*) cnt_f from accounts_dep.fatigue f where f.id_nom = :id_nom1) as cnt_f,"),
                         QStringLiteral("(select count(s.*) cnt_s from accounts_dep.smena s,cmn_gds_and_srv.gds_and_srv gds "
                                        "where gds.id = s.i_id and gds.id_class_item = :id_nom2) as cnt_s"),
                     }))),
      addGroup(add("refbooks.add_group",
                   QStringLiteral("INSERT INTO cmn_classifier.item(s_caption, b_excluded, id_level) VALUES (:name, :excl, 2)"))),
      changeGroup(add("refbooks.change_group",
                      QStringLiteral("UPDATE cmn_classifier.item SET s_caption = :name, b_excluded = :excl where id = :id"))),
      deleteUnusedGroup(add("refbooks.delete_unused_group",
                            DeleteUnless("cmn_classifier.item",
                                         "exists (select 1 from cmn_gds_and_srv.gds_and_srv gds where gds.id_class_item = :id)"
                                         " or exists (select 1 from accounts_dep.fatigue f where f.id_nom = :id)"))),
      groupExists(add("refbooks.group_exists", CountById("cmn_classifier.item"))) {}

// Picks the rows of the set in force on the day: the latest dated set starting on or before it,
// else the undated set. Take sets undated, from 01.02 and from 01.05. For 15.03 the max is 01.02,
// so only that set's rows match. For 10.01 no dated set qualifies, the max is null, and "is not
// distinct from" then matches the undated rows. An operation with only later dated sets and no
// undated one matches nothing.
QString TierInForce(const QString& alias, const QString& dateExpr) {
    // Undated rows never pass "tf.d_from<=day", since a comparison with null is not true, and max
    // ignores them anyway. Plain "=" would miss the undated set, because null = null is not true;
    // that is why "is not distinct from" is used. alias must name the outer norm row whose o_id
    // the subquery correlates with.
    return QStringLiteral("%1.d_from is not distinct from (select max(tf.d_from) from accounts_dep.norm tf "
                          "where tf.o_id=%1.o_id and tf.d_from<=%2)")
        .arg(alias, dateExpr);
}

// Every caller shares one Statements built on first use. Its statement texts are assembled once,
// not per call, and the reference stays valid for the rest of the program.
const Statements& Sql() {
    // A function-local static is initialised once even when several threads call Sql() first at
    // the same time. It is destroyed at program exit.
    static const Statements statements;
    return statements;
}

}  // namespace refbooks
