/*
 * Reads dates the user types and formats them back for display. graphemeRuns cuts text into
 * user-perceived characters and groups consecutive numeric ones into runs. Both splitDigitRuns and
 * parseTypedDate build on those runs. parseTypedDate reads the runs either as one eight-character
 * YYYYMMDD block or as three separate numbers, each parsed by parseDecimalInt, and then checks
 * that the resulting day really starts in Hong Kong time.
 */
#include "ui/TypedDate.h"

#include "model/Formatters.h"

#include <QTextBoundaryFinder>

#include <unicode/uchar.h>

#include <limits>

namespace {
constexpr qint64 earliestYear = 1900;
constexpr qint64 latestYear = 2200;

char32_t firstCodePoint(QStringView grapheme)
{
    // A character outside the Basic Multilingual Plane arrives as a surrogate pair, so its code
    // point is rebuilt and looked up whole rather than as its high surrogate.
    if (grapheme.size() >= 2 && grapheme[0].isHighSurrogate() && grapheme[1].isLowSurrogate())
        return QChar::surrogateToUcs4(grapheme[0], grapheme[1]);
    // An empty grapheme yields 0, which has no numeric type.
    return grapheme.isEmpty() ? 0 : grapheme[0].unicode();
}

bool isNumeric(QStringView grapheme)
{
    // QChar::isNumber only looks at the general category, which leaves out
    // CJK numerals like 一 (a letter with a numeric value).
    return u_getIntPropertyValue(UChar32(firstCodePoint(grapheme)), UCHAR_NUMERIC_TYPE) !=
           U_NT_NONE;
}

// Each run as its list of graphemes.
QList<QStringList> graphemeRuns(const QString &text)
{
    QList<QStringList> runs;
    QStringList current;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype start = 0;
    while (start < text.size()) {
        qsizetype end = finder.toNextBoundary();
        // When the finder reports no further boundary, the rest of the text becomes one grapheme,
        // so the loop always ends.
        if (end <= start)
            end = text.size();
        const QString grapheme = text.mid(start, end - start);
        if (isNumeric(grapheme)) {
            current.append(grapheme);
        } else if (!current.isEmpty()) {
            runs.append(current);
            current.clear();
        }
        start = end;
    }
    // A run that reaches the end of the text is flushed here.
    if (!current.isEmpty())
        runs.append(current);
    return runs;
}

std::optional<qint64> parseAsciiDigits(const QString &text)
{
    if (text.isEmpty())
        return std::nullopt;
    for (const QChar c : text) {
        // Only ASCII digits pass, so an eight-character run of full-width or CJK numerals fails
        // the YYYYMMDD path.
        if (c.unicode() < u'0' || c.unicode() > u'9')
            return std::nullopt;
    }
    return parseDecimalInt(text);
}
} // namespace

QStringList splitDigitRuns(const QString &text)
{
    QStringList runs;
    for (const QStringList &run : graphemeRuns(text))
        runs.append(run.join(QString()));
    return runs;
}

std::optional<qint64> parseDecimalInt(QStringView text)
{
    bool negative = false;
    if (!text.isEmpty() && (text[0] == u'+' || text[0] == u'-')) {
        negative = text[0] == u'-';
        text = text.mid(1);
    }
    if (text.isEmpty())
        return std::nullopt;
    // Accumulate towards the negative side, which has the larger magnitude.
    constexpr qint64 lowest = std::numeric_limits<qint64>::min();
    qint64 value = 0;
    for (const QChar c : text) {
        if (c.unicode() < u'0' || c.unicode() > u'9')
            return std::nullopt;
        const int digit = c.unicode() - u'0';
        // This stops before value * 10 - digit could pass below the minimum. For example,
        // "-9223372036854775808" ends exactly on the minimum and is kept, while the same digits
        // without a sign fail below, because their negation does not fit.
        if (value < (lowest + digit) / 10)
            return std::nullopt;
        value = value * 10 - digit;
    }
    if (negative)
        return value;
    // A positive text whose magnitude reached the minimum cannot be negated.
    if (value == lowest)
        return std::nullopt;
    return -value;
}

std::optional<Date> parseTypedDate(const QString &text)
{
    const QList<QStringList> runs = graphemeRuns(text);
    qint64 year = 0;
    qint64 month = 0;
    qint64 day = 0;
    // The count is in graphemes, not code units. For example, "20261121" becomes 2026, 11 and 21.
    if (runs.size() == 1 && runs[0].size() == 8) {
        const QStringList &run = runs[0];
        const auto y = parseAsciiDigits(run.mid(0, 4).join(QString()));
        const auto m = parseAsciiDigits(run.mid(4, 2).join(QString()));
        const auto d = parseAsciiDigits(run.mid(6, 2).join(QString()));
        if (!y || !m || !d)
            return std::nullopt;
        year = *y;
        month = *m;
        day = *d;
    } else {
        QList<qint64> numbers;
        for (const QStringList &run : runs) {
            // Runs that are not signed ASCII numbers, such as 一, are skipped rather than rejected.
            // So "2026/11/21" gives three numbers, while a fourth parsable number fails the count.
            if (const auto number = parseDecimalInt(run.join(QString())))
                numbers.append(*number);
        }
        if (numbers.size() != 3)
            return std::nullopt;
        year = numbers[0];
        month = numbers[1];
        day = numbers[2];
    }
    if (year < earliestYear || year > latestYear)
        return std::nullopt;
    // Checked while still 64-bit: narrowing first could turn 2^32 + 1 into 1.
    if (month < 1 || month > 12 || day < 1 || day > 31)
        return std::nullopt;
    // The range checks above make these narrowing casts exact; QDate then rejects days such as 31
    // April.
    const QDate date(static_cast<int>(year), static_cast<int>(month), static_cast<int>(day));
    if (!date.isValid())
        return std::nullopt;
    // A day that has no start in the zone gives an invalid QDateTime.
    const QDateTime start = date.startOfDay(hongKongTimeZone());
    if (!start.isValid())
        return std::nullopt;
    const Date result = Date::fromDateTime(start);
    // The built Date must map back to the same Hong Kong day, or the text is rejected.
    if (hongKongDay(result) != date)
        return std::nullopt;
    return result;
}

QString dayText(const Date &date)
{
    const QDate day = hongKongDay(date);
    // A date with no valid Hong Kong day is shown as all-zero text instead.
    if (!day.isValid())
        return QStringLiteral("0000-00-00");
    return QString::asprintf("%04d-%02d-%02d", day.year(), day.month(), day.day());
}
