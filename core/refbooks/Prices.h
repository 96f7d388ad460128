#pragma once
// Statements and computations behind the price list: the operation pick's price and text, the search,
// creating, changing and deleting operations, and the price list in a workbook.
#include "db/Decimal.h"
#include "db/Params.h"
#include "db/Statement.h"

#include <QString>

namespace db { class Connection; }
namespace excel { class ExcelRef; }

namespace refbooks {

// The piece price an entry gets from the operation's smallest norm price: doubled on a day off, then
// times 1.2 in shift 3 and times 1.5 in overtime (view 4); shifts 1 and 2 leave it. Exact: not
// rounded to fewer places than a decimal holds (the entry save rounds the price it stores).
db::Decimal PickPrice(const db::Decimal& basePrice, bool dayOff, int smenaNo);

// The entry editor's operation text: product, "; ", kind, "; ", the naimen word (names trimmed).
QString OperationText(const QString& marka, const QString& vid, int naimen);

// The price list's client-side filter for the search box: empty when the text is blank, else the
// products whose name contains the text as typed (leading blanks aside; %, _, * and \ are no wildcards).
QString PriceSearchFilter(const QString& text);

// The count statement (column cnt) of operations with this (kind, naimen, product), and its parameters;
// excludeId (0: none) leaves out the operation being changed.
const db::Statement& OperCountSql();
db::Params OperCountParams(qint64 kindId, int naimen, qint64 productId, qint64 excludeId);

// Creates the operation with its first norm row (norm 0, price 0, bonus 0) in one transaction, so that
// it shows in the price list at once and can be priced there; answers its id.
qint64 CreateOperation(db::Connection& conn, qint64 kindId, int naimen, qint64 productId);
void ChangeOperation(db::Connection& conn, qint64 operId, qint64 kindId, int naimen, qint64 productId);

// Deletes an operation (its norm rows go with it) unless shift entries refer to it: those entries would
// vanish from the journal and the sheets, which find them through their operation.
bool DeleteOperation(db::Connection& conn, qint64 operId);

// Every operation, with or without norm rows, for the workbook.
const db::Statement& PriceListExportSql();
// Writes the price list into a new workbook (sheet 1: Марка, Операция, Цена, Вид) and shows it.
// A workbook that cannot be started or saved is refused (db::Refused).
void ExportPriceList(db::Connection& conn, excel::ExcelRef& xl);

}  // namespace refbooks
