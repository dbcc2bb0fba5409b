/*
 * Exact decimal arithmetic on a 128-bit coefficient with a scale held between 0 and maxScale.
 * Parsing builds the coefficient digit by digit and turns any exponent into a change of scale.
 * Addition and comparison first bring both sides to one scale through align and rescaleUp. Every
 * multiply or add is checked with the compiler's overflow builtins, and an overflow becomes NaN
 * rather than a wrapped value. fromCoefficient is the common exit: it turns a negative scale into
 * a larger coefficient and rounds away places beyond maxScale. Text, comparison and hashing all go
 * through normalized so that equal values agree.
 */
#include "model/Decimal.h"

#include <QHash>
#include <QLocale>

#include <cmath>
#include <limits>

namespace {

using i128 = __int128;
using u128 = unsigned __int128;

// All bits but the sign bit; -i128Max - 1 is the most negative coefficient, which has no positive
// counterpart.
constexpr i128 i128Max = static_cast<i128>(~u128(0) >> 1);

// 10^n for n in 0...38; beyond that no coefficient can hold it.
std::optional<i128> pow10(int n)
{
    // 10^38 is about 1e38 and still below 2^127 (about 1.7e38); 10^39 would not fit.
    if (n < 0 || n > 38)
        return std::nullopt;
    i128 result = 1;
    for (int i = 0; i < n; ++i)
        result *= 10;
    return result;
}

// True means the exact result did not fit; *out then holds wrapped bits and must not be used.
bool mulOverflow(i128 a, i128 b, i128 *out)
{
    return __builtin_mul_overflow(a, b, out);
}

bool addOverflow(i128 a, i128 b, i128 *out)
{
    return __builtin_add_overflow(a, b, out);
}

// Raises the scale of `coefficient` by `by` places; false when it overflows.
bool rescaleUp(i128 coefficient, int by, i128 *out)
{
    // Example: rescaleUp(15, 2) gives 1500, the same value at two more places.
    if (by == 0) {
        *out = coefficient;
        return true;
    }
    const auto factor = pow10(by);
    // No power above 10^38 exists here, so only zero can still be scaled that far.
    if (!factor)
        return coefficient == 0 ? (*out = 0, true) : false;
    return !mulOverflow(coefficient, *factor, out);
}

// Divides with the remainder decided by `mode`; `divisor` is positive.
i128 divideRounded(i128 value, i128 divisor, Decimal::RoundingMode mode)
{
    // C++ division truncates towards zero, and the remainder takes the sign of `value`; each mode
    // below only decides whether to step the truncated quotient one unit.
    i128 quotient = value / divisor;
    const i128 remainder = value % divisor;
    if (remainder == 0)
        return quotient;
    const bool negative = value < 0;
    // Magnitude computed as -(r + 1) + 1 in unsigned arithmetic so negating never overflows.
    const u128 absRemainder = negative ? u128(-(remainder + 1)) + 1 : u128(remainder);
    const u128 twice = absRemainder * 2; // divisor <= 10^38 < 2^127, so no overflow
    switch (mode) {
    // Example: -7 / 2 gives quotient -3, remainder -1; twice is 2, equal to the divisor, so the
    // half goes away from zero to -4.
    case Decimal::RoundingMode::Plain:
        if (twice >= u128(divisor))
            quotient += negative ? -1 : 1;
        break;
    case Decimal::RoundingMode::Bankers:
        // Example: 5 / 2 gives quotient 2 with an exact half; 2 is even, so it stays 2, while 7 /
        // 2 (quotient 3, odd) becomes 4.
        if (twice > u128(divisor) || (twice == u128(divisor) && (quotient % 2 != 0)))
            quotient += negative ? -1 : 1;
        break;
    case Decimal::RoundingMode::Down:
        // Truncation left a negative quotient one unit above the floor: -7 / 2 gives -3, corrected
        // to -4.
        if (negative)
            quotient -= 1;
        break;
    case Decimal::RoundingMode::Up:
        if (!negative)
            quotient += 1;
        break;
    }
    return quotient;
}

// The digits of |value|, without a sign.
QString coefficientDigits(i128 value)
{
    // Works on the magnitude as unsigned so the most negative value prints.
    u128 magnitude = value < 0 ? u128(-(value + 1)) + 1 : u128(value);
    if (magnitude == 0)
        return QStringLiteral("0");
    // The largest unsigned 128-bit value has 39 digits, so 48 leaves room; digits are collected
    // least significant first and reversed below.
    char buffer[48];
    int pos = 0;
    while (magnitude > 0) {
        buffer[pos++] = char('0' + int(magnitude % 10));
        magnitude /= 10;
    }
    QString text;
    text.reserve(pos);
    while (pos > 0)
        text.append(QLatin1Char(buffer[--pos]));
    return text;
}

} // namespace

