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
inline const QString kKindsTable = QStringLiteral("accounts_dep.vid_oper");
inline const QString kGroupsTable = QStringLiteral("cmn_classifier.item");
inline const QString kErpPeopleTable = QStringLiteral("cmn_contractor.person");
inline const QString kMonthsTable = QStringLiteral("accounts_dep.month_lock");
// an import of shift entries from a file (its entries are logged one by one under kEntriesTable too)
inline const QString kImportsTable = QStringLiteral("entry_import");
// All of them in the order the window lists them.
QList<QString> HistoryTables();
// "Записи смен", "Часы", "Нормы", "Операции", "Изделия", "Рабочие", "Виды операций", "Группы",
// "Люди ERP", "Закрытие месяцев"; the name itself for any other.
QString TableTitle(const QString& table);
// 'I' "Добавлено", 'U' "Изменено", 'D' "Удалено", 'T' "Очищено (вся таблица)"; for the closed months
// 'I' "Месяц закрыт" and 'D' "Месяц открыт".
QString OperationTitle(QChar op);
QString OperationTitle(const QString& table, QChar op);
// The changed fields of a row under their Russian names: "old → new" for a change, the new values of an
// inserted row, the old ones of a deleted row; fields joined by "; ". A value that refers to a worker,
// product, operation, kind or group shows its name beside the number when names has it.
// exact holds the exact text of numbers ("o:column" for the old value, "n:column" for the new), which
// the JSON values carry only as doubles.
QString ChangeSummary(const QString& table, QChar op, const QJsonObject& oldValues, const QJsonObject& newValues,
                      const QHash<QString, QString>* names = nullptr, const QHash<QString, QString>* exact = nullptr);

struct HistoryFilter {
    QDate from, to;                 // both days included
    std::optional<qint64> worker;   // only the rows about this worker (also those moved away from him)
    QString table;                  // one of HistoryTables(), empty for all
};

struct HistoryRow {
    qint64 id = 0;
    QDateTime changedAt;
    QString changedText;  // the time as dd.MM.yyyy hh:mm:ss
    QString dbUser;       // the database user
    QString appRole;      // the program's role: the person's group role, or the shared account's application_name
    QString table;        // the table's name in the database
    QChar op;             // 'I', 'U', 'D' or 'T'
    qint64 rowId = 0;
    std::optional<qint64> workerId;
    std::optional<qint64> oldWorkerId;  // a row moved to another worker: the one it had
    QString workerName;   // empty when the row has no worker or he is unknown
    QJsonObject oldValues, newValues;
    // The names of the workers, products, operations, kinds and groups the values refer to (RefNames).
    QHash<QString, QString> names;
    // The exact text of the numbers among the values ("o:column", "n:column").
    QHash<QString, QString> exact;
    QString tableTitle() const { return TableTitle(table); }
    QString operationTitle() const { return OperationTitle(table, op); }
    QString summary() const { return ChangeSummary(table, op, oldValues, newValues, &names, &exact); }
};

// The changes of the filter's period, the newest first.
QList<HistoryRow> ReadHistory(db::Connection& conn, const HistoryFilter& filter);
// Every change of one shift entry, in the order they were made.
QList<HistoryRow> EntryHistory(db::Connection& conn, qint64 entryId);

}  // namespace monthclose
