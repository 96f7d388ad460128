#include "core/reports/Statements.h"
#include "db/Entries.h"
#include "db/ReservedCodes.h"

#include <QStringList>

namespace reports {

namespace {
QString Lines(const QStringList& lines) { return lines.join(QLatin1Char('\n')); }

// The entry's worker in cmn_contractor.person: entries keep the person's code. A code that is not
// a number (an ERP may hold such) matches no entry instead of failing the whole report. %1: the
// entries' alias.
const QString kPersonOfEntry = QStringLiteral("%1.w_id=") + db::PersonCodeId(QStringLiteral("person.s_code"));

// Piecework money of a group of entries.
const QString kMoney = QStringLiteral("sum(%1)").arg(db::EntryMoney(QStringLiteral("smena")));

const QString kMaintenance = db::CodeTest(QStringLiteral("f.id_o"), db::kMaintenanceKinds);
const QString kAverage = db::CodeTest(QStringLiteral("f.id_o"), {db::kAveragePiecework});

// A sub-select over the hour records of the period bracketed by data<even-1> and data<even>.
QString HourSum(const QString& column, const QString& what, int even, const QString& condition,
                const QString& type = QStringLiteral("numeric(10,2)")) {
    return QStringLiteral("(select coalesce(sum(%1),0)::%2 %3 from accounts_dep.fatigue f where f.d_date<:data%4 and "
                          "f.d_date>=:data%5 and %6)")
        .arg(what, type, column, QString::number(even), QString::number(even - 1), condition);
}

// One row per worker, nomenclature, operation kind, product kind and colour; the worker's hour
// money per nomenclature group (maintenance work of the first kind and average piecework) and in all. The hour records of the period (data1,
// data2) are summed once per worker and group and once per worker, and joined, instead of three
// sub-selects on every row; the entries of the period are bracketed by data3 and data4. Sorted by the
// worker and the nomenclature first, then fully, so that the same data always prints the same way;
// the worker's id keeps two workers of one name apart.
// The entries are first summed per worker, product, operation and colour on their integer keys (exact
// sums, so the figures are the same), and the names are joined to those few rows; the hour money is
// joined to the finished rows, one per worker and group, instead of riding through the sort.
QString Workers() {
    const QString period = QStringLiteral("from accounts_dep.fatigue f where f.d_date<:data2 and f.d_date>=:data1");
    return Lines({
        QStringLiteral("select r.fio, r.w_id, r.kolvo, r.vid, r.summa, r.nom, r.id_nom, r.naimen, r.color,"),
        QStringLiteral("coalesce(fg.f_sum7,0)::numeric(10,2) f_sum7, coalesce(fg.f_sum8,0)::numeric(10,2) f_sum8, "
                       "coalesce(fw.f_sum78,0)::numeric(10,2) f_sum78"),
        QStringLiteral("from (select person.s_caption fio, e.w_id, sum(e.kolvo)::numeric(10,2) as kolvo, vid_oper.vid, "
                       "sum(e.summa)::numeric(10,2) as summa, izdel.nom, izdel.id_nom, oper.naimen, e.color"),
        QStringLiteral("  from cmn_contractor.person person, accounts_dep.vid_oper, accounts_dep.oper,"),
        QStringLiteral("  (select e.w_id, e.i_id, e.o_id, e.color, sum(e.kol_vo-e.brak) as kolvo, sum(%1) as summa "
                       "from accounts_dep.smena e")
            .arg(db::EntryMoney(QStringLiteral("e"))),
        QStringLiteral("    where e.data<:data4 and e.data>=:data3 group by e.w_id, e.i_id, e.o_id, e.color) e "
                       "join accounts_dep.izdel on izdel.id=e.i_id"),
        QStringLiteral("  where ") + kPersonOfEntry.arg(QStringLiteral("e")) + QStringLiteral(" and vid_oper.id=oper.vid and oper.id=e.o_id"),
        // grouped in the order of the rows, so that the final sort finds them in order
        QStringLiteral("  group by fio, e.w_id, izdel.nom, izdel.id_nom, oper.naimen, vid_oper.vid, e.color) r"),
        QStringLiteral("left join (select f.id_p, f.id_nom, sum(f.cnt*f.price) filter (where %1) f_sum7, "
                       "sum(f.cnt*f.price) filter (where %2) f_sum8")
            .arg(db::CodeTest(QStringLiteral("f.id_o"), {db::kMaintenanceWork}), kAverage),
        QStringLiteral("  ") + period + QStringLiteral(" group by f.id_p, f.id_nom) fg on fg.id_p=r.w_id and fg.id_nom=r.id_nom"),
        QStringLiteral("left join (select f.id_p, sum(f.cnt*f.price) f_sum78 ") + period +
            QStringLiteral(" group by f.id_p) fw on fw.id_p=r.w_id"),
        QStringLiteral("order by r.fio, r.w_id, r.nom, r.id_nom, r.naimen, r.vid, r.color"),
    });
}

// One row per worker, product, operation kind, product kind and colour: money and hours of the entries
// of the period (data1, data2). The entries are first summed per worker, product, operation and colour
// on their integer keys, each entry's money computed once (the sub-select's offset 0 keeps it from being
// inlined twice); the sums are exact, so the rows' figures are the same. An entry without a bonus (the
// program writes 0) adds 0 to the bonus sum without the decimal division. The names are joined to those
// rows. The worker's hour records come from WorkerHours, one row per worker, and are added to the rows
// after reading: joined here, they repeated eight figures on each of the worker's rows.
QString WorkersDetail() {
    return Lines({
        QStringLiteral("select r.fio, r.w_id, r.marka, r.vid, r.naimen, r.sum_time, r.kolvo, r.brk, r.summa, r.color, r.s_prize"),
        QStringLiteral("from (select person.s_caption fio, e.w_id, izdel.marka, vid_oper.vid, oper.naimen, "
                       "sum(e.sum_time)::bigint as sum_time, sum(e.kolvo)::numeric(10,2) as kolvo, sum(e.brk)::bigint as brk, "
                       "sum(e.summa)::numeric(10,2) as summa, e.color, sum(e.s_prize)::numeric(10,2) as s_prize"),
        QStringLiteral("  from cmn_contractor.person person,accounts_dep.izdel,accounts_dep.oper,accounts_dep.vid_oper,"),
        QStringLiteral("  (select e.w_id, e.i_id, e.o_id, e.color, sum(e.time) as sum_time, sum(e.kol_vo) as kolvo, sum(e.brak) as brk, "
                       "sum(e.money) as summa, sum(case when e.prize=0 then 0 else e.prize::numeric*e.money/100 end) as s_prize"),
        QStringLiteral("    from (select e.w_id, e.i_id, e.o_id, e.color, e.time, e.kol_vo, e.brak, e.prize, %1 as money "
                       "from accounts_dep.smena e where e.data<:data2 and e.data>=:data1 offset 0) e")
            .arg(db::EntryMoney(QStringLiteral("e"))),
        QStringLiteral("    group by e.w_id, e.i_id, e.o_id, e.color) e"),
        QStringLiteral("  where e.o_id=oper.id and ") + kPersonOfEntry.arg(QStringLiteral("e")) +
            QStringLiteral(" and e.i_id=izdel.id and oper.vid=vid_oper.id"),
        QStringLiteral("  group by fio, e.w_id, izdel.marka, vid_oper.vid, oper.naimen, e.color) r"),
        QStringLiteral("order by r.fio, r.w_id, r.marka, r.vid, r.naimen, r.color"),
    });
}

// A worker's hour records of the period (data1, data2) by kind and day or night: money and hours, one
// row per worker (id_p) who has any.
QString WorkerHours() {
    const QString day = QStringLiteral(" and f.i_night=0"), night = QStringLiteral(" and f.i_night=1");
    const QString& average = kAverage;
    const struct {
        const char* column;
        const char* what;
        QString condition;
    } hours[] = {
        {"f_sum7", "f.cnt*f.price", kMaintenance + day},  {"f_sum7_n", "f.cnt*f.price", kMaintenance + night},
        {"f_sum8", "f.cnt*f.price", average + day},       {"f_sum8_n", "f.cnt*f.price", average + night},
        {"f_sum7h", "f.cnt", kMaintenance + day},         {"f_sum7h_n", "f.cnt", kMaintenance + night},
        {"f_sum8h", "f.cnt", average + day},              {"f_sum8h_n", "f.cnt", average + night},
    };
    QStringList columns;
    for (const auto& h : hours)
        columns << QStringLiteral("coalesce(sum(%1) filter (where %2),0)::numeric(10,2) %3")
                       .arg(QString::fromLatin1(h.what), h.condition, QString::fromLatin1(h.column));
    return Lines({
        QStringLiteral("select f.id_p, ") + columns.join(QStringLiteral(", ")),
        QStringLiteral("from accounts_dep.fatigue f where f.d_date<:data2 and f.d_date>=:data1 group by f.id_p"),
    });
}

// A pay entry (a team helper's share, a helper's, painting operator's or hanging pay): money, no output.
const QString kNotPay = QStringLiteral("not ") + db::CodeTest(QStringLiteral("smena.o_id"), db::kPayOperations);

// Good pieces and boxes per nomenclature name, colour, product kind and operation kind; pay entries
// make no pieces and are left out.
QString Products() {
    return Lines({
        QStringLiteral("select sum(smena.kol_vo-smena.brak)::numeric as kolvo, vid_oper.vid, izdel.nom, oper.naimen, smena.color, "
                       "round((izdel.massa*sum(smena.kol_vo-smena.brak))::numeric,2) as mass"),
        QStringLiteral("from accounts_dep.smena,accounts_dep.izdel,accounts_dep.vid_oper, accounts_dep.oper"),
        QStringLiteral("where izdel.id=smena.i_id and vid_oper.id=oper.vid and ") + kNotPay,
        QStringLiteral("and oper.id=smena.o_id and smena.data<:data2 and smena.data>=:data1"),
        QStringLiteral("group by izdel.nom, smena.color, oper.naimen, vid_oper.vid, izdel.massa"),
        QStringLiteral("order by izdel.nom, oper.naimen, vid_oper.vid, smena.color, izdel.massa"),
    });
}

// All pieces (defects included), defects, boxes of all pieces and the money of the good ones per
// product name, operation kind, product kind and colour. A pay entry (a team helper's share, a helper's,
// painting operator's or hanging pay) makes no pieces: it counts 0 pieces, defects and boxes, and its
// money stays with the product it was paid for, on the line of its own operation kind.
QString ProductsDetail() {
    const QString output = QStringLiteral("case when %1 then 0 else smena.%2 end")
                               .arg(db::CodeTest(QStringLiteral("smena.o_id"), db::kPayOperations));
    // The entries are first summed per product, operation and colour on their integer keys, so that only
    // those few rows are sorted by the names (sorting every entry by its names grew faster than the
    // entries did); the sums are exact, so the figures are the same.
    return Lines({
        QStringLiteral("select izdel.marka, vid_oper.vid vid, oper.naimen, izdel.nom, sum(e.kolvo)::numeric as kolvo, "
                       "sum(e.brk)::bigint as brk, sum(e.summa) as summa, e.color, "
                       "round((izdel.massa*sum(e.kolvo))::numeric,2) as mass"),
        QStringLiteral("from accounts_dep.izdel,accounts_dep.oper,accounts_dep.vid_oper,"),
        QStringLiteral("  (select smena.i_id, smena.o_id, smena.color, sum(%1) as kolvo, sum(%2) as brk, ")
                .arg(output.arg(QStringLiteral("kol_vo")), output.arg(QStringLiteral("brak"))) +
            kMoney + QStringLiteral(" as summa"),
        QStringLiteral("   from accounts_dep.smena where smena.data<:data2 and smena.data>=:data1 "
                       "group by smena.i_id, smena.o_id, smena.color) e"),
        QStringLiteral("where e.o_id=oper.id and e.i_id=izdel.id and oper.vid=vid_oper.id"),
        QStringLiteral("group by izdel.nom, izdel.marka, vid_oper.vid, oper.naimen, e.color, izdel.massa"),
        QStringLiteral("order by izdel.nom, izdel.marka, vid_oper.vid, oper.naimen, e.color, izdel.massa"),
    });
}

QString HourTotals() {
    // wide enough for every worker's money of a long period
    const QString type = QStringLiteral("numeric(15,2)");
    return Lines({
        QStringLiteral("select ") + HourSum(QStringLiteral("f_sum7_all"), QStringLiteral("f.cnt*f.price"), 2, kMaintenance, type) +
            QLatin1Char(','),
        HourSum(QStringLiteral("f_sum8_all"), QStringLiteral("f.cnt*f.price"), 4, kAverage, type),
    });
}

QString ProductList() {
    return QStringLiteral(
               "select sum(smena.kol_vo-smena.brak)::numeric as kolvo, vid_oper.vid, izdel.nom, oper.naimen, color, "
               "izdel.massa*sum(smena.kol_vo-smena.brak) as mass\n"
               "from accounts_dep.smena,accounts_dep.izdel,accounts_dep.vid_oper, accounts_dep.oper\n"
               "where izdel.id=smena.i_id and vid_oper.id=oper.vid and ") +
           kNotPay +
           QStringLiteral(
               "\nand oper.id=smena.o_id and smena.data<:data2 and smena.data>=:data1\n"
               // pay entries make no pieces; within a name the rows come in a fixed order, so that two
               // exports of one period agree
               "group by izdel.nom,color, oper.naimen, vid_oper.vid, izdel.massa order by izdel.nom, color, oper.naimen, vid_oper.vid, izdel.massa");
}
}  // namespace

Statements::Statements()
    : workers(add("reports.workers", Workers())),
      workersDetail(add("reports.workers_detail", WorkersDetail())),
      products(add("reports.products", Products())),
      productsDetail(add("reports.products_detail", ProductsDetail())),
      workerHours(add("reports.worker_hours", WorkerHours())),
      hourTotals(add("reports.hour_totals", HourTotals())),
      productList(add("reports.product_list", ProductList())) {}

const Statements& Sql() {
    static const Statements statements;
    return statements;
}

}  // namespace reports
