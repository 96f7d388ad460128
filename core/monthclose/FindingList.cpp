/*
 * Counts the month check's findings by kind, picks out those a filter lets through, and writes a
 * chosen set of them to a workbook. FilterFindings returns positions into the original list rather
 * than copies, and ExportFindings takes those same positions, so both must be given the same list.
 */
#include "core/monthclose/FindingList.h"
#include "core/excel/ExcelBridge.h"

#include <map>

namespace monthclose {

// The std::map keeps keys in ascending order, so kinds come out in their numeric order. Kinds with
// no findings are left out, and an empty list gives an empty result.
QList<KindCount> CountByKind(const QList<Finding>& found) {
    std::map<int, int> counts;  // by the kind's number: the order of the kinds
    for (const Finding& f : found) ++counts[int(f.kind)];
    QList<KindCount> out;
    for (const auto& [kind, count] : counts) out.append({FindingKind(kind), count});
    return out;
}

bool FindingFilter::matches(const Finding& f) const {
    if (kind && f.kind != *kind) return false;
    // The name is trimmed, so a filter of only spaces lets everyone through. A part such as "тар"
    // matches a text naming "Тарасов" in any letter case.
    const QString who = worker.trimmed();
    return who.isEmpty() || f.text.contains(who, Qt::CaseInsensitive);
}

QList<int> FilterFindings(const QList<Finding>& found, const FindingFilter& filter) {
    QList<int> shown;
    for (int i = 0; i < found.size(); ++i)
        if (filter.matches(found[i])) shown << i;
    return shown;
}

void ExportFindings(const QList<Finding>& found, const QList<int>& shown, const timesheets::SheetMonth& month,
                    excel::ExcelRef& xl) {
    excel::ExcelOpen(xl, QStringLiteral("Проверка месяца ") + month.title());
    excel::ExcelVisible(0, xl);
    const auto put = [&xl](int column, int row, const QString& text, bool bold) {
        excel::ExcelWriteCell(1, column, row, text, true, true, bold, xl);
    };
    put(1, 1, QStringLiteral("Проверка месяца ") + month.title(), true);
    put(1, 2, QStringLiteral("Вид"), true);
    put(2, 2, QStringLiteral("Замечание"), true);
    int row = 3;
    for (const int i : shown) {
        // A position outside the list is skipped without taking up a row, so the rows stay packed
        // from row 3 down.
        if (i < 0 || i >= found.size()) continue;
        put(1, row, KindName(found[i].kind), false);
        put(2, row, found[i].text, false);
        ++row;
    }
    excel::ExcelVisible(1, xl);
}

}  // namespace monthclose
