#pragma once

#include "ui/Palette.h"

#include <QColor>
#include <QLinearGradient>
#include <QRectF>

#include <optional>
#include <variant>

class QPainter;

// The colour a tinted bar draws every layer from: a palette role, resolved
// when painting, or a fixed colour (a member's chart colour, say).
using AllowanceTint = std::variant<PaletteRole, QColor>;
[[nodiscard]] QColor allowanceTintColor(const AllowanceTint &tint);

// The fixed colours of allowance bars and their legends: blue for personal
// caps, green for group caps, and one orange-red for overflow. They are the
// same in both appearances. A bar given a tint draws every layer from that
// palette role instead.
namespace AllowanceColors {
// Approved amounts: a gradient from the leading to the trailing edge of `rect`.
[[nodiscard]] QLinearGradient allowanceBarGradient(const QRectF &rect);
[[nodiscard]] QLinearGradient groupAllowanceBarGradient(const QRectF &rect);
// Everything beyond the limit of an overflowing bar.
[[nodiscard]] QColor allowanceOverflowColor();

// Layer 1, amounts in review.
[[nodiscard]] QColor inReview(bool isGroup);
// Layer 2, the claim at hand: stripes over a pale base.
[[nodiscard]] QColor thisClaimBase(bool isGroup);
[[nodiscard]] QColor thisClaimStripe(bool isGroup);
} // namespace AllowanceColors

struct StripedFillMetrics {
    qreal step = 5;
    qreal lineWidth = 1.6;
};

// A fill of thin diagonal stripes (bottom left to top right, 45 degrees)
// over a base colour, for whatever rectangle it is given.
namespace StripedFill {
[[nodiscard]] const StripedFillMetrics &metrics();
void paint(QPainter &painter, const QRectF &rect, const QColor &base, const QColor &stripe);
} // namespace StripedFill

struct AllowanceLayerMetrics {
    qreal tintedInReviewOpacity = 0.4;
    qreal tintedBaseOpacity = 0.25;
    qreal thisClaimBaseOpacity = 0.55;
};

// The fill of one layer of an allowance bar, shared by the bar's segments
// and the legend swatches: 0 approved, 1 in review, anything else the claim
// at hand.
namespace AllowanceLayer {
[[nodiscard]] const AllowanceLayerMetrics &metrics();
void paint(QPainter &painter, const QRectF &rect, int layer, bool isGroup,
           const std::optional<AllowanceTint> &tint);
} // namespace AllowanceLayer
