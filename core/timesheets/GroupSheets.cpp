#include "core/timesheets/GroupSheets.h"
#include "db/Dataset.h"
#include "core/excel/ExcelBridge.h"
#include "core/timesheets/Statements.h"

#include <QStringList>

namespace timesheets {

namespace {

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

}  // namespace

const db::Statement& SalarySheetSql() { return Sql().salary; }

void BindSalarySheet(db::Dataset& q, const SheetMonth& m) {
    q.setParam(QStringLiteral("data1"), m.first());
    q.setParam(QStringLiteral("data3"), m.first());
    q.setParam(QStringLiteral("data2"), m.next());
    q.setParam(QStringLiteral("data4"), m.next());
}

const db::Statement& GroupSheetSql(int kind) {
    return kind == kGroupsMaintenance ? Sql().groupsMaintenance : Sql().groupsAverage;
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
    const int total = rows.isOpen() ? rows.recordCount() : 0;
    Report(progress, 0, total);

    sheet.put(1, 1, m.title(), kTitle);
    sheet.put(1, 2, QStringLiteral("Общая ЗП"), kTitle);
    sheet.put(2, 2, QStringLiteral("Фамилия И.О."), kTitle);
    sheet.put(3, 2, QStringLiteral("Сумма (р.)"), kTitle);
    sheet.put(4, 2, QStringLiteral("Сумма без РК (р.)"), kTitle);

    // sums in kopecks: a total of many amounts is exact and written in the general number form
    db::Decimal group, group12, all, all12;
    int row = 3;
    const auto closeGroup = [&] {
        sheet.put(2, row, QStringLiteral("ИТОГО:"), kTitle);
        sheet.put(3, row, group.general(), kBoldNumber);
        sheet.put(4, row, group12.general(), kBoldNumber);
        all += group;
        all12 += group12;
        group = group12 = db::Decimal();
        ++row;
    };
    if (total > 0) {
        const QString idNom = QStringLiteral("id_nom");
        QString current = rows.fieldAt(1, idNom).raw().toString();
        sheet.put(1, row++, Text(rows, 1, QStringLiteral("s_nom")).trimmed(), kTitle);
        for (int r = 1; r <= total; ++r) {
            const QString nom = rows.fieldAt(r, idNom).raw().toString();
            if (nom != current) {
                closeGroup();
                sheet.put(1, row++, Text(rows, r, QStringLiteral("s_nom")).trimmed(), kTitle);
                current = nom;
            }
            sheet.put(2, row, Text(rows, r, QStringLiteral("fio")).trimmed(), kName);
            sheet.put(3, row, Text(rows, r, QStringLiteral("sum_all")), kNumber);
            sheet.put(4, row, Text(rows, r, QStringLiteral("sum_all_12")), kNumber);
            group += Kopecks(rows.fieldAt(r, QStringLiteral("sum_all")));
            group12 += Kopecks(rows.fieldAt(r, QStringLiteral("sum_all_12")));
            ++row;
            Report(progress, r, total);
        }
        closeGroup();
    }
    sheet.put(1, row, QStringLiteral("ИТОГО:"), kTitle);
    sheet.put(3, row, all.general(), kBoldNumber);
    sheet.put(4, row, all12.general(), kBoldNumber);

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
    const int total = rows.isOpen() ? rows.recordCount() : 0;
    Report(progress, 0, total);

    sheet.put(1, 1, m.title(), kTitle);
    sheet.put(1, 2, GroupSheetHeading(kind), kTitle);
    sheet.put(2, 2, QStringLiteral("Фамилия И.О."), kTitle);
    for (int d = 1; d <= 31; ++d) sheet.put(d + 3, 2, QString::number(d), kBoldNumber);
    sheet.put(35, 2, QStringLiteral("Итого (ч.)"), kTitle);
    sheet.put(36, 2, QStringLiteral("Итого (р.)"), kTitle);
    sheet.put(37, 2, QStringLiteral("Час (р.)"), kTitle);

    // a group's total is its month money (f_price_nom, the same on each of its rows); the grand
    // total sums them in kopecks
    db::Decimal group, all;
    int row = 3;
    const auto closeGroup = [&] {
        sheet.put(2, row, QStringLiteral("ИТОГО:"), kTitle);
        sheet.put(36, row, group.general(), kBoldNumber);
        all += group;
        ++row;
    };
    if (total > 0) {
        const QString idNom = QStringLiteral("id_nom");
        QString current = rows.fieldAt(1, idNom).raw().toString();
        sheet.put(1, row++, Text(rows, 1, QStringLiteral("s_nom")).trimmed(), kTitle);
        for (int r = 1; r <= total; ++r) {
            const QString nom = rows.fieldAt(r, idNom).raw().toString();
            if (nom != current) {
                closeGroup();
                sheet.put(1, row++, Text(rows, r, QStringLiteral("s_nom")).trimmed(), kTitle);
                current = nom;
            }
            sheet.put(2, row, Text(rows, r, QStringLiteral("fio")).trimmed(), kName);
            sheet.put(3, row, Text(rows, r, QStringLiteral("s_night")), kName);
            for (int d = 1; d <= 31; ++d) sheet.put(d + 3, row, Text(rows, r, QStringLiteral("d%1").arg(d)), kNumber);
            sheet.put(35, row, Text(rows, r, QStringLiteral("i_time")), kNumber);
            sheet.put(36, row, Text(rows, r, QStringLiteral("f_price")), kNumber);
            sheet.put(37, row, Text(rows, r, QStringLiteral("average_price")), kNumber);
            group = Kopecks(rows.fieldAt(r, QStringLiteral("f_price_nom")));
            ++row;
            Report(progress, r, total);
        }
        closeGroup();
    }
    sheet.put(1, row, QStringLiteral("ИТОГО:"), kTitle);
    sheet.put(36, row, all.general(), kBoldNumber);

    excel::ExcelVisible(1, xl);
}

}  // namespace timesheets
