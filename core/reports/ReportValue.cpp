#include "core/reports/ReportValue.h"
#include "db/Dataset.h"

#include <QRegularExpression>

namespace reports {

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
    if (b.isZero()) return Value();
    return a / b;
}

Mask Mask::Parse(const QString& mask) {
    Mask m;
    if (mask.isEmpty()) return m;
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
    return isPlain() ? v.number().toString(point) : v.number().toString(m_decimals, Rounding::HalfAwayFromZero, point);
}

Table::Table(const QStringList& columns) : m_columns(columns) {
    for (int i = 0; i < columns.size(); ++i) {
        m_exact.insert(columns[i], i);
        m_index.insert(columns[i].toLower(), i);
    }
}

int Table::columnIndex(const QString& name) const {
    const QChar* chars = name.constData();
    const quintptr at = reinterpret_cast<quintptr>(chars);
    Recent& r = m_recent[((at >> 4) ^ (at >> 12)) % m_recent.size()];
    // the same characters at the same address that named this column last time: still its name
    if (r.chars == chars && r.column >= 0 && m_columns[r.column] == name) return r.column;
    // the name as the statement wrote it first: no lower-casing on the way to every cell
    const auto exact = m_exact.constFind(name);
    const int column = exact != m_exact.cend() ? *exact : m_index.value(name.toLower(), -1);
    if (exact != m_exact.cend()) r = {chars, column};
    return column;
}

void Table::addRow(std::vector<Value> row) {
    if (int(row.size()) != m_columns.size())
        throw ReportError(QStringLiteral("Отчет: в строке %1 значений, а столбцов %2").arg(row.size()).arg(m_columns.size()));
    m_rows.push_back(std::move(row));
}

namespace {
// One cell as the dataset read it (the raw value of its column's type) as a report value.
Value FromCell(const QVariant& v, db::FieldType type) {
    if (!v.isValid() || v.isNull()) return Value();
    switch (type) {
    case db::FieldType::Integer: return Value(v.toLongLong());
    case db::FieldType::Float: return Value(Decimal::FromDouble(v.toDouble()));
    case db::FieldType::Decimal: {
        const QString text = v.toString();  // decimals are held as their exact text
        std::optional<Decimal> d = Decimal::Parse(text);
        if (!d) d = Decimal::Parse(text.trimmed());
        if (!d) throw ReportError(QStringLiteral("Отчет: число «%1» не читается").arg(text.trimmed()));
        return *d;
    }
    case db::FieldType::Date: return Value(v.toDate().toString(QStringLiteral("dd.MM.yyyy")));
    case db::FieldType::DateTime: return Value(v.toDateTime().toString(QStringLiteral("dd.MM.yyyy HH:mm:ss")));
    default: return Value(v.toString());
    }
}
}  // namespace

Table Table::FromDataset(const db::Dataset& q) {
    QStringList names;
    std::vector<db::FieldType> types;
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
    for (int rec = 1; rec <= count; ++rec) {
        const std::vector<QVariant>& cells = q.rowAt(rec);
        std::vector<Value> row;
        row.reserve(cells.size());
        for (size_t c = 0; c < cells.size(); ++c) {
            const QVariant& v = cells[c];
            if (types[c] == db::FieldType::Decimal && v.typeId() == QMetaType::QString) {
                const QString* text = static_cast<const QString*>(v.constData());
                LastDecimal& seen = last[c];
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

}  // namespace reports
