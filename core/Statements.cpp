#include "core/Statements.h"
#include "core/journal/Statements.h"
#include "core/monthclose/Statements.h"
#include "core/refbooks/Statements.h"
#include "core/reports/Statements.h"
#include "core/setup/Accounts.h"
#include "core/setup/Statements.h"
#include "core/timesheets/Statements.h"
#include "db/Locks.h"

namespace core {

std::vector<const db::Statement*> AllStatements() {
    std::vector<const db::Statement*> out;
    for (const db::StatementList* list : std::initializer_list<const db::StatementList*>{
             &journal::Sql(), &refbooks::Sql(), &timesheets::Sql(), &reports::Sql(), &monthclose::Sql(), &setup::Sql(), &app::AccountSql(), &db::LockSql()}) {
        const auto statements = list->all();
        out.insert(out.end(), statements.begin(), statements.end());
    }
    return out;
}

const db::Statement* FindStatement(const QString& name) {
    for (const db::Statement* s : AllStatements())
        if (s->name == name) return s;
    return nullptr;
}

}  // namespace core
