#pragma once
// Hour records outside piecework (maintenance work and average-piecework time, accounts_dep.fatigue):
// the statements behind the hours list and the hours dialog.
#include <QString>

namespace journal {

// The hour records of one day (parameter d_date) with the worker's name, the group's caption, the
// kind's name, the amount and the day-off and night marks; also the average-piecework choice's list.
QString HoursListSql();

}  // namespace journal
