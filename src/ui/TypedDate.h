#pragma once

#include "model/Date.h"

#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>

// Reading a date the user typed, and the canonical text it is shown back in.
// Every date is formed and split in Hong Kong time.

// The maximal runs of numeric characters of `text`, in order. A character
// (grapheme) counts as numeric when its first code point has any Unicode
// numeric type, so other scripts' digits, full-width digits, fractions, Roman
// numerals and CJK numerals such as 一 and 〇 all join runs.
[[nodiscard]] QStringList splitDigitRuns(const QString &text);

// An optional "+" or "-" and one or more ASCII digits, nothing else, within
// the signed 64-bit range.
[[nodiscard]] std::optional<qint64> parseDecimalInt(QStringView text);

// 00:00 Hong Kong time of the day that `text` names: eight ASCII digits as
// YYYYMMDD, or exactly three whole numbers in year-month-day order, the year
// within 1900...2200 and the day real (no rolling 30 February into March).
[[nodiscard]] std::optional<Date> parseTypedDate(const QString &text);

// "2026-11-21": the Hong Kong year, month and day of `date`, zero-padded.
[[nodiscard]] QString dayText(const Date &date);
