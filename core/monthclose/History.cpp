/*
 * Reads change-history rows of the application's tables and turns each row's old and new values
 * into a readable Russian summary. ReadHistory and EntryHistory bind their parameters and pass the
 * open statement to ReadAll. ReadAll builds one HistoryRow per record through RowOf, then fills in
 * names for every referenced id with a single AddNames query. ChangeSummary takes a row's values,
 * its names and its exact number texts, and uses LabelsOf for column order and labels and Shown
 * for the form of each value.
 */
#include "core/monthclose/History.h"
#include "core/journal/ShiftDay.h"
#include "db/Connection.h"
#include "db/Dataset.h"
#include "core/monthclose/Statements.h"

#include <QJsonDocument>
#include <QJsonValue>
#include <QLocale>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>
#include <utility>

namespace monthclose {

namespace {
using Labels = QList<std::pair<const char*, const char*>>;  // column, Russian name, in the order shown

// Returns the known columns of a table with their labels, in the order they are shown. An unknown
// table gets the empty list, so ChangeSummary then shows every column under its raw name. The
// lists are static and built on the first call.
const Labels& LabelsOf(const QString& table) {
    static const Labels entries{
        {"data", "Дата"}, {"smena", "Смена"}, {"w_id", "Рабочий"}, {"i_id", "Изделие"}, {"o_id", "Операция"},
        {"cena", "Цена"}, {"kol_vo", "Количество"}, {"brak", "Брак"}, {"color", "Цвет"}, {"time", "Часы"},
        {"ok", "Статус"}, {"prize", "Премия"}, {"vvod", "Введено"}, {"id_doc", "Документ"},
        {"id_doc_item", "Строка документа"}, {"f_gds_qty_use", "Расход"}, {"id_gds_use", "Расходуемый товар"},
        {"id_cons_use", "Расход (строка)"}};
    static const Labels hours{
        {"d_date", "Дата"}, {"id_p", "Рабочий"}, {"id_o", "Вид работ"}, {"id_nom", "Группа"}, {"cnt", "Часы"},
        {"price", "Расценка"}, {"i_holiday", "Выходной"}, {"i_night", "Ночь"}, {"i_smena", "Смена"},
        {"i_mnth", "Месяц"}, {"i_year", "Год"}};
    static const Labels norms{{"o_id", "Операция"}, {"norma", "Норма"}, {"price", "Цена"}, {"prize", "Премия"}};
    static const Labels opers{{"i_id", "Изделие"}, {"vid", "Вид операции"}, {"naimen", "Готовая/заготовка"},
                              {"cena_new", "Цена"}};
    static const Labels products{{"s_caption", "Марка"}, {"s_description", "Описание"}, {"massa", "Коробки"},
                                 {"id_class_item", "Группа"}, {"id_msm_bs", "Единица"}};
    static const Labels workers{{"fio", "ФИО"}, {"s_staffpos_hl", "Должность"}};
    static const Labels kinds{{"vid", "Название"}};
    static const Labels groups{{"s_caption", "Название"}, {"s_code", "Код"}, {"b_excluded", "Исключена"},
                               {"d_excluded_date", "Дата исключения"}, {"id_level", "Уровень"}, {"id_parent", "Родитель"}};
    static const Labels people{{"s_caption", "ФИО"}, {"s_code", "Код"}};
    static const Labels months{{"i_year", "Год"}, {"i_mnth", "Месяц"}, {"closed_by", "Кем закрыт"}, {"closed_at", "Когда"}};
    static const Labels imports{{"file", "Файл"}, {"rows", "Записей"}};
    static const Labels none;
    if (table == kImportsTable) return imports;
    if (table == kEntriesTable) return entries;
    if (table == kHoursTable) return hours;
    if (table == kNormsTable) return norms;
    if (table == kOpersTable) return opers;
    if (table == kProductsTable) return products;
    if (table == kWorkersTable) return workers;
    if (table == kKindsTable) return kinds;
    if (table == kGroupsTable) return groups;
    if (table == kErpPeopleTable) return people;
    if (table == kMonthsTable) return months;
    return none;
}

// A stored value as the user reads it: dates day first, empty for null.
QString Shown(const QJsonValue& v) {
    // Nulls become "пусто", booleans "да"/"нет", and an ISO date YYYY-MM-DD becomes DD.MM.YYYY.
    switch (v.type()) {
    case QJsonValue::Null:
    case QJsonValue::Undefined: return QStringLiteral("пусто");
    case QJsonValue::Bool: return v.toBool() ? QStringLiteral("да") : QStringLiteral("нет");
    case QJsonValue::Double: {
        const double d = v.toDouble();
        // 'g' with 15 significant digits drops trailing zeros (2.50 shows as "2.5"). Longer
        // numbers lose digits here, which the exact texts in ChangeSummary make up for.
        return QString::number(d, 'g', 15);
    }
    case QJsonValue::String: {
        const QString s = v.toString();
        static const QRegularExpression date(QStringLiteral("^(\\d{4})-(\\d{2})-(\\d{2})$"));
        static const QRegularExpression stamp(QStringLiteral("^(\\d{4})-(\\d{2})-(\\d{2})T(\\d{2}:\\d{2}:\\d{2})"));
        // The date pattern is anchored at both ends, so a timestamp does not match it and falls to
        // the next pattern. That pattern keeps the time only to the second and drops any fraction
        // or zone.
        if (const auto m = date.match(s); m.hasMatch())
            return m.captured(3) + u'.' + m.captured(2) + u'.' + m.captured(1);
        if (const auto m = stamp.match(s); m.hasMatch())
            return m.captured(3) + u'.' + m.captured(2) + u'.' + m.captured(1) + u' ' + m.captured(4);
        // An empty string shows as «», so it cannot be confused with a null ("пусто").
        return s.isEmpty() ? QStringLiteral("«»") : s;
    }
    default: return QString::fromUtf8(QJsonDocument(v.toObject()).toJson(QJsonDocument::Compact));
    }
}

// What a column's number refers to: 'w' a worker, 'p' a product, 'o' an operation, 'k' an operation
// kind, 'g' a nomenclature group; 0 for a plain value.
char RefKind(const QString& column) {
    // The same letter covers columns of different tables, so ids from either column land in the
    // same name lookup.
    if (column == QLatin1String("w_id") || column == QLatin1String("id_p")) return 'w';
    if (column == QLatin1String("i_id")) return 'p';
    if (column == QLatin1String("o_id")) return 'o';
    if (column == QLatin1String("id_o") || column == QLatin1String("vid")) return 'k';
    if (column == QLatin1String("id_nom") || column == QLatin1String("id_class_item")) return 'g';
    return 0;
}

// The key of a referred row in HistoryRow::names: "w:25".
QString RefKey(char kind, qint64 id) { return QString(QLatin1Char(kind)) + QLatin1Char(':') + QString::number(id); }

// Accepts only JSON numbers with no fractional part: 25.0 gives 25, while 25.5 or the string "25"
// is refused. Such a value then gets no name.
bool RefId(const QJsonValue& v, qint64* id) {
    if (!v.isDouble()) return false;
    const double d = v.toDouble();
    if (d != double(qint64(d))) return false;
    *id = qint64(d);
    return true;
}

// Looks up the names of every worker, product, operation, kind and group the rows' values refer to,
// in one statement.
void AddNames(db::Connection& conn, QList<HistoryRow>& rows) {
    // The ids are gathered per kind letter from both old and new values. The sets drop duplicates,
    // so an id seen on many rows is looked up once.
    QHash<char, QSet<qint64>> ids;
    for (const HistoryRow& r : rows)
        for (const QJsonObject* o : {&r.oldValues, &r.newValues})
            for (auto it = o->begin(); it != o->end(); ++it)
                if (const char k = RefKind(it.key()); k != 0)
                    if (qint64 id = 0; RefId(it.value(), &id)) ids[k].insert(id);
    // With no referenced ids the names query is not run at all.
    if (ids.isEmpty()) return;
    const auto list = [&](char k) {
        QStringList out;
        for (qint64 id : ids.value(k)) out << QString::number(id);
        // Each kind is bound as a brace-delimited list: ids 25 and 31 give "{25,31}", in no set
        // order. A kind with no ids gets "{}".
        return QStringLiteral("{") + out.join(QLatin1Char(',')) + QStringLiteral("}");
    };
    db::Dataset q(conn, Sql().historyNames);
    for (const char k : {'w', 'p', 'o', 'k', 'g'}) q.setParam(QString(QLatin1Char(k)), list(k));
    q.open();
    QHash<QString, QString> names;
    for (q.first(); !q.eof(); q.next()) {
        const QString k = q.field(QStringLiteral("k")).asString();
        // Only the first letter of k is used as the kind, matching the keys that RefKey builds.
        if (k.isEmpty()) continue;
        names.insert(RefKey(k.at(0).toLatin1(), q.field(QStringLiteral("id")).asInt64()), q.field(QStringLiteral("name")).asString().trimmed());
    }
    // Every row receives the same map holding all the names found, not only its own.
    for (HistoryRow& r : rows) r.names = names;
}

// An empty text, or text that is not a JSON object, gives an empty object, so a row with bad
// values still loads.
QJsonObject ParseObject(const QString& text) {
    if (text.isEmpty()) return {};
    return QJsonDocument::fromJson(text.toUtf8()).object();
}

HistoryRow RowOf(const db::Dataset& q) {
    HistoryRow r;
    r.id = q.field(QStringLiteral("id")).asInt64();
    r.changedAt = q.field(QStringLiteral("changed_at")).asDateTime();
    r.changedText = q.field(QStringLiteral("changed_text")).raw().toString();
    r.dbUser = q.field(QStringLiteral("db_user")).raw().toString();
    r.appRole = q.field(QStringLiteral("app_role")).raw().toString();
    r.table = q.field(QStringLiteral("table_name")).raw().toString();
    const QString op = q.field(QStringLiteral("op")).raw().toString();
    // An empty op becomes a null QChar, which OperationTitle turns back into a string as it
    // stands.
    r.op = op.isEmpty() ? QChar() : op.at(0);
    r.rowId = q.field(QStringLiteral("row_id")).asInt64();
    // The worker ids are left unset when the column is null, keeping "no worker" apart from id 0.
    if (!q.field(QStringLiteral("worker_id")).isNull()) r.workerId = q.field(QStringLiteral("worker_id")).asInt64();
    if (!q.field(QStringLiteral("old_worker_id")).isNull()) r.oldWorkerId = q.field(QStringLiteral("old_worker_id")).asInt64();
    r.workerName = q.field(QStringLiteral("worker_name")).raw().toString().trimmed();
    r.oldValues = ParseObject(q.field(QStringLiteral("old_values")).raw().toString());
    r.newValues = ParseObject(q.field(QStringLiteral("new_values")).raw().toString());
    // the numbers as the server wrote them: a JSON number read as a double loses digits
    for (const auto& [side, column] : {std::pair{'o', "old_numbers"}, std::pair{'n', "new_numbers"}}) {
        const QJsonObject numbers = ParseObject(q.field(QString::fromLatin1(column)).raw().toString());
        for (auto it = numbers.begin(); it != numbers.end(); ++it)
            r.exact.insert(QString(QLatin1Char(side)) + QLatin1Char(':') + it.key(), it.value().toString());
    }
    return r;
}

// Names are added only after all rows are read, so a read costs one extra query whatever the row
// count.
QList<HistoryRow> ReadAll(db::Connection& conn, db::Dataset& q) {
    q.open();
    QList<HistoryRow> out;
    for (q.first(); !q.eof(); q.next()) out.append(RowOf(q));
    AddNames(conn, out);
    return out;
}
}  // namespace

QList<QString> HistoryTables() {
    return {kEntriesTable, kHoursTable,  kNormsTable,     kOpersTable,    kProductsTable,
            kWorkersTable, kKindsTable,  kGroupsTable,    kErpPeopleTable, kMonthsTable, kImportsTable};
}

QString TableTitle(const QString& table) {
    if (table == kEntriesTable) return QStringLiteral("Записи смен");
    if (table == kHoursTable) return QStringLiteral("Часы");
    if (table == kNormsTable) return QStringLiteral("Нормы");
    if (table == kOpersTable) return QStringLiteral("Операции");
    if (table == kProductsTable) return QStringLiteral("Изделия");
    if (table == kWorkersTable) return QStringLiteral("Рабочие");
    if (table == kKindsTable) return QStringLiteral("Виды операций");
    if (table == kGroupsTable) return QStringLiteral("Группы");
    if (table == kErpPeopleTable) return QStringLiteral("Люди ERP");
    if (table == kMonthsTable) return QStringLiteral("Закрытие месяцев");
    if (table == kImportsTable) return QStringLiteral("Загрузка записей из файла");
    return table;
}

// 'T' marks a clear of the whole table. A letter not listed here is shown as it is.
QString OperationTitle(QChar op) {
    if (op == u'I') return QStringLiteral("Добавлено");
    if (op == u'U') return QStringLiteral("Изменено");
    if (op == u'D') return QStringLiteral("Удалено");
    if (op == u'T') return QStringLiteral("Очищено (вся таблица)");
    return QString(op);
}

// For the months table an insert means the month was closed and a delete that it was reopened.
// Every other pair falls back to the generic title.
QString OperationTitle(const QString& table, QChar op) {
    if (table == kMonthsTable && op == u'I') return QStringLiteral("Месяц закрыт");
    if (table == kMonthsTable && op == u'D') return QStringLiteral("Месяц открыт");
    if (table == kImportsTable && op == u'I') return QStringLiteral("Загружено");
    return OperationTitle(op);
}

QString ChangeSummary(const QString& table, QChar op, const QJsonObject& oldValues, const QJsonObject& newValues,
                      const QHash<QString, QString>* names, const QHash<QString, QString>* exact) {
    // a number that refers to a named row: "Тарасов Б.Н. (25)"; a number as the server wrote it
    const auto shown = [names, exact](char side, const QString& column, const QJsonValue& v) {
        QString plain = Shown(v);
        // The server's text for a number replaces the double's rendering only for numbers, and
        // only when the exact map is given. It is keyed by side, so old and new values are looked
        // up separately.
        if (exact && v.isDouble())
            if (const auto it = exact->constFind(QString(QLatin1Char(side)) + QLatin1Char(':') + column); it != exact->cend())
                plain = it.value();
        // numbers with the user's decimal separator, the acceptance status in words
        if (v.isDouble()) plain.replace(QLatin1Char('.'), QLocale().decimalPoint());
        if (column == QLatin1String("ok") && v.isString())
            plain = journal::IsAccepted(v.toString().trimmed()) ? QStringLiteral("да") : QStringLiteral("нет");
        qint64 id = 0;
        const char k = RefKind(column);
        // A name is added only when names are given, the column refers to a row and the value is a
        // whole number. An id with no name found stays a plain number.
        if (!names || k == 0 || !RefId(v, &id)) return plain;
        const QString name = names->value(RefKey(k, id));
        return name.isEmpty() ? plain : name + QStringLiteral(" (") + plain + QLatin1Char(')');
    };
    const bool change = op == u'U';
    // A delete has only old values worth showing. Inserts and every other op show the new values.
    const QJsonObject& values = op == u'D' ? oldValues : newValues;
    // An update lists the new values' columns, falling back to the old ones when the new side is
    // empty.
    const QJsonObject& keys = change ? (newValues.isEmpty() ? oldValues : newValues) : values;
    QStringList parts;
    // Pre-seeding "id" keeps it out of the fallback loop below, so it is never listed.
    QStringList seen{QStringLiteral("id")};  // the row's number is the history's own column
    const auto add = [&](const QString& column, const QString& label) {
        if (!keys.contains(column)) return;
        seen.append(column);
        // An update shows both sides even when one is null, e.g. "Цена: 10 → 12" or "Брак: пусто →
        // 1". Other ops skip null values.
        if (change)
            parts.append(label + QStringLiteral(": ") + shown('o', column, oldValues.value(column)) + QStringLiteral(" → ") +
                         shown('n', column, newValues.value(column)));
        else if (!values.value(column).isNull())
            parts.append(label + QStringLiteral(": ") + shown(op == u'D' ? 'o' : 'n', column, values.value(column)));
    };
    for (const auto& [column, label] : LabelsOf(table)) add(QString::fromUtf8(column), QString::fromUtf8(label));
    // QJsonObject::keys() is sorted, so unlabelled columns follow the labelled ones in
    // alphabetical order.
    for (const QString& column : keys.keys())  // columns added to the table later, under their own names
        if (!seen.contains(column)) add(column, column);
    return parts.join(QStringLiteral("; "));
}

QList<HistoryRow> ReadHistory(db::Connection& conn, const HistoryFilter& f) {
    db::Dataset q(conn, Sql().history);
    q.setParam(QStringLiteral("from"), f.from);
    // The bound after the last day is its next day, so a period to the 31st covers the whole of
    // the 31st. A missing worker or an empty table name is passed as null.
    q.setParam(QStringLiteral("next"), f.to.addDays(1));
    q.setParam(QStringLiteral("worker"), f.worker ? QVariant(*f.worker) : QVariant());
    q.setParam(QStringLiteral("table"), f.table.isEmpty() ? QVariant() : QVariant(f.table));
    return ReadAll(conn, q);
}

// Returns the history of one shift entry by its id, with names added as in ReadHistory.
QList<HistoryRow> EntryHistory(db::Connection& conn, qint64 entryId) {
    db::Dataset q(conn, Sql().entryHistory);
    q.setParam(QStringLiteral("id"), entryId);
    return ReadAll(conn, q);
}

}  // namespace monthclose
