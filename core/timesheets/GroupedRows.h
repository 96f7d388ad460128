#pragma once
// Rows of a dataset grouped by a column, each group with its heading, its rows and its sums exact in
// kopecks, and the grand totals: computed once, read by the grouped grid and by the group sheets'
// workbooks.
#include "db/Decimal.h"

#include <QString>
#include <QStringList>
#include <vector>

namespace db { class Dataset; }

namespace timesheets {

// How a group's figure of a field is made from its rows.
enum class SumRule {
    Add,         // the rows' values added (each combination of Grouping::oncePer once)
    GroupValue,  // the group's own figure stands on each of its rows: the last row's value
};

struct SumField {
    QString field;
    SumRule rule = SumRule::Add;
};

struct Grouping {
    QString keyField;      // rows with one shown value of it form a group
    QString titleField;    // the heading: this field of the group's first row, trimmed
    // true: a group is a run of adjacent rows with one key; false: all rows with one key, the groups
    // in the order their keys first appear
    bool runs = false;
    std::vector<SumField> sums;
    // Added sums count each combination of these fields once per group: rows that repeat the same
    // money (a worker's month in the group, shown on a row per kind) add it once.
    QStringList oncePer;
};

struct RowGroup {
    QString title;
    std::vector<int> recNos;         // 1-based, in the dataset's order
    std::vector<db::Decimal> sums;   // in the order of Grouping::sums
};

struct GroupedRows {
    std::vector<SumField> sumFields;
    std::vector<RowGroup> groups;
    std::vector<db::Decimal> totals;  // the groups' figures added, in the order of Grouping::sums
    int recordCount = 0;

    // The index of a sum field (case-insensitive), -1 when not summed.
    int sumIndex(const QString& field) const;
};

// Groups an open dataset's rows; a closed or empty dataset, or one without the key field, has no
// groups (and zero totals). A sum field the dataset lacks stays zero.
GroupedRows GroupRows(const db::Dataset& rows, const Grouping& grouping);

}  // namespace timesheets
