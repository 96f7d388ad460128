#pragma once
// The change history of entries, hour records, norms, operations, products and workers
// (accounts_dep.change_log, written by the database's triggers whoever changes a row): reading it by
// period, worker and table, the history of one entry, and a readable Russian account of each change.
#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <optional>

namespace db { class Connection; }

namespace monthclose {

// The tables the history covers, by their names in change_log.table_name.
inline const QString kEntriesTable = QStringLiteral("accounts_dep.smena");
inline const QString kHoursTable = QStringLiteral("accounts_dep.fatigue");
inline const QString kNormsTable = QStringLiteral("accounts_dep.norm");
inline const QString kOpersTable = QStringLiteral("accounts_dep.oper");
inline const QString kProductsTable = QStringLiteral("cmn_gds_and_srv.gds_and_srv");
inline const QString kWorkersTable = QStringLiteral("accounts_dep.person");
// All six in the order the window lists them.
QList<QString> HistoryTables();
// "Записи смен", "Часы", "Нормы", "Операции", "Изделия", "Рабочие"; the name itself for any other.
QString TableTitle(const QString& table);
// 'I' "Добавлено", 'U' "Изменено", 'D' "Удалено".
QString OperationTitle(QChar op);
// The changed fields of a row under their Russian names: "old → new" for a change, the new values of an
// inserted row, the old ones of a deleted row; fields joined by "; ". A value that refers to a worker,
// product, operation, kind or group shows its name beside the number when names has it.
QString ChangeSummary(const QString& table, QChar op, const QJsonObject& oldValues, const QJsonObject& newValues,
                      const QHash<QString, QString>* names = nullptr);

struct HistoryFilter {
    QDate from, to;                 // both days included
    std::optional<qint64> worker;   // only the rows about this worker
    QString table;                  // one of HistoryTables(), empty for all
};

struct HistoryRow {
    qint64 id = 0;
    QDateTime changedAt;
    QString changedText;  // the time as dd.MM.yyyy hh:mm:ss
    QString dbUser;       // the database user
    QString appRole;      // the program's role: the person's group role, or the shared account's application_name
    QString table;        // the table's name in the database
    QChar op;             // 'I', 'U' or 'D'
    qint64 rowId = 0;
    std::optional<qint64> workerId;
    QString workerName;   // empty when the row has no worker or he is unknown
    QJsonObject oldValues, newValues;
    // The names of the workers, products, operations, kinds and groups the values refer to (RefNames).
    QHash<QString, QString> names;
    QString tableTitle() const { return TableTitle(table); }
    QString operationTitle() const { return OperationTitle(op); }
    QString summary() const { return ChangeSummary(table, op, oldValues, newValues, &names); }
};

// The changes of the filter's period, the newest first.
QList<HistoryRow> ReadHistory(db::Connection& conn, const HistoryFilter& filter);
// Every change of one shift entry, in the order they were made.
QList<HistoryRow> EntryHistory(db::Connection& conn, qint64 entryId);

}  // namespace monthclose
