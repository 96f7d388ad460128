#pragma once
// Pieces of statement text: dates, numbers and quoted texts written into SQL.
#include <QDate>
#include <QString>

namespace db {

// to_date('05.03.2026', 'DD.MM.YYYY'): independent of the server's date style.
QString DateLiteral(const QDate& d);
// 05.03.2026
QString DateText(const QDate& d);
// A text as an SQL string literal with its quotes doubled: O'Brien -> 'O''Brien'.
// Backslashes stay literal (standard_conforming_strings is on since PostgreSQL 9.1).
QString QuoteText(const QString& text);
// A text for use inside a LIKE pattern: %, _ and the escape character itself are escaped with \.
QString EscapeLike(const QString& text);

// Replaces the first comma (or, when there is none, the first point) of a number text by the
// separator the database expects; an empty separator becomes "." and is remembered.
QString NormalizeDecimal(const QString& text, QString& decimalSep);

}  // namespace db
