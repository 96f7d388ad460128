#pragma once
// A query whose whole result is read to the client: record count, 1-based record numbers,
// positioning, fields by name in any letter case, and client-side filters.
#include "db/Filter.h"
#include "db/Params.h"
#include "db/Statement.h"
#include "db/Value.h"

#include <QObject>
#include <array>
#include <QStringList>
#include <vector>

namespace db {

class Connection;

// Receives a result's cells as the driver wrote them, row by row and column by column: a reader that
// builds rows of its own (a report's table) is spared the dataset's QVariant rows.
class CellReader {
public:
    virtual ~CellReader() = default;
    // Before the first row; rows: how many will come, as far as the driver says (-1 when it does not).
    virtual void columns(const std::vector<FieldDef>& defs, qint64 rows) = 0;
    virtual void null() = 0;
    virtual void integer(qint64 v) = 0;
    virtual void real(double v) = 0;
    virtual void date(const QDate& d) = 0;
    virtual void dateTime(const QDateTime& t) = 0;
    // An exact decimal: its text, ASCII with a point, as the server wrote it.
    virtual void decimal(const char* digits, qsizetype length) = 0;
    virtual void text(const QString& s) = 0;
    virtual void endRow() = 0;
};

// Runs a statement with named parameters; fills defs/rows when it returns a result.
// Answers the number of rows affected (-1 when the driver does not say).
qint64 RunStatement(Connection& conn, const QString& sql, const Params& params,
                    std::vector<FieldDef>* defs, std::vector<std::vector<QVariant>>* rows);
// The same, with the result's cells handed to the reader.
qint64 RunStatement(Connection& conn, const QString& sql, const Params& params, CellReader& reader);

class Dataset;
// Re-reads several datasets as one: either all of them show their new result or, when any read
// fails, all keep what they showed.
void ReopenTogether(const std::vector<Dataset*>& sets);

class Dataset : public QObject {
    Q_OBJECT
public:
    explicit Dataset(Connection& conn, QObject* parent = nullptr);
    Dataset(Connection& conn, const Statement& s, QObject* parent = nullptr) : Dataset(conn, parent) { setSql(s); }

    // Statement text: its lines joined by line breaks.
    void setSql(const QString& sql);
    // A registered statement (its text; the parameters are bound as ever).
    void setSql(const Statement& s) { setSql(s.sql); }
    void setSqlLines(const QStringList& lines) { setSql(lines.join(QLatin1Char('\n'))); }
    void clearSql() { setSql(QString()); }
    void addSql(const QString& line);
    // Another statement text that leaves the rows shown until the next reopen reads it, as a parameter
    // change does (a window's month change keeps the month shown so far when the new one cannot be read).
    void setSqlKeepingRows(const QString& sql) { m_sql = sql; }
    QString sql() const { return m_sql; }
    Connection& connection() const { return m_conn; }

    Params& params() { return m_params; }
    void setParam(const QString& name, const QVariant& value) { m_params.set(name, value); }
    QVariant param(const QString& name) const { return m_params.value(name); }

    void open();
    // Runs the statement with its parameters and hands the cells to the reader; the dataset itself
    // shows nothing new (and filters nothing: the reader gets every row).
    void readInto(CellReader& reader) const;
    void close();
    // Reads the result again; when that fails the rows shown so far stay (and the error is thrown).
    void reopen();
    bool isOpen() const { return m_open; }

    // Rows visible through the filter.
    int recordCount() const { return int(m_visible.size()); }
    bool isEmpty() const { return m_visible.empty(); }
    int recNo() const { return m_visible.empty() ? 0 : m_cur + 1; }  // 0 when empty
    void setRecNo(int recNo);  // clamps to the visible rows
    void first();
    void last();
    void next();
    void prior();
    bool eof() const { return m_eof; }
    bool bof() const { return m_bof; }
    // Moves to the first row whose field equals the value (texts: optionally ignoring case).
    bool locate(const QString& field, const QVariant& value, bool caseInsensitive = false);

    // The current row's field; throws UsageError for an unknown name or a closed/empty dataset.
    FieldValue field(const QString& name) const;
    FieldValue fieldAt(int recNo, const QString& name) const;
    FieldValue fieldAt(int recNo, int column) const;
    // The raw values of a visible row (1-based), one per column, as fieldDefs() types them.
    const std::vector<QVariant>& rowAt(int recNo) const;
    bool hasField(const QString& name) const { return fieldIndex(name) >= 0; }
    int fieldIndex(const QString& name) const;  // -1 when absent
    const std::vector<FieldDef>& fieldDefs() const { return m_defs; }

    void setFilter(const QString& expr);  // parsed now; applied while filtered is on
    QString filter() const { return m_filterText; }
    void setFiltered(bool on);
    bool filtered() const { return m_filtered; }

    // The result of the statement read without changing what the dataset shows, and showing it.
    struct Result {
        std::vector<FieldDef> defs;
        std::vector<std::vector<QVariant>> rows;
    };
    Result fetch() const;
    void show(Result r);

signals:
    void reset();            // opened, closed or the filter changed
    void positionChanged();  // the current row changed

private:
    void applyFilter();
    void moveTo(int index);
    Connection& m_conn;
    QString m_sql;
    Params m_params;
    bool m_open = false;
    std::vector<FieldDef> m_defs;
    std::vector<std::vector<QVariant>> m_rows;
    std::vector<int> m_visible;  // indices into m_rows
    int m_cur = 0;               // index into m_visible
    bool m_eof = true, m_bof = true;
    QString m_filterText;
    Filter m_filter;
    bool m_filtered = false;
    // Callers look fields up by name for every row, mostly with the same few name strings: the last
    // answer for a string's characters (by address) is kept, checked against the name, and dropped
    // when the columns change.
    struct RecentName {
        const QChar* chars = nullptr;
        QString name;
        int column = -1;
    };
    mutable std::array<RecentName, 128> m_recentNames{};
};

}  // namespace db
