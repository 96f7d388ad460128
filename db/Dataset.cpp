#include "db/Dataset.h"
#include "db/Connection.h"
#include "db/DbError.h"
#include "db/Odbc.h"

#include <algorithm>
#include <array>
#include <clocale>
#include <cstring>
#include <memory>
#include <string>

namespace db {

namespace {

struct StmtHandle {
    SQLHSTMT h = nullptr;
    ~StmtHandle() { if (h) SQLFreeHandle(SQL_HANDLE_STMT, h); }
};

FieldType TypeOf(SQLSMALLINT sqlType) {
    switch (sqlType) {
    case SQL_TINYINT: case SQL_SMALLINT: case SQL_INTEGER: case SQL_BIGINT: return FieldType::Integer;
    case SQL_REAL: case SQL_FLOAT: case SQL_DOUBLE: return FieldType::Float;
    case SQL_NUMERIC: case SQL_DECIMAL: return FieldType::Decimal;
    case SQL_TYPE_DATE: case SQL_DATE: return FieldType::Date;
    case SQL_TYPE_TIMESTAMP: case SQL_TIMESTAMP: return FieldType::DateTime;
    case SQL_CHAR: case SQL_VARCHAR: case SQL_LONGVARCHAR:
    case SQL_WCHAR: case SQL_WVARCHAR: case SQL_WLONGVARCHAR: return FieldType::Text;
    default: return FieldType::Other;
    }
}

// buf is the statement's reading buffer, kept from cell to cell: a fresh zero-filled buffer per cell
// cost more than the rest of the reading.
QString ReadText(SQLHSTMT st, SQLUSMALLINT col, bool* isNull, std::vector<SQLWCHAR>& buf) {
    QString out;
    for (;;) {
        SQLLEN ind = 0;
        const SQLRETURN rc = SQLGetData(st, col, SQL_C_WCHAR, buf.data(), SQLLEN(buf.size() * sizeof(SQLWCHAR)), &ind);
        if (rc == SQL_NO_DATA) break;
        CheckOdbc(rc, SQL_HANDLE_STMT, st, "SQLGetData");
        if (ind == SQL_NULL_DATA) { *isNull = true; return {}; }
        const qsizetype room = qsizetype(buf.size()) - 1;
        if (ind == SQL_NO_TOTAL || ind / SQLLEN(sizeof(SQLWCHAR)) > room) {
            out += FromSqlW(buf.data(), room);  // truncated piece: read on
            if (rc == SQL_SUCCESS) break;
        } else {
            out += FromSqlW(buf.data(), ind / SQLLEN(sizeof(SQLWCHAR)));
            break;
        }
    }
    *isNull = false;
    // the connection string's LFConversion turns every stored line break into CR LF on the way in;
    // the program works with the text as stored, so that reading a row and writing it back keeps it
    out.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    return out;
}

// The rows are read a block at a time into buffers bound per column: the driver then converts a
// whole block in one call instead of one call per cell, which was most of the client's reading time.
// Texts come as UTF-16, decimals as their digits (ASCII). A cell longer than its buffer is read
// again whole through SQLGetData.
constexpr SQLULEN kBlockRows = 64;

enum class CellKind { Integer, Float, Date, DateTime, Digits, Wide };

// The last few distinct texts of a column, by the bytes the driver wrote: a text that comes again (a
// worker's name on his every row, a kind, a status, a zero) is shared, not made and freed once more.
class RecentTexts {
public:
    const QString* find(const char* bytes, size_t length) const {
        const quint64 head = Head(bytes, length);  // most candidates differ in their first bytes
        for (const Entry& e : m_entries)
            if (e.head == head && e.key.size() == length &&
                (length <= sizeof head || std::memcmp(e.key.data() + sizeof head, bytes + sizeof head, length - sizeof head) == 0))
                return &e.text;
        return nullptr;
    }
    void keep(const char* bytes, size_t length, const QString& text) {
        if (length > 64) return;  // long texts seldom come twice
        Entry& e = m_entries[m_next];
        m_next = (m_next + 1) % m_entries.size();
        e.key.assign(bytes, length);
        e.head = Head(bytes, length);
        e.text = text;
    }

private:
    static quint64 Head(const char* bytes, size_t length) {
        quint64 head = 0;
        std::memcpy(&head, bytes, std::min(length, sizeof head));
        return head;
    }
    struct Entry {
        quint64 head = 0;  // the first eight bytes, zero-padded
        std::string key;
        QString text;
    };
    std::array<Entry, 8> m_entries;
    size_t m_next = 0;
};

struct BoundColumn {
    RecentTexts recent;
    CellKind kind = CellKind::Wide;
    SQLLEN width = 0;               // bytes per cell
    std::unique_ptr<char[]> cells;  // kBlockRows cells of width bytes, left unset: the driver writes them
    std::vector<SQLLEN> ind;        // length or null per cell
};

// Fills a dataset's result: QVariant rows, a decimal as its exact text, a text or decimal that comes
// again in its column shared instead of made once more.
class VariantRows : public CellReader {
public:
    VariantRows(std::vector<FieldDef>* defs, std::vector<std::vector<QVariant>>* rows) : m_defs(defs), m_rows(rows) {}
    void columns(const std::vector<FieldDef>& defs, qint64 rows) override {
        *m_defs = defs;
        if (rows > 0) m_rows->reserve(size_t(rows));
        m_recent.assign(defs.size(), {});
        m_row.reserve(defs.size());
    }
    void null() override { m_row.emplace_back(); }
    void integer(qint64 v) override { m_row.emplace_back(v); }
    void real(double v) override { m_row.emplace_back(v); }
    void date(const QDate& d) override { m_row.emplace_back(d); }
    void dateTime(const QDateTime& t) override { m_row.emplace_back(t); }
    void decimal(const char* digits, qsizetype length) override {
        RecentTexts& recent = m_recent[m_row.size()];
        if (const QString* seen = recent.find(digits, size_t(length))) {
            m_row.emplace_back(*seen);
            return;
        }
        const QString text = QString::fromLatin1(digits, length);
        recent.keep(digits, size_t(length), text);
        m_row.emplace_back(text);
    }
    void text(const QString& s) override { m_row.emplace_back(s); }
    void endRow() override {
        m_rows->push_back(std::move(m_row));
        m_row.clear();
        m_row.reserve(m_defs->size());
    }

private:
    std::vector<FieldDef>* m_defs;
    std::vector<std::vector<QVariant>>* m_rows;
    std::vector<RecentTexts> m_recent;  // per column, for decimals
    std::vector<QVariant> m_row;
};

void FetchRows(SQLHSTMT st, const std::vector<FieldDef>& defs, qint64 rows, CellReader& reader) {
    const SQLUSMALLINT ncols = SQLUSMALLINT(defs.size());
    std::vector<BoundColumn> cols(ncols);
    for (SQLUSMALLINT c = 0; c < ncols; ++c) {
        BoundColumn& b = cols[c];
        const FieldDef& d = defs[c];
        SQLSMALLINT cType = SQL_C_WCHAR;
        const SQLLEN chars = qBound(16, d.size, 255) + 1;
        switch (d.type) {
        case FieldType::Integer: b.kind = CellKind::Integer; cType = SQL_C_SBIGINT; b.width = sizeof(SQLBIGINT); break;
        case FieldType::Float: b.kind = CellKind::Float; cType = SQL_C_DOUBLE; b.width = sizeof(SQLDOUBLE); break;
        case FieldType::Date: b.kind = CellKind::Date; cType = SQL_C_TYPE_DATE; b.width = sizeof(SQL_DATE_STRUCT); break;
        case FieldType::DateTime:
            b.kind = CellKind::DateTime; cType = SQL_C_TYPE_TIMESTAMP; b.width = sizeof(SQL_TIMESTAMP_STRUCT); break;
        case FieldType::Decimal: b.kind = CellKind::Digits; cType = SQL_C_CHAR; b.width = 48; break;
        default: b.kind = CellKind::Wide; cType = SQL_C_WCHAR; b.width = chars * SQLLEN(sizeof(SQLWCHAR)); break;
        }
        b.cells.reset(new char[size_t(b.width) * kBlockRows]);
        b.ind.resize(kBlockRows);
        CheckOdbc(SQLBindCol(st, SQLUSMALLINT(c + 1), cType, b.cells.get(), b.width, b.ind.data()), SQL_HANDLE_STMT, st,
                  "SQLBindCol");
    }
    reader.columns(defs, rows);
    SQLULEN fetched = 0;
    std::vector<SQLUSMALLINT> status(kBlockRows);
    const auto set = [st](SQLINTEGER attr, SQLPOINTER value) {
        CheckOdbc(SQLSetStmtAttr(st, attr, value, 0), SQL_HANDLE_STMT, st, "SQLSetStmtAttr");
    };
    set(SQL_ATTR_ROW_BIND_TYPE, SQLPOINTER(SQL_BIND_BY_COLUMN));
    set(SQL_ATTR_ROW_ARRAY_SIZE, SQLPOINTER(kBlockRows));
    set(SQL_ATTR_ROW_STATUS_PTR, status.data());
    set(SQL_ATTR_ROWS_FETCHED_PTR, &fetched);
    std::vector<SQLWCHAR> buf(2048);
    // the driver writes a decimal with the decimal point of the process's locale; the program's
    // decimals always have a point
    const char point = *localeconv()->decimal_point;
    const bool otherPoint = point != '.' && point != '\0';
    char digits[64];
    for (;;) {
        const SQLRETURN rc = SQLFetch(st);
        if (rc == SQL_NO_DATA) break;
        CheckOdbc(rc, SQL_HANDLE_STMT, st, "SQLFetch");
        for (SQLULEN r = 0; r < fetched; ++r) {
            if (status[r] == SQL_ROW_ERROR) CheckOdbc(SQL_ERROR, SQL_HANDLE_STMT, st, "SQLFetch");
            for (SQLUSMALLINT c = 0; c < ncols; ++c) {
                BoundColumn& b = cols[c];
                const SQLLEN ind = b.ind[r];
                if (ind == SQL_NULL_DATA) {
                    reader.null();
                    continue;
                }
                const char* cell = b.cells.get() + size_t(b.width) * r;
                const bool cut = ind == SQL_NO_TOTAL || (b.kind == CellKind::Digits ? ind > b.width - 1
                                                         : b.kind == CellKind::Wide   ? ind > b.width - SQLLEN(sizeof(SQLWCHAR))
                                                                                      : false);
                if (cut) {  // longer than its buffer: the row is positioned and the cell read whole
                    CheckOdbc(SQLSetPos(st, SQLSETPOSIROW(r + 1), SQL_POSITION, SQL_LOCK_NO_CHANGE), SQL_HANDLE_STMT, st,
                              "SQLSetPos");
                    bool isNull = false;
                    const QString whole = ReadText(st, SQLUSMALLINT(c + 1), &isNull, buf);
                    if (isNull) {
                        reader.null();
                    } else if (b.kind == CellKind::Digits) {
                        QByteArray bytes = whole.toLatin1();
                        if (otherPoint) bytes.replace(point, '.');
                        reader.decimal(bytes.constData(), bytes.size());
                    } else {
                        reader.text(whole);
                    }
                    continue;
                }
                switch (b.kind) {
                case CellKind::Integer: reader.integer(qint64(*reinterpret_cast<const SQLBIGINT*>(cell))); break;
                case CellKind::Float: reader.real(double(*reinterpret_cast<const SQLDOUBLE*>(cell))); break;
                case CellKind::Date: {
                    const auto* d = reinterpret_cast<const SQL_DATE_STRUCT*>(cell);
                    reader.date(QDate(d->year, d->month, d->day));
                    break;
                }
                case CellKind::DateTime: {
                    const auto* ts = reinterpret_cast<const SQL_TIMESTAMP_STRUCT*>(cell);
                    reader.dateTime(QDateTime(QDate(ts->year, ts->month, ts->day),
                                              QTime(ts->hour, ts->minute, ts->second, int(ts->fraction / 1000000u))));
                    break;
                }
                case CellKind::Digits:
                    if (otherPoint) {  // within the buffer's 48 bytes
                        std::memcpy(digits, cell, size_t(ind));
                        std::replace(digits, digits + ind, point, '.');
                        cell = digits;
                    }
                    reader.decimal(cell, qsizetype(ind));
                    break;
                case CellKind::Wide: {
                    if (const QString* seen = b.recent.find(cell, size_t(ind))) {
                        reader.text(*seen);
                        break;
                    }
                    const auto* wide = reinterpret_cast<const SQLWCHAR*>(cell);
                    const qsizetype length = qsizetype(ind) / qsizetype(sizeof(SQLWCHAR));
                    QString s = FromSqlW(wide, length);
                    if (std::find(wide, wide + length, SQLWCHAR(u'\r')) != wide + length)
                        s.replace(QLatin1String("\r\n"), QLatin1String("\n"));  // the driver's LFConversion undone
                    b.recent.keep(cell, size_t(ind), s);
                    reader.text(s);
                    break;
                }
                }
            }
            reader.endRow();
        }
    }
}

}  // namespace

namespace {
qint64 Run(Connection& conn, const ParsedStatement& ps, const Params& params, CellReader* reader) {
    StmtHandle st;
    SQLHDBC dbc = conn.handle();
    CheckOdbc(SQLAllocHandle(SQL_HANDLE_STMT, dbc, &st.h), SQL_HANDLE_DBC, dbc, "SQLAllocHandle(STMT)");
    const auto buffers = params.bind(st.h, ps.order);
    const WatchdogGuard guard = conn.watch();  // the statement and the reading of its rows
    const RunningStatement running(conn, st.h);
    SQLRETURN rc = SQLExecDirectW(st.h, const_cast<SQLWCHAR*>(ToSqlW(ps.text)), SQL_NTS);
    CheckOdbc(rc, SQL_HANDLE_STMT, st.h, "SQLExecDirect");
    SQLLEN affected = 0;  // a searched update or delete that touches no row answers SQL_NO_DATA
    if (rc != SQL_NO_DATA) SQLRowCount(st.h, &affected);
    if (!reader) return affected;
    std::vector<FieldDef> defs;
    // an update or delete with RETURNING that touched no row answers SQL_NO_DATA and has no result set
    // to describe: it reads as no rows
    if (rc == SQL_NO_DATA) {
        reader->columns(defs, 0);
        return affected;
    }
    SQLSMALLINT ncols = 0;
    CheckOdbc(SQLNumResultCols(st.h, &ncols), SQL_HANDLE_STMT, st.h, "SQLNumResultCols");
    // Described through the column attributes the result itself carries: asking the driver for the
    // concise type or the nullability (SQLDescribeCol asks for both) makes it look the statement's tables
    // up in the catalog, one more round trip for every table a session reads for the first time.
    for (SQLUSMALLINT c = 1; c <= ncols; ++c) {
        SQLWCHAR name[256] = {};
        SQLSMALLINT nameBytes = 0;
        SQLLEN type = 0, size = 0, digits = 0;
        const auto attr = [&](SQLUSMALLINT field, SQLPOINTER text, SQLSMALLINT room, SQLSMALLINT* len, SQLLEN* num) {
            CheckOdbc(SQLColAttributeW(st.h, c, field, text, room, len, num), SQL_HANDLE_STMT, st.h, "SQLColAttribute");
        };
        attr(SQL_DESC_NAME, name, SQLSMALLINT(sizeof(name) - sizeof(SQLWCHAR)), &nameBytes, nullptr);
        attr(SQL_DESC_TYPE, nullptr, 0, nullptr, &type);
        if (type == SQL_DATETIME) {
            // the verbose type names dates and times alike; the driver has no sub-code, its type name tells
            SQLWCHAR typeName[64] = {};
            SQLSMALLINT typeBytes = 0;
            attr(SQL_DESC_LOCAL_TYPE_NAME, typeName, SQLSMALLINT(sizeof(typeName) - sizeof(SQLWCHAR)), &typeBytes, nullptr);
            const QString t = FromSqlW(typeName, qBound(qsizetype(0), typeBytes / qsizetype(sizeof(SQLWCHAR)), qsizetype(63)));
            type = t == QLatin1String("date")            ? SQL_TYPE_DATE
                   : t.startsWith(QLatin1String("time")) && !t.startsWith(QLatin1String("timestamp")) ? SQL_TYPE_TIME
                                                                                                     : SQL_TYPE_TIMESTAMP;
        }
        attr(SQL_COLUMN_PRECISION, nullptr, 0, nullptr, &size);  // the column size, as SQLDescribeCol gives it
        attr(SQL_DESC_SCALE, nullptr, 0, nullptr, &digits);
        FieldDef d;
        d.name = FromSqlW(name, qBound(qsizetype(0), nameBytes / qsizetype(sizeof(SQLWCHAR)), qsizetype(255)));
        d.type = TypeOf(SQLSMALLINT(type));
        d.size = int(size);
        d.scale = int(digits);
        defs.push_back(d);
    }
    if (ncols == 0) {
        reader->columns(defs, 0);
        return affected;
    }
    // the driver has read the whole result and counts its rows (taken as a hint only)
    FetchRows(st.h, defs, std::min<qint64>(affected, 1 << 20), *reader);
    return affected;
}

// Traced, run, and a lost session noted, whatever reads the result.
qint64 Send(Connection& conn, const QString& sql, const Params& params, CellReader* reader) {
    if (conn.trace()) conn.trace()(sql, &params);
    const ParsedStatement ps = ParseNamedParams(sql);
    try {
        return Run(conn, ps, params, reader);
    } catch (const DbError& e) {
        conn.noteFailure(e);  // a lost session becomes ConnectionLost here
        throw;
    }
}
}  // namespace

qint64 RunStatement(Connection& conn, const QString& sql, const Params& params,
                    std::vector<FieldDef>* defs, std::vector<std::vector<QVariant>>* rows) {
    if (!defs || !rows) return Send(conn, sql, params, nullptr);
    defs->clear();
    rows->clear();
    VariantRows reader(defs, rows);
    return Send(conn, sql, params, &reader);
}

qint64 RunStatement(Connection& conn, const QString& sql, const Params& params, CellReader& reader) {
    return Send(conn, sql, params, &reader);
}

Dataset::Dataset(Connection& conn, QObject* parent) : QObject(parent), m_conn(conn) {}

void Dataset::setSql(const QString& sql) {
    if (m_open) close();
    m_sql = sql;
}

void Dataset::addSql(const QString& line) {
    setSql(m_sql.isEmpty() ? line : m_sql + QLatin1Char('\n') + line);
}

void Dataset::open() {
    if (m_open) return;
    Result r = fetch();
    show(std::move(r));
}

void Dataset::readInto(CellReader& reader) const { RunStatement(m_conn, m_sql, m_params, reader); }

Dataset::Result Dataset::fetch() const {
    Result r;
    RunStatement(m_conn, m_sql, m_params, &r.defs, &r.rows);
    return r;
}

void Dataset::show(Result r) {
    m_recentNames.fill({});  // the columns may differ now
    m_defs = std::move(r.defs);
    m_rows = std::move(r.rows);
    m_open = true;
    applyFilter();
    emit reset();
    emit positionChanged();
}

void Dataset::reopen() {
    if (!m_open) {
        open();
        return;
    }
    show(fetch());  // a failed read keeps the rows that were shown
}

void ReopenTogether(const std::vector<Dataset*>& sets) {
    std::vector<Dataset::Result> results;
    results.reserve(sets.size());
    for (Dataset* d : sets) results.push_back(d->fetch());
    for (size_t i = 0; i < sets.size(); ++i) sets[i]->show(std::move(results[i]));
}

void Dataset::close() {
    if (!m_open) return;
    m_open = false;
    m_rows.clear();
    m_visible.clear();
    m_defs.clear();
    m_recentNames.fill({});
    m_cur = 0;
    m_eof = m_bof = true;
    emit reset();
}

void Dataset::applyFilter() {
    m_visible.clear();
    m_visible.reserve(m_rows.size());
    const bool useFilter = m_filtered && !m_filter.isEmpty();
    if (useFilter)
        for (const QString& f : m_filter.fieldNames())
            if (fieldIndex(f) < 0) throw UsageError(QStringLiteral("Поле %1 не найдено").arg(f));
    for (int r = 0; r < int(m_rows.size()); ++r) {
        if (useFilter) {
            const auto& row = m_rows[size_t(r)];
            const bool ok = m_filter.matches([&](const QString& name) {
                const int i = fieldIndex(name);
                return FieldValue(row[size_t(i)], m_defs[size_t(i)].type);
            });
            if (!ok) continue;
        }
        m_visible.push_back(r);
    }
    m_cur = 0;
    m_bof = true;
    m_eof = m_visible.empty();
}

void Dataset::setFilter(const QString& expr) {
    m_filter = Filter::Parse(expr);
    m_filterText = expr;
    if (m_open && m_filtered) {
        applyFilter();
        emit reset();
        emit positionChanged();
    }
}

void Dataset::setFiltered(bool on) {
    if (m_filtered == on) return;
    m_filtered = on;
    if (m_open) {
        applyFilter();
        emit reset();
        emit positionChanged();
    }
}

void Dataset::moveTo(int index) {
    const int old = m_cur;
    m_cur = index;
    if (old != m_cur) emit positionChanged();
}

void Dataset::setRecNo(int recNo) {
    if (m_visible.empty()) return;
    m_bof = m_eof = false;
    moveTo(qBound(1, recNo, recordCount()) - 1);
}

void Dataset::first() {
    m_bof = true;
    m_eof = m_visible.empty();
    if (!m_visible.empty()) moveTo(0);
}

void Dataset::last() {
    m_eof = true;
    m_bof = m_visible.empty();
    if (!m_visible.empty()) moveTo(recordCount() - 1);
}

void Dataset::next() {
    m_bof = false;
    if (m_cur + 1 < recordCount()) moveTo(m_cur + 1);
    else m_eof = true;
}

void Dataset::prior() {
    m_eof = false;
    if (m_cur > 0) moveTo(m_cur - 1);
    else m_bof = true;
}

bool Dataset::locate(const QString& field, const QVariant& value, bool caseInsensitive) {
    const int col = fieldIndex(field);
    if (col < 0) throw UsageError(QStringLiteral("Поле %1 не найдено").arg(field));
    const FieldType t = m_defs[size_t(col)].type;
    for (int i = 0; i < recordCount(); ++i) {
        const QVariant& v = m_rows[size_t(m_visible[size_t(i)])][size_t(col)];
        if (!v.isValid() || v.isNull()) continue;
        bool hit;
        if (t == FieldType::Integer || t == FieldType::Float || t == FieldType::Decimal)
            hit = FieldValue(v, t).asFloat() == value.toDouble();
        else if (t == FieldType::Date || t == FieldType::DateTime)
            hit = FieldValue(v, t).asDateTime() == (value.typeId() == QMetaType::QDate ? value.toDate().startOfDay() : value.toDateTime());
        else
            hit = v.toString().compare(value.toString(), caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive) == 0;
        if (hit) {
            m_bof = m_eof = false;
            moveTo(i);
            return true;
        }
    }
    return false;
}

int Dataset::fieldIndex(const QString& name) const {
    const QChar* chars = name.constData();
    const quintptr at = reinterpret_cast<quintptr>(chars);
    RecentName& recent = m_recentNames[((at >> 4) ^ (at >> 11)) % m_recentNames.size()];
    if (recent.chars == chars && recent.name == name) return recent.column;
    int found = -1;
    for (int i = 0; i < int(m_defs.size()); ++i)
        if (m_defs[size_t(i)].name.compare(name, Qt::CaseInsensitive) == 0) {
            found = i;
            break;
        }
    recent = {chars, name, found};
    return found;
}

FieldValue Dataset::fieldAt(int recNo, int column) const {
    if (!m_open) throw UsageError(QStringLiteral("Набор данных закрыт"));
    if (column < 0 || column >= int(m_defs.size())) throw UsageError(QStringLiteral("Нет столбца %1").arg(column));
    if (recNo < 1 || recNo > recordCount()) throw UsageError(QStringLiteral("Нет записи %1").arg(recNo));
    return FieldValue(m_rows[size_t(m_visible[size_t(recNo - 1)])][size_t(column)], m_defs[size_t(column)].type);
}

const std::vector<QVariant>& Dataset::rowAt(int recNo) const {
    if (!m_open) throw UsageError(QStringLiteral("Набор данных закрыт"));
    if (recNo < 1 || recNo > recordCount()) throw UsageError(QStringLiteral("Нет записи %1").arg(recNo));
    return m_rows[size_t(m_visible[size_t(recNo - 1)])];
}

FieldValue Dataset::fieldAt(int recNo, const QString& name) const {
    const int col = fieldIndex(name);
    if (col < 0) {
        if (!m_open) throw UsageError(QStringLiteral("Набор данных закрыт"));
        throw UsageError(QStringLiteral("Поле %1 не найдено").arg(name));
    }
    return fieldAt(recNo, col);
}

FieldValue Dataset::field(const QString& name) const {
    // an open dataset without rows answers null, as "no row" reads in the callers
    if (m_open && m_visible.empty()) {
        const int col = fieldIndex(name);
        if (col < 0) throw UsageError(QStringLiteral("Поле %1 не найдено").arg(name));
        return FieldValue(QVariant(), m_defs[size_t(col)].type);
    }
    return fieldAt(recNo(), name);
}

}  // namespace db
