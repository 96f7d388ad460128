#pragma once
// The statements of the entries' import.
#include "db/Statement.h"

namespace entryimport {

struct Statements : db::StatementList {
    Statements();
    const db::Statement& workers;      // every person entries may name: id, code, fio
    const db::Statement& existing;     // arrays w, o, i, d, s, n: the n of rows that an entry repeats
    const db::Statement& insert;       // arrays w, i, o, p, k, b, d, s, h: the entries written
    const db::Statement& record;       // file, rows: the import's row in the change history
};
const Statements& Sql();

}  // namespace entryimport
