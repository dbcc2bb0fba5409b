/*
 * Hong Kong calendar arithmetic, HKD display, amount parsing and small text and hash helpers.
 * hongKongDay is the hot path: it caches, per thread, a span of constant zone offset and computes
 * the day arithmetically, falling back to Qt's full conversion outside it. Day boundaries are
 * built as QDateTimes in the zone and converted to Date.
 */
#include "model/Formatters.h"

#include <cmath>
#include <limits>

#include <QCryptographicHash>
#include <QTextBoundaryFinder>

Decimal hkdAmount(const Decimal &amount, const Decimal &rate)
{
    // Example: 10.005 × 1 has scale 3 and rounds to 10.01; a NaN operand stays NaN.
    return (amount * rate).rounded(2, Decimal::RoundingMode::Plain);
}

const QTimeZone &hongKongTimeZone()
{
    static const QTimeZone zone = [] {
        QTimeZone hk(QByteArrayLiteral("Asia/Hong_Kong"));
        // Built once on first use; QTimeZone(0) is a fixed UTC+0 offset.
        return hk.isValid() ? hk : QTimeZone(0);
    }();
    return zone;
}

QDate hongKongDay(const Date &date)
{
    // Asking the zone database for every instant dominates when each claim
    // of a large workspace is placed on its day (the duplicate index, the
    // inbox's hints). The zone's offset holds from one transition to the
    // next, so the span of the offset last seen is kept, per thread.
    struct OffsetSpan {
        qint64 from = 0;
        qint64 to = 0;
        qint64 offsetMs = 0;
        bool valid = false;
    };
    thread_local OffsetSpan span;
    const double rounded = std::round(date.secondsSince1970() * 1000.0);
    // 9e15 is below 2^53, so every millisecond count inside the limit is an exact double and fits
    // in qint64; NaN also fails the test and takes the full conversion.
    constexpr double limit = 9.0e15;
    if (!(rounded > -limit && rounded < limit))
        return date.toDateTime().toTimeZone(hongKongTimeZone()).date();
    const auto ms = static_cast<qint64>(rounded);
    if (!span.valid || ms < span.from || ms >= span.to) {
        const QTimeZone &zone = hongKongTimeZone();
        const QDateTime utc = QDateTime::fromMSecsSinceEpoch(ms, QTimeZone::utc());
        const int offset = zone.offsetFromUtc(utc);
        const QTimeZone::OffsetData before = zone.previousTransition(utc);
        const QTimeZone::OffsetData after = zone.nextTransition(utc);
        const qint64 from = before.atUtc.isValid() ? before.atUtc.toMSecsSinceEpoch()
                                                   : std::numeric_limits<qint64>::min();
        const qint64 to = after.atUtc.isValid() ? after.atUtc.toMSecsSinceEpoch()
                                                : std::numeric_limits<qint64>::max();
        // The span is cached only when the previous transition's offset agrees with the one Qt
        // reports for this instant; otherwise the day comes from the full conversion and nothing
        // is cached.
        const bool sameOffset = !before.atUtc.isValid() || before.offsetFromUtc == offset;
        if (!(from <= ms && ms < to && sameOffset))
            return date.toDateTime().toTimeZone(zone).date();
        span = {from, to, qint64(offset) * 1000, true};
    }
    constexpr qint64 dayMs = 86400000;
    constexpr qint64 unixEpochJulianDay = 2440588;
    const qint64 local = ms + span.offsetMs;
    // Floor division, so instants before 1970 land on the earlier day: local -1 ms gives day -1,
    // Julian day 2440587.
    const qint64 days = local >= 0 ? local / dayMs : -((-local + dayMs - 1) / dayMs);
    return QDate::fromJulianDay(unixEpochJulianDay + days);
}

Date startOfHongKongDay(const QDate &day)
{
    return Date::fromDateTime(day.startOfDay(hongKongTimeZone()));
}

Date endOfHongKongDay(const QDate &day)
{
    QDateTime end(day, QTime(23, 59, 0), hongKongTimeZone());
    // 23:59 can fall in a gap of the zone; then the time is reckoned as 23 h 59 min after the
    // start of the day.
    if (!end.isValid())
        end = day.startOfDay(hongKongTimeZone()).addSecs(23 * 3600 + 59 * 60);
    return Date::fromDateTime(end);
}

