/*
 * Holds the values reports compute with and the tables they run over. A Value is null, a Decimal
 * or a text; Mask parses display masks and formats numbers with them. Table keeps its column names
 * in an exact and a lower-case lookup, with a small cache by string address, and its rows of
 * Values; addColumns joins another table onto it on a numeric key. Tables are filled either from
 * an open dataset's rows by FromDataset or by Read, which streams the driver's cells through
 * TableReader. Both convert cells the same way and reuse the last decimal of a column when it
 * repeats.
 */
#include "core/reports/ReportValue.h"
#include "db/Dataset.h"

#include <QRegularExpression>
#include <cstring>
#include <iterator>

namespace reports {

// Null gives a zero Decimal; a text throws with the text in the message.
Decimal Value::number() const {
    if (const Decimal* d = std::get_if<Decimal>(&m_v)) return *d;
    if (isNull()) return Decimal();
    throw ReportError(QStringLiteral("Отчет: текст «%1» там, где нужно число").arg(std::get<QString>(m_v)));
}

QString Value::text() const {
    if (const QString* s = std::get_if<QString>(&m_v)) return *s;
    if (const Decimal* d = std::get_if<Decimal>(&m_v)) return d->toString();
    return QString();
}

Value Divide(const Decimal& a, const Decimal& b) {
    // A zero divisor gives a null value, which Mask::format prints as an empty text.
    if (b.isZero()) return Value();
    return a / b;
}

Mask Mask::Parse(const QString& mask) {
    Mask m;
    if (mask.isEmpty()) return m;
    // Accepts "#0" or "#0." followed by 1 to 12 zeros. The decimals are the captured length:
    // "#0.00" gives 2, and "#0" gives 0 because the group does not take part.
    static const QRegularExpression rx(QStringLiteral("^#0(?:\\.(0{1,12}))?$"));
    const QRegularExpressionMatch match = rx.match(mask);
    if (!match.hasMatch()) throw ReportError(QStringLiteral("Отчет: неизвестная маска «%1»").arg(mask));
    m.m_decimals = int(match.capturedLength(1));
    return m;
}

QString Mask::text() const {
    if (isPlain()) return QString();
    return m_decimals == 0 ? QStringLiteral("#0") : QStringLiteral("#0.") + QString(m_decimals, u'0');
}

QString Mask::format(const Value& v, const QString& point) const {
    if (!v.isNumber()) return v.text();
    // Texts and nulls go through text(). "#0.00" turns 2.345 into "2.35" and -2.345 into "-2.35",
    // with point as the separator.
    return isPlain() ? v.number().toString(point) : v.number().toString(m_decimals, Rounding::HalfAwayFromZero, point);
}

Table::Table(const QStringList& columns) : m_columns(columns) {
    for (int i = 0; i < columns.size(); ++i) {
        // QHash::insert replaces, so for a name given twice, both lookups point to the later
        // column.
        m_exact.insert(columns[i], i);
        m_index.insert(columns[i].toLower(), i);
    }
}

int Table::columnIndex(const QString& name) const {
    const QChar* chars = name.constData();
    const quintptr at = reinterpret_cast<quintptr>(chars);
    // The slot comes from the address bits of the name's characters, spread over the 256 entries.
    Recent& r = m_recent[((at >> 4) ^ (at >> 12)) % m_recent.size()];
    // the same characters at the same address that named this column last time: still its name
    if (r.chars == chars && r.column >= 0 && m_columns[r.column] == name) return r.column;
    // the name as the statement wrote it first: no lower-casing on the way to every cell
    const auto exact = m_exact.constFind(name);
    // The exact lookup comes first and the lower-case one second; only exact hits are cached, so a
    // name in other letter case is lower-cased on every lookup.
    const int column = exact != m_exact.cend() ? *exact : m_index.value(name.toLower(), -1);
    if (exact != m_exact.cend()) r = {chars, column};
    return column;
}

void Table::addRow(std::vector<Value> row) {
    // A row must hold exactly one value per column.
    if (int(row.size()) != m_columns.size())
        throw ReportError(QStringLiteral("Отчет: в строке %1 значений, а столбцов %2").arg(row.size()).arg(m_columns.size()));
    m_rows.push_back(std::move(row));
}

void Table::addColumns(const QString& key, const Table& other, const QString& otherKey, const Value& missing) {
    const int mine = columnIndex(key), theirs = other.columnIndex(otherKey);
    if (mine < 0) throw ReportError(QStringLiteral("Отчет: нет столбца %1").arg(key));
    if (theirs < 0) throw ReportError(QStringLiteral("Отчет: нет столбца %1").arg(otherKey));
    QHash<Decimal, int> rowOf;
    rowOf.reserve(other.rowCount());
    for (int r = 0; r < other.rowCount(); ++r) {
        const Value& k = other.at(r, theirs);
        // Only number keys are indexed, and for a duplicate key the first row wins; text or null
        // keys never match.
        if (k.isNumber() && !rowOf.contains(k.number())) rowOf.insert(k.number(), r);  // the first row of a key
    }
    std::vector<int> added;
    // Every column of other except its key is appended; a name already present keeps pointing to
    // the earlier column in both lookups.
    for (int c = 0; c < other.columns().size(); ++c) {
        if (c == theirs) continue;
        added.push_back(c);
        const QString& name = other.columns()[c];
        const int at = int(m_columns.size());
        m_columns << name;
        if (!m_exact.contains(name)) m_exact.insert(name, at);
        if (!m_index.contains(name.toLower())) m_index.insert(name.toLower(), at);
    }
    for (std::vector<Value>& row : m_rows) {
        const Value& k = row[size_t(mine)];
        // A row whose key is not a number gets missing in each added column.
        const auto found = k.isNumber() ? rowOf.constFind(k.number()) : rowOf.cend();
        row.reserve(row.size() + added.size());
        for (int c : added) row.push_back(found != rowOf.cend() ? other.at(*found, c) : missing);
    }
}

namespace {
// A decimal column's cell as a report value: its exact text parsed.
Value FromDecimalText(QStringView text) {
    std::optional<Decimal> d = Decimal::Parse(text);
    // The text as it is is tried first, and the trimmed text only when that fails.
    if (!d) d = Decimal::Parse(text.trimmed());
    if (!d) throw ReportError(QStringLiteral("Отчет: число «%1» не читается").arg(text.trimmed()));
    return *d;
}

QString DateText(const QDate& d) { return d.toString(QStringLiteral("dd.MM.yyyy")); }
QString DateTimeText(const QDateTime& t) { return t.toString(QStringLiteral("dd.MM.yyyy HH:mm:ss")); }

// One cell as the dataset read it (the raw value of its column's type) as a report value.
Value FromCell(const QVariant& v, db::FieldType type) {
    // An invalid or null cell is null whatever the column's type.
    if (!v.isValid() || v.isNull()) return Value();
    switch (type) {
    case db::FieldType::Integer: return Value(v.toLongLong());
    case db::FieldType::Float: return Value(Decimal::FromDouble(v.toDouble()));
    case db::FieldType::Decimal: return FromDecimalText(v.toString());  // decimals are held as their exact text
    // Dates and times become texts, so they are never summed as numbers.
    case db::FieldType::Date: return Value(DateText(v.toDate()));
    case db::FieldType::DateTime: return Value(DateTimeText(v.toDateTime()));
    default: return Value(v.toString());
    }
}
}  // namespace

Table Table::FromDataset(const db::Dataset& q) {
    QStringList names;
    std::vector<db::FieldType> types;
    // Names and types follow the order of the field definitions, which is the order the cells of
    // each row are indexed in.
    for (const db::FieldDef& d : q.fieldDefs()) {
        names << d.name;
        types.push_back(d.type);
    }
    Table t(names);
    const int count = q.recordCount();
    t.m_rows.reserve(size_t(count));
    // Per decimal column, the last text read and its number: the dataset shares the text of a value
    // that repeats in a column (the same characters at the same address), which then is parsed once.
    struct LastDecimal {
        const QChar* chars = nullptr;
        Value value;
    };
    std::vector<LastDecimal> last(types.size());
    // rowAt is read from 1 to count.
    for (int rec = 1; rec <= count; ++rec) {
        const std::vector<QVariant>& cells = q.rowAt(rec);
        std::vector<Value> row;
        row.reserve(cells.size());
        for (size_t c = 0; c < cells.size(); ++c) {
            const QVariant& v = cells[c];
            // Only decimals held as a QString use the per-column cache; every other cell is
            // converted each time.
            if (types[c] == db::FieldType::Decimal && v.typeId() == QMetaType::QString) {
                const QString* text = static_cast<const QString*>(v.constData());
                LastDecimal& seen = last[c];
                // A cell is parsed again whenever its character pointer differs from the last one;
                // an empty text is never taken from the cache.
                if (seen.chars != text->constData() || text->isEmpty()) {
                    seen.chars = text->constData();
                    seen.value = FromCell(v, types[c]);
                }
                row.push_back(seen.value);
            } else {
                row.push_back(FromCell(v, types[c]));
            }
        }
        t.m_rows.push_back(std::move(row));
    }
    return t;
}

// Builds a table's rows from the cells as the driver hands them over, converted as FromDataset converts
// a dataset's cells.
class TableReader : public db::CellReader {
public:
    // A negative room counts as 0.
    TableReader(Table& t, int room) : m_table(t), m_room(size_t(std::max(room, 0))) {}
    void columns(const std::vector<db::FieldDef>& defs, qint64 rows) override {
        QStringList names;
        for (const db::FieldDef& d : defs) names << d.name;
        // The target table is replaced whole by one with the new columns; rows are reserved only
        // for a positive count.
        m_table = Table(names);
        if (rows > 0) m_table.m_rows.reserve(size_t(rows));
        // Resets one cache entry per column.
        m_last.assign(defs.size(), {});
        m_row.reserve(defs.size() + m_room);
    }
    void null() override { m_row.emplace_back(); }
    void integer(qint64 v) override { m_row.emplace_back(v); }
    void real(double v) override { m_row.emplace_back(Decimal::FromDouble(v)); }
    void date(const QDate& d) override { m_row.emplace_back(DateText(d)); }
    void dateTime(const QDateTime& t) override { m_row.emplace_back(DateTimeText(t)); }
    void decimal(const char* digits, qsizetype length) override {
        // a column repeats its figures (the same hours, prices and zeros): the last one's number is kept
        LastDecimal& last = m_last[m_row.size()];
        // The last value is reused only when the text fits the 48-byte buffer and its bytes are
        // equal.
        if (length <= qsizetype(sizeof last.digits) && last.length == length && std::memcmp(last.digits, digits, size_t(length)) == 0) {
            m_row.push_back(last.value);
            return;
        }
        char16_t wide[128];
        Value v;
        // Up to 128 bytes are widened one by one into a stack buffer; a longer text goes through
        // fromLatin1.
        if (length <= qsizetype(std::size(wide))) {
            std::copy(digits, digits + length, wide);
            v = FromDecimalText(QStringView(wide, length));
        } else {
            v = FromDecimalText(QString::fromLatin1(digits, length));
        }
        // Only texts of 48 bytes or fewer are remembered; a longer decimal is parsed each time.
        if (length <= qsizetype(sizeof last.digits)) {
            std::memcpy(last.digits, digits, size_t(length));
            last.length = length;
            last.value = v;
        }
        m_row.push_back(std::move(v));
    }
    void text(const QString& s) override { m_row.emplace_back(s); }
    void endRow() override {
        m_table.m_rows.push_back(std::move(m_row));
        m_row.clear();
        // Reserving room for the columns plus room lets addColumns append without reallocating
        // each row.
        m_row.reserve(size_t(m_table.m_columns.size()) + m_room);
    }

private:
    struct LastDecimal {
        char digits[48];
        qsizetype length = -1;
        Value value;
    };
    Table& m_table;
    std::vector<LastDecimal> m_last;  // per column
    std::vector<Value> m_row;
    size_t m_room;  // columns added to every row later
};

Table Table::Read(db::Dataset& q, int room) {
    // A filter on the dataset applies client-side, which streamed cells would pass by, so a
    // filtered dataset is opened and read through FromDataset.
    if (q.filtered() && !q.filter().isEmpty()) {
        q.open();
        return FromDataset(q);
    }
    Table t;
    TableReader reader(t, room);
    q.readInto(reader);
    return t;
}

}  // namespace reports
