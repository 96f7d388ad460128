/*
 * Backs the products reference book: tests of reserved pseudo-products, the counts a delete check
 * shows the user, and deletion of a product with whatever of its operations and entries the user
 * agreed to. It also parses and filters the "Расценка" text and provides the brand duplicate
 * check, saving and search. Deletion runs in one transaction in a fixed order: operations, then
 * entries with their time-sheet days, then the product.
 */
#include "core/refbooks/Products.h"
#include "core/refbooks/Statements.h"
#include "db/ReservedCodes.h"
#include "db/Command.h"
#include "db/Connection.h"
#include "db/Dataset.h"
#include "db/Filter.h"
#include "db/Transaction.h"
#include "core/journal/ShiftDay.h"

#include <QRegularExpression>

namespace refbooks {

bool IsLockedProduct(qint64 id) {
    return db::IsOneOf(id, {db::kMaintenanceWork, db::kAveragePiecework, db::kMaintenanceWork2});
}

// The locked set plus one more code that may be changed but not deleted.
bool IsUndeletableProduct(qint64 id) { return IsLockedProduct(id) || id == db::kMaintenanceWork3; }

QDate EntriesCheckFrom(const QDate& today) {
    // January maps to 13 so that m - 1 gives December. A March today gives the first of February
    // in the year 2000, and a January today the first of December; only today's month is used,
    // never its year.
    const int m = today.month() == 1 ? 13 : today.month();
    return QDate(2000, m - 1, 1);
}

qint64 CountProductEntries(db::Connection& conn, qint64 productId, const QDate& from) {
    db::Dataset q(conn, Sql().productEntries);
    q.setParam(QStringLiteral("id_ii"), productId);
    q.setParam(QStringLiteral("dt"), from);
    q.open();
    return q.field(QStringLiteral("cnt")).asInt64();
}

qint64 CountProductOperations(db::Connection& conn, qint64 productId) {
    db::Dataset q(conn, Sql().productOperations);
    q.setParam(QStringLiteral("id_ii"), productId);
    q.open();
    return q.field(QStringLiteral("cnt")).asInt64();
}

void DeleteProduct(db::Connection& conn, qint64 productId, const ProductDeletion& what) {
    // Without the product nothing at all is deleted, whatever the other flags say.
    if (!what.product) return;
    db::Transaction tx(conn);
    const auto run = [&](const db::Statement& sql) {
        db::Command cmd(conn, sql);
        cmd.setParam(QStringLiteral("id"), productId);
        cmd.execute();
    };
    // Dependants go first and the product last, all inside the same transaction, so a failure
    // before the commit leaves nothing committed.
    if (what.operations) run(Sql().deleteProductOperations);
    // the hours of the entries leave their workers' days in the time sheets too
    if (what.entries) journal::DeleteProductEntries(conn, productId);
    run(Sql().deleteProduct);
    tx.commit();
}

std::optional<QString> ParseRate(const QString& text) {
    // Accepts digits with an optional separator and fraction, or a separator followed by digits:
    // "12", "12.", "1,5" and ".5" pass; "", "-1", "1.2.3" and inner blanks fail.
    static const QRegularExpression number(QStringLiteral("^(\\d+([.,]\\d*)?|[.,]\\d+)$"));
    const QString t = text.trimmed();
    if (!number.match(t).hasMatch()) return std::nullopt;
    QString out = t;
    // Only the comma is replaced; otherwise the trimmed text stays as typed.
    out.replace(QLatin1Char(','), QLatin1Char('.'));
    return out;
}

QString FilterRateChar(const QString& typed) {
    // Anything other than exactly one character, such as a pasted string or an empty one, is
    // refused.
    if (typed.size() != 1) return {};
    const QChar c = typed.at(0);
    if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) return typed;
    if (c == QLatin1Char('.') || c == QLatin1Char(',')) return QStringLiteral(".");
    return {};
}

const db::Statement& BrandCountSql() { return Sql().brandCount; }

db::Params BrandCountParams(const QString& brand, qint64 excludeId) {
    db::Params p;
    // Trimmed so that blanks around the brand do not defeat the duplicate check.
    p.set(QStringLiteral("marka"), brand.trimmed());
    p.set(QStringLiteral("exclude"), excludeId);
    return p;
}

void AddProduct(db::Connection& conn, const QString& brand, const QString& rate, qint64 groupId) {
    db::Command cmd(conn, Sql().addProduct);
    cmd.setParam(QStringLiteral("marka"), brand);
    cmd.setParam(QStringLiteral("massa"), rate);
    cmd.setParam(QStringLiteral("grp"), groupId);
    cmd.execute();
}

void ChangeProduct(db::Connection& conn, qint64 productId, const QString& brand, const QString& rate, qint64 groupId) {
    db::Command cmd(conn, Sql().changeProduct);
    cmd.setParam(QStringLiteral("marka"), brand);
    cmd.setParam(QStringLiteral("massa"), rate);
    cmd.setParam(QStringLiteral("grp"), groupId);
    cmd.setParam(QStringLiteral("id"), productId);
    cmd.execute();
}

const db::Statement& ProductGroupsSql() { return Sql().productGroups; }

// A prefix match on marka, unlike the price list's contains match.
QString ProductsSearchFilter(const QString& text) { return db::FilterLikePrefix(QStringLiteral("marka"), text); }

}  // namespace refbooks
