#include "db/Decimal.h"

#include <QLocale>
#include <cmath>
#include <stdexcept>

namespace reports {

namespace {
__extension__ typedef __int128 I128;
__extension__ typedef unsigned __int128 U128;

constexpr U128 Pow10(int n) {
    U128 r = 1;
    while (n-- > 0) r *= 10;
    return r;
}
constexpr U128 kOne = Pow10(Decimal::kScale);
constexpr U128 kMaxMagnitude = ~U128(0) >> 1;  // 2^127 - 1; -2^127 is left out so that negation never wraps

[[noreturn]] void Overflow() { throw std::overflow_error("reports::Decimal: value out of range"); }

struct U256 {
    U128 hi = 0, lo = 0;
};

U256 Multiply(U128 a, U128 b) {
    const U128 low = 0xFFFFFFFFFFFFFFFFull;
    const U128 a0 = a & low, a1 = a >> 64, b0 = b & low, b1 = b >> 64;
    const U128 p00 = a0 * b0, p01 = a0 * b1, p10 = a1 * b0, p11 = a1 * b1;
    const U128 mid = (p00 >> 64) + (p01 & low) + (p10 & low);
    return {p11 + (p01 >> 64) + (p10 >> 64) + (mid >> 64), (p00 & low) | (mid << 64)};
}

// n / d rounded half away from zero; d is above 0 and below 2^127. Throws when the quotient does
// not fit a magnitude.
U128 DivideRounded(const U256& n, U128 d) {
    U128 rem = 0;
    U256 q;
    for (int i = 255; i >= 0; --i) {
        const U128 bit = i >= 128 ? (n.hi >> (i - 128)) & 1 : (n.lo >> i) & 1;
        rem = (rem << 1) | bit;  // rem < d < 2^127 before the shift, so it still fits
        if (rem >= d) {
            rem -= d;
            if (i >= 128) q.hi |= U128(1) << (i - 128);
            else q.lo |= U128(1) << i;
        }
    }
    if (q.hi != 0) Overflow();
    U128 r = q.lo;
    if (rem >= d - rem) ++r;  // 2·rem ≥ d, without overflowing
    if (r > kMaxMagnitude) Overflow();
    return r;
}

U128 Magnitude(I128 v) { return v < 0 ? U128(0) - U128(v) : U128(v); }
I128 Signed(U128 mag, bool negative) {
    if (mag > kMaxMagnitude) Overflow();
    return negative ? -I128(mag) : I128(mag);
}

QString Digits(U128 v) {
    if (v == 0) return QStringLiteral("0");
    QString s;
    while (v != 0) {
        s.prepend(QChar(u'0' + int(v % 10)));
        v /= 10;
    }
    return s;
}
}  // namespace

Decimal::Decimal(qint64 units, int decimals) {
    if (decimals < 0 || decimals > kScale) throw std::invalid_argument("reports::Decimal: decimals out of 0..12");
    m_raw = I128(units) * I128(Pow10(kScale - decimals));
}

std::optional<Decimal> Decimal::Parse(QStringView text) {
    qsizetype i = 0;
    const qsizetype n = text.size();
    bool negative = false;
    if (i < n && (text[i] == u'-' || text[i] == u'+')) negative = text[i++] == u'-';
    U128 whole = 0;
    int digits = 0;
    for (; i < n && text[i] >= u'0' && text[i] <= u'9'; ++i, ++digits) {
        if (whole > (kMaxMagnitude / kOne) / 10 + 1) return std::nullopt;
        whole = whole * 10 + U128(text[i].unicode() - u'0');
    }
    if (whole > kMaxMagnitude / kOne) return std::nullopt;
    U128 frac = 0;
    bool roundUp = false;
    if (i < n && text[i] == u'.') {
        ++i;
        int fracDigits = 0;
        for (; i < n && text[i] >= u'0' && text[i] <= u'9'; ++i, ++digits, ++fracDigits) {
            const int d = text[i].unicode() - u'0';
            if (fracDigits < kScale) frac += U128(d) * Pow10(kScale - 1 - fracDigits);
            else if (fracDigits == kScale) roundUp = d >= 5;
        }
    }
    if (i != n || digits == 0) return std::nullopt;
    U128 mag = whole * kOne + frac + (roundUp ? 1 : 0);
    if (mag > kMaxMagnitude) return std::nullopt;
    return FromRaw(negative ? -I128(mag) : I128(mag));
}

std::optional<Decimal> Decimal::FromDouble(double v) {
    if (!std::isfinite(v)) return std::nullopt;
    return Parse(QString::number(v, 'f', QLocale::FloatingPointShortest));
}

Decimal Decimal::operator-() const { return FromRaw(-m_raw); }

Decimal& Decimal::operator+=(const Decimal& o) {
    I128 r;
    if (__builtin_add_overflow(m_raw, o.m_raw, &r) || Magnitude(r) > kMaxMagnitude) Overflow();
    m_raw = r;
    return *this;
}

Decimal& Decimal::operator-=(const Decimal& o) {
    I128 r;
    if (__builtin_sub_overflow(m_raw, o.m_raw, &r) || Magnitude(r) > kMaxMagnitude) Overflow();
    m_raw = r;
    return *this;
}

Decimal operator*(const Decimal& a, const Decimal& b) {
    const U128 mag = DivideRounded(Multiply(Magnitude(a.m_raw), Magnitude(b.m_raw)), kOne);
    return Decimal::FromRaw(Signed(mag, (a.m_raw < 0) != (b.m_raw < 0)));
}

Decimal operator/(const Decimal& a, const Decimal& b) {
    if (b.m_raw == 0) throw std::domain_error("reports::Decimal: division by zero");
    const U128 mag = DivideRounded(Multiply(Magnitude(a.m_raw), kOne), Magnitude(b.m_raw));
    return Decimal::FromRaw(Signed(mag, (a.m_raw < 0) != (b.m_raw < 0)));
}

Decimal Decimal::rounded(int decimals) const {
    if (decimals < 0 || decimals > kScale) throw std::invalid_argument("reports::Decimal: decimals out of 0..12");
    const U128 unit = Pow10(kScale - decimals);
    const U128 mag = Magnitude(m_raw);
    U128 q = mag / unit;
    const U128 rem = mag % unit;
    if (rem >= unit - rem) ++q;
    return FromRaw(Signed(q * unit, m_raw < 0));  // q·unit ≤ mag + unit/2: within range unless at the very edge
}

QString Decimal::toString(int decimals, const QString& point) const {
    const Decimal v = decimals >= 0 ? rounded(qMin(decimals, int(kScale))) : *this;
    const U128 mag = Magnitude(v.m_raw);
    QString s = Digits(mag / kOne);
    QString frac = Digits(mag % kOne).rightJustified(kScale, u'0');
    if (decimals >= 0) {
        frac = frac.left(decimals).leftJustified(decimals, u'0');
    } else {
        while (frac.endsWith(u'0')) frac.chop(1);
    }
    if (!frac.isEmpty()) s += point + frac;
    return v.m_raw < 0 ? QLatin1Char('-') + s : s;
}

}  // namespace reports
