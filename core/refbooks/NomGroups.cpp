#include "core/refbooks/NomGroups.h"
#include "db/Command.h"
#include "db/GuardedDelete.h"
#include "db/Connection.h"
#include "db/Dataset.h"
#include "db/Filter.h"

namespace refbooks {

QString GroupsListSql() {
    return QStringLiteral("select *, case when b_excluded=1  then 'V' else '' end as s_excl from cmn_classifier.item "
                          "where id_level=2 order by s_caption");
}

GroupUsage CountGroupUsage(db::Connection& conn, qint64 groupId) {
    db::Dataset q(conn);
    q.setSqlLines({
        QStringLiteral("select (select count(gds.*) cnt_gds from cmn_gds_and_srv.gds_and_srv gds where gds.id_class_item = :id_nom3) as cnt_gds,"),
        QStringLiteral("(select count(f.*) cnt_f from accounts_dep.fatigue f where f.id_nom = :id_nom1) as cnt_f,"),
        QStringLiteral("(select count(s.*) cnt_s from accounts_dep.smena s,cmn_gds_and_srv.gds_and_srv gds "
                       "where gds.id = s.i_id and gds.id_class_item = :id_nom2) as cnt_s"),
    });
    for (const char* p : {"id_nom1", "id_nom2", "id_nom3"}) q.setParam(QString::fromLatin1(p), groupId);
    q.open();
    GroupUsage u;
    u.products = q.field(QStringLiteral("cnt_gds")).asInt64();
    u.hours = q.field(QStringLiteral("cnt_f")).asInt64();
    u.entries = q.field(QStringLiteral("cnt_s")).asInt64();
    return u;
}

QString GroupInUseMessage(const GroupUsage& usage) {
    if (usage.products > 0) return QStringLiteral("В номенклатурной группе есть изделия.");
    if (usage.hours > 0 || usage.entries > 0) return QStringLiteral("В номенклатурной группе есть операции.");
    return {};
}

void AddGroup(db::Connection& conn, const QString& name, bool excluded) {
    db::Command cmd(conn, QStringLiteral("INSERT INTO cmn_classifier.item(s_caption, b_excluded, id_level) VALUES (:name, :excl, 2)"));
    cmd.setParam(QStringLiteral("name"), name);
    cmd.setParam(QStringLiteral("excl"), excluded ? 1 : 0);
    cmd.execute();
}

void ChangeGroup(db::Connection& conn, qint64 groupId, const QString& name, bool excluded) {
    db::Command cmd(conn, QStringLiteral("UPDATE cmn_classifier.item SET s_caption = :name, b_excluded = :excl where id = :id"));
    cmd.setParam(QStringLiteral("name"), name);
    cmd.setParam(QStringLiteral("excl"), excluded ? 1 : 0);
    cmd.setParam(QStringLiteral("id"), groupId);
    cmd.execute();
}

bool DeleteUnusedGroup(db::Connection& conn, qint64 groupId) {
    return db::DeleteUnlessUsed(conn, QStringLiteral("cmn_classifier.item"),
                                QStringLiteral("exists (select 1 from cmn_gds_and_srv.gds_and_srv gds where gds.id_class_item = :id)"
                                               " or exists (select 1 from accounts_dep.fatigue f where f.id_nom = :id)"),
                                groupId, [&] { return GroupInUseMessage(CountGroupUsage(conn, groupId)); },
                                QStringLiteral("Удаление"));
}

QString GroupsSearchFilter(const QString& text) { return db::FilterLikePrefix(QStringLiteral("s_caption"), text); }

}  // namespace refbooks
