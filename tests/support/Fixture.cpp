/*
 * Creates the reference rows the tests share over one connection, reads back their generated ids
 * by name, and builds entries and drafts that point at them. Create's inserts run in order because
 * each later one uses ids read after the earlier ones: group before product, product and kind
 * before operation, operation before its norms. addEntry and draft only use the ids Create filled
 * in, so they need a Fixture that Create returned.
 */
#include "Fixture.h"
#include "TestDb.h"
#include "db/Connection.h"
#include "db/Dataset.h"

namespace testsupport {

namespace {
// First column of the first row, as text.
QString Scalar(db::Connection& c, const QString& sql) {
    db::Dataset q(c);
    q.setSql(sql);
    q.open();
    return q.isEmpty() ? QString() : q.fieldAt(1, 0).raw().toString();
}
}  // namespace

Fixture Fixture::Create(const TestDb& db) {
    Fixture f;
    db::Connection c;  // one session for all of it: a session per statement costs more than the statements
    c.open(db.connectionString());
    c.executeDirect(QStringLiteral(
        "insert into accounts_dep.person(fio, s_staffpos_hl) values ('Иванов И.И.', 'Сварщик'), ('Петров П.П.', 'Слесарь');"
        "insert into cmn_classifier.item(s_caption, b_excluded) values ('Радиаторы', 0);"
        "insert into accounts_dep.vid_oper(vid) values ('Сварка');"));
    // The ids are found by the names just inserted, which assumes no other row shares those names
    // when Create runs.
    f.ivanov = Scalar(c, QStringLiteral("select id from accounts_dep.person where fio='Иванов И.И.'")).toInt();
    f.petrov = Scalar(c, QStringLiteral("select id from accounts_dep.person where fio='Петров П.П.'")).toInt();
    f.group = Scalar(c, QStringLiteral("select id from cmn_classifier.item where s_caption='Радиаторы'")).toInt();
    f.kind = Scalar(c, QStringLiteral("select id from accounts_dep.vid_oper where vid='Сварка'")).toInt();
    c.executeDirect(QStringLiteral("insert into cmn_gds_and_srv.gds_and_srv(s_caption, massa, id_class_item) values ('РК-500', 2, %1)")
                        .arg(f.group));
    // Read from accounts_dep.izdel by marka, although the insert went into gds_and_srv, so the id
    // is found only if that row shows up in izdel.
    f.product = Scalar(c, QStringLiteral("select id from accounts_dep.izdel where marka='РК-500'")).toInt();
    // Links the kind and the product; the operation itself is looked up by its product.
    c.executeDirect(QStringLiteral("insert into accounts_dep.oper(vid, naimen, i_id, cena_new) values (%1, 0, %2, 0)").arg(f.kind).arg(f.product));
    f.oper = Scalar(c, QStringLiteral("select id from accounts_dep.oper where i_id=%1").arg(f.product)).toInt();
    // %1 appears twice, so both norm rows belong to the same operation.
    c.executeDirect(QStringLiteral("insert into accounts_dep.norm(o_id, norma, price, prize) values (%1, 100, 1.255, 0), (%1, 200, 1.5, 5)")
                        .arg(f.oper));
    // Tests name this person by kErpPersonCode, not by kErpPersonId, so the two constants must
    // differ.
    c.executeDirect(QStringLiteral("insert into cmn_contractor.person(id, s_code, s_caption) values (%1, '%2', 'Сидоров С.С.')")
                        .arg(kErpPersonId).arg(kErpPersonCode));
    return f;
}

// Every value is spliced into the statement with arg, the date as ISO yyyy-MM-dd. Doubles use
// arg's default format, so cena 1.255 appears as 1.255. color and prize are written as 0 and vvod
// as now(). The id comes from the returning clause.
int Fixture::addEntry(const TestDb& db, int wId, const QDate& date, int smena, double kolVo, int brak, double cena,
                      int time, const QString& ok) const {
    return db.scalar(QStringLiteral(
        "insert into accounts_dep.smena(data, smena, w_id, i_id, o_id, cena, kol_vo, brak, color, time, vvod, ok, prize)"
        " values ('%1', %2, %3, %4, %5, %6, %7, %8, 0, %9, now(), '%10', 0) returning id")
        .arg(date.toString(Qt::ISODate)).arg(smena).arg(wId).arg(product).arg(oper)
        .arg(cena).arg(kolVo).arg(brak).arg(time).arg(ok)).toInt();
}

// Quantities, defects and hours are text, as an editor's fields hold them.
journal::EntryDraft Fixture::draft(int worker, const QDate& date, const QString& kolVo) const {
    journal::EntryDraft d;
    d.workerId = worker;
    d.operId = oper;
    d.productId = product;
    d.piecePrice = 10;
    d.kolVo = kolVo;
    d.brak = QStringLiteral("0");
    d.hours = QStringLiteral("8");
    d.date = date;
    return d;
}

}  // namespace testsupport