// A negative scale is folded into the coefficient, e.g. (5, -2) becomes 500 at scale 0; a scale
// beyond maxScale is rounded down to it by fromCoefficient.
Decimal::Decimal(int64_t coefficient, int scale)
    : m_coefficient(coefficient)
    , m_scale(scale)
{
    if (scale < 0) {
        i128 out;
        if (!rescaleUp(m_coefficient, -scale, &out)) {
            *this = nan();
            return;
        }
        m_coefficient = out;
        m_scale = 0;
    } else if (scale > maxScale) {
        *this = fromCoefficient(coefficient, scale);
    }
}

Decimal Decimal::nan()
{
    Decimal d;
    // Coefficient and scale stay 0; only the flag marks the value.
    d.m_nan = true;
    return d;
}

// Every result of the arithmetic passes through here, so its scale always ends up within
// 0...maxScale.
Decimal Decimal::fromCoefficient(__int128 coefficient, int scale)
{
    Decimal d;
    if (scale < 0) {
        i128 out;
        if (!rescaleUp(coefficient, -scale, &out))
            return nan();
        d.m_coefficient = out;
        return d;
    }
    // Drop digits beyond the largest scale; they cannot be kept exactly.
    while (scale > maxScale) {
        // Example: coefficient 1234 at scale 40 becomes 123 at 39, then 12 at 38, each step
        // rounding halves away from zero.
        coefficient = divideRounded(coefficient, 10, RoundingMode::Plain);
        --scale;
    }
    d.m_coefficient = coefficient;
    d.m_scale = scale;
    return d;
}

std::optional<Decimal> Decimal::fromString(QStringView text)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    if (n == 0)
        return std::nullopt;
    bool negative = false;
    // The coefficient is built positive and the sign is applied only after the exponent is read.
    if (text[i] == u'+' || text[i] == u'-') {
        negative = text[i] == u'-';
        ++i;
    }
    i128 coefficient = 0;
    int scale = 0;
    int digits = 0;
    bool inFraction = false;
    bool overflow = false;
    for (; i < n; ++i) {
        const QChar c = text[i];
        if (c == u'.') {
            if (inFraction)
                return std::nullopt;
            // Only one point is allowed; "1.2.3" is rejected above.
            inFraction = true;
            continue;
        }
        if (c == u'e' || c == u'E')
            break;
        if (c < u'0' || c > u'9')
            return std::nullopt;
        // Counted even for digits skipped below, so "." or "-" alone has no digits and is
        // rejected.
        ++digits;
        i128 next;
        // Skipped zeros leave the coefficient and scale unchanged, so any later non-zero digit
        // still overflows; only zeros that truly trail are dropped.
        if (mulOverflow(coefficient, 10, &next) || addOverflow(next, c.unicode() - u'0', &next)) {
            // Digits past what the coefficient holds only matter when they
            // are not trailing fraction zeros.
            if (inFraction && c == u'0')
                continue;
            overflow = true;
            continue;
        }
        coefficient = next;
        if (inFraction)
            ++scale;
    }
    if (digits == 0)
        return std::nullopt;
    if (overflow)
        return std::nullopt;
    long exponent = 0;
    if (i < n) {
        ++i; // the 'e'
        bool expNegative = false;
        if (i < n && (text[i] == u'+' || text[i] == u'-')) {
            expNegative = text[i] == u'-';
            ++i;
        }
        // An exponent needs at least one digit: "1e" and "1e-" are rejected.
        if (i >= n)
            return std::nullopt;
        for (; i < n; ++i) {
            const QChar c = text[i];
            if (c < u'0' || c > u'9')
                return std::nullopt;
            exponent = exponent * 10 + (c.unicode() - u'0');
            // The cap keeps the exponent arithmetic small; larger exponents are rejected even for
            // zero.
            if (exponent > 10000)
                return std::nullopt;
        }
        if (expNegative)
            exponent = -exponent;
    }
    if (negative)
        coefficient = -coefficient;
    // Example: "1.5e3" has scale 1 and exponent 3, giving -2, so 15 becomes 1500 at scale 0;
    // "15e-3" gives scale 3, that is 0.015.
    const long finalScale = long(scale) - exponent;
    if (finalScale < 0) {
        i128 out;
        if (!rescaleUp(coefficient, int(-finalScale), &out))
            return std::nullopt;
        return fromCoefficient(out, 0);
    }
    // Scales between maxScale and 200 are rounded by fromCoefficient, so "1e-50" becomes 0; beyond
    // 200 only a zero coefficient is accepted.
    if (finalScale > 200)
        return coefficient == 0 ? std::optional<Decimal>(Decimal()) : std::nullopt;
    return fromCoefficient(coefficient, int(finalScale));
}

