#pragma once
// Statements and checks behind the products reference book: the reserved pseudo-products, the
// "Расценка" text, the duplicate brand check, saving a product and deleting it with its
// operations and shift entries.
#include "db/Params.h"
#include "db/Statement.h"

#include <QDate>
#include <QString>
#include <optional>

namespace db { class Connection; }

namespace refbooks {

// Pseudo-products of maintenance work and average-piecework time that the list neither changes,
// nor hands out, nor deletes (7777, 7778, 7782).
bool IsLockedProduct(qint64 id);
// Those and 7783, which may be changed but not deleted.
bool IsUndeletableProduct(qint64 id);

// The first day counted by the delete check: the first of the previous month, in the year 2000
// (December 2000 when today is in January).
QDate EntriesCheckFrom(const QDate& today);
qint64 CountProductEntries(db::Connection& conn, qint64 productId, const QDate& from);
qint64 CountProductOperations(db::Connection& conn, qint64 productId);

// What the user agreed to delete.
struct ProductDeletion {
    bool operations = false;  // the product's operations (their norms go with them)
    bool entries = false;     // every shift entry of the product
    bool product = false;
};
// Deletes what was agreed, all in one transaction. Operations and entries go only together with the
// product: when the product stays, nothing is deleted. The days the entries leave are rewritten in
// the shift time sheets under their workers' locks.
void DeleteProduct(db::Connection& conn, qint64 productId, const ProductDeletion& what);

// The "Расценка" text as a number with a point ("1,5" -> "1.5"); empty when the text is no
// non-negative decimal number (letters, two separators, blanks inside).
std::optional<QString> ParseRate(const QString& text);
// Filters a typed character of the "Расценка" box: digits stay, "." and "," become ".",
// anything else is refused (empty answer).
QString FilterRateChar(const QString& typed);

// The count statement (column cnt) of the brands equal to :marka without regard to letter case and
// blanks around, leaving out the product :exclude; the brand is bound, never written into the text.
const db::Statement& BrandCountSql();
// Its parameters: the typed brand, and the product being changed (0: none, a new product).
db::Params BrandCountParams(const QString& brand, qint64 excludeId);

void AddProduct(db::Connection& conn, const QString& brand, const QString& rate, qint64 groupId);
void ChangeProduct(db::Connection& conn, qint64 productId, const QString& brand, const QString& rate, qint64 groupId);

// The groups a product may be put in: nomenclature groups that are not excluded, by name.
// The groups a product may be put in: those in use, and the product's own group (:current) even when
// it is no longer offered, so that changing a product never moves it by itself.
const db::Statement& ProductGroupsSql();
// The list's search: brands that begin with the text, without regard to letter case.
QString ProductsSearchFilter(const QString& text);

}  // namespace refbooks
