#pragma once
// The values a report prints: null, an exact number or a text; the display masks that turn numbers
// into text; and the table of rows a report runs over (read from a dataset, or built by hand).
#include "db/Decimal.h"

#include <QHash>
#include <array>
#include <QString>
#include <QStringList>
#include <stdexcept>
#include <variant>
#include <vector>

namespace db { class Dataset; }

namespace reports {

using db::Decimal;
using db::Rounding;

// A mistake in a report definition or its use (an unknown column or sum, a bad mask, a text where
// a number is summed); what() is a Russian text in UTF-8.
class ReportError : public std::runtime_error {
public:
    explicit ReportError(const QString& text) : std::runtime_error(text.toStdString()) {}
};

class Value {
public:
    Value() = default;  // null
    Value(const Decimal& d) : m_v(d) {}          // NOLINT: numbers and texts read as values
    Value(int v) : m_v(Decimal(v)) {}            // NOLINT
    Value(qint64 v) : m_v(Decimal(v)) {}         // NOLINT
    Value(const QString& text) : m_v(text) {}    // NOLINT
    Value(const std::optional<Decimal>& d) {     // NOLINT: an empty optional is null
        if (d) m_v = *d;
    }

    bool isNull() const { return std::holds_alternative<std::monostate>(m_v); }
    bool isNumber() const { return std::holds_alternative<Decimal>(m_v); }
    bool isText() const { return std::holds_alternative<QString>(m_v); }
    // The number; null counts 0. A text throws ReportError.
    Decimal number() const;
    // A text as it is, a number in its plain form with a point, null as "".
    QString text() const;

    friend bool operator==(const Value& a, const Value& b) { return a.m_v == b.m_v; }
    friend bool operator!=(const Value& a, const Value& b) { return !(a == b); }

private:
    std::variant<std::monostate, Decimal, QString> m_v;
};

// a / b, or null when b is zero: a figure that would divide by zero prints blank.
Value Divide(const Decimal& a, const Decimal& b);

// A display mask: "#0.00" (at least one whole digit and exactly two decimals), "#0.000", "#0"
// (a whole number), or "" for the plain decimal form. Numbers are rounded half away from zero.
class Mask {
public:
    Mask() = default;  // the plain form
    // Throws ReportError for any other mask text.
    static Mask Parse(const QString& mask);
    int decimals() const { return m_decimals; }  // -1: plain
    bool isPlain() const { return m_decimals < 0; }
    QString text() const;
    // A number through the mask with the given decimal separator; a text as it is; null as "".
    QString format(const Value& v, const QString& point) const;

private:
    int m_decimals = -1;
};

// The rows a report runs over: named columns (found without regard to letter case) and values.
class Table {
public:
    Table() = default;
    explicit Table(const QStringList& columns);
    // The rows of an open dataset that its filter lets through, in its order: integers and exact
    // decimals as numbers (decimals from their exact text), floating point numbers through their
    // shortest text, texts as they are, dates as DD.MM.YYYY, nulls as null.
    static Table FromDataset(const db::Dataset& q);
    // The same rows read straight from the dataset's statement, which is run for it (the dataset itself
    // is left as it was). A dataset with a filter on is opened and read through its filter instead.
    // room: columns that addColumns will add, kept free in every row.
    static Table Read(db::Dataset& q, int room = 0);

    void addRow(std::vector<Value> row);  // one value per column
    // Adds the columns of other but its otherKey to every row: the values of the row of other whose key
    // equals this row's key (compared as numbers), or missing where other has no such row. Throws
    // ReportError when a key column is not there.
    void addColumns(const QString& key, const Table& other, const QString& otherKey, const Value& missing);
    int rowCount() const { return int(m_rows.size()); }
    const QStringList& columns() const { return m_columns; }
    // -1 when there is no such column.
    int columnIndex(const QString& name) const;
    const Value& at(int row, int column) const { return m_rows[size_t(row)][size_t(column)]; }

private:
    QStringList m_columns;
    QHash<QString, int> m_exact;  // name as given → column
    QHash<QString, int> m_index;  // lower-case name → column
    // The layouts look a column up by name for every cell, mostly with the same few name strings:
    // the last answer for a string's characters (by address) is kept and checked against the name.
    struct Recent {
        const QChar* chars = nullptr;
        int column = -1;
    };
    mutable std::array<Recent, 256> m_recent{};
    std::vector<std::vector<Value>> m_rows;
    friend class TableReader;
};

}  // namespace reports
