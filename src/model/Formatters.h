#pragma once

#include "model/Date.h"
#include "model/Decimal.h"

#include <QByteArray>
#include <QStringList>
#include <QTimeZone>

#include <optional>

// Money, calendar and display rules shared by every part of the app. All
// functions are pure (apart from reading the Clock) and callable from any
// thread.

// A claim's HKD value: amount × rate, rounded to 2 places, halves away from zero.
[[nodiscard]] Decimal hkdAmount(const Decimal &amount, const Decimal &rate);

// "Asia/Hong_Kong", or GMT where the zone database lacks it. Every day
// boundary and displayed date is reckoned in it, never in the machine's zone.
[[nodiscard]] const QTimeZone &hongKongTimeZone();

// The Hong Kong calendar day containing `date`.
[[nodiscard]] QDate hongKongDay(const Date &date);
// 00:00:00 and 23:59:00 of a Hong Kong calendar day.
[[nodiscard]] Date startOfHongKongDay(const QDate &day);
[[nodiscard]] Date endOfHongKongDay(const QDate &day);

// 00:00:00 of the Hong Kong day `daysFromNow` days from now.
[[nodiscard]] Date startOfDay(int daysFromNow);
// 23:59:00 (not :59) of the Hong Kong day `daysFromNow` days from now.
[[nodiscard]] Date endOfDay(int daysFromNow);

// Currency text of an HKD amount, e.g. "HK$1,234.50", "-HK$0.01".
[[nodiscard]] QString formatHKD(const Decimal &value);
// Abbreviated Hong Kong date, e.g. "2026年3月2日".
[[nodiscard]] QString formatDate(const Date &date);
// Abbreviated Hong Kong date with shortened time, e.g. "2026年3月2日 14:05".
[[nodiscard]] QString formatDateTime(const Date &date);

// The one parser of typed amounts and rates: ASCII digits, at most 12 in the
// integer part, an optional fraction of 1...maxFractionDigits digits.
[[nodiscard]] std::optional<Decimal> parseAmount(const QString &text, int maxFractionDigits);

// The ASCII digits of `text`, in order, at most `maxLength` of them.
[[nodiscard]] QString digitsOnly(const QString &text, int maxLength);

// How many characters a person counts in `text` (grapheme clusters, so an
// accented letter or an emoji counts once).
[[nodiscard]] qsizetype characterCount(const QString &text);

// Each byte of a digest as two lower-case hex characters.
[[nodiscard]] QStringList sha256HexBytes(const QByteArray &digest);
// The 64-character lower-case hex SHA-256 of `data`.
[[nodiscard]] QString sha256Hex(const QByteArray &data);
