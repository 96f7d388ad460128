#include "journal/Hours.h"

namespace journal {

QString HoursListSql() {
    // The operations table is not joined to the record: the list only requires that operations on
    // the pseudo-products exist, which "exists" says without multiplying every record by every
    // operation (and without the "distinct" that had to undo it).
    return QStringLiteral(
        "select vo.vid, p.fio, i.s_caption, (f.cnt*f.price) as summ, f.*, "
        "case when f.i_holiday=0 then '' else '+' end as s_holiday, "
        "case when f.i_night=0 then '' else '+' end as s_night\n"
        "from accounts_dep.fatigue f, cmn_classifier.item i, accounts_dep.person p, accounts_dep.vid_oper vo\n"
        "where f.id_nom =i.id and p.id=f.id_p and vo.id = f.id_o and f.d_date = :d_date\n"
        "and exists (select 1 from accounts_dep.oper o where o.i_id >= 7777)\n"
        "order by p.fio, f.id");
}

}  // namespace journal
