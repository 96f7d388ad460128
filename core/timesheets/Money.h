#pragma once
// Money summed on the client exactly, in kopecks: group and grand totals of the sheets never show
// the noise of binary fractions (1234.5600000000002).
#include <QLocale>
#include <QString>
#include <optional>

namespace db { class FieldValue; }

namespace timesheets {

class Money {
public:
    Money() = default;
    static Money Kopecks(qint64 k) {
        Money m;
        m.m_kopecks = k;
        return m;
    }
    // A decimal text with a point ("1234.5", "-0.125", "10"); more than two decimals are rounded to
    // kopecks, halves to even. Empty for anything else.
    static std::optional<Money> Parse(const QString& text);
    // A field's value: decimals from their exact text, integers as roubles, floats through their
    // shortest text; null is 0.
    static Money Of(const db::FieldValue& v);

    qint64 kopecks() const { return m_kopecks; }
    Money& operator+=(const Money& o) {
        m_kopecks += o.m_kopecks;
        return *this;
    }
    friend Money operator+(Money a, const Money& b) { return a += b; }
    bool operator==(const Money&) const = default;

    // The general number form: no trailing zeros, no grouping, the locale's separator ("1234,5").
    QString general(const QLocale& locale = QLocale()) const;
    // Always two decimals ("1234,50").
    QString fixed(const QLocale& locale = QLocale()) const;

private:
    qint64 m_kopecks = 0;
};

}  // namespace timesheets
