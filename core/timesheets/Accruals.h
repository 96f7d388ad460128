#pragma once
// The accruals handed to the accounting program: per worker and accrual kind the days, hours and money
// of a month (or of part of one, for an advance), split from exactly the amounts of the salary sheet so
// that they add up to its total to the kopeck, per worker and in all; and their files (CSV for the
// accounting loaders, a workbook for people). The kinds' codes and names and the columns' titles and
// order come from the database (accounts_dep.accrual_kinds, accounts_dep.accrual_columns).
#include "db/Decimal.h"

#include <QDate>
#include <QString>
#include <vector>

namespace db { class Connection; }

namespace timesheets {

struct SheetMonth;

// The kinds, as the program names them.
inline constexpr char kAccrualPiecework[] = "piecework";      // entries' piecework
inline constexpr char kAccrualHelpers[] = "helpers";          // auxiliary workers' shares and pay (7779, 7781)
inline constexpr char kAccrualPainting[] = "painting";        // painting operator's pay (7780)
inline constexpr char kAccrualHanging[] = "hanging";          // hanging pay (7784)
inline constexpr char kAccrualMaintenance[] = "maintenance";  // maintenance hour records (7777, 7782, 7783)
inline constexpr char kAccrualAverage[] = "average";          // average-piecework hour records (7778)
inline constexpr char kAccrualRegional[] = "regional";        // the regional coefficient's share of the sum

struct AccrualKind {
    QString kind, code, name;
};

struct AccrualColumn {
    QString field;  // tab_no, fio, code, kind, days, hours, amount
    QString title;
};

struct AccrualRow {
    qint64 workerId = 0;
    QString personnelNumber;  // the ERP person's code, else the worker's id
    QString name;
    QString kind, code, kindName;
    int days = 0;          // days with records of the kind (0 for the regional coefficient)
    db::Decimal hours;     // hours of the kind's records
    db::Decimal amount;    // to kopecks
};

struct Accruals {
    QDate first, next;  // the period: first day, the day after the last
    std::vector<AccrualColumn> columns;
    std::vector<AccrualRow> rows;  // by worker's name and id, then the kinds' order
    db::Decimal hours, amount;     // the control total
};

// The accruals of the days from `first` up to (not including) `next`. Amounts: a worker's day of one
// source (hour records, entries) in one group is rounded to kopecks once, as the salary sheet rounds it,
// and split over its kinds (each kind rounded, what the rounding leaves given to the largest, the first
// of equals in the kinds' order); per worker and group the kinds then add up to the sheet's sum, and
// each keeps its part without the coefficient (the sheet's "without" column split the same way), the
// difference being the regional coefficient's row. Read in one snapshot.
Accruals ComputeAccruals(db::Connection& conn, const QDate& first, const QDate& next);
Accruals ComputeAccruals(db::Connection& conn, const SheetMonth& m);

// The file: UTF-8 with a byte-order mark, ';' between fields, a decimal comma, the header of the
// columns' titles, a row per worker and kind, then the control total.
QByteArray AccrualsCsv(const Accruals& a);
// Writes the CSV (.csv) or the workbook (.xlsx, numbers as number cells) to a temporary file beside the
// target and moves it onto the target once whole. Refuses (db::Refused) any other suffix and a failed
// write; the target is then left as it was.
void WriteAccruals(const Accruals& a, const QString& path);

// The accountant's settings as stored: every kind and every column with its position (a column at 0 or
// below is left out of the file). The kinds' and fields' own names are fixed; codes, names, titles and
// positions are the accountant's.
struct AccrualSettings {
    struct Kind {
        QString kind, code, name;
        int position = 0;
    };
    struct Column {
        QString field, title;
        int position = 0;
    };
    std::vector<Kind> kinds;
    std::vector<Column> columns;
};
AccrualSettings ReadAccrualSettings(db::Connection& conn);
// Writes the codes, names, titles and positions in one transaction. Refuses (naming the row) an empty or
// too long code, name or title, a code used by two kinds, two kinds or two columns of the file at one
// position, a file without the amount, and a row another client removed; nothing is then written.
void SaveAccrualSettings(db::Connection& conn, const AccrualSettings& s);
// What a kind or a column holds, in words, for the settings window.
QString AccrualKindMeaning(const QString& kind);
QString AccrualFieldMeaning(const QString& field);

}  // namespace timesheets
