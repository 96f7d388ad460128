#pragma once
// The month check's findings as a list a person can work through at factory scale: the count of each
// kind, the findings of one kind and of one worker, and the shown list written to a workbook.
#include "core/monthclose/PreCloseCheck.h"

#include <QList>
#include <QString>
#include <optional>

namespace excel { class ExcelRef; }

namespace monthclose {

struct KindCount {
    FindingKind kind = FindingKind::NotAccepted;
    int count = 0;
};

// Each kind present among the findings with its count, in the order of the kinds.
QList<KindCount> CountByKind(const QList<Finding>& found);

// What the list shows: one kind or all, and the findings whose text names the worker (a part of the
// name, any letter case; empty for everybody).
struct FindingFilter {
    std::optional<FindingKind> kind;
    QString worker;
    bool matches(const Finding& f) const;
};

// The positions (0-based, in order) of the findings the filter lets through.
QList<int> FilterFindings(const QList<Finding>& found, const FindingFilter& filter);

// The findings at the given positions written to a new workbook through the bridge: the month's title,
// the headings "Вид" and "Замечание", one finding a row (texts as text). Saved and handed to the
// desktop; the bridge's refusals go on.
void ExportFindings(const QList<Finding>& found, const QList<int>& shown, const timesheets::SheetMonth& month,
                    excel::ExcelRef& xl);

}  // namespace monthclose
