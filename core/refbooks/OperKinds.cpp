#include "core/refbooks/OperKinds.h"
#include "db/Command.h"
#include "db/Dataset.h"
#include "db/GuardedDelete.h"
#include "db/Transaction.h"

#include <QLocale>

namespace refbooks {

bool IsLockedReserved(qint64 id) { return id == 7777 || id == 7778 || id == 7782 || id == 7783; }

bool IsUndeletableReserved(qint64 id) { return id == 7777 || id == 7778 || id == 7782; }

QString KindCountSql() {
    return QStringLiteral("select count(*) as cnt from accounts_dep.vid_oper where upper(vid)=:vid and id<>:exclude");
}

db::Params KindCountParams(const QString& name, qint64 excludeId) {
    db::Params p;
    p.set(QStringLiteral("vid"), QLocale().toUpper(name));
    p.set(QStringLiteral("exclude"), excludeId);
    return p;
}

qint64 AddKind(db::Connection& conn, const QString& name) {
    db::Dataset q(conn);
    q.setSql(QStringLiteral("insert into accounts_dep.vid_oper(vid) values (:vid) returning id"));
    q.setParam(QStringLiteral("vid"), name);
    q.open();
    return q.field(QStringLiteral("id")).asInt64();
}

void RenameKind(db::Connection& conn, qint64 id, const QString& name) {
    db::Command c(conn, QStringLiteral("update accounts_dep.vid_oper set vid=:vid where id=:id"));
    c.setParam(QStringLiteral("vid"), name);
    c.setParam(QStringLiteral("id"), id);
    c.execute();
}

bool DeleteKind(db::Connection& conn, qint64 id) {
    return db::DeleteUnlessUsed(conn, QStringLiteral("accounts_dep.vid_oper"),
                                QStringLiteral("exists (select 1 from accounts_dep.oper where vid=:id)"), id, [] {
                                    return QStringLiteral("Этот вид операции используется в операциях, его нельзя удалить.");
                                });
}

}  // namespace refbooks
