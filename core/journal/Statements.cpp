#include "core/journal/Statements.h"
#include "db/Entries.h"

#include <QStringList>

namespace journal {

namespace {
QString View(int smena) {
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
    return lines.join(QLatin1Char('\n'));
}
}  // namespace

Statements::Statements()
    : view1(add("journal.view_1", View(1))),
      view2(add("journal.view_2", View(2))),
      view3(add("journal.view_3", View(3))),
      view4(add("journal.view_4", View(4))) {}

const Statements& Sql() {
    static const Statements statements;
    return statements;
}

}  // namespace journal
