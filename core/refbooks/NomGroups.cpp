/*
 * Reads, saves and deletes nomenclature groups through the refbooks statement list.
 * CountGroupUsage feeds GroupInUseMessage, and DeleteUnusedGroup hands that pair to the guarded
 * delete as the refusal for a group still in use. Search text becomes a name-prefix filter.
 */
#include "core/refbooks/NomGroups.h"
#include "core/refbooks/Statements.h"
#include "db/Command.h"
#include "db/GuardedDelete.h"
#include "db/Connection.h"
#include "db/Dataset.h"
#include "db/Filter.h"

namespace refbooks {

const db::Statement& GroupsListSql() { return Sql().groups; }

// Binds the same group id to all three parameters id_nom1, id_nom2 and id_nom3, then reads the
// three counts from the one row the statement opens.
GroupUsage CountGroupUsage(db::Connection& conn, qint64 groupId) {
    db::Dataset q(conn, Sql().groupUsage);
    for (const char* p : {"id_nom1", "id_nom2", "id_nom3"}) q.setParam(QString::fromLatin1(p), groupId);
    q.open();
    GroupUsage u;
    u.products = q.field(QStringLiteral("cnt_gds")).asInt64();
    u.hours = q.field(QStringLiteral("cnt_f")).asInt64();
    u.entries = q.field(QStringLiteral("cnt_s")).asInt64();
    return u;
}

// Products are checked first, so a group with both products and hour records gets the products
// message.
QString GroupInUseMessage(const GroupUsage& usage) {
    if (usage.products > 0) return QStringLiteral("В номенклатурной группе есть изделия.");
    if (usage.hours > 0 || usage.entries > 0) return QStringLiteral("В номенклатурной группе есть операции.");
    return {};
}

void AddGroup(db::Connection& conn, const QString& name, bool excluded) {
    db::Command cmd(conn, Sql().addGroup);
    cmd.setParam(QStringLiteral("name"), name);
    cmd.setParam(QStringLiteral("excl"), excluded ? 1 : 0);
    cmd.execute();
}

void ChangeGroup(db::Connection& conn, qint64 groupId, const QString& name, bool excluded) {
    db::Command cmd(conn, Sql().changeGroup);
    cmd.setParam(QStringLiteral("name"), name);
    cmd.setParam(QStringLiteral("excl"), excluded ? 1 : 0);
    cmd.setParam(QStringLiteral("id"), groupId);
    cmd.execute();
}

bool DeleteUnusedGroup(db::Connection& conn, qint64 groupId) {
    // The message is passed as a callable, so usage is counted on the same connection only when
    // DeleteUnlessUsed calls it.
    return db::DeleteUnlessUsed(conn, Sql().deleteUnusedGroup, Sql().groupExists, groupId,
                                [&] { return GroupInUseMessage(CountGroupUsage(conn, groupId)); }, QStringLiteral("Удаление"));
}

QString GroupsSearchFilter(const QString& text) { return db::FilterLikePrefix(QStringLiteral("s_caption"), text); }

}  // namespace refbooks
