#include "core/refbooks/Products.h"
#include "db/Command.h"
#include "db/Connection.h"
#include "db/Dataset.h"
#include "db/Filter.h"
#include "db/Transaction.h"
#include "core/journal/ShiftDay.h"

#include <QRegularExpression>

namespace refbooks {

bool IsLockedProduct(qint64 id) { return id == 7777 || id == 7778 || id == 7782; }

bool IsUndeletableProduct(qint64 id) { return IsLockedProduct(id) || id == 7783; }

QDate EntriesCheckFrom(const QDate& today) {
    const int m = today.month() == 1 ? 13 : today.month();
    return QDate(2000, m - 1, 1);
}

qint64 CountProductEntries(db::Connection& conn, qint64 productId, const QDate& from) {
    db::Dataset q(conn);
    q.setSql(QStringLiteral("select count(*) as cnt from accounts_dep.smena s where s.i_id =:id_ii and s.\"data\">=:dt"));
    q.setParam(QStringLiteral("id_ii"), productId);
    q.setParam(QStringLiteral("dt"), from);
    q.open();
    return q.field(QStringLiteral("cnt")).asInt64();
}

qint64 CountProductOperations(db::Connection& conn, qint64 productId) {
    db::Dataset q(conn);
    q.setSql(QStringLiteral("select count(*) as cnt from accounts_dep.oper o where o.i_id =:id_ii"));
    q.setParam(QStringLiteral("id_ii"), productId);
    q.open();
    return q.field(QStringLiteral("cnt")).asInt64();
}

void DeleteProduct(db::Connection& conn, qint64 productId, const ProductDeletion& what) {
    if (!what.product) return;
    db::Transaction tx(conn);
    const auto run = [&](const char* sql) {
        db::Command cmd(conn, QString::fromUtf8(sql));
        cmd.setParam(QStringLiteral("id"), productId);
        cmd.execute();
    };
    if (what.operations) run("delete from accounts_dep.oper o where o.i_id = :id");
    // the hours of the entries leave their workers' days in the time sheets too
    if (what.entries) journal::DeleteProductEntries(conn, productId);
    run("delete from cmn_gds_and_srv.gds_and_srv where id = :id");
    tx.commit();
}

std::optional<QString> ParseRate(const QString& text) {
    static const QRegularExpression number(QStringLiteral("^(\\d+([.,]\\d*)?|[.,]\\d+)$"));
    const QString t = text.trimmed();
    if (!number.match(t).hasMatch()) return std::nullopt;
    QString out = t;
    out.replace(QLatin1Char(','), QLatin1Char('.'));
    return out;
}

QString FilterRateChar(const QString& typed) {
    if (typed.size() != 1) return {};
    const QChar c = typed.at(0);
    if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) return typed;
    if (c == QLatin1Char('.') || c == QLatin1Char(',')) return QStringLiteral(".");
    return {};
}

QString BrandCountSql() {
    return QStringLiteral("select count(*) as cnt from accounts_dep.izdel where upper(btrim(marka))=upper(:marka)"
                          " and id<>:exclude");
}

db::Params BrandCountParams(const QString& brand, qint64 excludeId) {
    db::Params p;
    p.set(QStringLiteral("marka"), brand.trimmed());
    p.set(QStringLiteral("exclude"), excludeId);
    return p;
}

void AddProduct(db::Connection& conn, const QString& brand, const QString& rate, qint64 groupId) {
    db::Command cmd(conn, QStringLiteral(
        "INSERT INTO cmn_gds_and_srv.gds_and_srv(s_caption, s_description, id_msm_bs, massa, id_class_item) "
        "VALUES (:marka, '', 6, cast(:massa as numeric), :grp)"));
    cmd.setParam(QStringLiteral("marka"), brand);
    cmd.setParam(QStringLiteral("massa"), rate);
    cmd.setParam(QStringLiteral("grp"), groupId);
    cmd.execute();
}

void ChangeProduct(db::Connection& conn, qint64 productId, const QString& brand, const QString& rate, qint64 groupId) {
    db::Command cmd(conn, QStringLiteral(
        "UPDATE cmn_gds_and_srv.gds_and_srv SET s_caption = :marka, s_description = '', id_msm_bs = 6, "
        "massa = cast(:massa as numeric), id_class_item = :grp where id = :id"));
    cmd.setParam(QStringLiteral("marka"), brand);
    cmd.setParam(QStringLiteral("massa"), rate);
    cmd.setParam(QStringLiteral("grp"), groupId);
    cmd.setParam(QStringLiteral("id"), productId);
    cmd.execute();
}

QString ProductGroupsSql() {
    return QStringLiteral("select id_classifier, id_level, s_code, s_caption, s_description, d_excluded_date, id_parent, id, "
                          "b_excluded from cmn_classifier.item where id_level=2 and (b_excluded=0 or id=:current) order by s_caption");
}

QString ProductsSearchFilter(const QString& text) { return db::FilterLikePrefix(QStringLiteral("marka"), text); }

}  // namespace refbooks
