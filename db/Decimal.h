#pragma once
// The exact decimal of every amount of money on the client: a 128-bit integer count of 10^-12, so
// that sums add without binary noise and a figure divided by 1.2 prints right at three decimals.
// Each rounding to fewer places names its rule; the sheets round kopecks half to even, the printed
// reports half away from zero (as the server's round() of a numeric). A double column of the
// database becomes a decimal through its shortest text the moment it is read.
// Every operation that would leave the range throws std::overflow_error; nothing wraps silently.
#include <QLocale>
#include <QString>
#include <QStringView>
#include <concepts>
#include <optional>

namespace db {

class FieldValue;

enum class Rounding {
    HalfEven,          // 0.125 → 0.12, 0.135 → 0.14, 2.5 → 2
    HalfAwayFromZero,  // 0.125 → 0.13, -0.125 → -0.13, 2.5 → 3
};

class Decimal {
public:
    static constexpr int kScale = 12;  // digits after the point that every value holds

    Decimal() = default;
    // units × 10^-places: Decimal(12, 1) is 1.2, Decimal(5) is 5. places from 0 to 12.
    Decimal(qint64 units, int places = 0);  // NOLINT: a whole number reads as a decimal
    // A double never converts by itself (1.5 would become 1): it goes through FromDouble.
    template <std::floating_point F>
    Decimal(F, int = 0) = delete;

    // "1234.500", "-0.5", "+7", ".25", "10."; digits beyond 12 places are rounded half away from
    // zero. Empty for any other text (no blanks, no exponent, no grouping, no comma) or a value out
    // of range.
    static std::optional<Decimal> Parse(QStringView text);
    // What a user typed: blanks around it ignored, a point or a comma as the separator ("12,5").
    static std::optional<Decimal> ParseTyped(QStringView text);
    // The shortest decimal text that reads back as the same double ("0.1", not 0.1000000000000000055;
    // 2.65 × 1.2 computed in double is 3.1799999999999997), then parsed. Empty for an infinity or NaN.
    static std::optional<Decimal> FromDouble(double v);
    // A field of a dataset: an exact decimal from its text, an integer as it is, a double through its
    // shortest text; null is 0. Throws db::UsageError for any other value (a text, NaN, out of range).
    static Decimal Of(const FieldValue& v);

    bool isZero() const { return m_raw == 0; }
    int sign() const { return m_raw < 0 ? -1 : (m_raw > 0 ? 1 : 0); }

    Decimal operator-() const;
    Decimal& operator+=(const Decimal& o);
    Decimal& operator-=(const Decimal& o);
    friend Decimal operator+(Decimal a, const Decimal& b) { return a += b; }
    friend Decimal operator-(Decimal a, const Decimal& b) { return a -= b; }
    // Products and quotients keep 12 places: a digit beyond them is rounded half away from zero.
    // Money with up to 6 places times a factor with up to 6 places is therefore exact.
    friend Decimal operator*(const Decimal& a, const Decimal& b);
    // Throws std::domain_error for a zero divisor: an expression that may meet one asks first
    // (isZero) or uses reports::Divide, which answers a null value.
    friend Decimal operator/(const Decimal& a, const Decimal& b);
    // a ÷ b from the exact quotient, rounded once to `places` (0..12) by the rule: no rounding at
    // 12 places first. Throws std::domain_error for a zero divisor.
    static Decimal Quotient(const Decimal& a, const Decimal& b, int places, Rounding rule);

    friend bool operator==(const Decimal& a, const Decimal& b) { return a.m_raw == b.m_raw; }
    // For hash tables: equal values hash alike, mixed so that the low bits differ too (whole numbers
    // are multiples of 10^12).
    friend size_t qHash(const Decimal& d, size_t seed = 0) noexcept {
        quint64 h = quint64(d.m_raw) ^ quint64(d.m_raw >> 64) ^ seed;
        h ^= h >> 33;
        h *= 0xFF51AFD7ED558CCDull;
        h ^= h >> 33;
        return size_t(h);
    }
    friend bool operator!=(const Decimal& a, const Decimal& b) { return a.m_raw != b.m_raw; }
    friend bool operator<(const Decimal& a, const Decimal& b) { return a.m_raw < b.m_raw; }
    friend bool operator>(const Decimal& a, const Decimal& b) { return b.m_raw < a.m_raw; }
    friend bool operator<=(const Decimal& a, const Decimal& b) { return !(b.m_raw < a.m_raw); }
    friend bool operator>=(const Decimal& a, const Decimal& b) { return !(a.m_raw < b.m_raw); }

    // Rounded to `places` decimals (0..12) by the rule.
    Decimal rounded(int places, Rounding rule) const;

    // The general form: every digit the value holds, trailing zeros and a bare point dropped
    // ("1234.5", "10"), no grouping; at least minPlaces decimals ("128.00" for 2). Never "-0".
    QString toString(QStringView point = u".", int minPlaces = 0) const;
    // Exactly `places` decimals, rounded by the rule ("0.13", "10.000"). Never "-0.00": a value that
    // rounds to zero prints without a sign.
    QString toString(int places, Rounding rule, QStringView point = u".") const;
    // The same in a locale's decimal separator (the user's by default): "1234,5" in Russian.
    QString general(const QLocale& locale = QLocale(), int minPlaces = 0) const {
        return toString(locale.decimalPoint(), minPlaces);
    }
    QString fixed(int places, Rounding rule, const QLocale& locale = QLocale()) const {
        return toString(places, rule, locale.decimalPoint());
    }

private:
    __extension__ typedef __int128 Raw;
    static Decimal FromRaw(Raw r) {
        Decimal d;
        d.m_raw = r;
        return d;
    }
    Raw m_raw = 0;
};

}  // namespace db
