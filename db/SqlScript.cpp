/*
 * Splits a script into statements in one left-to-right scan. Each character or skipped unit is
 * appended to current, and a statement is closed at each semicolon outside them. Quoted texts,
 * comments and dollar-quoted bodies are copied whole, so semicolons inside them stay part of the
 * statement. RunSqlScript then sends the pieces to the connection in script order.
 */
#include "db/SqlScript.h"
#include "db/Connection.h"

namespace db {

QStringList SplitSqlScript(const QString& script) {
    QStringList out;
    QString current;
    const auto finish = [&] {
        const QString s = current.trimmed();
        if (!s.isEmpty()) out << s;
        current.clear();
    };
    const qsizetype n = script.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = script[i];
        // a psql command line outside a statement
        if (c == QLatin1Char('\\') && current.trimmed().isEmpty()) {
            const qsizetype eol = script.indexOf(QLatin1Char('\n'), i);
            i = eol < 0 ? n : eol + 1;
            current.clear();
            continue;
        }
        // The comment is kept with its newline, so a semicolon in it never ends the statement.
        if (c == QLatin1Char('-') && i + 1 < n && script[i + 1] == QLatin1Char('-')) {
            const qsizetype eol = script.indexOf(QLatin1Char('\n'), i);
            const qsizetype end = eol < 0 ? n : eol + 1;
            current += script.mid(i, end - i);
            i = end;
            continue;
        }
        if (c == QLatin1Char('/') && i + 1 < n && script[i + 1] == QLatin1Char('*')) {
            // block comments nest in PostgreSQL
            qsizetype j = i + 2;
            int depth = 1;
            while (j < n && depth > 0) {
                if (script[j] == QLatin1Char('/') && j + 1 < n && script[j + 1] == QLatin1Char('*')) {
                    ++depth;
                    j += 2;
                } else if (script[j] == QLatin1Char('*') && j + 1 < n && script[j + 1] == QLatin1Char('/')) {
                    --depth;
                    j += 2;
                } else {
                    ++j;
                }
            }
            current += script.mid(i, j - i);
            i = j;
            continue;
        }
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            // a doubled quote inside stays inside; E'…' strings also escape with a backslash
            const bool escapes = c == QLatin1Char('\'') && i > 0 && (script[i - 1] == QLatin1Char('E') || script[i - 1] == QLatin1Char('e'));
            qsizetype j = i + 1;
            while (j < n) {
                if (escapes && script[j] == QLatin1Char('\\')) {
                    j += 2;
                    continue;
                }
                if (script[j] == c) {
                    if (j + 1 < n && script[j + 1] == c) {
                        j += 2;
                        continue;
                    }
                    break;
                }
                ++j;
            }
            // qMin covers an unterminated text, or a backslash at the very end, which leaves j at
            // or past n.
            const qsizetype end = qMin(n, j + 1);
            current += script.mid(i, end - i);
            i = end;
            continue;
        }
        if (c == QLatin1Char('$')) {
            // $tag$ where tag is empty or an identifier not starting with a digit
            qsizetype j = i + 1;
            while (j < n && (script[j].isLetterOrNumber() || script[j] == QLatin1Char('_'))) ++j;
            // $$ or $body$ opens a body closed by the same tag. $1 is rejected by the digit test
            // and is copied as one character.
            const bool tagOk = j < n && script[j] == QLatin1Char('$') && !(j > i + 1 && script[i + 1].isDigit());
            if (tagOk) {
                const QString tag = script.mid(i, j - i + 1);
                const qsizetype close = script.indexOf(tag, j + 1);
                // An unclosed body runs to the end of the script.
                const qsizetype end = close < 0 ? n : close + tag.size();
                current += script.mid(i, end - i);
                i = end;
                continue;
            }
        }
        if (c == QLatin1Char(';')) {
            finish();
            ++i;
            continue;
        }
        current += c;
        ++i;
    }
    // The last statement needs no semicolon.
    finish();
    // a piece of comments only is no statement
    QStringList statements;
    // A piece is dropped only when every non-blank line starts with --. Block comments are not
    // counted as comments here.
    for (const QString& s : out) {
        bool onlyComments = true;
        for (const QString& line : s.split(QLatin1Char('\n'))) {
            const QString t = line.trimmed();
            if (!t.isEmpty() && !t.startsWith(QLatin1String("--"))) {
                onlyComments = false;
                break;
            }
        }
        if (!onlyComments) statements << s;
    }
    return statements;
}

// Statements go to executeDirect one at a time, in script order.
void RunSqlScript(Connection& conn, const QString& script) {
    for (const QString& statement : SplitSqlScript(script)) conn.executeDirect(statement);
}

}  // namespace db
