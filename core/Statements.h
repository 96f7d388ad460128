#pragma once
// Every statement the core registers, gathered from the subsystems' lists: for the test that prepares
// them all on the schema and for the benchmark that times them by name.
#include "db/Statement.h"

#include <vector>

namespace core {

std::vector<const db::Statement*> AllStatements();
// The statements of a month's outputs that read reference rows (workers, groups, products, operations,
// kinds, norms): a closed month runs them over its frozen copy (db/MonthFreeze).
std::vector<const db::Statement*> MonthStatements();
// The statement of that name, or nullptr.
const db::Statement* FindStatement(const QString& name);

}  // namespace core
