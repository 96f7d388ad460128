#include "db/Decimal.h"
#include "db/DbError.h"
#include "db/Value.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace db {

namespace {
__extension__ typedef __int128 I128;
__extension__ typedef unsigned __int128 U128;

constexpr quint64 kPowers[20] = {1ull, 10ull, 100ull, 1000ull, 10000ull, 100000ull, 1000000ull, 10000000ull,
                                 100000000ull, 1000000000ull, 10000000000ull, 100000000000ull, 1000000000000ull,
                                 10000000000000ull, 100000000000000ull, 1000000000000000ull, 10000000000000000ull,
                                 100000000000000000ull, 1000000000000000000ull, 10000000000000000000ull};

// 10^n: from the table up to 10^19 (every scale the program uses), beyond by multiplying
constexpr U128 Pow10(int n) {
    if (n >= 0 && n < 20) return kPowers[n];
    U128 r = kPowers[19];
    for (n -= 19; n > 0; --n) r *= 10;
    return r;
}
constexpr U128 kOne = Pow10(Decimal::kScale);
constexpr U128 kMaxMagnitude = ~U128(0) >> 1;  // 2^127 - 1; -2^127 is left out so that negation never wraps

[[noreturn]] void Overflow() { throw std::overflow_error("Число вне допустимого диапазона расчёта."); }
[[noreturn]] void ZeroDivisor() { throw std::domain_error("Деление на ноль при расчёте."); }

void CheckPlaces(int places) {
    if (places < 0 || places > Decimal::kScale) throw std::invalid_argument("db::Decimal: places out of 0..12");
}

// Whether q (the truncated quotient) goes up by one, given the remainder rem of the divisor d.
bool RoundsUp(U128 q, U128 rem, U128 d, Rounding rule) {
    const U128 rest = d - rem;  // 2·rem compared with d, without overflowing
    if (rem > rest) return true;
    if (rem < rest) return false;
    return rule == Rounding::HalfAwayFromZero || (q & 1) != 0;
}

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

// n / d rounded by the rule; d is above 0 and below 2^127. Throws when the quotient does not fit
// a magnitude.
U128 DivideRounded(const U256& n, U128 d, Rounding rule) {
    U128 q = 0, rem = 0;
    if (n.hi == 0) {
        q = n.lo / d;
        rem = n.lo % d;
    } else {
        U256 wide;
        for (int i = 255; i >= 0; --i) {
            const U128 bit = i >= 128 ? (n.hi >> (i - 128)) & 1 : (n.lo >> i) & 1;
            rem = (rem << 1) | bit;  // rem < d < 2^127 before the shift, so it still fits
            if (rem >= d) {
                rem -= d;
                if (i >= 128) wide.hi |= U128(1) << (i - 128);
                else wide.lo |= U128(1) << i;
            }
        }
        if (wide.hi != 0) Overflow();
        q = wide.lo;
    }
    if (RoundsUp(q, rem, d, rule)) ++q;
    if (q > kMaxMagnitude) Overflow();
    return q;
}

// a / b and a % b; in 64 bits when both fit (the usual amounts), which spares the 128-bit division
// that every number written on a sheet or report went through
inline void DivMod(U128 a, U128 b, U128* q, U128* r) {
    if ((a >> 64) == 0 && (b >> 64) == 0) {
        const quint64 x = quint64(a), y = quint64(b);
        *q = x / y;
        *r = x % y;
        return;
    }
    *q = a / b;
    *r = a % b;
}

U128 Magnitude(I128 v) { return v < 0 ? U128(0) - U128(v) : U128(v); }
I128 Signed(U128 mag, bool negative) {
    if (mag > kMaxMagnitude) Overflow();
    return negative ? -I128(mag) : I128(mag);
}

// The decimal digits of v, written backwards from end; answers where they start.
char16_t* WriteDigits(U128 v, char16_t* end) {
    constexpr quint64 kChunk = 10000000000000000000ull;  // 10^19: the rest is done in 64 bits
    if (v < kChunk) {  // the usual case: no 128-bit division at all
        quint64 part = quint64(v);
        do {
            *--end = char16_t(u'0' + part % 10);
            part /= 10;
        } while (part != 0);
        return end;
    }
    do {
        quint64 part = quint64(v % kChunk);
        v /= kChunk;
        int n = 0;
        do {
            *--end = char16_t(u'0' + part % 10);
            part /= 10;
            ++n;
        } while (part != 0);
        if (v != 0)
            for (; n < 19; ++n) *--end = u'0';  // the zeros inside a longer number
    } while (v != 0);
    return end;
}

// sign, whole part, point and the first `places` of the 12 fraction digits of a magnitude.
QString Compose(bool negative, U128 mag, int places, QStringView point) {
    char16_t whole[48];
    char16_t* const wholeEnd = whole + std::size(whole);
    U128 wholePart = 0, fraction = 0;
    DivMod(mag, kOne, &wholePart, &fraction);
    const char16_t* wholeBegin = WriteDigits(wholePart, wholeEnd);
    // only the fraction's digits that are written: its first `kept` of kScale
    const int kept = qMin(places, int(Decimal::kScale));
    char16_t frac[Decimal::kScale];
    quint64 f = kept > 0 ? quint64(fraction) / kPowers[Decimal::kScale - kept] : 0;
    for (int i = kept - 1; i >= 0; --i, f /= 10) frac[i] = char16_t(u'0' + f % 10);
    // written into the string's own buffer, made once at its length
    const qsizetype wholeLength = wholeEnd - wholeBegin;
    QString s((negative ? 1 : 0) + wholeLength + (places > 0 ? point.size() + places : 0), Qt::Uninitialized);
    char16_t* out = reinterpret_cast<char16_t*>(s.data());
    if (negative) *out++ = u'-';
    out = std::copy(wholeBegin, static_cast<const char16_t*>(wholeEnd), out);
    if (places > 0) {
        out = std::copy(point.utf16(), point.utf16() + point.size(), out);
        out = std::copy(frac, frac + kept, out);
        std::fill(out, out + (places - kept), u'0');
    }
    return s;
}
}  // namespace

