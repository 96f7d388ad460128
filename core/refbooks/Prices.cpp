#include "core/refbooks/Prices.h"
#include "db/Command.h"
#include "db/Dataset.h"
#include "db/Filter.h"
#include "db/GuardedDelete.h"
#include "db/Transaction.h"
#include "core/excel/ExcelBridge.h"

namespace refbooks {

QString NaimenText(int naimen) {
    return naimen == 0 ? QStringLiteral("Готовая продукция") : QStringLiteral("Заготовки");
}

db::Decimal PickPrice(const db::Decimal& basePrice, bool dayOff, int smenaNo) {
    db::Decimal price = basePrice;
    if (dayOff) price = price * db::Decimal(2);
    if (smenaNo == 3) price = price * db::Decimal(12, 1);
    else if (smenaNo == 4) price = price * db::Decimal(15, 1);
    return price;
}

QString OperationText(const QString& marka, const QString& vid, int naimen) {
    return marka.trimmed() + QStringLiteral("; ") + vid.trimmed() + QStringLiteral("; ") + NaimenText(naimen);
}

QString PriceSearchFilter(const QString& text) {
    if (db::SearchText(text).isEmpty()) return QString();
    return db::FilterLikeContains(QStringLiteral("marka"), text);
}

QString OperCountSql(qint64 kindId, int naimen, qint64 productId, qint64 excludeId) {
    QString sql = QStringLiteral("select count(ID) as cnt from accounts_dep.OPER where vid=%1 and naimen=%2 and i_id=%3")
                      .arg(kindId).arg(naimen).arg(productId);
    if (excludeId != 0) sql += QStringLiteral(" and id<>") + QString::number(excludeId);
    return sql;
}

qint64 CreateOperation(db::Connection& conn, qint64 kindId, int naimen, qint64 productId) {
    db::Transaction tx(conn);
    db::Dataset ins(conn);
    ins.setSql(QStringLiteral("insert into accounts_dep.oper(vid, naimen, i_id, cena_new) values (:vid, :naimen, :i_id, 0)"
                              " returning id"));
    ins.setParam(QStringLiteral("vid"), kindId);
    ins.setParam(QStringLiteral("naimen"), naimen);
    ins.setParam(QStringLiteral("i_id"), productId);
    ins.open();
    const qint64 id = ins.field(QStringLiteral("id")).asInt64();
    db::Command norm(conn, QStringLiteral("insert into accounts_dep.norm(o_id, norma, price, prize) values (:o_id, 0, 0, 0)"));
    norm.setParam(QStringLiteral("o_id"), id);
    norm.execute();
    tx.commit();
    return id;
}

void ChangeOperation(db::Connection& conn, qint64 operId, qint64 kindId, int naimen, qint64 productId) {
    db::Command c(conn, QStringLiteral("update accounts_dep.oper set vid=:vid, naimen=:naimen, i_id=:i_id where id=:id"));
    c.setParam(QStringLiteral("vid"), kindId);
    c.setParam(QStringLiteral("naimen"), naimen);
    c.setParam(QStringLiteral("i_id"), productId);
    c.setParam(QStringLiteral("id"), operId);
    c.execute();
}

bool DeleteOperation(db::Connection& conn, qint64 operId) {
    return db::DeleteUnlessUsed(conn, QStringLiteral("accounts_dep.oper"),
                                QStringLiteral("exists (select 1 from accounts_dep.smena where o_id=:id)"), operId, [] {
                                    return QStringLiteral("По этой операции есть записи в журнале смен, её нельзя удалить.");
                                });
}

QString PriceListExportSql() {
    return QStringList{
        QStringLiteral("select izdel.MARKA, vid_oper.VID, oper.NAIMEN,"),
        QStringLiteral("(SELECT (CASE naimen WHEN 0 THEN 'Готовая продукция' ELSE 'Заготовки' END)) as nmn,"),
        QStringLiteral("oper.CENA_new as cena, oper.id, oper.i_id, oper.VID as oper_vid"),
        QStringLiteral("from accounts_dep.OPER,accounts_dep.IZDEL,accounts_dep.VID_OPER"),
        QStringLiteral("where OPER.i_id=IZDEL.id and oper.vid=vid_oper.id"),
        QStringLiteral("order by izdel.marka, vid_oper.vid, oper.naimen"),
    }.join(QLatin1Char('\n'));
}

void ExportPriceList(db::Connection& conn, excel::ExcelRef& xl) {
    db::Dataset q(conn);
    q.setSql(PriceListExportSql());
    q.open();
    excel::ExcelOpen(xl, QStringLiteral("Цены"));
    // every cell as the short form would write it (no as-text, regular font), with the columns fitted
    // so that names show whole
    const auto put = [&xl](int column, int row, const QString& text) {
        excel::ExcelWriteCell(1, column, row, text, false, true, false, xl);
    };
    const QStringList titles{QStringLiteral("Марка"), QStringLiteral("Операция"), QStringLiteral("Цена"),
                             QStringLiteral("Вид")};
    for (int c = 0; c < titles.size(); ++c) put(c + 1, 1, titles[c]);
    int row = 2;
    for (q.first(); !q.eof(); q.next(), ++row) {
        put(1, row, q.field(QStringLiteral("MARKA")).asString());
        put(2, row, q.field(QStringLiteral("VID")).asString());
        put(3, row, q.field(QStringLiteral("cena")).displayText());
        put(4, row, NaimenText(q.field(QStringLiteral("NAIMEN")).asInteger()));
    }
    excel::ExcelVisible(1, xl);
}

}  // namespace refbooks
