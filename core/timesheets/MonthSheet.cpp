#include "core/timesheets/MonthSheet.h"
#include "db/Connection.h"
#include "db/Dataset.h"
#include "db/DbError.h"
#include "core/excel/ExcelBridge.h"

#include <QStringList>

namespace timesheets {

namespace {
QString Lines(const QStringList& lines) { return lines.join(QLatin1Char('\n')); }

// The 31 day sums as the sheets write them: sum(<tab>h.dN<tab>) as<tab>dN<tab>, separated by ",<tab>".
QString DaySums() {
    QStringList cols;
    for (int n = 1; n <= 31; ++n) cols << QStringLiteral("sum(\th.d%1\t) as\td%1\t").arg(n);
    return cols.join(QStringLiteral(",\t"));
}

// The three sub-selects of the hour-record sheets, for a kind test on f.
QStringList HourSheetColumns(const QString& kinds) {
    const QString tail = QStringLiteral(" and f.id_p=p.id and %1 and f.i_night=h.i_night)").arg(kinds);
    return {
        QStringLiteral("select p.s_caption fio, p.id, h.i_type, case when h.i_night=0 then 'дн.' else 'ноч.' end as s_night, h.i_night,"),
        QStringLiteral("(select sum(f.cnt) from accounts_dep.fatigue f where f.d_date<:d_date1 and f.d_date>=:d_date2") + tail +
            QStringLiteral(" i_time,"),
        QStringLiteral("(select sum(f.cnt*f.price)::numeric(10,2) from accounts_dep.fatigue f where f.d_date<:d_date3 and "
                       "f.d_date>=:d_date4") + tail + QStringLiteral(" f_price,"),
        QStringLiteral("(select case when coalesce(sum(f.cnt),0)::numeric(10,2)=0 then 0 else "
                       "coalesce(sum((f.cnt*f.price))/sum(f.cnt),0)::numeric(10,2) end "),
        QStringLiteral("from accounts_dep.fatigue f where f.d_date<:d_date5 and f.d_date>=:d_date6") + tail +
            QStringLiteral(" average_price,"),
        DaySums(),
        QStringLiteral("from  cmn_contractor.person p, accounts_dep.h_tabel h"),
    };
}

const QString kMaintenanceKinds = QStringLiteral("(f.id_o=7777 or f.id_o=7782 or f.id_o=7783)");

QString FileBase(int mode, const SheetMonth& m) {
    QString title = mode == 0 ? QStringLiteral("Табель по времени") : SheetTitle(mode);
    title.remove(QStringLiteral(" (27)"));
    return title + QLatin1Char(' ') + m.title();
}

void Put(excel::ExcelRef& xl, int column, int row, const QString& text, bool asText, bool bold) {
    excel::ExcelWriteCell(1, column, row, text, asText, true, bold, xl);
}
}  // namespace

bool IsSheetMode(int mode) {
    return mode == kPieceworkMode || mode == kMaintenanceMode || mode == kAverageMode || mode == kGeneralMode;
}

QString SheetSql(int mode) {
    switch (mode) {
    case kPieceworkMode:
        return Lines({
            QStringLiteral("select p.s_caption fio, p.id, h.i_type,"),
            QStringLiteral("(select sum(s.time) from accounts_dep.smena s where s.data<:d_date1 and s.data>=:d_date2 and "
                           "s.w_id=p.id) i_time,"),
            QStringLiteral("(select sum((s.kol_vo-s.brak)*s.cena)::numeric(10,2)from accounts_dep.smena s where "
                           "s.data<:d_date3 and s.data>=:d_date4 and s.w_id=p.id) f_price,"),
            QStringLiteral("(select case when coalesce(sum(s.time),0)::numeric(10,2)=0 then 0 else "
                           "coalesce(sum((s.kol_vo-s.brak)*s.cena)/sum(time),0)::numeric(10,2) end from accounts_dep.smena s "
                           "where s.data<:d_date5 and s.data>=:d_date6 and s.w_id=p.id) average_price,"),
            DaySums(),
            QStringLiteral("from  cmn_contractor.person p, accounts_dep.h_tabel h"),
            QStringLiteral("where h.year=:i_year and h.month=:i_month and h.w_id=p.id and i_type=0"),
            QStringLiteral("group by p.id, p.s_caption, h.i_type"),
            QStringLiteral("order by fio"),
        });
    case kMaintenanceMode:
        return Lines(HourSheetColumns(kMaintenanceKinds) +
                     QStringList{
                         QStringLiteral("where h.year=:i_year and h.month=:i_month and h.w_id=p.id and "
                                        "(i_type=7777 or i_type=7782 or i_type=7783)"),
                         QStringLiteral("group by p.id, p.s_caption, h.i_type, h.i_night"),
                         QStringLiteral("order by fio"),
                     });
    case kAverageMode:
        return Lines(HourSheetColumns(QStringLiteral("f.id_o=7778")) +
                     QStringList{
                         QStringLiteral("where h.year=:i_year and h.month=:i_month and h.w_id=p.id and i_type=7778 "),
                         QStringLiteral("group by p.id, p.s_caption, h.i_type, h.i_night"),
                         QStringLiteral("order by fio"),
                     });
    case kGeneralMode:
        return Lines({
            QStringLiteral("select p.s_caption fio, p.id,"),
            QStringLiteral("coalesce((select sum(s.time) from accounts_dep.smena s where s.data<:d_date1 and s.data>=:d_date2 and "
                           "s.w_id=p.id),0)+"),
            QStringLiteral("coalesce((select sum(f.cnt) from accounts_dep.fatigue f where f.d_date<:d_date7 and "
                           "f.d_date>=:d_date8 and f.id_p=p.id),0) i_time,"),
            QStringLiteral("coalesce((select sum((s.kol_vo-s.brak)*s.cena)::numeric(10,2)from accounts_dep.smena s where "
                           "s.data<:d_date3 and s.data>=:d_date4 and s.w_id=p.id),0)+ "),
            QStringLiteral("coalesce((select sum(f.cnt*f.price)::numeric(10,2)from accounts_dep.fatigue f where "
                           "f.d_date<:d_date5 and f.d_date>=:d_date6 and f.id_p=p.id),0) f_price,"),
            DaySums(),
            QStringLiteral("from  cmn_contractor.person p, accounts_dep.h_tabel h"),
            QStringLiteral("where h.year=:i_year and h.month=:i_month and h.w_id=p.id"),
            QStringLiteral("group by p.id, p.s_caption"),
            QStringLiteral("order by fio"),
        });
    default: throw db::UsageError(QStringLiteral("Табель: нет режима %1").arg(mode));
    }
}

QString SheetTitle(int mode) {
    switch (mode) {
    case kPieceworkMode: return QStringLiteral("Табель сделка (27)");
    case kMaintenanceMode: return QStringLiteral("Табель хоз. работы (27)");
    case kAverageMode: return QStringLiteral("Табель ср. сдельная (27)");
    case kGeneralMode: return QStringLiteral("Общий табель (27)");
    default: throw db::UsageError(QStringLiteral("Табель: нет режима %1").arg(mode));
    }
}

void BindSheet(db::Dataset& q, int mode, const SheetMonth& m) {
    q.setParam(QStringLiteral("i_month"), m.month);
    q.setParam(QStringLiteral("i_year"), m.year);
    const int pairs = mode == kGeneralMode ? 4 : 3;
    for (int i = 0; i < pairs; ++i) {
        q.setParam(QStringLiteral("d_date%1").arg(2 * i + 1), m.next());
        q.setParam(QStringLiteral("d_date%1").arg(2 * i + 2), m.first());
    }
}

QString PieceworkTotalSql() {
    return QStringLiteral("select sum((s.kol_vo-s.brak)*s.cena)::numeric(100,2) as price from accounts_dep.smena s "
                          "where s.data<:d_date1 and s.data>=:d_date2 and s.cena>0 and s.kol_vo>0");
}

QString MaintenanceTotalSql() {
    return QStringLiteral("select sum(f.cnt*f.price)::numeric(100,2) as price from accounts_dep.fatigue f where "
                          "f.d_date<:d_date1 and f.d_date>=:d_date2 and f.cnt>0 and f.price>0 and "
                          "(f.id_o=7777 or f.id_o=7782 or f.id_o=7783)");
}

QString AverageTotalSql() {
    return QStringLiteral("select sum(f.cnt*f.price)::numeric(100,2) as price from accounts_dep.fatigue f where "
                          "f.d_date<:d_date1 and f.d_date>=:d_date2 and f.cnt>0 and f.price>0 and f.id_o=7778");
}

QString AllTotalSql() {
    // an empty part counts 0; the total is empty only when both parts are
    return Lines({
        QStringLiteral("select case when t.s is null and t.f is null then null else (coalesce(t.s,0)+coalesce(t.f,0))::numeric(20,2) "
                       "end as price from (select"),
        QStringLiteral("(select sum((s.kol_vo-s.brak)*s.cena) from accounts_dep.smena s where s.data<:d_date1 and "
                       "s.data>=:d_date2 and s.cena>0 and s.kol_vo>0) as s,"),
        QStringLiteral("(select sum(f.cnt*f.price) from accounts_dep.fatigue f where f.d_date<:d_date3 and f.d_date>=:d_date4 "
                       "and f.cnt>0 and f.price>0) as f) t"),
    });
}

SheetFooter ReadFooter(db::Connection& conn, const SheetMonth& m) {
    const auto read = [&](const QString& sql, int pairs) -> std::optional<db::Decimal> {
        db::Dataset q(conn);
        q.setSql(sql);
        for (int i = 0; i < pairs; ++i) {
            q.setParam(QStringLiteral("d_date%1").arg(2 * i + 1), m.next());
            q.setParam(QStringLiteral("d_date%1").arg(2 * i + 2), m.first());
        }
        q.open();
        const db::FieldValue v = q.field(QStringLiteral("price"));
        if (v.isNull()) return std::nullopt;
        return Kopecks(v);
    };
    SheetFooter f;
    f.piecework = read(PieceworkTotalSql(), 1);
    f.maintenance = read(MaintenanceTotalSql(), 1);
    f.average = read(AverageTotalSql(), 1);
    f.total = read(AllTotalSql(), 2);
    return f;
}

void BindShiftSheet(db::Dataset& q, const SheetMonth& m) {
    q.setParam(QStringLiteral("mnth"), m.month);
    q.setParam(QStringLiteral("yea"), m.year);
    q.setParam(QStringLiteral("date1"), m.first());
    q.setParam(QStringLiteral("date2"), m.next());
}

QString ShiftMonthSql() {
    QStringList sums;
    for (int n = 1; n <= 31; ++n) sums << QStringLiteral("sum(d%1) as sd%1").arg(n);
    // grouped by the person as well as the name: two workers of the same name keep a line each
    return Lines({
        QStringLiteral("select person.s_caption fio, ") + sums.join(QStringLiteral(", ")),
        QStringLiteral("from accounts_dep.h_tabel, cmn_contractor.person person"),
        QStringLiteral("where h_tabel.w_id=person.s_code::t_integer and month=:mnth and"),
        QStringLiteral("year=:yea"),
        QStringLiteral("group by person.id, fio order by fio, person.id"),
    });
}

void ExportShiftSheet(db::Connection& conn, const SheetMonth& m, excel::ExcelRef& xl, const ExportProgress& progress) {
    db::Dataset q(conn);
    q.setSql(ShiftMonthSql());
    q.setParam(QStringLiteral("mnth"), m.month);
    q.setParam(QStringLiteral("yea"), m.year);
    q.open();
    excel::ExcelOpen(xl, FileBase(0, m));
    excel::ExcelVisible(0, xl);
    const int total = q.recordCount();
    if (progress) progress(0, total);
    Put(xl, 1, 1, m.title(), true, true);
    Put(xl, 1, 2, QStringLiteral("Фамилия И.О."), true, true);
    for (int d = 1; d <= 31; ++d) Put(xl, d + 1, 2, QString::number(d), false, true);
    Put(xl, 33, 2, QStringLiteral("Итого"), true, true);
    for (int rec = 1; rec <= total; ++rec) {
        const int row = rec + 2;
        Put(xl, 1, row, q.fieldAt(rec, QStringLiteral("fio")).asString(), true, false);
        qint64 sum = 0;  // empty days count 0; the total is always written
        for (int d = 1; d <= 31; ++d) {
            const db::FieldValue v = q.fieldAt(rec, QStringLiteral("sd%1").arg(d));
            Put(xl, d + 1, row, v.displayText(), false, false);
            sum += v.asInt64();
        }
        Put(xl, 33, row, QString::number(sum), false, false);
        if (progress) progress(rec, total);
    }
    excel::ExcelVisible(1, xl);
}

void ExportMonthSheet(db::Connection& conn, int mode, const SheetMonth& m, excel::ExcelRef& xl, const ExportProgress& progress) {
    db::Dataset q(conn);
    q.setSql(SheetSql(mode));
    BindSheet(q, mode, m);
    q.open();
    return ExportMonthRows(q, mode, m, xl, progress);
}

void ExportMonthRows(const db::Dataset& rows, int mode, const SheetMonth& m, excel::ExcelRef& xl, const ExportProgress& progress) {
    if (!IsSheetMode(mode)) throw db::UsageError(QStringLiteral("Табель: нет режима %1").arg(mode));
    excel::ExcelOpen(xl, FileBase(mode, m));
    excel::ExcelVisible(0, xl);
    const bool dayNight = mode == kMaintenanceMode || mode == kAverageMode;
    const bool perHour = mode != kGeneralMode;
    const int total = rows.recordCount();
    if (progress) progress(0, total);
    Put(xl, 1, 1, m.title(), true, true);
    Put(xl, 1, 2, QStringLiteral("Фамилия И.О."), true, true);
    for (int d = 1; d <= 31; ++d) Put(xl, d + 2, 2, QString::number(d), false, true);  // always all 31
    Put(xl, 34, 2, QStringLiteral("Итого (ч.)"), true, true);
    Put(xl, 35, 2, QStringLiteral("Итого (р.)"), true, true);
    if (perHour) Put(xl, 36, 2, QStringLiteral("Час (р.)"), true, true);
    const auto text = [&rows](int rec, const QString& field) { return rows.fieldAt(rec, field).displayText(); };
    for (int rec = 1; rec <= total; ++rec) {
        const int row = rec + 2;
        Put(xl, 1, row, text(rec, QStringLiteral("fio")), true, false);
        if (dayNight) Put(xl, 2, row, text(rec, QStringLiteral("s_night")), true, false);
        for (int d = 1; d <= 31; ++d) Put(xl, d + 2, row, text(rec, QStringLiteral("d%1").arg(d)), false, false);
        Put(xl, 34, row, text(rec, QStringLiteral("i_time")), false, false);
        Put(xl, 35, row, text(rec, QStringLiteral("f_price")), false, false);
        if (perHour) Put(xl, 36, row, text(rec, QStringLiteral("average_price")), false, false);
        if (progress) progress(rec, total);
    }
    excel::ExcelVisible(1, xl);
}

}  // namespace timesheets
