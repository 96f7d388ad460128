/*
 * Turns a file of shift entries into journal rows. ReadTableFile picks ReadCsv or FromSheet (over
 * ReadFirstSheet) by file extension and yields a Table of a header and numbered rows. Check finds
 * each column by its folded header name and resolves worker and operation against reference books
 * it reads once per call. It prices each row and refuses rows with any fault, including repeats
 * within the file and entries already in the journal. ImportEntries runs Check once without locks,
 * then, unless it is a dry run or something was refused, runs it again in a transaction under
 * worker and month locks before inserting, recomputing shift days and recording the import.
 */
#include "core/import/Import.h"
#include "core/import/Statements.h"
#include "core/import/Xlsx.h"
#include "core/excel/ExcelBridge.h"
#include "core/journal/Calendar.h"
#include "core/journal/ShiftDay.h"
#include "core/journal/ShiftEntry.h"
#include "core/monthclose/MonthLock.h"
#include "core/refbooks/Prices.h"
#include "core/refbooks/Revisions.h"
#include "core/refbooks/Statements.h"
#include "db/Command.h"
#include "db/Dataset.h"
#include "db/DbError.h"
#include "db/Entries.h"
#include "db/Locks.h"
#include "db/ReservedCodes.h"
#include "db/Transaction.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMap>
#include <QRegularExpression>
#include <QSet>
#include <QStringDecoder>
#include <map>
#include <set>

namespace entryimport {

namespace {

// Names compared as a person would: blanks around and repeated inside ignored, letter case too.
QString Folded(const QString& text) { return text.simplified().toCaseFolded(); }

// Builds an array literal for the statements' array parameters, e.g. items 3 and 7 give {3,7} and
// an empty list gives {}. Items are joined unquoted; the callers pass numbers, ISO dates and
// decimal texts.
QString ArrayText(const QStringList& items) { return QLatin1Char('{') + items.join(QLatin1Char(',')) + QLatin1Char('}'); }

// Indices into kColumnNames and into Check's col table; ColumnCount sizes both.
enum Column { Date, Smena, Worker, Oper, Quantity, Defects, Hours, ColumnCount };
// Header texts the file must carry; they are compared folded, so «дата» or « Дата » also match.
const char* const kColumnNames[ColumnCount] = {"Дата", "Смена", "Работник", "Операция", "Количество", "Брак", "Часы"};

// A person as read from the reference book: database id, trimmed code and name.
struct Person {
    qint64 id = 0;
    QString code, fio;
};

struct Operation {
    qint64 id = 0, productId = 0;
    db::Decimal basePrice;
};

// What the rows are checked against, read once per check.
struct Books {
    // Each person by id, and by code and folded name. The multi-hashes keep every id under a
    // shared code or name, so Check can tell an ambiguous worker from a single one.
    QHash<qint64, Person> byId;
    QMultiHash<QString, qint64> byCode, byName;
    // Price-list operations by id, each with its product id and the price read from the list.
    QHash<qint64, Operation> opers;
    QMultiHash<QString, qint64> operByText;  // the folded "марка; вид; naimen" text
    refbooks::TierPrices tiers;              // each operation's tier sets by date
    QSet<int> closedMonths;                  // year * 100 + month
    // Day kinds per year, filled lazily by dayOff, so each year's calendar is read at most once
    // per Check.
    QHash<int, QMap<QDate, journal::DayKind>> calendar;

    // Runs once per Check call, so the second Check in ImportEntries sees any change made to the
    // books between the two.
    void read(db::Connection& conn) {
        db::Dataset w(conn, Sql().workers);
        w.open();
        for (w.first(); !w.eof(); w.next()) {
            Person p{w.field(QStringLiteral("id")).asInt64(), w.field(QStringLiteral("code")).asString(),
                     w.field(QStringLiteral("fio")).asString()};
            byId.insert(p.id, p);
            if (!p.code.isEmpty()) byCode.insert(p.code, p.id);
            // Empty codes and names are not indexed, so an empty cell can never match a person
            // through them.
            if (!p.fio.isEmpty()) byName.insert(Folded(p.fio), p.id);
        }
        // the operations the price list offers, each at its smallest norm price
        db::Dataset o(conn, refbooks::Sql().priceList);
        o.open();
        for (o.first(); !o.eof(); o.next()) {
            Operation op{o.field(QStringLiteral("id")).asInt64(), o.field(QStringLiteral("i_id")).asInt64(),
                         db::Decimal::Of(o.field(QStringLiteral("cena")))};
            opers.insert(op.id, op);
            operByText.insert(Folded(refbooks::OperationText(o.field(QStringLiteral("MARKA")).asString(),
                                                             o.field(QStringLiteral("VID")).asString(),
                                                             o.field(QStringLiteral("NAIMEN")).asInteger())),
                              op.id);
        }
        // The tier prices serve both the row's price check and the final piece price.
        tiers.read(conn);
        // Keyed as year*100+month, e.g. month 3 of year Y is Y*100+3, the same key Check builds
        // from an entry's date.
        for (const monthclose::ClosedMonth& m : monthclose::ClosedMonths(conn))
            closedMonths.insert(m.month.year * 100 + m.month.month);
    }