std::optional<Decimal> Decimal::fromString(const QByteArray &text)
{
    return fromString(QString::fromLatin1(text));
}

std::optional<Decimal> Decimal::fromJsonNumber(double value)
{
    if (!std::isfinite(value))
        return std::nullopt;
    // 'g' with shortest precision gives text such as "0.1" or "1e+20", both of which fromString
    // accepts; values too large to rescale yield nothing.
    const QByteArray text = QByteArray::number(value, 'g', QLocale::FloatingPointShortest);
    return fromString(text);
}

double Decimal::toJsonNumber() const
{
    if (m_nan)
        return std::numeric_limits<double>::quiet_NaN();
    // The double comes from parsing the decimal text, not from dividing the coefficient.
    return toString().toLatin1().toDouble();
}

QString Decimal::toString() const
{
    if (m_nan)
        return QStringLiteral("NaN");
    const Decimal n = normalized();
    QString digits = coefficientDigits(n.m_coefficient);
    const bool negative = n.m_coefficient < 0;
    if (n.m_scale > 0) {
        if (digits.size() <= n.m_scale)
            digits.prepend(QString(n.m_scale - digits.size() + 1, QLatin1Char('0')));
        digits.insert(digits.size() - n.m_scale, QLatin1Char('.'));
    }
    if (negative)
        digits.prepend(QLatin1Char('-'));
    return digits;
}

QString Decimal::toFixedString(int places, RoundingMode mode) const
{
    if (m_nan)
        return QStringLiteral("NaN");
    const Decimal r = rounded(places, mode);
    if (r.isNaN())
        return QStringLiteral("NaN");
    QString text = r.toString();
    if (places <= 0)
        return text;
    // toString drops trailing fraction zeros and rounded never adds places, so the fraction is
    // padded: 12.5 becomes "12.50" and 7 becomes "7.00".
    qsizetype dot = text.indexOf(QLatin1Char('.'));
    if (dot < 0) {
        text.append(QLatin1Char('.'));
        dot = text.size() - 1;
    }
    const qsizetype have = text.size() - dot - 1;
    if (have < places)
        text.append(QString(places - have, QLatin1Char('0')));
    return text;
}

Decimal Decimal::rounded(int places, RoundingMode mode) const
{
    if (m_nan)
        return *this;
    if (places < 0)
        places = 0;
    // A value with no more places than asked is returned unchanged, not padded to `places`.
    if (m_scale <= places)
        return *this;
    const auto divisor = pow10(m_scale - places);
    Decimal d;
    // Example: 1.235 (1235, scale 3) to 2 places divides by 10: Plain gives 1.24; Bankers gives
    // 1.24 too, since 123 is odd, but 1.245 stays 1.24.
    d.m_coefficient = divisor ? divideRounded(m_coefficient, *divisor, mode) : 0;
    d.m_scale = places;
    return d;
}

Decimal Decimal::normalized() const
{
    if (m_nan)
        return *this;
    Decimal d = *this;
    if (d.m_coefficient == 0) {
        d.m_scale = 0;
        return d;
    }
    // Example: 1.500 (1500, scale 3) becomes 15 at scale 1.
    while (d.m_scale > 0 && d.m_coefficient % 10 == 0) {
        d.m_coefficient /= 10;
        --d.m_scale;
    }
    return d;
}

Decimal Decimal::abs() const
{
    // The most negative coefficient has no positive counterpart, so its abs is NaN.
    return isNegative() ? -*this : *this;
}

Decimal Decimal::divided(const Decimal &divisor, int places, RoundingMode mode) const
{
    if (m_nan || divisor.m_nan || divisor.m_coefficient == 0)
        return nan();
    if (places < 0)
        places = 0;
    if (places > maxScale)
        places = maxScale;
    // value / divisor = (a / 10^sa) / (b / 10^sb); scaled to `places` digits:
    // q = a * 10^(places + sb - sa) / b.
    const Decimal a = normalized();
    const Decimal b = divisor.normalized();
    i128 numerator = a.m_coefficient;
    i128 denominator = b.m_coefficient;
    // Example: 10 / 0.4 at 16 places gives shift 17, so 10^18 / 4 = 25 * 10^16 at scale 16,
    // normalized to 25; a negative shift scales the denominator instead.
    int shift = places + b.m_scale - a.m_scale;
    if (shift >= 0) {
        if (!rescaleUp(numerator, shift, &numerator))
            return nan();
    } else {
        if (!rescaleUp(denominator, -shift, &denominator))
            return nan();
    }
    // divideRounded expects a positive divisor, so the sign moves to the numerator.
    if (denominator < 0) {
        denominator = -denominator;
        numerator = -numerator;
    }
    Decimal d;
    d.m_coefficient = divideRounded(numerator, denominator, mode);
    d.m_scale = places;
    return d.normalized();
}

