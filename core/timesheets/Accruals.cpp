/*
 * Builds a period's accruals per worker and kind, writes them as CSV or an Excel workbook, and
 * reads and saves the accrual settings. ComputeAccruals reads the kinds, the columns, the salary
 * sheet's sums, the daily money by kind and the personnel numbers in one snapshot. It rounds each
 * day-and-source sum once and splits its kopecks over the kinds. It then splits each
 * worker-and-group sheet sum over the kinds twice, with and without the regional coefficient, so
 * that the rows add up exactly to the sheet. Cells turns a row into column-ordered cells that both
 * writers share, and WriteAccruals writes into a temporary folder beside the target before
 * renaming the result over it.
 */
#include "core/timesheets/Accruals.h"
#include "core/excel/ExcelBridge.h"
#include "core/timesheets/GroupSheets.h"
#include "core/timesheets/SheetMonth.h"
#include "core/timesheets/Statements.h"
#include "db/Command.h"
#include "db/Connection.h"
#include "db/Dataset.h"
#include "db/DbError.h"
#include "db/Transaction.h"

#include <QFile>
#include <QFileInfo>
#include <QDir>
#include <QHash>
#include <QSet>
#include <QTemporaryDir>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <tuple>

namespace timesheets {

namespace {

const db::Rounding kRule = db::Rounding::HalfAwayFromZero;  // as the server casts to numeric(15,2)
// Divisor that removes the regional coefficient from a kind's money in the second split of each
// sheet sum.
const db::Decimal kRegionalFactor(12, 1);

using WorkerGroup = std::pair<qint64, qint64>;  // worker, group

struct KindPart {
    db::Decimal exact, amount;  // money before and after the split
};

// Splits `total` over the parts by their exact money: each rounded to kopecks, what the rounding leaves
// to the largest part (the first of equals). Parts with no money get none.
void Split(std::map<QString, KindPart>& parts, const db::Decimal& total, const std::vector<QString>& order,
           const std::function<db::Decimal(const KindPart&)>& exactOf) {
    // rest starts at the total and loses each rounded part, so what is left is the rounding
    // difference; for example, 10.00 over 3.333, 3.333 and 3.334 rounds each to 3.33, and the 0.01
    // left goes to the first of the equals, which ends at 3.34.
    db::Decimal rest = total;
    QString largest;
    for (const QString& k : order) {
        auto it = parts.find(k);
        // Kinds in order but absent from the map are skipped; order also decides which of several
        // equal parts counts as first.
        if (it == parts.end()) continue;
        it->second.amount = exactOf(it->second).rounded(2, kRule);
        rest -= it->second.amount;
        if (largest.isEmpty() || it->second.amount > parts.at(largest).amount) largest = k;
    }
    if (!rest.isZero()) {
        // a sum with no parts at all (cannot come from the same rows) is still handed over, as piecework
        if (largest.isEmpty()) largest = QString::fromLatin1(kAccrualPiecework);
        // operator[] creates the piecework entry when no part exists, so the remainder is never
        // dropped.
        parts[largest].amount += rest;
    }
}

// Per worker and kind: money from the splits, hours, and the distinct days that had any money or
// hours in the daily rows.
struct WorkerKind {
    db::Decimal amount, hours;
    QSet<QDate> days;
};

}  // namespace

// A month is the half-open range from its first day up to the first day of the next month.
Accruals ComputeAccruals(db::Connection& conn, const SheetMonth& m) { return ComputeAccruals(conn, m.first(), m.next()); }

Accruals ComputeAccruals(db::Connection& conn, const QDate& first, const QDate& next) {
    // The period is half-open, so equal dates mean an empty period and are refused like invalid
    // ones.
    if (!first.isValid() || !next.isValid() || first >= next)
        throw db::Refused(QStringLiteral("Период начислений пуст: первый день должен быть не позже последнего."));
    Accruals a;
    a.first = first;
    a.next = next;

    // every part read in one snapshot, so that the split sees the rows the sheet's sums came from
    const bool outer = !conn.inTransaction();
    db::Transaction tx(conn);
    // The isolation level must be set as the transaction's first statement, so it is set only when
    // this transaction is the outer one; inside a caller's transaction the caller's snapshot
    // applies.
    if (outer) conn.executeDirect(QStringLiteral("set transaction isolation level repeatable read"));
    // Each query below is passed through this reading's sql() before it runs, so all of them read
    // the period the same way.
    const db::MonthReading reading = ReadingOfPeriod(conn, first, next);

    std::vector<AccrualKind> kinds;
    {
        db::Dataset q(conn, Sql().accrualKinds);
        q.open();
        for (q.first(); !q.eof(); q.next())
            kinds.push_back({q.field(QStringLiteral("kind")).asString().trimmed(), q.field(QStringLiteral("code")).asString().trimmed(),
                             q.field(QStringLiteral("name")).asString().trimmed()});
        db::Dataset c(conn, Sql().accrualColumns);
        c.open();
        for (c.first(); !c.eof(); c.next())
            a.columns.push_back({c.field(QStringLiteral("field")).asString().trimmed(), c.field(QStringLiteral("title")).asString()});
    }
    // a kind the settings lost still gets its row, after the others, under its own name
    for (const char* k : {kAccrualPiecework, kAccrualHelpers, kAccrualPainting, kAccrualHanging, kAccrualMaintenance,
                          kAccrualAverage, kAccrualRegional}) {
        const QString kind = QString::fromLatin1(k);
        if (std::none_of(kinds.begin(), kinds.end(), [&](const AccrualKind& x) { return x.kind == kind; }))
            kinds.push_back({kind, kind, kind});
    }
    // The settings' order followed by the built-in kinds appended above; the splits walk the parts
    // and break ties in this order.
    std::vector<QString> order;
    for (const AccrualKind& k : kinds) order.push_back(k.kind);

    // the salary sheet's sums per worker and group, with and without the regional coefficient
    std::map<WorkerGroup, std::pair<db::Decimal, db::Decimal>> sheet;
    QHash<qint64, QString> names;
    {
        db::Dataset q(conn);
        // The sheet query takes the period bounds twice under different names: data1 and data3 are
        // the first day, data2 and data4 the day after the last.
        q.setSqlKeepingRows(reading.sql(SalarySheetSql()));
        q.setParam(QStringLiteral("data1"), first);
        q.setParam(QStringLiteral("data3"), first);
        q.setParam(QStringLiteral("data2"), next);
        q.setParam(QStringLiteral("data4"), next);
        q.open();
        for (q.first(); !q.eof(); q.next()) {
            const qint64 worker = q.field(QStringLiteral("id_p")).asInt64();
            // Rows of the same worker and group are added together, so the sheet may return
            // several rows for one pair.
            auto& sums = sheet[{worker, q.field(QStringLiteral("id_nom")).asInt64()}];
            sums.first += db::Decimal::Of(q.field(QStringLiteral("sum_all")));
            sums.second += db::Decimal::Of(q.field(QStringLiteral("sum_all_12")));
            // Only workers named here get rows: a worker who appears only in the daily money never
            // shows up in the result.
            names.insert(worker, q.field(QStringLiteral("fio")).asString().trimmed());
        }
    }

    // the same money by kind and day, per source (hour records, entries) as the sheet rounds it
    using DaySource = std::tuple<qint64, qint64, QDate, QString>;  // worker, group, day, source
    std::map<DaySource, std::map<QString, KindPart>> days;
    std::map<std::pair<qint64, QString>, WorkerKind> perWorker;
    {
        db::Dataset q(conn);
        q.setSqlKeepingRows(reading.sql(Sql().accrualDays));
        q.setParam(QStringLiteral("first"), first);
        q.setParam(QStringLiteral("first2"), first);
        q.setParam(QStringLiteral("next"), next);
        q.setParam(QStringLiteral("next2"), next);
        q.open();
        for (q.first(); !q.eof(); q.next()) {
            const qint64 worker = q.field(QStringLiteral("id_p")).asInt64();
            const QDate day = q.field(QStringLiteral("d_date")).asDate();
            const QString kind = q.field(QStringLiteral("kind")).asString();
            const db::Decimal amount = db::Decimal::Of(q.field(QStringLiteral("amount")));
            const db::Decimal hours = db::Decimal::Of(q.field(QStringLiteral("hours")));
            // Money is kept apart by worker, group, day and source because the sheet rounds each
            // of those sums once.
            days[{worker, q.field(QStringLiteral("id_nom")).asInt64(), day, q.field(QStringLiteral("src")).asString()}][kind].exact += amount;
            WorkerKind& wk = perWorker[{worker, kind}];
            wk.hours += hours;
            // A day counts for the kind only when that row carries money or hours; the set drops
            // days repeated across groups and sources.
            if (!amount.isZero() || !hours.isZero()) wk.days.insert(day);
        }
    }
    // a day's sum of one source is rounded once on the sheet: its kopecks are split over its kinds
    std::map<WorkerGroup, std::map<QString, KindPart>> parts;
    // Example: piecework 1.005 and helpers 1.005 on one day and source total 2.01; the parts round
    // to 1.01 each, rest is -0.01, and piecework, first of the equals, drops to 1.00 before both
    // are added to the group's exact sums.
    for (auto& [key, kindParts] : days) {
        db::Decimal exact;
        for (const auto& [kind, p] : kindParts) exact += p.exact;
        Split(kindParts, exact.rounded(2, kRule), order, [](const KindPart& p) { return p.exact; });
        auto& group = parts[{std::get<0>(key), std::get<1>(key)}];
        for (const auto& [kind, p] : kindParts) group[kind].exact += p.amount;
    }
    QHash<qint64, QString> numbers;
    {
        db::Dataset q(conn);
        q.setSqlKeepingRows(reading.sql(Sql().accrualPersons));
        q.open();
        // Personnel numbers by person id, used only to label the rows.
        for (q.first(); !q.eof(); q.next()) numbers.insert(q.field(QStringLiteral("id")).asInt64(), q.field(QStringLiteral("tab_no")).asString());
    }
    // Every read is done by here; the rest works only on the values already read.
    tx.commit();

    // each worker's group sum split over the kinds, then each kind's part without the coefficient
    const QString regional = QString::fromLatin1(kAccrualRegional);
    for (const auto& [key, sums] : sheet) {
        // the days' parts add up to the sheet's sum; a difference (rows the sheet does not count the
        // same way) still lands on the largest kind, so the total is the sheet's whatever happens
        std::map<QString, KindPart>& kindParts = parts[key];
        // First split: the sheet's sum with the coefficient over the kinds' day-rounded parts;
        // when the pair had no daily rows, the whole sum goes to piecework.
        Split(kindParts, sums.first, order, [](const KindPart& p) { return p.exact; });
        for (auto& [kind, p] : kindParts) p.exact = p.amount;  // the part with the coefficient
        // Second split: the sheet's sum without the coefficient, weighted by each part divided by
        // the factor to 12 places, so each kind ends with its share without the coefficient.
        Split(kindParts, sums.second, order, [](const KindPart& p) { return db::Decimal::Quotient(p.exact, kRegionalFactor, 12, kRule); });
        // The gap between the two sheet sums is the coefficient's money, booked as a kind of its
        // own and added up over the worker's groups.
        perWorker[{key.first, regional}].amount += sums.first - sums.second;
        // A worker's amounts for a kind are added up over all of that worker's groups.
        for (const auto& [kind, p] : kindParts) perWorker[{key.first, kind}].amount += p.amount;
    }

    // the rows: workers by name and id, kinds in the settings' order
    std::vector<qint64> workers;
    for (auto it = names.cbegin(); it != names.cend(); ++it) workers.push_back(it.key());
    // Case-insensitive by name, then by id for workers with the same name, so the order is the
    // same on every run.
    std::sort(workers.begin(), workers.end(), [&](qint64 x, qint64 y) {
        const int c = QString::compare(names.value(x), names.value(y), Qt::CaseInsensitive);
        return c != 0 ? c < 0 : x < y;
    });
    for (const qint64 w : workers) {
        for (const AccrualKind& k : kinds) {
            const auto it = perWorker.find({w, k.kind});
            // A kind with neither money nor hours is skipped; hours with no money still get a row.
            if (it == perWorker.end() || (it->second.amount.isZero() && it->second.hours.isZero())) continue;
            AccrualRow r;
            r.workerId = w;
            // A worker missing from the personnel query shows the id as the personnel number.
            r.personnelNumber = numbers.value(w, QString::number(w));
            r.name = names.value(w);
            r.kind = k.kind;
            r.code = k.code;
            r.kindName = k.name;
            // The coefficient's row carries money only: it has no days and zero hours, so it adds
            // nothing to the hours total.
            r.days = k.kind == regional ? 0 : int(it->second.days.size());
            r.hours = k.kind == regional ? db::Decimal() : it->second.hours;
            r.amount = it->second.amount;
            // The totals are built from the rows that were written, so they match the control
            // line.
            a.hours += r.hours;
            a.amount += r.amount;
            a.rows.push_back(r);
        }
    }
    return a;
}

namespace {

// The cells of a row in the columns' order; numbers in the general form with a point.
struct Cell {
    QString text;
    // Marks text that both writers treat as a number: decimal comma in CSV, numeric cell in Excel.
    bool number = false;
};

// A null row builds the control total: ИТОГО under the name, total hours and amount, blanks
// elsewhere; an unknown field gives an empty cell, so every row has one cell per column.
std::vector<Cell> Cells(const std::vector<AccrualColumn>& columns, const AccrualRow* r, const Accruals& a) {
    std::vector<Cell> cells;
    for (const AccrualColumn& c : columns) {
        if (!r) {  // the control total
            if (c.field == QLatin1String("fio")) cells.push_back({QStringLiteral("ИТОГО"), false});
            else if (c.field == QLatin1String("hours")) cells.push_back({a.hours.toString(), true});
            else if (c.field == QLatin1String("amount")) cells.push_back({a.amount.toString(u".", 2), true});
            else cells.push_back({});
            continue;
        }
        if (c.field == QLatin1String("tab_no")) cells.push_back({r->personnelNumber, false});
        else if (c.field == QLatin1String("fio")) cells.push_back({r->name, false});
        else if (c.field == QLatin1String("code")) cells.push_back({r->code, false});
        else if (c.field == QLatin1String("kind")) cells.push_back({r->kindName, false});
        else if (c.field == QLatin1String("days")) cells.push_back({r->days ? QString::number(r->days) : QString(), true});
        else if (c.field == QLatin1String("hours")) cells.push_back({r->hours.isZero() ? QString() : r->hours.toString(), true});
        else if (c.field == QLatin1String("amount")) cells.push_back({r->amount.toString(u".", 2), true});
        else cells.push_back({});
    }
    return cells;
}

// A CSV field: numbers with a decimal comma; a text quoted when it holds the separator, a quote or a
// line break. A text a spreadsheet would run as a formula (a name typed as "=…", "+…", "-…", "@…") gets
// a leading apostrophe, so that opening the file runs nothing.
QString CsvField(const Cell& c) {
    // Number text holds no separator or quote, so it is never quoted; only the point becomes a
    // comma.
    if (c.number) return QString(c.text).replace(QLatin1Char('.'), QLatin1Char(','));
    QString text = c.text;
    // Tab and carriage return at the start also get the apostrophe, as spreadsheets may treat them
    // specially when importing.
    if (!text.isEmpty() && QStringLiteral("=+-@\t\r").contains(text.front())) text.prepend(QLatin1Char('\''));
    if (!text.contains(QLatin1Char(';')) && !text.contains(QLatin1Char('"')) && !text.contains(QLatin1Char('\n')) &&
        !text.contains(QLatin1Char('\r')))
        return text;
    // Inner quotes are doubled inside the surrounding quotes, as CSV readers expect.
    return QLatin1Char('"') + text.replace(QStringLiteral("\""), QStringLiteral("\"\"")) + QLatin1Char('"');
}

// Writes through the excel bridge into folder, with the open-file hook replaced so the saved book
// is not opened; the Restore guard puts back the previous folder and hook even when a step throws.
void WriteXlsx(const Accruals& a, const QString& folder) {
    const QString oldDir = excel::SetExportDir(folder);
    const excel::OpenFileHook oldHook = excel::SetOpenFileHook([](const QString&) { return true; });  // nothing is opened
    struct Restore {
        QString dir;
        excel::OpenFileHook hook;
        ~Restore() {
            excel::SetExportDir(dir);
            excel::SetOpenFileHook(hook);
        }
    } restore{oldDir, oldHook};
    excel::ExcelRef xl;
    // the sheet named after the month, or the period of an advance
    const bool wholeMonth = a.first.day() == 1 && a.next == a.first.addMonths(1);
    const QString period = wholeMonth ? SheetMonth::Of(a.first).title()
                                      : a.first.toString(QStringLiteral("dd.MM.yy")) + QLatin1Char('-') +
                                            a.next.addDays(-1).toString(QStringLiteral("dd.MM.yy"));
    excel::ExcelOpen(xl, QStringLiteral("Начисления"), QStringLiteral("Начисления ") + period);
    excel::SetPageSetup(xl, 1, {true, true, 1, 1});
    int col = 1;
    // Column titles go in row 1; the data starts in row 2.
    for (const AccrualColumn& c : a.columns) excel::ExcelWriteCell(1, col++, 1, c.title, true, true, true, xl);
    int row = 2;
    const auto put = [&](const AccrualRow* r, bool bold) {
        int column = 1;
        for (const Cell& c : Cells(a.columns, r, a)) {
            // column counts from 1, hence the minus one; the money format applies only to numeric
            // cells in the amount column.
            const bool money = a.columns[size_t(column - 1)].field == QLatin1String("amount");
            const excel::CellFlags flags{!c.number, true, bold, money && c.number};
            excel::WriteCell(xl, 1, column++, row, c.text, &flags);
        }
        ++row;
    };
    for (const AccrualRow& r : a.rows) put(&r, false);
    // The control total is written last and in bold.
    put(nullptr, true);
    excel::ExcelVisible(1, xl);
    if (!xl.saved()) throw db::Refused(QStringLiteral("Книга начислений не записана."));
    // The bridge saves under its own name; the book is renamed to accruals.xlsx in folder, which
    // is where WriteAccruals picks it up.
    if (!QFile::rename(xl.filePath(), QDir(folder).filePath(QStringLiteral("accruals.xlsx"))))
        throw db::Refused(QStringLiteral("Книга начислений не записана."));
}

}  // namespace

// Semicolon-separated lines ending in CR LF: the titles, one line per row, then the total; the
// UTF-8 byte order mark in front lets a spreadsheet detect the encoding.
QByteArray AccrualsCsv(const Accruals& a) {
    QString text;
    const auto line = [&](const QStringList& fields) { text += fields.join(QLatin1Char(';')) + QStringLiteral("\r\n"); };
    QStringList header;
    for (const AccrualColumn& c : a.columns) header << CsvField({c.title, false});
    line(header);
    const auto fields = [&](const AccrualRow* r) {
        QStringList out;
        for (const Cell& c : Cells(a.columns, r, a)) out << CsvField(c);
        return out;
    };
    for (const AccrualRow& r : a.rows) line(fields(&r));
    line(fields(nullptr));
    return QByteArray("\xEF\xBB\xBF") + text.toUtf8();
}

void WriteAccruals(const Accruals& a, const QString& path) {
    const QFileInfo target(path);
    const QString suffix = target.suffix().toLower();
    if (suffix != QLatin1String("csv") && suffix != QLatin1String("xlsx"))
        throw db::Refused(QStringLiteral("Начисления записываются в файл .csv или .xlsx, а не «%1».").arg(target.fileName()));
    if (!QFileInfo(target.absolutePath()).isDir()) throw db::Refused(QStringLiteral("Нет папки %1.").arg(target.absolutePath()));
    // The temporary folder sits beside the target so the final rename stays on one file system; it
    // is removed with anything left in it when work goes out of scope.
    QTemporaryDir work(target.absolutePath() + QStringLiteral("/.tabel-accruals-XXXXXX"));
    if (!work.isValid())
        throw db::Refused(QStringLiteral("В папку %1 нельзя записать: %2").arg(target.absolutePath(), work.errorString()));
    QString tmp;
    if (suffix == QLatin1String("csv")) {
        tmp = work.filePath(QStringLiteral("accruals.csv"));
        QFile f(tmp);
        const QByteArray bytes = AccrualsCsv(a);
        // A short write or a failed flush is refused before anything replaces the target.
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.flush())
            throw db::Refused(QStringLiteral("Файл начислений не записан: %1").arg(f.errorString()));
        f.close();
    } else {
        WriteXlsx(a, work.path());
        tmp = work.filePath(QStringLiteral("accruals.xlsx"));
    }
    // rename(2) puts the whole file in place of the old one at once: a reader sees the old or the new
    if (std::rename(QFile::encodeName(tmp).constData(), QFile::encodeName(path).constData()) != 0)
        throw db::Refused(QStringLiteral("Не удалось записать файл %1: %2").arg(path, QString::fromLocal8Bit(std::strerror(errno))));
}

}  // namespace timesheets

