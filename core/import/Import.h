#pragma once
// Shift entries imported from a file (CSV or .xlsx): every row read and checked against the reference
// books, the calendar and the closed months, then the whole file written in one transaction with the
// time-sheet days of its entries, or nothing when any row is refused.
#include "core/import/Xlsx.h"
#include "db/Decimal.h"

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

namespace db { class Connection; }

namespace entryimport {

// The rows of a file: the header's cells and each further non-blank row with its line in the file
// (counted from 1, the header being line 1 of a file without blank lines above it).
struct Table {
    QStringList header;
    struct Row {
        int line = 0;
        QStringList cells;
    };
    QList<Row> rows;
};

// A CSV text: UTF-8 with or without a byte-order mark, ';' between fields, fields in double quotes may
// hold ';', line breaks and doubled quotes. A file that is no valid UTF-8 is refused (db::Refused).
Table ReadCsv(const QByteArray& bytes);
// The rows of a sheet (ReadFirstSheet) as a table: the first non-blank row is the header; a number in
// the Дата column is the day's serial number and becomes its dd.MM.yyyy text.
Table FromSheet(const QList<SheetRow>& sheet);
// The file by its extension: .csv, or the first sheet's cell values of an .xlsx workbook. A file that
// cannot be read is refused (db::Refused).
Table ReadTableFile(const QString& path);

struct Refusal {
    int line = 0;
    QString reason;
    bool operator==(const Refusal&) const = default;
};

// One checked row as it will be written.
struct ImportEntry {
    int line = 0;
    QDate date;
    int smena = 1;
    qint64 workerId = 0, operId = 0, productId = 0;
    QString kolVo;  // exact decimal text with a point
    qint64 brak = 0, hours = 0;
    db::Decimal price;  // the piece price as the editor computes it (before the stored rounding)
};

struct ImportResult {
    QList<Refusal> refusals;  // by line; empty when the file was (or would be) written
    QList<ImportEntry> entries;
    bool written = false;
};

// Checks every row; with dryRun nothing is written, else the file is written only when no row is
// refused: the entries, their workers' shift days, and one history row naming the file, the number of
// rows and the person. Runs under the locks of every worker of the file (ascending) and the months'
// locks shared. A refusal of the database (a closed month, a trigger) rolls everything back and is
// thrown (db::Refused / db::DbError).
ImportResult ImportEntries(db::Connection& conn, const Table& table, const QString& fileName, bool dryRun);

// The refusals as a workbook (Строка, Причина; a header alone when there are none), written beside the
// target and moved onto it once whole. Refuses (db::Refused) a target that is no .xlsx or a failed write.
void WriteRefusalsWorkbook(const QList<Refusal>& refusals, const QString& path);

// "Строка N: reason", one per refusal.
QStringList RefusalLines(const QList<Refusal>& refusals);

}  // namespace entryimport
