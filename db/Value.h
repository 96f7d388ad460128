#pragma once
// Typed field values of a dataset: the raw value and its display text.
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVariant>

namespace db {

enum class FieldType { Integer, Float, Decimal, Text, Date, DateTime, Other };

struct FieldDef {
    QString name;
    FieldType type = FieldType::Other;
    int size = 0;   // column size as the driver reports it
    int scale = 0;  // digits after the point for decimals
};

// Raw values are held in a QVariant: qint64 for integers, double for floats, the exact text with a
// point for decimals ("1234.500"), QString, QDate, QDateTime; an invalid QVariant is null.
class FieldValue {
public:
    FieldValue(const QVariant& v, FieldType t) : m_v(v), m_type(t) {}
    bool isNull() const { return !m_v.isValid() || m_v.isNull(); }
    FieldType type() const { return m_type; }
    const QVariant& raw() const { return m_v; }
    qint64 asInt64() const;     // null reads as 0; a fraction is rounded half away from zero
    int asInteger() const { return int(asInt64()); }
    double asFloat() const;     // null reads as 0
    QString asString() const { return displayText(); }
    QString displayText() const;  // the user's decimal separator and short date; empty for null
    QDate asDate() const;
    QDateTime asDateTime() const;
private:
    QVariant m_v;
    FieldType m_type;
};

// Display text of a raw value in the user's locale (QLocale's default).
QString DisplayText(const QVariant& v, FieldType t);

}  // namespace db
