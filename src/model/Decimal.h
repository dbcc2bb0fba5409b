#pragma once

#include <QByteArray>
#include <QMetaType>
#include <QString>

#include <compare>
#include <cstdint>
#include <optional>

// Exact base-10 number: a signed 128-bit coefficient and a decimal scale
// (value = coefficient / 10^scale). Money, rates and caps use it; binary
// floating point never touches an amount.
//
// Arithmetic never wraps: a result that does not fit becomes NaN, and NaN
// propagates through every later operation. `isNaN()` tells.
class Decimal {
public:
    enum class RoundingMode {
        Plain, // halves away from zero
        Down,  // towards negative infinity
        Up,    // towards positive infinity
        Bankers,
    };

    static constexpr int maxScale = 38;

    constexpr Decimal() = default;
    Decimal(int value)
        : m_coefficient(value)
    {
    }
    Decimal(long long value)
        : m_coefficient(value)
    {
    }
    Decimal(int64_t coefficient, int scale);

    [[nodiscard]] static Decimal nan();
    [[nodiscard]] static Decimal fromCoefficient(__int128 coefficient, int scale);

    // Plain decimal text: optional sign, digits, optional fraction, optional
    // exponent ("1.5e3"). Anything else is nothing.
    [[nodiscard]] static std::optional<Decimal> fromString(QStringView text);
    [[nodiscard]] static std::optional<Decimal> fromString(const QByteArray &text);

    // A JSON number through its shortest round-trip text; nothing for
    // infinities, NaN and values beyond the coefficient's range.
    [[nodiscard]] static std::optional<Decimal> fromJsonNumber(double value);
    // The double whose shortest round-trip text is this value's text.
    [[nodiscard]] double toJsonNumber() const;

    [[nodiscard]] bool isNaN() const { return m_nan; }
    [[nodiscard]] bool isZero() const { return !m_nan && m_coefficient == 0; }
    [[nodiscard]] bool isNegative() const { return !m_nan && m_coefficient < 0; }
    [[nodiscard]] int scale() const { return m_scale; }
    [[nodiscard]] __int128 coefficient() const { return m_coefficient; }

    // Text without exponent and without trailing fraction zeros ("12.5",
    // "-0.01", "0"); "NaN" for NaN.
    [[nodiscard]] QString toString() const;
    // Text with exactly `places` fraction digits after rounding the Plain way.
    [[nodiscard]] QString toFixedString(int places, RoundingMode mode = RoundingMode::Plain) const;

    [[nodiscard]] Decimal rounded(int places, RoundingMode mode = RoundingMode::Plain) const;
    [[nodiscard]] Decimal normalized() const;
    [[nodiscard]] Decimal abs() const;
    // Quotient rounded to `places` fraction digits; NaN for a zero divisor.
    [[nodiscard]] Decimal divided(const Decimal &divisor, int places = 16,
                                  RoundingMode mode = RoundingMode::Plain) const;
    // Only for drawing proportions (bar widths, chart angles), never for money.
    [[nodiscard]] double toDouble() const;

    Decimal operator-() const;
    friend Decimal operator+(const Decimal &a, const Decimal &b);
    friend Decimal operator-(const Decimal &a, const Decimal &b);
    friend Decimal operator*(const Decimal &a, const Decimal &b);
    Decimal &operator+=(const Decimal &other) { return *this = *this + other; }
    Decimal &operator-=(const Decimal &other) { return *this = *this - other; }
    Decimal &operator*=(const Decimal &other) { return *this = *this * other; }

    // Value comparison (1.50 == 1.5). NaN equals NaN and orders below every
    // number, so sorting and containers stay well-defined.
    friend bool operator==(const Decimal &a, const Decimal &b);
    friend std::strong_ordering operator<=>(const Decimal &a, const Decimal &b);

private:
    __int128 m_coefficient = 0;
    int m_scale = 0;
    bool m_nan = false;
};

size_t qHash(const Decimal &value, size_t seed = 0);

Q_DECLARE_METATYPE(Decimal)
