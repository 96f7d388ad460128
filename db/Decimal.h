#pragma once
// An exact decimal for report figures: a 128-bit integer count of 10^-12, so that sums of money and
// hours add without binary noise and a figure divided by 1.2 prints right at three decimals.
// Every operation that would leave the range throws std::overflow_error; nothing wraps silently.
#include <QString>
#include <QStringView>
#include <optional>

namespace reports {

class Decimal {
public:
    static constexpr int kScale = 12;  // digits after the point that every value holds

    Decimal() = default;
    // units × 10^-decimals: Decimal(12, 1) is 1.2, Decimal(5) is 5. decimals from 0 to 12.
    Decimal(qint64 units, int decimals = 0);  // NOLINT: a whole number reads as a decimal

    // "1234.500", "-0.5", "+7", ".25", "10."; digits beyond 12 decimals are rounded half away from
    // zero. Empty for any other text (no exponent, no grouping, no comma) or a value out of range.
    static std::optional<Decimal> Parse(QStringView text);
    // The shortest decimal text that reads back as the same double ("0.1", not 0.1000000000000000055).
    // Empty for an infinity or NaN.
    static std::optional<Decimal> FromDouble(double v);

    bool isZero() const { return m_raw == 0; }
    int sign() const { return m_raw < 0 ? -1 : (m_raw > 0 ? 1 : 0); }

    Decimal operator-() const;
    Decimal& operator+=(const Decimal& o);
    Decimal& operator-=(const Decimal& o);
    friend Decimal operator+(Decimal a, const Decimal& b) { return a += b; }
    friend Decimal operator-(Decimal a, const Decimal& b) { return a -= b; }
    // Products and quotients are rounded to 12 decimals, halves away from zero.
    friend Decimal operator*(const Decimal& a, const Decimal& b);
    // Throws std::domain_error for a zero divisor: an expression that may meet one asks first
    // (isZero) or uses reports::Divide, which answers a null value.
    friend Decimal operator/(const Decimal& a, const Decimal& b);

    friend bool operator==(const Decimal& a, const Decimal& b) { return a.m_raw == b.m_raw; }
    friend bool operator!=(const Decimal& a, const Decimal& b) { return a.m_raw != b.m_raw; }
    friend bool operator<(const Decimal& a, const Decimal& b) { return a.m_raw < b.m_raw; }
    friend bool operator>(const Decimal& a, const Decimal& b) { return b.m_raw < a.m_raw; }
    friend bool operator<=(const Decimal& a, const Decimal& b) { return !(b.m_raw < a.m_raw); }
    friend bool operator>=(const Decimal& a, const Decimal& b) { return !(a.m_raw < b.m_raw); }

    // Rounded to the given number of decimals (0..12), halves away from zero: 0.125 → 0.13,
    // -0.125 → -0.13, 2.5 → 3 (as the server's round() of a numeric does).
    Decimal rounded(int decimals) const;
    // With exactly `decimals` digits after the point (rounded as above), or, for decimals < 0, the
    // plain form: every digit the value holds, trailing zeros and a bare point dropped ("1234.5",
    // "10"). Never "-0": a value that rounds to zero prints without a sign.
    QString toString(int decimals = -1, const QString& point = QStringLiteral(".")) const;

private:
    __extension__ typedef __int128 Raw;
    static Decimal FromRaw(Raw r) {
        Decimal d;
        d.m_raw = r;
        return d;
    }
    Raw m_raw = 0;
};

}  // namespace reports
