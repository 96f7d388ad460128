/*
 * Builds SQL fragments shared by statements about shift entries: the numeric money expression, the
 * product kind's name and CASE, and a person code cast to an integer.
 */
#include "db/Entries.h"
#include "db/SqlText.h"

namespace db {

QString EntryMoney(const QString& alias) {
    const QString a = alias.isEmpty() ? QString() : alias + QLatin1Char('.');
    return QStringLiteral("((%1kol_vo-%1brak)*%1cena::numeric)").arg(a);
}

QString NaimenText(int naimen) {
    return naimen == 0 ? QStringLiteral("Готовая продукция") : QStringLiteral("Заготовки");
}

QString NaimenCase() {
    return QStringLiteral("(CASE naimen WHEN 0 THEN %1 ELSE %2 END)").arg(QuoteText(NaimenText(0)), QuoteText(NaimenText(1)));
}

QString PersonCodeId(const QString& column) {
    // The pattern admits at most nine digits, so the integer cast cannot overflow.
    return QStringLiteral("(case when %1 ~ '^-?[0-9]{1,9}$' then %1::integer end)").arg(column);
}

}  // namespace db
