#pragma once
// What many statements and screens say about a shift entry (accounts_dep.smena) and its operation: the
// entry's money and the name of the operation's product kind (naimen), each written here once.
#include <QString>

namespace db {

// The money of an entry: good pieces times the rate, multiplied in numeric on the server (the rate
// column is float8; it becomes numeric before the product, the same decimal the client reads for a rate
// saved to 4 places). "((s.kol_vo-s.brak)*s.cena::numeric)" for the alias s; without an alias the
// columns stand unqualified.
QString EntryMoney(const QString& alias = QString());

// "Готовая продукция" for naimen 0, "Заготовки" otherwise.
QString NaimenText(int naimen);
// The same in SQL, over the column naimen: "(CASE naimen WHEN 0 THEN 'Готовая продукция' ELSE 'Заготовки' END)".
QString NaimenCase();

// A person's ERP code as the worker id the entries and the time sheets keep, over the given column
// (person.s_code): the integer when the code is one, NULL otherwise, so that a code that is not a
// number matches no row instead of failing the whole statement.
QString PersonCodeId(const QString& column);

}  // namespace db
