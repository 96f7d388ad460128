/*
 * Parses and formats the values of an operation's norm rows, and keeps NormTable, an in-memory
 * copy of one operation's tiers in force on a day, in step with the database. open reads the rows
 * and the set's start date. setValue, addRow and deleteRow write to the database first and change
 * the copy only after the write has succeeded. New rows carry that start date, so they join the
 * set that open found.
 */
#include "core/refbooks/Norms.h"
#include "db/DbError.h"
#include "core/refbooks/Statements.h"
#include "db/Command.h"
#include "db/Dataset.h"
#include "db/Transaction.h"

#include <QLocale>
#include <QRegularExpression>
#include <limits>

namespace refbooks {

namespace {
const db::Statement& SetColumn(int column) {
    // Any column other than NormaColumn and PriceColumn maps to the prize statement.
    switch (column) {
    case NormaColumn: return Sql().setNorma;
    case PriceColumn: return Sql().setPrice;
    default: return Sql().setPrize;
    }
}
}  // namespace

QVariant ParseNormValue(int column, const QString& text) {
    const QString t = text.trimmed();
    if (column == PriceColumn) {
        // Allows digits with an optional comma or dot fraction, or a bare fraction such as ",5".
        // There is no sign, so negatives are refused. For example, "12,5" becomes 12.5.
        static const QRegularExpression rx(QStringLiteral("^\\d+([.,]\\d*)?$|^[.,]\\d+$"));
        if (!rx.match(t).hasMatch()) throw db::Refused(QStringLiteral("Цена должна быть числом не меньше нуля, например 12,5."));
        QString c = t;
        c.replace(QLatin1Char(','), QLatin1Char('.'));
        return c.toDouble();
    }
    const QString what = column == NormaColumn ? QStringLiteral("Норматив") : QStringLiteral("Премия");
    static const QRegularExpression digits(QStringLiteral("^\\d+$"));
    bool ok = false;
    const qint64 v = t.toLongLong(&ok);
    // The digit test refuses the signs and spaces that toLongLong would accept. ok catches text
    // too long for 64 bits. The limit refuses anything above the qint32 maximum, so "2147483648"
    // fails.
    if (!digits.match(t).hasMatch() || !ok || v > std::numeric_limits<qint32>::max())
        throw db::Refused(QStringLiteral("%1 %2 быть целым числом не меньше нуля.")
                              .arg(what, column == PrizeColumn ? QStringLiteral("должна") : QStringLiteral("должен")));
    return v;
}

QString FormatNormPrice(double price) {
    // Three decimals, then one trailing zero is dropped. In a comma-decimal locale, 12.5 gives
    // "12,500" and then "12,50". 1234.5 loses its group separator and becomes "1234,50".
    QString s = QLocale().toString(price, 'f', 3);
    s.remove(QLocale().groupSeparator());
    if (s.endsWith(QLatin1Char('0'))) s.chop(1);
    return s;
}

QString NormEditText(int column, const QVariant& value) {
    if (!value.isValid() || value.isNull()) return QString();
    if (column == PriceColumn) {
        // Up to 15 significant digits, so the edit text gives back the stored double.
        QString s = QLocale().toString(value.toDouble(), 'g', 15);
        s.remove(QLocale().groupSeparator());
        return s;
    }
    return QString::number(value.toLongLong());
}

void NormTable::open(qint64 operId, const QDate& day) {
    // An invalid day means today.
    const QDate on = day.isValid() ? day : QDate::currentDate();
    db::Dataset q(m_conn, Sql().normRows);
    q.setParam(QStringLiteral("o_id"), operId);
    q.setParam(QStringLiteral("d"), on);
    q.open();
    std::vector<NormRow> rows;
    // The set's start comes from the first row. With no rows it stays invalid, and addRow then
    // writes a null d_from.
    m_setFrom = q.recordCount() > 0 ? q.field(QStringLiteral("d_from")).asDate() : QDate();
    for (q.first(); !q.eof(); q.next()) {
        NormRow r;
        r.id = q.field(QStringLiteral("id")).asInt64();
        r.norma = q.field(QStringLiteral("norma")).raw();
        r.price = q.field(QStringLiteral("price")).raw();
        r.prize = q.field(QStringLiteral("prize")).raw();
        rows.push_back(r);
    }
    // Rows are gathered locally and swapped in only after reading completes, so an exception while
    // reading leaves the previous copy intact.
    m_rows = std::move(rows);
    m_operId = operId;
    m_day = on;
    m_open = true;
}

void NormTable::close() {
    m_rows.clear();
    m_open = false;
}

int NormTable::indexOf(qint64 id) const {
    for (int i = 0; i < count(); ++i)
        if (m_rows[size_t(i)].id == id) return i;
    return -1;
}

void NormTable::setValue(int i, int column, const QVariant& value) {
    NormRow& r = m_rows[size_t(i)];
    db::Command c(m_conn, SetColumn(column));
    c.setParam(QStringLiteral("v"), value);
    c.setParam(QStringLiteral("id"), r.id);
    // If the update touched no row, the table is reread before refusing, so that indices match the
    // database again.
    if (c.execute() == 0) {  // deleted by another user since it was read
        open(m_operId, m_day);
        throw db::Refused(QStringLiteral("Строка норматива удалена другим пользователем. Список перечитан."));
    }
    (column == NormaColumn ? r.norma : column == PriceColumn ? r.price : r.prize) = value;
}

void NormTable::addRow(int column, const QVariant& value) {
    NormRow r;
    r.norma = qint64(0);
    r.price = 0.0;
    r.prize = qint64(0);
    (column == NormaColumn ? r.norma : column == PriceColumn ? r.price : r.prize) = value;
    db::Dataset ins(m_conn, Sql().addNorm);
    ins.setParam(QStringLiteral("o_id"), m_operId);
    ins.setParam(QStringLiteral("norma"), r.norma);
    ins.setParam(QStringLiteral("price"), r.price);
    ins.setParam(QStringLiteral("prize"), r.prize);
    ins.setParam(QStringLiteral("d_from"), m_setFrom.isValid() ? QVariant(m_setFrom) : QVariant());
    // The insert is opened as a dataset so that the new id can be read back.
    ins.open();
    r.id = ins.field(QStringLiteral("id")).asInt64();
    m_rows.push_back(r);
}

bool NormTable::deleteRow(int i) {
    // The last row is never deleted. The method answers false without touching the database.
    if (count() <= 1) return false;
    db::Transaction tx(m_conn);
    // the operation's row serialises deletions of its norms, so two users cannot remove the last two
    db::Command lock(m_conn, Sql().lockOperation);
    lock.setParam(QStringLiteral("o_id"), m_operId);
    lock.execute();
    db::Command del(m_conn, Sql().deleteNorm);
    del.setParam(QStringLiteral("id"), m_rows[size_t(i)].id);
    del.setParam(QStringLiteral("o_id"), m_operId);
    const bool deleted = del.execute() > 0;
    tx.commit();
    // The copy changes only after the commit. A row already gone leaves it as it is and answers
    // false.
    if (deleted) m_rows.erase(m_rows.begin() + i);
    return deleted;
}

}  // namespace refbooks
