#include "core/timesheets/GroupSheets.h"
#include "core/timesheets/GroupedRows.h"
#include "db/Dataset.h"
#include "core/excel/ExcelBridge.h"

#include <QStringList>

namespace timesheets {

namespace {

// The 31 day sums as the sheets write them: sum(<tab>h.dN<tab>) as<tab>dN<tab>, joined by ",<tab>".
QString DaySums() {
    QStringList parts;
    for (int d = 1; d <= 31; ++d) parts << QStringLiteral("sum(\th.d%1\t) as\td%1\t").arg(d);
    return parts.join(QStringLiteral(",\t"));
}

// One part of the salary statement's union: the money of one view per worker, group and day.
QStringList SalaryPart(const QString& view, const QString& alias, const QString& groupTest, const QString& personTest,
                       const QString& nextParam, const QString& firstParam) {
    const QString in = QStringLiteral("    ");
    return {in + QStringLiteral("SELECT p.fio, p.id as id_p,"),
            in + QStringLiteral("i.s_caption,"),
            in + QStringLiteral("i.id,"),
            in + QStringLiteral("sum(%1.f_sum)::numeric(15,2) AS sum,").arg(alias),
            in + QStringLiteral("%1.d_date").arg(alias),
            in + QStringLiteral("FROM accounts_dep.%1 %2,").arg(view, alias),
            in + QStringLiteral("cmn_classifier.item i,"),
            in + QStringLiteral("accounts_dep.person p"),
            in + QStringLiteral("WHERE %1 AND %2 and %3.d_date<:%4 and %3.d_date>=:%5 ")
                     .arg(groupTest, personTest, alias, nextParam, firstParam),
            in + QStringLiteral("GROUP BY i.id, i.s_caption, p.id, p.fio, %1.d_date").arg(alias)};
}

// A row's field as the grid shows it (empty for null).
QString Text(const db::Dataset& q, int recNo, const QString& field) { return q.fieldAt(recNo, field).displayText(); }

void Report(const ExportProgress& progress, int done, int total) {
    if (progress) progress(done, total);
}

const excel::CellFlags kTitle{true, true, true};    // text, fitted, bold
const excel::CellFlags kName{true, true, false};    // text, fitted
const excel::CellFlags kNumber{false, true, false};  // as typed, fitted
const excel::CellFlags kBoldNumber{false, true, true};   // as typed, fitted, bold

struct Sheet {
    excel::ExcelRef& xl;
    void put(int column, int row, const QString& text, const excel::CellFlags& f) const {
        excel::ExcelWriteCell(1, column, row, text, f.asText, f.fitColumn, f.bold, xl);
    }
};

// The rows of a group sheet from row 3 on: per group its heading, its rows (writeRow: sheet row,
// record) and "ИТОГО:" with its figures (writeSums); last "ИТОГО:" with the grand totals.
void WriteGroups(const Sheet& sheet, const db::Dataset& rows, const GroupedRows& grouped, const ExportProgress& progress,
                 const std::function<void(int row, int recNo)>& writeRow,
                 const std::function<void(int row, const std::vector<db::Decimal>& sums)>& writeSums) {
    const int total = rows.isOpen() ? rows.recordCount() : 0;
    Report(progress, 0, total);
    int row = 3, done = 0;
    for (const RowGroup& group : grouped.groups) {
        sheet.put(1, row++, group.title, kTitle);
        for (const int r : group.recNos) {
            writeRow(row++, r);
            Report(progress, ++done, total);
        }
        sheet.put(2, row, QStringLiteral("ИТОГО:"), kTitle);
        writeSums(row++, group.sums);
    }
    sheet.put(1, row, QStringLiteral("ИТОГО:"), kTitle);
    writeSums(row, grouped.totals);
}

}  // namespace

QString SalarySheetSql() {
    // The two parts are one derived table: the union stands in parentheses before its alias. Without
    // them the server refuses the statement (a syntax error at the first part's SELECT). Both parts are
    // kept whole (UNION ALL): a worker's hour money and piecework money of one day and group are two
    // earnings even when the amounts are equal. Rows are per worker, not per name.
    QStringList lines;
    lines << QStringLiteral("select slct.fio, slct.s_caption s_nom, slct.id id_nom, sum(slct.sum)::numeric(15,2) sum_all, "
                            "(sum(slct.sum)/1.2)::numeric(15,2) sum_all_12 from ")
          << QStringLiteral("(");
    lines << SalaryPart(QStringLiteral("v_nom_f"), QStringLiteral("nf"), QStringLiteral("i.id = nf.id_nom"),
                        QStringLiteral("p.id::numeric = nf.id_p::numeric"), QStringLiteral("data2"), QStringLiteral("data1"));
    lines << QStringLiteral("UNION ALL");
    lines << SalaryPart(QStringLiteral("v_nom_s"), QStringLiteral("ns"), QStringLiteral("i.id::numeric = ns.id_nom::numeric"),
                        QStringLiteral("p.id = ns.id_p"), QStringLiteral("data4"), QStringLiteral("data3"));
    lines << QStringLiteral(") slct  group by slct.fio, slct.id_p, slct.s_caption, slct.id order by slct.s_caption, slct.fio;");
    return lines.join(QLatin1Char('\n'));
}

void BindSalarySheet(db::Dataset& q, const SheetMonth& m) {
    q.setParam(QStringLiteral("data1"), m.first());
    q.setParam(QStringLiteral("data3"), m.first());
    q.setParam(QStringLiteral("data2"), m.next());
    q.setParam(QStringLiteral("data4"), m.next());
}

QString GroupSheetSql(int kind) {
    const bool maintenance = kind == kGroupsMaintenance;
    // the month's hours and money count 7777 and 7782; the rows also list 7783 with their day values
    const QString f = maintenance ? QStringLiteral("(f.id_o=7777 or f.id_o=7782)") : QStringLiteral("f.id_o=7778");
    const QString f3 = maintenance ? QStringLiteral("(f3.id_o=7777 or f3.id_o=7782)") : QStringLiteral("f3.id_o=7778");
    const QString rows = maintenance ? QStringLiteral("(i_type=7777 or i_type=7782 or i_type=7783)") : QStringLiteral("i_type=7778");
    const QStringList lines{
        QString(),
        QStringLiteral("select distinct Trim(i.s_caption) as s_nom, Trim(p.s_caption) as fio, h.id_nom, "),
        QStringLiteral("case when h.i_night=0 then 'дн.' else 'ноч.' end as s_night, h.i_night,"),
        QStringLiteral("(select sum(f.cnt) from accounts_dep.fatigue f where f.d_date<:d_date1 and f.d_date>=:d_date2 and "
                       "f.id_p=p.id and %1 and f.i_night=h.i_night and f.id_nom=h.id_nom) i_time,").arg(f),
        QStringLiteral("(select sum(f.cnt*f.price)::numeric(10,2) from accounts_dep.fatigue f where f.d_date<:d_date3 and "
                       "f.d_date>=:d_date4 and f.id_p=p.id and %1 and f.i_night=h.i_night and f.id_nom=h.id_nom) f_price,").arg(f),
        QStringLiteral("(select case when coalesce(sum(f.cnt),0)::numeric(10,2)=0 then 0 else "
                       "coalesce(sum((f.cnt*f.price))/sum(f.cnt),0)::numeric(10,2) end "),
        QStringLiteral("from accounts_dep.fatigue f where f.d_date<:d_date5 and f.d_date>=:d_date6 and f.id_p=p.id and %1 and "
                       "f.i_night=h.i_night) average_price,").arg(f),
        QStringLiteral("(select sum(coalesce(f3.cnt*f3.price,0))::numeric(10,2) from accounts_dep.fatigue f3 where "
                       "f3.d_date<:d_date7 and f3.d_date>=:d_date8 and f3.id_nom=h.id_nom and %1) f_price_nom,").arg(f3),
        DaySums() + QStringLiteral(", p.id, h.i_type\t"),
        QStringLiteral("from  cmn_contractor.person p, accounts_dep.h_tabel h, cmn_classifier.item i"),
        QStringLiteral("where h.year=:i_year and h.month=:i_month and h.w_id=p.id and %1 and h.id_nom=i.id").arg(rows),
        QStringLiteral("group by p.id, p.s_caption, h.i_type, h.i_night, h.id_nom, i.s_caption"),
        QStringLiteral("order by s_nom, fio"),
    };
    return lines.join(QLatin1Char('\n'));
}

void BindGroupSheet(db::Dataset& q, const SheetMonth& m) {
    q.setParam(QStringLiteral("i_month"), m.month);
    q.setParam(QStringLiteral("i_year"), m.year);
    for (int i = 1; i <= 8; ++i)
        q.setParam(QStringLiteral("d_date%1").arg(i), i % 2 == 0 ? m.first() : m.next());
}

QString GroupSheetHeading(int kind) {
    return kind == kGroupsMaintenance ? QStringLiteral("ХОЗ. РАБОТЫ") : QStringLiteral("СР. СДЕЛЬНАЯ");
}

void ExportSalarySheet(db::Connection& conn, const SheetMonth& m, excel::ExcelRef& xl, const ExportProgress& progress) {
    db::Dataset q(conn);
    q.setSql(SalarySheetSql());
    BindSalarySheet(q, m);
    q.open();
    return WriteSalarySheet(q, m, xl, progress);
}

void WriteSalarySheet(const db::Dataset& rows, const SheetMonth& m, excel::ExcelRef& xl, const ExportProgress& progress) {
    excel::ExcelOpen(xl, QStringLiteral("Общий табель ЗП"));
    excel::ExcelVisible(0, xl);
    const Sheet sheet{xl};

    sheet.put(1, 1, m.title(), kTitle);
    sheet.put(1, 2, QStringLiteral("Общая ЗП"), kTitle);
    sheet.put(2, 2, QStringLiteral("Фамилия И.О."), kTitle);
    sheet.put(3, 2, QStringLiteral("Сумма (р.)"), kTitle);
    sheet.put(4, 2, QStringLiteral("Сумма без РК (р.)"), kTitle);

    // sums in kopecks: a total of many amounts is exact and written in the general number form
    const GroupedRows grouped = GroupRows(rows, {QStringLiteral("id_nom"), QStringLiteral("s_nom"), true,
                                                 {{QStringLiteral("sum_all")}, {QStringLiteral("sum_all_12")}}, {}});
    WriteGroups(sheet, rows, grouped, progress, [&](int row, int r) {
        sheet.put(2, row, Text(rows, r, QStringLiteral("fio")).trimmed(), kName);
        sheet.put(3, row, Text(rows, r, QStringLiteral("sum_all")), kNumber);
        sheet.put(4, row, Text(rows, r, QStringLiteral("sum_all_12")), kNumber);
    }, [&](int row, const std::vector<db::Decimal>& sums) {
        sheet.put(3, row, sums[0].general(), kBoldNumber);
        sheet.put(4, row, sums[1].general(), kBoldNumber);
    });

    excel::ExcelVisible(1, xl);
}

void ExportGroupSheet(db::Connection& conn, int kind, const SheetMonth& m, excel::ExcelRef& xl, const ExportProgress& progress) {
    db::Dataset q(conn);
    q.setSql(GroupSheetSql(kind));
    BindGroupSheet(q, m);
    q.open();
    return WriteGroupSheet(q, kind, m, xl, progress);
}

void WriteGroupSheet(const db::Dataset& rows, int kind, const SheetMonth& m, excel::ExcelRef& xl, const ExportProgress& progress) {
    const QString base = kind == kGroupsMaintenance ? QStringLiteral("Табель по ном. гр. хоз. работы")
                                                    : QStringLiteral("Табель по ном. гр. ср. сдельная");
    excel::ExcelOpen(xl, base);
    excel::ExcelVisible(0, xl);
    const Sheet sheet{xl};

    sheet.put(1, 1, m.title(), kTitle);
    sheet.put(1, 2, GroupSheetHeading(kind), kTitle);
    sheet.put(2, 2, QStringLiteral("Фамилия И.О."), kTitle);
    for (int d = 1; d <= 31; ++d) sheet.put(d + 3, 2, QString::number(d), kBoldNumber);
    sheet.put(35, 2, QStringLiteral("Итого (ч.)"), kTitle);
    sheet.put(36, 2, QStringLiteral("Итого (р.)"), kTitle);
    sheet.put(37, 2, QStringLiteral("Час (р.)"), kTitle);

    // a group's total is its month money (f_price_nom, the same on each of its rows); the grand
    // total sums them in kopecks
    const GroupedRows grouped = GroupRows(rows, {QStringLiteral("id_nom"), QStringLiteral("s_nom"), true,
                                                 {{QStringLiteral("f_price_nom"), SumRule::GroupValue}}, {}});
    WriteGroups(sheet, rows, grouped, progress, [&](int row, int r) {
        sheet.put(2, row, Text(rows, r, QStringLiteral("fio")).trimmed(), kName);
        sheet.put(3, row, Text(rows, r, QStringLiteral("s_night")), kName);
        for (int d = 1; d <= 31; ++d) sheet.put(d + 3, row, Text(rows, r, QStringLiteral("d%1").arg(d)), kNumber);
        sheet.put(35, row, Text(rows, r, QStringLiteral("i_time")), kNumber);
        sheet.put(36, row, Text(rows, r, QStringLiteral("f_price")), kNumber);
        sheet.put(37, row, Text(rows, r, QStringLiteral("average_price")), kNumber);
    }, [&](int row, const std::vector<db::Decimal>& sums) { sheet.put(36, row, sums[0].general(), kBoldNumber); });

    excel::ExcelVisible(1, xl);
}

}  // namespace timesheets