Decimal::Decimal(qint64 units, int places) {
    CheckPlaces(places);
    m_raw = I128(units) * I128(Pow10(kScale - places));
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
        quint64 kept = 0;  // the first kScale digits of the fraction (below 10^12: 64 bits)
        for (; i < n && text[i] >= u'0' && text[i] <= u'9'; ++i, ++digits, ++fracDigits) {
            const int d = text[i].unicode() - u'0';
            if (fracDigits < kScale) kept = kept * 10 + quint64(d);
            else if (fracDigits == kScale) roundUp = d >= 5;  // half away from zero
        }
        frac = U128(kept) * Pow10(kScale - qMin(fracDigits, int(kScale)));
    }
    if (i != n || digits == 0) return std::nullopt;
    const U128 mag = whole * kOne + frac + (roundUp ? 1 : 0);
    if (mag > kMaxMagnitude) return std::nullopt;
    return FromRaw(negative ? -I128(mag) : I128(mag));
}

std::optional<Decimal> Decimal::ParseTyped(QStringView text) {
    QString t = text.trimmed().toString();
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    return Parse(t);
}

std::optional<Decimal> Decimal::FromDouble(double v) {
    if (!std::isfinite(v)) return std::nullopt;
    return Parse(QString::number(v, 'f', QLocale::FloatingPointShortest));
}

Decimal Decimal::Of(const FieldValue& v) {
    if (v.isNull()) return Decimal();
    std::optional<Decimal> d;
    QString text;
    switch (v.type()) {
    case FieldType::Integer: return Decimal(v.asInt64());
    case FieldType::Float:
        d = FromDouble(v.asFloat());
        text = QString::number(v.asFloat());
        break;
    case FieldType::Decimal:
    case FieldType::Text:
        text = v.raw().toString().trimmed();
        d = Parse(text);
        break;
    default: text = v.raw().toString(); break;
    }
    if (!d) throw UsageError(QStringLiteral("Значение «%1» не читается как точное число").arg(text));
    return *d;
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
    const U128 mag = DivideRounded(Multiply(Magnitude(a.m_raw), Magnitude(b.m_raw)), kOne, Rounding::HalfAwayFromZero);
    return Decimal::FromRaw(Signed(mag, (a.m_raw < 0) != (b.m_raw < 0)));
}

Decimal operator/(const Decimal& a, const Decimal& b) { return Decimal::Quotient(a, b, Decimal::kScale, Rounding::HalfAwayFromZero); }

Decimal Decimal::Quotient(const Decimal& a, const Decimal& b, int places, Rounding rule) {
    CheckPlaces(places);
    if (b.m_raw == 0) ZeroDivisor();
    // (A·10^-12) ÷ (B·10^-12) in units of 10^-places is A·10^places ÷ B
    const U128 q = DivideRounded(Multiply(Magnitude(a.m_raw), Pow10(places)), Magnitude(b.m_raw), rule);
    const U128 unit = Pow10(kScale - places);
    if (q > kMaxMagnitude / unit) Overflow();
    return FromRaw(Signed(q * unit, (a.m_raw < 0) != (b.m_raw < 0)));
}

Decimal Decimal::rounded(int places, Rounding rule) const {
    CheckPlaces(places);
    const U128 unit = Pow10(kScale - places);
    const U128 mag = Magnitude(m_raw);
    U128 q = 0, rem = 0;
    DivMod(mag, unit, &q, &rem);
    if (RoundsUp(q, rem, unit, rule)) ++q;
    if (q > kMaxMagnitude / unit) Overflow();
    return FromRaw(Signed(q * unit, m_raw < 0));
}

QString Decimal::toString(QStringView point, int minPlaces) const {
    const U128 mag = Magnitude(m_raw);
    int places = kScale;
    // trailing zeros go (the fraction fits 64 bits: the loop needs no 128-bit division)
    U128 whole = 0, rest = 0;
    DivMod(mag, kOne, &whole, &rest);
    const quint64 fraction = quint64(rest);
    if (fraction == 0) places = 0;
    for (quint64 f = fraction; places > 0 && f % 10 == 0; f /= 10) --places;
    return Compose(m_raw < 0, mag, qMax(places, minPlaces), point);
}

QString Decimal::toString(int places, Rounding rule, QStringView point) const {
    const Decimal v = rounded(places, rule);
    return Compose(v.m_raw < 0, Magnitude(v.m_raw), places, point);
}

}  // namespace db