    // The day is off by its calendar kind when the year's calendar lists it, otherwise by
    // WeekendKind for that date.
    bool dayOff(db::Connection& conn, const QDate& d) {
        auto it = calendar.find(d.year());
        if (it == calendar.end()) it = calendar.insert(d.year(), journal::YearKinds(conn, d.year()));
        const auto kind = it->find(d);
        return journal::IsDayOffKind(kind == it->end() ? journal::WeekendKind(d) : *kind);
    }
};

// The ids a set of candidates names, each once.
QList<qint64> Distinct(QList<qint64> ids) {
    // Sorting first lets std::unique drop every repeat, not only adjacent ones; the result is
    // ascending.
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    return ids;
}

// A whole number written as a count ("8", "8,0", "8.00"); empty for anything else.
std::optional<qint64> WholeNumber(const QString& text) {
    // The text must parse as a decimal, and its text form must then be an optional minus and 1 to
    // 15 digits. A value that keeps a fraction, such as 8.5, fails, and the 15-digit cap keeps
    // toLongLong in range.
    const auto d = db::Decimal::ParseTyped(text);
    if (!d) return std::nullopt;
    const QString s = d->toString();
    static const QRegularExpression digits(QStringLiteral("^-?[0-9]{1,15}$"));
    if (!digits.match(s).hasMatch()) return std::nullopt;
    return s.toLongLong();
}

// Check's result: rows that passed, and refusals ordered by file line.
struct Checked {
    QList<ImportEntry> entries;
    QList<Refusal> refusals;
};

// Never writes. It throws only when a required column is missing; otherwise each failing row gets
// a single refusal whose reasons are joined by "; ".
Checked Check(db::Connection& conn, const Table& table) {
    int col[ColumnCount];
    // When a header name appears twice, the later column wins, because the search does not stop at
    // the first match.
    for (int c = 0; c < ColumnCount; ++c) {
        col[c] = -1;
        for (int i = 0; i < table.header.size(); ++i)
            if (Folded(table.header[i]) == Folded(QString::fromUtf8(kColumnNames[c]))) col[c] = i;
        if (col[c] < 0)
            throw db::Refused(QStringLiteral("В первой строке файла нет столбца «%1». Нужны столбцы: Дата, Смена, Работник, "
                                             "Операция, Количество, Брак, Часы.")
                                  .arg(QString::fromUtf8(kColumnNames[c])));
    }
    // The books are read only after the header check, so a file missing a column costs no database
    // reads.
    Books books;
    books.read(conn);
    Checked out;
    // Maps worker, operation, product, Julian day and shift to the first file line that had them,
    // to find repeats inside the file.
    std::map<std::tuple<qint64, qint64, qint64, qint64, int>, int> seen;  // key -> line
    for (const Table::Row& row : table.rows) {
        // A row shorter than the header gives empty text for the missing columns instead of
        // reading out of range.
        const auto cell = [&](Column c) { return col[c] < row.cells.size() ? row.cells[col[c]].trimmed() : QString(); };
        QStringList why;
        ImportEntry e;
        e.line = row.line;
        // Only dd.MM.yyyy is accepted; FromSheet has already turned .xlsx serial dates into this
        // form.
        e.date = QDate::fromString(cell(Date), QStringLiteral("dd.MM.yyyy"));
        if (!e.date.isValid()) why << QStringLiteral("дата «%1» не в виде ДД.ММ.ГГГГ").arg(cell(Date));
        else if (books.closedMonths.contains(e.date.year() * 100 + e.date.month()))
            why << QStringLiteral("месяц %1 закрыт").arg(e.date.toString(QStringLiteral("MM.yyyy")));
        // The shift must be a whole number from 1 to 4, so "2" passes while "2.5" and "5" are
        // refused.
        const auto smena = WholeNumber(cell(Smena));
        if (!smena || *smena < 1 || *smena > 4) why << QStringLiteral("смена «%1» не от 1 до 4").arg(cell(Smena));
        else e.smena = int(*smena);

        const QString worker = cell(Worker);
        QList<qint64> people;
        static const QRegularExpression number(QStringLiteral("^[0-9]{1,9}$"));
        // The worker cell is tried as an id (all digits, id present), as a code and as a folded
        // name together. Distinct merges the hits, so one person found two ways is not ambiguous,
        // while two different people make the row refused.
        if (number.match(worker).hasMatch() && books.byId.contains(worker.toLongLong())) people << worker.toLongLong();
        people << books.byCode.values(worker) << books.byName.values(Folded(worker));
        people = Distinct(people);
        if (worker.isEmpty()) why << QStringLiteral("работник не указан");
        else if (people.isEmpty()) why << QStringLiteral("неизвестный работник «%1»").arg(worker);
        else if (people.size() > 1) why << QStringLiteral("неоднозначно указан работник «%1»: ему соответствуют %2 человек").arg(worker).arg(people.size());
        else e.workerId = people.first();

        const QString oper = cell(Oper);
        QList<qint64> opers;
        // An all-digit operation is looked up only as an id, never as text; any other text is
        // matched against the folded operation texts.
        if (number.match(oper).hasMatch()) {
            if (books.opers.contains(oper.toLongLong())) opers << oper.toLongLong();
        } else {
            opers = Distinct(books.operByText.values(Folded(oper)));
        }
        if (oper.isEmpty()) why << QStringLiteral("операция не указана");
        else if (opers.isEmpty()) why << QStringLiteral("неизвестная операция «%1»").arg(oper);
        else if (opers.size() > 1) why << QStringLiteral("неоднозначно указана операция «%1»").arg(oper);
        // hour kinds and the pay entries the program makes itself (team shares, painting and hanging pay)
        else if (db::IsOneOf(opers.first(), db::kReservedCodes)) why << QStringLiteral("служебная операция %1 не загружается из файла").arg(oper);
        // priced by the tiers in force on the entry's day (today's when the day cannot be read)
        else if (const auto base = e.date.isValid() ? books.tiers.baseOn(opers.first(), e.date)
                                                    : std::optional(books.opers[opers.first()].basePrice);
                 !base || base->sign() <= 0)
            why << (e.date.isValid() ? QStringLiteral("цена операции «%1» на %2 не задана").arg(oper, cell(Date))
                                     : QStringLiteral("цена операции «%1» не задана").arg(oper));
        else {
            // Reached only with one known, non-reserved operation whose base price on the day is
            // positive; the product comes from the price list.
            e.operId = opers.first();
            e.productId = books.opers[e.operId].productId;
        }

        const auto quantity = db::Decimal::ParseTyped(cell(Quantity));
        // Empty Брак and Часы cells mean 0; Количество gets no such default.
        const QString brakText = cell(Defects).isEmpty() ? QStringLiteral("0") : cell(Defects);
        const QString hoursText = cell(Hours).isEmpty() ? QStringLiteral("0") : cell(Hours);
        const auto brak = WholeNumber(brakText);
        const auto hours = WholeNumber(hoursText);
        // The quantity may be fractional or 0 and goes up to journal::kMaxQuantity. It is kept as
        // the Decimal's text for the numeric cast in the insert.
        if (!quantity || quantity->sign() < 0) why << QStringLiteral("количество «%1» не число от 0").arg(cell(Quantity));
        else if (*quantity > db::Decimal(journal::kMaxQuantity)) why << QStringLiteral("количество больше %1").arg(journal::kMaxQuantity);
        else e.kolVo = quantity->toString();
        // Defects are compared with the quantity only when the quantity parsed, e.g. quantity 5
        // with Брак 6 is refused and Брак 5 passes.
        if (!brak || *brak < 0) why << QStringLiteral("брак «%1» не целое число от 0").arg(brakText);
        else if (*brak > journal::kMaxDefects) why << QStringLiteral("брак больше %1").arg(journal::kMaxDefects);
        else if (quantity && db::Decimal(*brak) > *quantity) why << QStringLiteral("брак больше количества");
        else e.brak = *brak;
        if (!hours || *hours < 0) why << QStringLiteral("часы «%1» не целое число от 0").arg(hoursText);
        else if (*hours > journal::kMaxEntryHours) why << QStringLiteral("часов больше %1").arg(journal::kMaxEntryHours);
        else e.hours = *hours;

        // Only rows with no other fault enter the repeat map, so a faulty row never makes a later
        // good one a repeat; the refusal names the first line.
        if (why.isEmpty()) {
            const auto key = std::make_tuple(e.workerId, e.operId, e.productId, qint64(e.date.toJulianDay()), e.smena);
            if (const auto it = seen.find(key); it != seen.end())
                why << QStringLiteral("повторяет строку %1 (тот же работник, операция, дата и смена)").arg(it->second);
            else seen.emplace(key, e.line);
        }
        if (!why.isEmpty()) {
            out.refusals.append({row.line, why.join(QStringLiteral("; "))});
            continue;
        }
        // Reached only with a valid date and a positive base, so dereferencing baseOn here is
        // covered by the earlier check. The price depends on the base, on whether the day is off
        // and on the shift.
        e.price = refbooks::PickPrice(*books.tiers.baseOn(e.operId, e.date), books.dayOff(conn, e.date), e.smena);
        out.entries.append(e);
    }
    // entries already in the journal, one statement for the whole file
    if (!out.entries.isEmpty()) {
        // Parallel arrays with one position per entry; n carries the entry's index, so the n
        // values the query returns point back into out.entries.
        QStringList w, o, i, d, s, n;
        for (int k = 0; k < out.entries.size(); ++k) {
            const ImportEntry& e = out.entries[k];
            w << QString::number(e.workerId);
            o << QString::number(e.operId);
            i << QString::number(e.productId);
            d << e.date.toString(Qt::ISODate);
            s << QString::number(e.smena);
            n << QString::number(k);
        }
        db::Dataset q(conn, Sql().existing);
        q.setParam(QStringLiteral("w"), ArrayText(w));
        q.setParam(QStringLiteral("o"), ArrayText(o));
        q.setParam(QStringLiteral("i"), ArrayText(i));
        q.setParam(QStringLiteral("d"), ArrayText(d));
        q.setParam(QStringLiteral("s"), ArrayText(s));
        q.setParam(QStringLiteral("n"), ArrayText(n));
        q.open();
        std::set<int> repeats;
        // Each returned n marks an entry already in the journal. Those entries move to the
        // refusals and the rest keep their order.
        for (q.first(); !q.eof(); q.next()) repeats.insert(q.field(QStringLiteral("n")).asInteger());
        QList<ImportEntry> kept;
        for (int k = 0; k < out.entries.size(); ++k) {
            if (repeats.count(k))
                out.refusals.append({out.entries[k].line, QStringLiteral("такая позиция уже заведена в журнале")});
            else kept.append(out.entries[k]);
        }
        out.entries = kept;
    }
    // Row refusals and journal repeats were added in two passes, so sorting restores file-line
    // order.
    std::sort(out.refusals.begin(), out.refusals.end(), [](const Refusal& a, const Refusal& b) { return a.line < b.line; });
    return out;
}

// Ascending, distinct worker ids; ImportEntries locks in this order and compares the lists of its
// two checks.
std::vector<qint64> WorkersOf(const QList<ImportEntry>& entries) {
    std::vector<qint64> ids;
    for (const ImportEntry& e : entries) ids.push_back(e.workerId);
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    return ids;
}

// Writes all entries with one insert of parallel arrays. The lists must stay in the statement's
// unnest column order w, i, o, p, k, b, d, s, h.
void Insert(db::Connection& conn, const QList<ImportEntry>& entries) {
    QStringList w, i, o, p, k, b, d, s, h;
    // Under half-even rounding, for example, 1.23445 becomes 1.2344 and 1.23455 becomes 1.2346.
    for (const ImportEntry& e : entries) {
        w << QString::number(e.workerId);
        i << QString::number(e.productId);
        o << QString::number(e.operId);
        // stored as the editor stores it: 4 places, halves to even
        p << e.price.rounded(4, db::Rounding::HalfEven).toString();
        k << e.kolVo;
        b << QString::number(e.brak);
        d << e.date.toString(Qt::ISODate);
        s << QString::number(e.smena);
        h << QString::number(e.hours);
    }
    db::Command ins(conn, Sql().insert);
    const QList<std::pair<const char*, const QStringList*>> arrays{{"w", &w}, {"i", &i}, {"o", &o}, {"p", &p}, {"k", &k},
                                                                    {"b", &b}, {"d", &d}, {"s", &s}, {"h", &h}};
    for (const auto& [name, values] : arrays) ins.setParam(QString::fromLatin1(name), ArrayText(*values));
    ins.execute();
}

}  // namespace

// Blank rows are dropped. The first row with any non-blank cell becomes the header, and each later
// row keeps its sheet row number as its line.
Table FromSheet(const QList<SheetRow>& sheet) {
    Table table;
    for (const SheetRow& r : sheet) {
        bool blank = true;
        for (const QString& c : r.cells) blank = blank && c.trimmed().isEmpty();
        if (blank) continue;
        if (table.header.isEmpty()) table.header = r.cells;
        else table.rows.append({r.row, r.cells});
    }
    if (table.header.isEmpty()) throw db::Refused(QStringLiteral("Лист пуст: нет строки с названиями столбцов."));
    // a date cell holds the day's serial number (days since 30.12.1899); as text it is the day's text
    const qsizetype date = table.header.indexOf(QStringLiteral("Дата"));
    static const QRegularExpression serial(QStringLiteral("^[0-9]{1,6}(\\.0+)?$"));
    if (date >= 0)
        for (Table::Row& r : table.rows)
            if (date < r.cells.size() && serial.match(r.cells[date].trimmed()).hasMatch())
                r.cells[date] = QDate(1899, 12, 30).addDays(qint64(r.cells[date].trimmed().toDouble())).toString(QStringLiteral("dd.MM.yyyy"));
    return table;
}

// Parses character by character with a quoted flag. line counts every newline, including those
// inside quotes, so rowLine is the file line where each row starts.
Table ReadCsv(const QByteArray& bytes) {
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (utf8.hasError()) throw db::Refused(QStringLiteral("Файл не в кодировке UTF-8: сохраните его как «CSV UTF-8»."));
    // A leading byte-order mark is dropped so it does not become part of the first header name.
    if (text.startsWith(QChar(0xFEFF))) text.remove(0, 1);
    Table table;
    QStringList cells;
    QString field;
    bool quoted = false, any = false;
    int line = 1, rowLine = 1;
    // Closes the pending field and the row. Blank rows are skipped; the first non-blank row
    // becomes the header and later rows are stored with the line where they began.
    const auto endRow = [&] {
        cells << field;
        field.clear();
        bool blank = true;
        for (const QString& c : cells) blank = blank && c.trimmed().isEmpty();
        if (!blank) {
            if (table.header.isEmpty() && table.rows.isEmpty() && !any) {
                table.header = cells;
                any = true;
            } else {
                table.rows.append({rowLine, cells});
            }
        }
        cells.clear();
    };
    for (int k = 0; k < text.size(); ++k) {
        const QChar c = text[k];
        if (quoted) {
            if (c == QLatin1Char('"')) {
                // Inside quotes a doubled quote is one literal quote, and a single quote ends
                // quoting; characters after it are appended to the same field.
                if (k + 1 < text.size() && text[k + 1] == QLatin1Char('"')) {
                    field += c;
                    ++k;
                } else {
                    quoted = false;
                }
            } else {
                if (c == QLatin1Char('\n')) ++line;
                field += c;
            }
        } else if (c == QLatin1Char('"') && field.trimmed().isEmpty()) {
            // A quote opens quoting only while the field so far is blank, and any leading spaces
            // are discarded. A quote inside unquoted text stays a plain character.
            field.clear();
            quoted = true;
        } else if (c == QLatin1Char(';')) {
            cells << field;
            field.clear();
        } else if (c == QLatin1Char('\n') || c == QLatin1Char('\r')) {
            // CR LF counts as one line end, and a lone CR also ends a row.
            if (c == QLatin1Char('\r') && k + 1 < text.size() && text[k + 1] == QLatin1Char('\n')) ++k;
            endRow();
            ++line;
            rowLine = line;
        } else {
            field += c;
        }
    }
    // Reports the line where the row with the open quote started.
    if (quoted) throw db::Refused(QStringLiteral("Строка %1: кавычка не закрыта до конца файла.").arg(rowLine));
    // A last row without a final line break is still closed.
    if (!field.isEmpty() || !cells.isEmpty()) endRow();
    if (table.header.isEmpty()) throw db::Refused(QStringLiteral("Файл пуст: нет строки с названиями столбцов."));
    return table;
}

Table ReadTableFile(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw db::Refused(QStringLiteral("Не удалось открыть файл %1: %2").arg(QFileInfo(path).fileName(), f.errorString()));
    const QString suffix = QFileInfo(path).suffix().toLower();
    // The extension is compared case-insensitively, and .txt is read as CSV.
    if (suffix == QLatin1String("csv") || suffix == QLatin1String("txt")) return ReadCsv(f.readAll());
    if (suffix == QLatin1String("xlsx")) return FromSheet(ReadFirstSheet(f.readAll()));
    throw db::Refused(QStringLiteral("Файл %1: читаются файлы .csv (UTF-8, разделитель «;») и .xlsx.").arg(QFileInfo(path).fileName()));
}

// The first check runs without locks. A dry run, any refusal or no entries end the call here with
// nothing written.
ImportResult ImportEntries(db::Connection& conn, const Table& table, const QString& fileName, bool dryRun) {
    ImportResult result;
    Checked first = Check(conn, table);
    if (dryRun || !first.refusals.isEmpty() || first.entries.isEmpty()) {
        result.refusals = first.refusals;
        result.entries = first.entries;
        return result;
    }
    // Everything from here to commit is one transaction.
    db::Transaction tx(conn);
    const std::vector<qint64> workers = WorkersOf(first.entries);
    // Workers are locked in ascending order from WorkersOf, then the entries' months are locked
    // shared, before the books are read again.
    db::LockWorkers(conn, workers);
    std::vector<QDate> dates;
    for (const ImportEntry& e : first.entries) dates.push_back(e.date);
    journal::LockMonthsShared(conn, dates);
    // checked again under the locks: a save, a close or a change of the books meanwhile counts
    Checked again = Check(conn, table);
    if (!again.refusals.isEmpty()) {
        result.refusals = again.refusals;
        // Returns before commit, so nothing of this transaction is committed.
        return result;
    }
    // The locks cover only the workers of the first check; if the second check resolves a
    // different set, the import is refused.
    if (WorkersOf(again.entries) != workers)
        throw db::Refused(QStringLiteral("Справочник работников изменился во время загрузки. Ничего не записано; повторите загрузку."));
    Insert(conn, again.entries);
    // Shift days are recomputed after the insert, once per distinct worker, shift and date, so
    // they include the new entries.
    std::vector<journal::ShiftDayKey> days;
    for (const ImportEntry& e : again.entries) days.push_back({e.workerId, e.smena, e.date});
    std::sort(days.begin(), days.end());
    days.erase(std::unique(days.begin(), days.end()), days.end());
    journal::RecomputeShiftDays(conn, days);
    // The history row is written inside the same transaction, before commit.
    db::Dataset record(conn, Sql().record);
    record.setParam(QStringLiteral("file"), fileName);
    record.setParam(QStringLiteral("rows"), int(again.entries.size()));
    record.open();
    tx.commit();
    result.entries = again.entries;
    result.written = true;
    return result;
}

// Only .xlsx targets are accepted; the sheet gets a header row and then one row per refusal from
// row 2 down.
void WriteRefusalsWorkbook(const QList<Refusal>& refusals, const QString& path) {
    const QFileInfo target(path);
    if (target.suffix().toLower() != QLatin1String("xlsx"))
        throw db::Refused(QStringLiteral("Отклонённые строки записываются в книгу .xlsx, а не в «%1».").arg(target.fileName()));
    excel::WriteWorkbookFile(path, QStringLiteral("Книга отклонённых строк не записана: %1"), [&](excel::ExcelRef& xl) {
        excel::ExcelOpen(xl, QStringLiteral("Отклонено"), QStringLiteral("Отклонённые строки"));
        excel::ExcelWriteCell(1, 1, 1, QStringLiteral("Строка"), true, true, true, xl);
        excel::ExcelWriteCell(1, 2, 1, QStringLiteral("Причина"), true, true, true, xl);
        int row = 2;
        const excel::CellFlags number{false, true, false}, text{true, true, false};
        for (const Refusal& r : refusals) {
            excel::WriteCell(xl, 1, 1, row, QString::number(r.line), &number);
            excel::WriteCell(xl, 1, 2, row++, r.reason, &text);
        }
        excel::ExcelVisible(1, xl);
    });
}

// Line numbers are the file lines the refusals carry.
QStringList RefusalLines(const QList<Refusal>& refusals) {
    QStringList out;
    for (const Refusal& r : refusals) out << QStringLiteral("Строка %1: %2").arg(r.line).arg(r.reason);
    return out;
}

}  // namespace entryimport
