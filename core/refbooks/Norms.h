#pragma once
// The norm rows of one operation as the norm editor edits them: the tiers in force on a day (today in
// the editor) with their quantity norm, piece price and bonus percent, each change written at once; the
// last tier of a set is never deleted. A row added joins the set being edited (its date).
#include <QDate>
#include <QString>
#include <QVariant>
#include <vector>

namespace db { class Connection; }

namespace refbooks {

// Grid columns of the norm editor.
enum NormColumn { NormaColumn = 0, PriceColumn = 1, PrizeColumn = 2 };

struct NormRow {
    qint64 id = 0;
    QVariant norma, price, prize;  // qint64, double, qint64; null when the row holds none
};

// Reads a typed cell: the norm and the bonus are whole numbers from 0, the price a number from 0 with
// "," or "." before its fraction. Bad input is refused (db::Refused) with the reason.
QVariant ParseNormValue(int column, const QString& text);
// The price as the grid shows it ("#0.00#"): two or three decimals, the user's separator.
QString FormatNormPrice(double price);
// The value as the cell's editor starts with it (empty for null).
QString NormEditText(int column, const QVariant& value);

class NormTable {
public:
    explicit NormTable(db::Connection& conn) : m_conn(conn) {}

    // Reads the operation's tiers in force on the day (today when not given), ordered by norm.
    void open(qint64 operId, const QDate& day = QDate());
    void close();
    bool isOpen() const { return m_open; }
    qint64 operId() const { return m_operId; }
    // The day the tiers were read for, and the first day of their set (null: from the beginning).
    QDate day() const { return m_day; }
    QDate setFrom() const { return m_setFrom; }
    int count() const { return int(m_rows.size()); }
    const NormRow& row(int i) const { return m_rows[size_t(i)]; }
    int indexOf(qint64 id) const;  // -1 when absent

    // Writes one value of row i (a value from ParseNormValue). A row no longer there (another user
    // deleted it) is refused (db::Refused): the value is not kept and the operation's rows are read again.
    void setValue(int i, int column, const QVariant& value);
    // Adds a row of the operation holding this value, the other two 0; it is appended to the rows.
    void addRow(int column, const QVariant& value);
    // Deletes row i unless it is the operation's only row (then false, nothing changes).
    bool deleteRow(int i);

private:
    db::Connection& m_conn;
    bool m_open = false;
    qint64 m_operId = 0;
    QDate m_day, m_setFrom;
    std::vector<NormRow> m_rows;
};

}  // namespace refbooks
