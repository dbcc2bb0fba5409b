/*
 * Checks times the backend sends as seconds since 1970 and reads them from JSON. Both readers pass
 * the number through checked, which fails the reader under the key when serverTimeDate refuses it.
 */
#include "model/ServerTime.h"

#include <cmath>

namespace {
double checked(const JsonReader &reader, QLatin1StringView key, double seconds)
{
    if (!serverTimeDate(seconds))
        reader.fail(key, QStringLiteral("time out of range"));
    return seconds;
}
} // namespace

bool isShowableDate(const Date &date)
{
    const double seconds = date.secondsSinceReferenceDate();
    return std::isfinite(seconds) && std::fabs(seconds) <= Json::maxDateMagnitude;
}

std::optional<Date> serverTimeDate(double secondsSince1970)
{
    // NaN and infinities are turned away here, before any conversion to Date.
    if (!std::isfinite(secondsSince1970))
        return std::nullopt;
    const Date date = Date::fromSecondsSince1970(secondsSince1970);
    if (!isShowableDate(date))
        return std::nullopt;
    return date;
}

double readServerTime(const JsonReader &reader, QLatin1StringView key)
{
    return checked(reader, key, reader.number(key));
}

std::optional<double> readOptServerTime(const JsonReader &reader, QLatin1StringView key)
{
    // A missing key is no error; only a present number is checked.
    const std::optional<double> seconds = reader.optNumber(key);
    if (seconds)
        checked(reader, key, *seconds);
    return seconds;
}
