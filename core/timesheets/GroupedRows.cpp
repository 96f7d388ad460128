/*
 * Builds a GroupedRows in one pass over a dataset's records. Each record joins a group chosen by
 * the display text of the key field and is appended to that group's record list. Its sum fields
 * are turned into kopecks and either added or, for GroupValue, overwritten. The grand totals are
 * added from the groups' figures after the pass.
 */
#include "core/timesheets/GroupedRows.h"
#include "core/timesheets/SheetMonth.h"
#include "db/Dataset.h"

#include <map>
#include <set>

namespace timesheets {

// Linear scan; if two sum fields differ only in case, the first one wins.
int GroupedRows::sumIndex(const QString& field) const {
    for (int s = 0; s < int(sumFields.size()); ++s)
        if (sumFields[s].field.compare(field, Qt::CaseInsensitive) == 0) return s;
    return -1;
}

GroupedRows GroupRows(const db::Dataset& rows, const Grouping& grouping) {
    GroupedRows out;
    out.sumFields = grouping.sums;
    // totals is sized before the early return, so callers may index it by sum field even when
    // there are no groups.
    out.totals.resize(grouping.sums.size());
    if (!rows.isOpen() || rows.isEmpty() || !rows.hasField(grouping.keyField)) return out;
    out.recordCount = rows.recordCount();

    std::map<QString, int> index;                 // key -> group (all rows of a key together)
    std::vector<std::set<QStringList>> counted;   // per group: the oncePer keys already added
    QString runKey;
    for (int r = 1; r <= out.recordCount; ++r) {
        const QString key = rows.fieldAt(r, grouping.keyField).displayText();
        int g;
        if (grouping.runs) {
            // In runs mode a group opens whenever the key differs from the previous record's, so
            // keys A, B, A give three groups.
            if (out.groups.empty() || key != runKey) {
                g = -1;
                runKey = key;
            } else {
                g = int(out.groups.size()) - 1;
            }
        } else {
            const auto it = index.find(key);
            g = it == index.end() ? -1 : it->second;
            // The new group's index is recorded as the current group count, before the group is
            // pushed below.
            if (g < 0) index.emplace(key, int(out.groups.size()));
        }
        if (g < 0) {
            const QString title = rows.hasField(grouping.titleField) ? rows.fieldAt(r, grouping.titleField).displayText() : key;
            out.groups.push_back({title.trimmed(), {}, std::vector<db::Decimal>(grouping.sums.size())});
            counted.emplace_back();
            g = int(out.groups.size()) - 1;
        }
        RowGroup& group = out.groups[g];
        group.recNos.push_back(r);
        bool addOnce = true;
        if (!grouping.oncePer.isEmpty()) {
            QStringList k;
            for (const QString& f : grouping.oncePer) k << (rows.hasField(f) ? rows.fieldAt(r, f).displayText() : QString());
            // insert reports whether this combination is new in the group; a repeat leaves addOnce
            // false. Example: a worker's month shown on three kind rows is added once.
            addOnce = counted[g].insert(k).second;
        }
        for (int s = 0; s < int(grouping.sums.size()); ++s) {
            const SumField& sf = grouping.sums[s];
            if (!rows.hasField(sf.field)) continue;
            // GroupValue ignores oncePer and overwrites, so the last row's value stands.
            if (sf.rule == SumRule::GroupValue) group.sums[s] = Kopecks(rows.fieldAt(r, sf.field));
            else if (addOnce) group.sums[s] += Kopecks(rows.fieldAt(r, sf.field));
        }
    }
    for (const RowGroup& group : out.groups)
        for (int s = 0; s < int(group.sums.size()); ++s) out.totals[s] += group.sums[s];
    return out;
}

}  // namespace timesheets
