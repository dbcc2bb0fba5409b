/*
 * Resolves allowance tints and paints the fill of each allowance bar layer. AllowanceLayer::paint
 * picks the fill by layer. Layer 0 gets a solid tint or the personal or group gradient, and layer
 * 1 a translucent tint or the fixed in-review colour. Any other layer gets stripes drawn by
 * StripedFill::paint. Both metrics structs are function-local statics, built on first call and
 * shared by every caller.
 */
#include "ui/AllowanceColors.h"

#include <QPainter>

namespace {
QColor rgb(float r, float g, float b)
{
    return QColor::fromRgbF(r, g, b, 1.0f);
}

// The gradient runs along the top edge, so colour changes only horizontally. Its stops are in
// `rect`'s own coordinates, so each rectangle needs a gradient made for it.
QLinearGradient leadingToTrailing(const QRectF &rect, const QColor &from, const QColor &to)
{
    QLinearGradient gradient(rect.topLeft(), rect.topRight());
    gradient.setColorAt(0, from);
    gradient.setColorAt(1, to);
    return gradient;
}
} // namespace

// A palette role is resolved on every call, so a palette change shows at the next paint. Otherwise
// the fixed QColor is returned as is.
QColor allowanceTintColor(const AllowanceTint &tint)
{
    if (const auto *role = std::get_if<PaletteRole>(&tint))
        return Palette::color(*role);
    return std::get<QColor>(tint);
}

namespace AllowanceColors {
QLinearGradient allowanceBarGradient(const QRectF &rect)
{
    return leadingToTrailing(rect, rgb(0.29f, 0.46f, 0.68f), rgb(0.44f, 0.64f, 0.81f));
}

QLinearGradient groupAllowanceBarGradient(const QRectF &rect)
{
    return leadingToTrailing(rect, rgb(0.37f, 0.56f, 0.47f), rgb(0.55f, 0.73f, 0.64f));
}

QColor allowanceOverflowColor()
{
    return rgb(0.86f, 0.36f, 0.24f);
}

QColor inReview(bool isGroup)
{
    return isGroup ? rgb(0.71f, 0.83f, 0.77f) : rgb(0.62f, 0.73f, 0.87f);
}

QColor thisClaimBase(bool isGroup)
{
    // The same colour as layer 1. The paler look comes from AllowanceLayer drawing it at
    // thisClaimBaseOpacity.
    return inReview(isGroup);
}

QColor thisClaimStripe(bool isGroup)
{
    return isGroup ? rgb(0.42f, 0.62f, 0.53f) : rgb(0.36f, 0.54f, 0.76f);
}
} // namespace AllowanceColors

namespace StripedFill {
const StripedFillMetrics &metrics()
{
    static const StripedFillMetrics m;
    return m;
}

void paint(QPainter &painter, const QRectF &rect, const QColor &base, const QColor &stripe)
{
    if (rect.isEmpty())
        return;
    const StripedFillMetrics &m = metrics();
    // save/restore brackets the clip and pen changes. IntersectClip keeps any clip the caller set,
    // such as the bar's capsule, so stripes stay inside both.
    painter.save();
    painter.setClipRect(rect, Qt::IntersectClip);
    painter.fillRect(rect, base);
    painter.setPen(QPen(stripe, m.lineWidth));
    const qreal height = rect.height();
    // Each line rises `height` to the right at 45 degrees, so starting at x = -height lets the
    // first stripe still cross the left corner. For example, with height 8 and step 5, lines start
    // at x = -8, -3, 2, 7 and so on, until x reaches the width.
    for (qreal x = -height; x < rect.width(); x += m.step) {
        painter.drawLine(QPointF(rect.left() + x, rect.bottom()),
                         QPointF(rect.left() + x + height, rect.top()));
    }
    painter.restore();
}
} // namespace StripedFill

namespace AllowanceLayer {
const AllowanceLayerMetrics &metrics()
{
    static const AllowanceLayerMetrics m;
    return m;
}

void paint(QPainter &painter, const QRectF &rect, int layer, bool isGroup,
           const std::optional<AllowanceTint> &tint)
{
    if (rect.isEmpty())
        return;
    const AllowanceLayerMetrics &m = metrics();
    if (layer == 0) {
        if (tint)
            painter.fillRect(rect, allowanceTintColor(*tint));
        else if (isGroup)
            painter.fillRect(rect, AllowanceColors::groupAllowanceBarGradient(rect));
        else
            painter.fillRect(rect, AllowanceColors::allowanceBarGradient(rect));
        return;
    }
    if (layer == 1) {
        painter.fillRect(
            rect, tint ? Palette::withOpacity(allowanceTintColor(*tint), m.tintedInReviewOpacity)
                       : AllowanceColors::inReview(isGroup));
        return;
    }
    // Any layer other than 0 or 1, negative ones included, lands here and is drawn as the claim at
    // hand.
    if (tint) {
        const QColor color = allowanceTintColor(*tint);
        StripedFill::paint(painter, rect, Palette::withOpacity(color, m.tintedBaseOpacity), color);
    } else {
        StripedFill::paint(
            painter, rect,
            Palette::withOpacity(AllowanceColors::thisClaimBase(isGroup), m.thisClaimBaseOpacity),
            AllowanceColors::thisClaimStripe(isGroup));
    }
}
} // namespace AllowanceLayer