namespace {
QDate shiftedHongKongDay(int daysFromNow)
{
    const QDate today = hongKongDay(Clock::now());
    const QDate shifted = today.addDays(daysFromNow);
    // addDays gives an invalid date beyond QDate's range; today is used then.
    return shifted.isValid() ? shifted : today;
}
} // namespace

Date startOfDay(int daysFromNow)
{
    return startOfHongKongDay(shiftedHongKongDay(daysFromNow));
}

Date endOfDay(int daysFromNow)
{
    return endOfHongKongDay(shiftedHongKongDay(daysFromNow));
}

QString formatHKD(const Decimal &value)
{
    if (value.isNaN())
        return QStringLiteral("HK$NaN");
    // The currency formatter's own default rounds halves to even.
    QString text = value.toFixedString(2, Decimal::RoundingMode::Bankers);
    const bool negative = text.startsWith(QLatin1Char('-'));
    if (negative)
        text.remove(0, 1);
    const qsizetype dot = text.indexOf(QLatin1Char('.'));
    QString integer = text.left(dot);
    const QString fraction = text.mid(dot);
    // Example: "1234567" gets commas at 4 and then 1, giving "1,234,567".
    for (qsizetype i = integer.size() - 3; i > 0; i -= 3)
        integer.insert(i, QLatin1Char(','));
    const bool isZero = integer == QLatin1String("0") && fraction == QLatin1String(".00");
    return (negative && !isZero ? QStringLiteral("-HK$") : QStringLiteral("HK$")) + integer +
           fraction;
}

namespace {
QDateTime hongKongWallClock(const Date &date)
{
    return date.toDateTime().toTimeZone(hongKongTimeZone());
}
} // namespace

QString formatDate(const Date &date)
{
    const QDate day = hongKongDay(date);
    // Year, month and day without zero padding.
    return QStringLiteral("%1年%2月%3日").arg(day.year()).arg(day.month()).arg(day.day());
}

QString formatDateTime(const Date &date)
{
    const QDateTime wall = hongKongWallClock(date);
    // The date comes through hongKongDay and the time through Qt's full zone conversion.
    return formatDate(date) + QLatin1Char(' ') + wall.time().toString(QStringLiteral("HH:mm"));
}

std::optional<Decimal> parseAmount(const QString &text, int maxFractionDigits)
{
    const QString trimmed = text.trimmed();
    // More than one point gives three or more pieces and is rejected; "5." and ".5" fail on an
    // empty piece below.
    const QStringList pieces = trimmed.split(QLatin1Char('.'), Qt::KeepEmptyParts);
    if (pieces.size() != 1 && pieces.size() != 2)
        return std::nullopt;
    const QString &integer = pieces[0];
    if (integer.isEmpty() || integer.size() > 12)
        return std::nullopt;
    if (pieces.size() == 2) {
        const QString &fraction = pieces[1];
        // With maxFractionDigits of 0 every fraction is rejected.
        if (fraction.isEmpty() || fraction.size() > maxFractionDigits)
            return std::nullopt;
    }
    for (const QString &piece : pieces) {
        for (const QChar c : piece) {
            // Signs, spaces and non-ASCII digits are all rejected here, so fromString sees only
            // digits and at most one point.
            if (c.unicode() < u'0' || c.unicode() > u'9')
                return std::nullopt;
        }
    }
    return Decimal::fromString(QStringView(trimmed));
}

qsizetype characterCount(const QString &text)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype count = 0;
    while (finder.toNextBoundary() != -1)
        ++count;
    return count;
}

QString digitsOnly(const QString &text, int maxLength)
{
    QString digits;
    if (maxLength <= 0)
        return digits;
    for (const QChar c : text) {
        if (c.unicode() >= u'0' && c.unicode() <= u'9') {
            digits.append(c);
            if (digits.size() == maxLength)
                break;
        }
    }
    return digits;
}

QStringList sha256HexBytes(const QByteArray &digest)
{
    QStringList bytes;
    bytes.reserve(digest.size());
    for (const char byte : digest)
        bytes.append(QStringLiteral("%1").arg(uchar(byte), 2, 16, QLatin1Char('0')));
    return bytes;
}

QString sha256Hex(const QByteArray &data)
{
    // A 32-byte digest gives 64 characters.
    return sha256HexBytes(QCryptographicHash::hash(data, QCryptographicHash::Sha256))
        .join(QString());
}
