/*
 * Gathers the statements registered by the subsystems' lists into flat vectors and finds one by
 * name. AllStatements joins each list's all() in a fixed order, MonthStatements names chosen
 * members of the timesheet, report and month-close lists, and FindStatement searches what
 * AllStatements returns.
 */
#include "core/Statements.h"
#include "core/import/Statements.h"
#include "core/journal/Brigade.h"
#include "core/journal/Statements.h"
#include "core/monthclose/Statements.h"
#include "core/refbooks/Statements.h"
#include "core/refbooks/Workers.h"
#include "core/reports/Statements.h"
#include "core/setup/Accounts.h"
#include "core/setup/Statements.h"
#include "core/timesheets/Statements.h"
#include "db/Locks.h"
#include "db/MonthFreeze.h"

namespace core {

// A new vector is built on every call, keeping the order of this list of lists and each list's own
// order, so a name registered twice is found first in the earlier list.
std::vector<const db::Statement*> AllStatements() {
    std::vector<const db::Statement*> out;
    for (const db::StatementList* list : std::initializer_list<const db::StatementList*>{
             &journal::Sql(), &refbooks::Sql(), &timesheets::Sql(), &reports::Sql(), &monthclose::Sql(), &setup::Sql(), &app::AccountSql(), &db::LockSql(), &db::FreezeSqlList(), &entryimport::Sql(), &journal::BrigadeSql(), &refbooks::WorkerRateSql()}) {
        const auto statements = list->all();
        out.insert(out.end(), statements.begin(), statements.end());
    }
    return out;
}

std::vector<const db::Statement*> MonthStatements() {
    const timesheets::Statements& t = timesheets::Sql();
    const reports::Statements& r = reports::Sql();
    const monthclose::Statements& m = monthclose::Sql();
    return {&t.piecework, &t.maintenance, &t.average, &t.general, &t.shift1, &t.shift2, &t.shift3, &t.shiftMonth, &t.salary,
            &t.groupsMaintenance, &t.groupsAverage,
            &r.workers, &r.workersDetail, &r.products, &r.productsDetail, &r.productList,
            &m.check, &m.entryLines, &m.entryTiers, &m.entry, &m.entryWorker, &m.operationTiers, &m.hourLines, &m.workerName,
            &m.groupName, &m.workersNamed};
}

// This is a linear search over a freshly gathered AllStatements, so each lookup pays for walking
// every list again; nullptr when no name matches.
const db::Statement* FindStatement(const QString& name) {
    for (const db::Statement* s : AllStatements())
        if (s->name == name) return s;
    return nullptr;
}

}  // namespace core
