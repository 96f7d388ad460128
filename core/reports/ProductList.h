#pragma once
// The product list of a period for the reports window's "Excel": good pieces and boxes per nomenclature
// name, paint colour, product kind and operation kind, written into a workbook through the bridge.
#include "db/Statement.h"

#include <QDate>
#include <QString>
#include <functional>

namespace db { class Connection; class Dataset; }
namespace excel { class ExcelRef; }

namespace reports {

// The product kind chosen in the reports window: every row, finished products (naimen 0) or blanks (1).
enum class ProductKind { All = 0, Finished = 1, Blanks = 2 };
// The client-side filter of a report's rows for the kind ("" for all).
QString ProductKindFilter(ProductKind kind);

// The statement (parameters data1 = the first day, data2 = the day after the last).
const db::Statement& ProductListSql();
// The operation column of a row: the kind, with " (грунт)" for colour 1 and " (цвет: N)" above it.
QString OperationWithColour(const QString& vid, int color);

// Writes the period's list into a new workbook: a heading row and one row per group; progress gets
// (rows written, rows in all) after each row. A workbook that cannot be opened is refused (db::Refused).
void ExportProductList(db::Connection& conn, const QDate& from, const QDate& to, ProductKind kind, excel::ExcelRef& xl,
                      const std::function<void(int done, int total)>& progress);

}  // namespace reports
