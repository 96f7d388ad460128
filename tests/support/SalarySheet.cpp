/*
 * Opens the salary sheet's own statement for a month and adds up, per worker id, the sum_all and
 * sum_all_12 of every row; a worker with several rows gets one summed pair.
 */
#include "SalarySheet.h"
#include "core/timesheets/GroupSheets.h"
#include "db/Dataset.h"

namespace testsupport {

std::map<qint64, std::pair<db::Decimal, db::Decimal>> SalarySheetPerWorker(db::Connection& conn, const timesheets::SheetMonth& m) {
    db::Dataset q(conn);
    timesheets::BindSalarySheet(q, m);
    q.open();
    std::map<qint64, std::pair<db::Decimal, db::Decimal>> out;
    for (q.first(); !q.eof(); q.next()) {
        auto& s = out[q.field(QStringLiteral("id_p")).asInt64()];
        s.first += db::Decimal::Of(q.field(QStringLiteral("sum_all")));
        s.second += db::Decimal::Of(q.field(QStringLiteral("sum_all_12")));
    }
    return out;
}

}  // namespace testsupport
