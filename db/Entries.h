#pragma once
// What many statements and screens say about a shift entry (accounts_dep.smena) and its operation: the
// entry's money and the name of the operation's product kind (naimen), each written here once.
#include <QString>

namespace db {

// The money of an entry: good pieces times the rate, multiplied exactly (the rate is stored as a
// double and read through its decimal text). "((s.kol_vo-s.brak)*s.cena::numeric)" for the alias s;
// without an alias the columns stand unqualified.
QString EntryMoney(const QString& alias = QString());

// "Готовая продукция" for naimen 0, "Заготовки" otherwise.
QString NaimenText(int naimen);
// The same in SQL, over the column naimen: "(CASE naimen WHEN 0 THEN 'Готовая продукция' ELSE 'Заготовки' END)".
QString NaimenCase();

}  // namespace db