namespace timesheets {

// Reads the kinds and column settings with their positions as stored, trimming all but titles;
// unlike ComputeAccruals it appends no built-in kinds.
AccrualSettings ReadAccrualSettings(db::Connection& conn) {
    AccrualSettings s;
    db::Dataset k(conn, Sql().accrualKinds);
    k.open();
    for (k.first(); !k.eof(); k.next())
        s.kinds.push_back({k.field(QStringLiteral("kind")).asString().trimmed(), k.field(QStringLiteral("code")).asString().trimmed(),
                           k.field(QStringLiteral("name")).asString().trimmed(), int(k.field(QStringLiteral("position")).asInt64())});
    db::Dataset c(conn, Sql().accrualColumnSettings);
    c.open();
    for (c.first(); !c.eof(); c.next())
        s.columns.push_back({c.field(QStringLiteral("field")).asString().trimmed(), c.field(QStringLiteral("title")).asString(),
                             int(c.field(QStringLiteral("position")).asInt64())});
    return s;
}

namespace {

// A text the accountant typed: trimmed, not empty, within the column's length.
QString Checked(const QString& text, int limit, const QString& what, const QString& row) {
    // The length limit is checked after trimming, so blanks around the text do not count.
    const QString t = text.trimmed();
    if (t.isEmpty()) throw db::Refused(QStringLiteral("%1: не заполнено поле «%2».").arg(row, what));
    if (t.size() > limit)
        throw db::Refused(QStringLiteral("%1: поле «%2» длиннее %3 знаков.").arg(row, what).arg(limit));
    return t;
}

}  // namespace

// Every kind and column is checked before the transaction starts, so a refusal leaves the database
// untouched; then each row is updated by its kind or field.
void SaveAccrualSettings(db::Connection& conn, const AccrualSettings& s) {
    QHash<QString, QString> codes;  // code -> kind's name
    QHash<int, QString> kindAt, columnAt;
    std::vector<AccrualSettings::Kind> kinds;
    std::vector<AccrualSettings::Column> columns;
    for (const AccrualSettings::Kind& k : s.kinds) {
        // The label falls back to the kind's meaning when the name is blank, so the message for an
        // empty name can still say which kind it is.
        const QString row = QStringLiteral("Вид «%1»").arg(k.name.trimmed().isEmpty() ? AccrualKindMeaning(k.kind) : k.name.trimmed());
        AccrualSettings::Kind v{k.kind, Checked(k.code, 32, QStringLiteral("Код"), row), Checked(k.name, 254, QStringLiteral("Наименование"), row),
                                k.position};
        // Codes are compared after trimming, so " A1" and "A1" count as the same code.
        if (codes.contains(v.code))
            throw db::Refused(QStringLiteral("Код %1 указан у двух видов: «%2» и «%3».").arg(v.code, codes.value(v.code), v.name));
        codes.insert(v.code, v.name);
        if (kindAt.contains(v.position))
            throw db::Refused(QStringLiteral("У видов «%1» и «%2» один порядковый номер %3.").arg(kindAt.value(v.position), v.name).arg(v.position));
        kindAt.insert(v.position, v.name);
        kinds.push_back(v);
    }
    bool amount = false;
    for (const AccrualSettings::Column& c : s.columns) {
        const QString row = QStringLiteral("Столбец «%1»").arg(AccrualFieldMeaning(c.field));
        AccrualSettings::Column v{c.field, Checked(c.title, 254, QStringLiteral("Заголовок"), row), c.position};
        // Only columns with a position above 0 must have distinct positions and can supply the
        // amount column; columns at 0 or below are still saved.
        if (v.position > 0) {
            if (columnAt.contains(v.position))
                throw db::Refused(QStringLiteral("У столбцов «%1» и «%2» один порядковый номер %3.")
                                      .arg(columnAt.value(v.position), v.title).arg(v.position));
            columnAt.insert(v.position, v.title);
            amount = amount || v.field == QLatin1String("amount");
        }
        columns.push_back(v);
    }
    if (!amount) throw db::Refused(QStringLiteral("Без столбца суммы файл начислений бухгалтерии не нужен: дайте ему порядковый номер больше 0."));

    db::Transaction tx(conn);
    for (const AccrualSettings::Kind& k : kinds) {
        db::Command c(conn, Sql().updateAccrualKind);
        c.setParam(QStringLiteral("code"), k.code);
        c.setParam(QStringLiteral("name"), k.name);
        c.setParam(QStringLiteral("position"), k.position);
        c.setParam(QStringLiteral("kind"), k.kind);
        // Exactly one row must change: zero means the kind is gone since the settings were read,
        // and the refusal leaves the transaction uncommitted.
        if (c.execute() != 1)
            throw db::Refused(QStringLiteral("Вида начисления «%1» уже нет в базе: перечитайте настройки.").arg(k.name));
    }
    for (const AccrualSettings::Column& col : columns) {
        db::Command c(conn, Sql().updateAccrualColumn);
        c.setParam(QStringLiteral("title"), col.title);
        c.setParam(QStringLiteral("position"), col.position);
        c.setParam(QStringLiteral("field"), col.field);
        if (c.execute() != 1)
            throw db::Refused(QStringLiteral("Столбца «%1» уже нет в базе: перечитайте настройки.").arg(col.title));
    }
    tx.commit();
}

QString AccrualKindMeaning(const QString& kind) {
    static const QHash<QString, QString> meanings{
        {QString::fromLatin1(kAccrualPiecework), QStringLiteral("сделка по записям журнала")},
        {QString::fromLatin1(kAccrualHelpers), QStringLiteral("доли и оплата подсобных рабочих")},
        {QString::fromLatin1(kAccrualPainting), QStringLiteral("оплата оператора покраски")},
        {QString::fromLatin1(kAccrualHanging), QStringLiteral("оплата навески")},
        {QString::fromLatin1(kAccrualMaintenance), QStringLiteral("часы хозяйственных работ")},
        {QString::fromLatin1(kAccrualAverage), QStringLiteral("часы по среднесдельной")},
        {QString::fromLatin1(kAccrualRegional), QStringLiteral("районный коэффициент с суммы")}};
    // A kind with no known meaning is shown by its own identifier.
    return meanings.value(kind, kind);
}

QString AccrualFieldMeaning(const QString& field) {
    static const QHash<QString, QString> meanings{
        {QStringLiteral("tab_no"), QStringLiteral("табельный номер")}, {QStringLiteral("fio"), QStringLiteral("фамилия и инициалы")},
        {QStringLiteral("code"), QStringLiteral("код вида")},          {QStringLiteral("kind"), QStringLiteral("наименование вида")},
        {QStringLiteral("days"), QStringLiteral("дни")},               {QStringLiteral("hours"), QStringLiteral("часы")},
        {QStringLiteral("amount"), QStringLiteral("сумма")}};
    // A field with no known meaning is shown by its own name.
    return meanings.value(field, field);
}

}  // namespace timesheets
