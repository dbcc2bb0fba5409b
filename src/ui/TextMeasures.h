#pragma once

#include <QFont>
#include <QRect>
#include <QString>

// What a text measures in a font, kept for the application's life: laying
// text out is the costly part of measuring it, and every page built anew
// (a page switch) measures the same titles, names and figures again. The
// answers are those of QFontMetrics for the same font, text and room.
namespace TextMeasures {
// QFontMetrics(font).horizontalAdvance(text).
[[nodiscard]] int horizontalAdvance(const QFont &font, const QString &text);
// QFontMetrics(font).boundingRect(rect, flags, text).
[[nodiscard]] QRect boundingRect(const QFont &font, const QRect &rect, int flags,
                                 const QString &text);
} // namespace TextMeasures
