#pragma once

#include "model/Date.h"
#include "model/Json.h"

#include <optional>

// Finite and within Json::maxDateMagnitude seconds of 2001 (some three
// thousand years either way): the instants the app shows. The calendar has
// no use for others and cannot convert every double.
[[nodiscard]] bool isShowableDate(const Date &date);

// A time the backend sent as seconds since 1970, when it is finite and among
// the instants the app shows; none otherwise.
[[nodiscard]] std::optional<Date> serverTimeDate(double secondsSince1970);

// Times that only the backend sets travel as plain numbers of seconds since
// 1970. A decoder reads them through these, which refuse (fail the reader)
// a value that serverTimeDate does not take, so no such value ever reaches a
// conversion.
[[nodiscard]] double readServerTime(const JsonReader &reader, QLatin1StringView key);
[[nodiscard]] std::optional<double> readOptServerTime(const JsonReader &reader,
                                                      QLatin1StringView key);
