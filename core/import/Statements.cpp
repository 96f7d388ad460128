/*
 * Registers the entry import's four SQL statements under their names in a db::StatementList, and
 * Sql() hands out one shared instance. workers reads every person with trimmed code and name.
 * existing and insert take parallel array parameters and expand them row by row with unnest.
 * record calls the import history function.
 */
#include "core/import/Statements.h"

namespace entryimport {

// The insert takes p and k as text and casts them to float8 and numeric, and fills the remaining
// journal columns with fixed values.
Statements::Statements()
    : workers(add("import.workers", QStringLiteral("select id, trim(s_code) as code, trim(s_caption) as fio from cmn_contractor.person"))),
      // colour 0: an imported entry has no paint colour, as the editor saves a non-painting kind
      existing(add("import.existing",
                   QStringLiteral("select t.n from unnest(:w::integer[], :o::integer[], :i::integer[], :d::date[], "
                                  ":s::smallint[], :n::integer[]) as t(w, o, i, d, s, n) where exists (select 1 from "
                                  "accounts_dep.smena e where e.w_id=t.w and e.o_id=t.o and e.i_id=t.i and e.data=t.d "
                                  "and e.smena=t.s and e.color=0) order by t.n"))),
      insert(add("import.insert",
                 QStringLiteral("insert into accounts_dep.smena(w_id, i_id, o_id, cena, kol_vo, brak, data, smena, color, time, "
                                "vvod, ok, prize, id_doc, id_doc_item, f_gds_qty_use, id_gds_use, id_cons_use) "
                                "select t.w, t.i, t.o, t.p::float8, t.k::numeric, t.b, t.d, t.s, 0, t.h, "
                                "current_date::timestamp, 'no', 0, 0, 0, 0, 0, 0 from unnest(:w::integer[], :i::integer[], "
                                ":o::integer[], :p::text[], :k::text[], :b::smallint[], :d::date[], :s::smallint[], "
                                ":h::integer[]) as t(w, i, o, p, k, b, d, s, h)"))),
      record(add("import.record", QStringLiteral("select accounts_dep.log_import(:file::text, :rows::integer) as id"))) {}

// A function-local static is constructed once, on the first call, and the language makes that
// initialization thread-safe.
const Statements& Sql() {
    static const Statements statements;
    return statements;
}

}  // namespace entryimport
