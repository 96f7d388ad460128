#pragma once
// Client-side filter expressions over the rows a dataset has read: conditions such as
// id=5, naimen=0, fio like 'Ив%' joined with "and". Nothing is sent to the server.
// LIKE compares without regard to letter case (Cyrillic too); % and * match any text, _ one
// character (a whole character, also one outside the basic plane such as an emoji), and a
// backslash makes the next character literal.
#include "db/Value.h"
#include <QRegularExpression>
#include <QString>
#include <functional>
#include <vector>

namespace db {

class Filter {
public:
    // Throws UsageError with a readable message when the expression cannot be read.
    static Filter Parse(const QString& expr);
    bool isEmpty() const { return m_conds.empty(); }
    // lookup answers the value of a field of the row under test by its name
    bool matches(const std::function<FieldValue(const QString&)>& lookup) const;
    QStringList fieldNames() const;
private:
    enum class Op { Eq, Ne, Lt, Gt, Le, Ge, Like };
    struct Cond {
        QString field;
        Op op;
        bool isText = false;
        QString text;
        double number = 0;
        QRegularExpression like;
    };
    std::vector<Cond> m_conds;
};

// A text as a quoted literal for a filter expression: O'Brien -> 'O''Brien'.
QString FilterLiteral(const QString& text);
// A search box's text as the search uses it: leading blanks dropped, since names are stored
// trimmed. Empty when the box holds blanks only: then there is no search and every row shows.
QString SearchText(const QString& typed);
// "field like '<text>%'": the rows whose field begins with the search text (SearchText) as typed.
// Wildcards typed by the user (%, _, *) and the backslash are escaped with a backslash, quotes doubled.
QString FilterLikePrefix(const QString& field, const QString& text);
// "field like '%<text>%'": the rows whose field contains the search text, escaped the same way.
QString FilterLikeContains(const QString& field, const QString& text);

}  // namespace db
