#include "model/Date.h"

#include "model/ClockSleep.h"
#include "model/ServerTime.h"

#include <QTimeZone>

#include <atomic>
#include <cmath>
#include <limits>

namespace {
std::atomic<double> pinnedNow{std::numeric_limits<double>::quiet_NaN()};
}

Date Date::fromDateTime(const QDateTime &dateTime)
{
    return fromSecondsSince1970(double(dateTime.toMSecsSinceEpoch()) / 1000.0);
}

QDateTime Date::toDateTime() const
{
    // Converting a double outside qint64 is undefined: an instant that is
    // not finite or lies beyond every date the app shows gives an invalid
    // QDateTime instead.
    if (!isShowableDate(*this))
        return {};
    const double ms = std::round(secondsSince1970() * 1000.0);
    return QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(ms), QTimeZone::utc());
}

Date Clock::now()
{
    const double pinned = pinnedNow.load(std::memory_order_relaxed);
    if (!std::isnan(pinned))
        return Date(pinned);
    return Date::fromDateTime(QDateTime::currentDateTimeUtc());
}

void Clock::setNow(std::optional<Date> date)
{
    pinnedNow.store(date ? date->secondsSinceReferenceDate()
                         : std::numeric_limits<double>::quiet_NaN(),
                    std::memory_order_relaxed);
}

bool clockIsPinned()
{
    return !std::isnan(pinnedNow.load(std::memory_order_relaxed));
}
