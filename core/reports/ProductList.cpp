/*
 * Builds the product list of a period and writes it into a workbook. ExportProductList runs
 * ProductListSql, passed through the period's ReadingOfPeriod, with from and to as data1 and
 * data2, and adds the kind's client-side filter when there is one. It then writes a heading row
 * and one row per record through the Excel bridge and reports progress as it goes.
 * ProductKindFilter, OperationWithColour and Plain shape the filter and the cell texts.
 */
#include "core/reports/ProductList.h"
#include "db/Dataset.h"
#include "core/excel/ExcelBridge.h"
#include "core/reports/Statements.h"
#include "core/timesheets/SheetMonth.h"
#include "db/Entries.h"

namespace reports {

QString ProductKindFilter(ProductKind kind) {
    switch (kind) {
    case ProductKind::Finished: return QStringLiteral("naimen=0");
    case ProductKind::Blanks: return QStringLiteral("naimen=1");
    // All, or any other value, gives an empty filter, which ExportProductList takes as no
    // filtering at all.
    default: return QString();
    }
}

const db::Statement& ProductListSql() { return Sql().productList; }

QString OperationWithColour(const QString& vid, int color) {
    // A colour of 0 or below leaves the kind alone, and 1 adds the fixed suffix; a kind "X" with
    // colour 5 becomes "X (цвет: 5)".
    if (color <= 0) return vid;
    if (color == 1) return vid + QStringLiteral(" (грунт)");
    return vid + QStringLiteral(" (цвет: %1)").arg(color);
}

namespace {
// A decimal's text with a point and without trailing zeros, for a number cell.
QString Plain(const db::FieldValue& v) {
    QString t = v.raw().toString();
    // A float is rewritten with up to 15 significant digits. Trailing zeros go only when there is
    // a point, so "100" stays as it is, "12.500" becomes "12.5" and "3.000" becomes "3".
    if (v.type() == db::FieldType::Float) t = QString::number(v.asFloat(), 'g', 15);
    if (t.contains(QLatin1Char('.'))) {
        while (t.endsWith(QLatin1Char('0'))) t.chop(1);
        if (t.endsWith(QLatin1Char('.'))) t.chop(1);
    }
    return t;
}
}  // namespace

void ExportProductList(db::Connection& conn, const QDate& from, const QDate& to, ProductKind kind, excel::ExcelRef& xl,
                      const std::function<void(int done, int total)>& progress) {
    db::Dataset q(conn);
    // ProductList's statement compares smena.data<:data2, so a row dated on the day given as to is
    // not counted.
    q.setSql(timesheets::ReadingOfPeriod(conn, from, to).sql(ProductListSql()));
    q.setParam(QStringLiteral("data1"), from);
    q.setParam(QStringLiteral("data2"), to);
    const QString filter = ProductKindFilter(kind);
    if (!filter.isEmpty()) {
        q.setFilter(filter);
        q.setFiltered(true);
    }
    q.open();
    excel::ExcelOpen(xl, QStringLiteral("Продукция"), QStringLiteral("Продукция"));
    excel::SetPageSetup(xl, 1, {true, true, 1, 1});
    // The total is counted after open, so any filter has already been applied; progress first gets
    // (0, total).
    const int total = q.recordCount();
    if (progress) progress(0, total);
    const QStringList titles{QStringLiteral("Наименование"), QStringLiteral("Операция"), QStringLiteral("Вид продукции"),
                             QStringLiteral("Коробки"), QStringLiteral("Кол-во")};
    // The headings go in row 1, columns 1 to 5; each call passes 1, then the column, then the row.
    for (int c = 0; c < titles.size(); ++c) excel::ExcelWriteCell(xl, 1, c + 1, 1, titles[c]);
    int row = 2;
    // The row advances with the record, so record n lands on row n+1 and row-1 is the number of
    // rows written.
    for (q.first(); !q.eof(); q.next(), ++row) {
        excel::ExcelWriteCell(xl, 1, 1, row, q.field(QStringLiteral("nom")).asString());
        excel::ExcelWriteCell(xl, 1, 2, row,
                              OperationWithColour(q.field(QStringLiteral("vid")).asString(), q.field(QStringLiteral("color")).asInteger()));
        excel::ExcelWriteCell(xl, 1, 3, row,
                              db::NaimenText(q.field(QStringLiteral("naimen")).asInteger()));
        // The box column goes through Plain to drop trailing zeros, and the count is written as a
        // 64-bit integer.
        excel::ExcelWriteCell(xl, 1, 4, row, Plain(q.field(QStringLiteral("mass"))));
        excel::ExcelWriteCell(xl, 1, 5, row, QString::number(q.field(QStringLiteral("kolvo")).asInt64()));
        if (progress) progress(row - 1, total);
    }
    // The workbook is shown only after every row has been written.
    excel::ExcelVisible(1, xl);
}

}  // namespace reports
