#pragma once
// The statements of the reports: the four period reports, the hour totals of their footers, and the
// product list of a period for the workbook.
#include "db/Statement.h"

namespace reports {

struct Statements : db::StatementList {
    Statements();

    // The period reports: every odd data<N> the first day, every even one the day after the last.
    const db::Statement& workers;         // data1 … data4
    const db::Statement& workersDetail;   // data1, data2
    const db::Statement& products;        // data1, data2
    const db::Statement& productsDetail;  // data1, data2
    const db::Statement& workerHours;     // data1, data2: the detailed workers report's hour figures per worker
    const db::Statement& hourTotals;      // data1 … data4
    const db::Statement& productList;     // data1, data2
};

const Statements& Sql();

}  // namespace reports
