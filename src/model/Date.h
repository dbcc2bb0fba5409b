#pragma once

#include <QDateTime>
#include <QMetaType>

#include <compare>
#include <optional>

// An absolute instant as the workspace JSON carries it: seconds since
// 2001-01-01 00:00:00 UTC, kept as the exact double that was read, so that an
// unchanged record writes back byte-identical. QDateTime is only for calendar
// arithmetic and display.
class Date {
public:
    // Seconds between 1970-01-01 and 2001-01-01, both UTC.
    static constexpr double referenceOffsetFrom1970 = 978307200.0;

    constexpr Date() = default;
    constexpr explicit Date(double secondsSinceReferenceDate)
        : m_seconds(secondsSinceReferenceDate)
    {
    }

    [[nodiscard]] static Date fromSecondsSince1970(double seconds)
    {
        return Date(seconds - referenceOffsetFrom1970);
    }
    [[nodiscard]] static Date fromDateTime(const QDateTime &dateTime);

    [[nodiscard]] double secondsSinceReferenceDate() const { return m_seconds; }
    [[nodiscard]] double secondsSince1970() const { return m_seconds + referenceOffsetFrom1970; }
    // Millisecond precision, for calendars and display only.
    [[nodiscard]] QDateTime toDateTime() const;

    [[nodiscard]] Date addingSeconds(double seconds) const { return Date(m_seconds + seconds); }
    [[nodiscard]] double secondsSince(const Date &other) const
    {
        return m_seconds - other.m_seconds;
    }

    friend bool operator==(const Date &, const Date &) = default;
    friend auto operator<=>(const Date &a, const Date &b) { return a.m_seconds <=> b.m_seconds; }

private:
    double m_seconds = 0;
};

// The one source of "now". Tests pin it; everything else reads it.
class Clock {
public:
    [[nodiscard]] static Date now();
    // Pins "now" to `date`; nothing restores the system clock.
    static void setNow(std::optional<Date> date);
};

Q_DECLARE_METATYPE(Date)
