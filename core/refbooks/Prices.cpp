/*
 * Computes the piece price and text of an operation pick, and builds the price-list search filter
 * and the duplicate-count parameters. Writes operations: creation together with a first norm row
 * in one transaction, change, and deletion guarded by journal use. The export reads the export
 * statement and writes a title row, then one row per operation, into sheet 1 of a new workbook.
 */
#include "core/refbooks/Prices.h"
#include "core/refbooks/Statements.h"
#include "db/Entries.h"
#include "db/Command.h"
#include "db/Dataset.h"
#include "db/Filter.h"
#include "db/GuardedDelete.h"
#include "db/Transaction.h"
#include "core/excel/ExcelBridge.h"

namespace refbooks {

db::Decimal PickPrice(const db::Decimal& basePrice, bool dayOff, int smenaNo) {
    db::Decimal price = basePrice;
    // Factors apply in order, day off first: base 10 on a day off in shift 3 gives 10 × 2 = 20,
    // then 20 × 1.2 = 24; in shift 4 it would give 30.
    if (dayOff) price = price * db::Decimal(2);
    if (smenaNo == 3) price = price * db::Decimal(12, 1);
    else if (smenaNo == 4) price = price * db::Decimal(15, 1);
    return price;
}

QString OperationText(const QString& marka, const QString& vid, int naimen) {
    // Example: (" A ", "B", n) gives "A; B; " followed by the naimen word.
    return marka.trimmed() + QStringLiteral("; ") + vid.trimmed() + QStringLiteral("; ") + db::NaimenText(naimen);
}

QString PriceSearchFilter(const QString& text) {
    // A blank or whitespace-only box yields an empty filter, which leaves every row shown.
    if (db::SearchText(text).isEmpty()) return QString();
    return db::FilterLikeContains(QStringLiteral("marka"), text);
}

const db::Statement& OperCountSql() { return Sql().operCount; }

db::Params OperCountParams(qint64 kindId, int naimen, qint64 productId, qint64 excludeId) {
    db::Params p;
    p.set(QStringLiteral("vid"), kindId);
    p.set(QStringLiteral("naimen"), naimen);
    p.set(QStringLiteral("i_id"), productId);
    p.set(QStringLiteral("exclude"), excludeId);
    return p;
}

qint64 CreateOperation(db::Connection& conn, qint64 kindId, int naimen, qint64 productId) {
    db::Transaction tx(conn);
    db::Dataset ins(conn, Sql().addOperation);
    ins.setParam(QStringLiteral("vid"), kindId);
    ins.setParam(QStringLiteral("naimen"), naimen);
    ins.setParam(QStringLiteral("i_id"), productId);
    // The insert is opened as a dataset so that it answers the new row's id, which the norm row
    // needs.
    ins.open();
    const qint64 id = ins.field(QStringLiteral("id")).asInt64();
    db::Command norm(conn, Sql().addFirstNorm);
    norm.setParam(QStringLiteral("o_id"), id);
    norm.execute();
    // Commit comes only after both statements, so the operation is never committed without its
    // first norm row.
    tx.commit();
    return id;
}

void ChangeOperation(db::Connection& conn, qint64 operId, qint64 kindId, int naimen, qint64 productId) {
    db::Command c(conn, Sql().changeOperation);
    c.setParam(QStringLiteral("vid"), kindId);
    c.setParam(QStringLiteral("naimen"), naimen);
    c.setParam(QStringLiteral("i_id"), productId);
    c.setParam(QStringLiteral("id"), operId);
    c.execute();
}

bool DeleteOperation(db::Connection& conn, qint64 operId) {
    return db::DeleteUnlessUsed(conn, Sql().deleteUnusedOperation, Sql().operationExists, operId, [] {
        return QStringLiteral("По этой операции есть записи в журнале смен, её нельзя удалить.");
    });
}

const db::Statement& PriceListExportSql() { return Sql().priceListExport; }

void ExportPriceList(db::Connection& conn, excel::ExcelRef& xl) {
    db::Dataset q(conn);
    q.setSql(PriceListExportSql());
    q.open();
    excel::ExcelOpen(xl, QStringLiteral("Цены"), QStringLiteral("Цены"));
    excel::SetPageSetup(xl, 1, {true, true, 1, 1});
    // every cell as the short form would write it (no as-text, regular font), with the columns fitted
    // so that names show whole
    const auto put = [&xl](int column, int row, const QString& text) {
        excel::ExcelWriteCell(1, column, row, text, false, true, false, xl);
    };
    const QStringList titles{QStringLiteral("Марка"), QStringLiteral("Операция"), QStringLiteral("Цена"),
                             QStringLiteral("Вид")};
    // Titles go in row 1, columns 1 to 4; data starts in row 2, and the row counter advances with
    // each record.
    for (int c = 0; c < titles.size(); ++c) put(c + 1, 1, titles[c]);
    int row = 2;
    for (q.first(); !q.eof(); q.next(), ++row) {
        put(1, row, q.field(QStringLiteral("MARKA")).asString());
        put(2, row, q.field(QStringLiteral("VID")).asString());
        // The price is written as the field displays it, not as a raw number.
        put(3, row, q.field(QStringLiteral("cena")).displayText());
        put(4, row, db::NaimenText(q.field(QStringLiteral("NAIMEN")).asInteger()));
    }
    excel::ExcelVisible(1, xl);
}

}  // namespace refbooks