double Decimal::toDouble() const
{
    // Shares the text route of toJsonNumber, so NaN gives a quiet NaN.
    return toJsonNumber();
}

Decimal Decimal::operator-() const
{
    if (m_nan)
        return *this;
    if (m_coefficient == -i128Max - 1)
        return nan();
    Decimal d = *this;
    d.m_coefficient = -m_coefficient;
    return d;
}

namespace {

// Brings both operands to one scale; false when that overflows even after
// dropping trailing zeros.
bool align(Decimal a, Decimal b, i128 *ca, i128 *cb, int *scale)
{
    if (a.scale() != b.scale()) {
        // Dropping trailing zeros first lowers the common scale, so fewer digits must be added:
        // 1.50 and 3 become 15 and 30 at scale 1.
        a = a.normalized();
        b = b.normalized();
    }
    const int target = std::max(a.scale(), b.scale());
    if (!rescaleUp(a.coefficient(), target - a.scale(), ca))
        return false;
    if (!rescaleUp(b.coefficient(), target - b.scale(), cb))
        return false;
    *scale = target;
    return true;
}

} // namespace

Decimal operator+(const Decimal &a, const Decimal &b)
{
    if (a.m_nan || b.m_nan)
        return Decimal::nan();
    i128 ca, cb, sum;
    int scale;
    if (!align(a, b, &ca, &cb, &scale) || addOverflow(ca, cb, &sum))
        return Decimal::nan();
    // The sum keeps the aligned scale and is not normalized: 1.5 + 1.5 is 30 at scale 1.
    return Decimal::fromCoefficient(sum, scale);
}

Decimal operator-(const Decimal &a, const Decimal &b)
{
    return a + (-b);
}

Decimal operator*(const Decimal &a, const Decimal &b)
{
    if (a.m_nan || b.m_nan)
        return Decimal::nan();
    i128 product;
    // The product's scale is the sum of both scales and may pass maxScale, where fromCoefficient
    // rounds it; on overflow the multiply is retried on normalized operands.
    if (!mulOverflow(a.m_coefficient, b.m_coefficient, &product))
        return Decimal::fromCoefficient(product, a.m_scale + b.m_scale);
    const Decimal na = a.normalized();
    const Decimal nb = b.normalized();
    if (mulOverflow(na.m_coefficient, nb.m_coefficient, &product))
        return Decimal::nan();
    return Decimal::fromCoefficient(product, na.m_scale + nb.m_scale);
}

bool operator==(const Decimal &a, const Decimal &b)
{
    // Equality by value through the ordering, so 1.50 == 1.5 and NaN == NaN.
    return (a <=> b) == std::strong_ordering::equal;
}

std::strong_ordering operator<=>(const Decimal &a, const Decimal &b)
{
    if (a.m_nan || b.m_nan) {
        if (a.m_nan && b.m_nan)
            return std::strong_ordering::equal;
        return a.m_nan ? std::strong_ordering::less : std::strong_ordering::greater;
    }
    i128 ca, cb;
    int scale;
    if (align(a, b, &ca, &cb, &scale))
        return ca <=> cb;
    // One side cannot be brought to the other's scale: the one with more
    // integer digits decides, and the signs settle the rest.
    const bool an = a.m_coefficient < 0, bn = b.m_coefficient < 0;
    // Zero counts as non-negative in this sign test.
    if (an != bn)
        return an ? std::strong_ordering::less : std::strong_ordering::greater;
    // Without a common scale the two floors (whole units towards negative infinity) are compared.
    const Decimal ia = a.rounded(0, Decimal::RoundingMode::Down);
    const Decimal ib = b.rounded(0, Decimal::RoundingMode::Down);
    return ia.m_coefficient <=> ib.m_coefficient;
}

size_t qHash(const Decimal &value, size_t seed)
{
    if (value.isNaN())
        return qHash(QStringLiteral("NaN"), seed);
    // Equal values share their normalized form (as they share their text),
    // which hashes without building a string: hashing is on the path of
    // every claim of the duplicate index.
    const Decimal n = value.normalized();
    // The unsigned cast keeps the two's-complement bits, so a negative coefficient splits into its
    // two 64-bit halves like any other.
    const auto bits = static_cast<unsigned __int128>(n.coefficient());
    return qHashMulti(seed, quint64(bits), quint64(bits >> 64), n.scale());
}
