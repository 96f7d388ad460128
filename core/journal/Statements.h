#pragma once
// The statements of the shift journal registered so far: the journal's views of a day (shifts 1, 2, 3
// and overtime).
#include "db/Statement.h"

namespace journal {

struct Statements : db::StatementList {
    Statements();

    // The entries of one view of a day (data; ok: the status never listed), with the worker known by his
    // id or his ERP code, the product kind's name and the money to kopecks.
    const db::Statement& view1;
    const db::Statement& view2;
    const db::Statement& view3;
    const db::Statement& view4;
};

const Statements& Sql();

}  // namespace journal
