/*
 * Turns allowance amounts into shares of the bar's width and paints them as a capsule bar; legend
 * swatches use the same layer fills. setAmounts stores the shares on screen at that moment in
 * m_from and restarts m_progress from 0 to 1. displayed() interpolates between m_from and shares()
 * by the animation's value. Both segments() and paintEvent read displayed(), so each repaint the
 * Animation triggers lays the bar out anew. Layer fills come from AllowanceLayer::paint, as
 * AllowanceSwatch's do.
 */
#include "ui/AllowanceProgress.h"

#include "model/Formatters.h"
#include "ui/AllowanceColors.h"
#include "ui/Shapes.h"
#include "ui/WidgetAccessibility.h"

#include <QPainter>

#include <algorithm>

namespace {
// Built the same way as MotionCurve::easeOut, with control points (0,0) and (0.58,1), but timed by
// animationMs.
MotionCurve amountCurve()
{
    QEasingCurve easeOut(QEasingCurve::BezierSpline);
    easeOut.addCubicBezierSegment(QPointF(0, 0), QPointF(0.58, 1), QPointF(1, 1));
    return {AllowanceProgress::metrics().animationMs, easeOut};
}

Decimal total(const AllowanceAmounts &a)
{
    return a.used + a.waiting + a.pending;
}

bool isOverflow(const AllowanceAmounts &a, bool showsOverflow)
{
    // A limit of 0 never counts as overflow, even when asked for; AllowanceShares::of then uses
    // its no-scale branch instead.
    return showsOverflow && a.limit > Decimal(0) && a.limit < total(a);
}

QPainterPath capsule(const QRectF &rect)
{
    return Shapes::continuousRoundedRect(rect, std::min(rect.width(), rect.height()) / 2);
}
} // namespace

AllowanceShares AllowanceShares::of(const AllowanceAmounts &amounts, bool showsOverflow)
{
    AllowanceShares result;
    result.overflow = isOverflow(amounts, showsOverflow);
    // In overflow the sum becomes the scale, so the bar fills its width and the limit mark falls
    // inside it. For example, used 60, waiting 30, pending 30 and limit 100 give scale 120, shares
    // 0.5, 0.25, 0.25 and a mark at 100/120 ≈ 0.83.
    const Decimal scale = result.overflow ? total(amounts) : amounts.limit;
    const bool positiveScale = scale > Decimal(0);
    if (result.overflow)
        result.markFraction = amounts.limit.divided(scale).toDouble();

    // `remaining` caps the running sum at 1. For example, limit 100, used 80 and waiting 40 give
    // shares 0.8, then min(0.2, 0.4) = 0.2, then 0 for pending.
    double remaining = 1;
    const std::array<Decimal, 3> inOrder = {amounts.used, amounts.waiting, amounts.pending};
    for (size_t i = 0; i < inOrder.size(); ++i) {
        double fraction = 0;
        if (positiveScale) {
            const double quotient = inOrder[i].divided(scale).toDouble();
            // Negative amounts give a share of 0 instead of a negative width.
            fraction = quotient > 0 ? quotient : 0;
        } else {
            // With no positive scale, any positive amount claims all the width left: the first
            // positive one fills the bar and later ones get 0.
            fraction = inOrder[i] > Decimal(0) ? 1 : 0;
        }
        result.shares[i] = std::min(remaining, fraction);
        remaining -= result.shares[i];
    }
    return result;
}

AllowanceProgress::AllowanceProgress(QWidget *parent)
    : QWidget(parent)
    , m_height(metrics().defaultHeight)
    , m_progress(this, amountCurve(), 1)
{
    installWidgetAccessibility();
    setAccessibleName(QStringLiteral("额度使用进度"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // qCeil fits a fractional bar height into the widget's whole-pixel height.
    setFixedHeight(qCeil(m_height));
    m_from = shares();
}

const AllowanceProgressMetrics &AllowanceProgress::metrics()
{
    static const AllowanceProgressMetrics m;
    return m;
}

void AllowanceProgress::setAmounts(const AllowanceAmounts &amounts)
{
    if (amounts == m_amounts)
        return;
    const bool amountsMoved = amounts.used != m_amounts.used ||
                              amounts.waiting != m_amounts.waiting ||
                              amounts.pending != m_amounts.pending;
    // Taken before m_amounts changes, so a new motion starts from what was on screen, including a
    // point partway through an earlier motion.
    const AllowanceShares now = displayed();
    m_amounts = amounts;
    if (amountsMoved) {
        m_from = now;
        // Restarts from 0 toward 1. setTarget jumps straight to 1 when motion is reduced or the
        // widget is not shown.
        m_progress.jumpTo(0);
        m_progress.setTarget(1);
    } else {
        // A limit-only change rescales at once. m_from is not read while t is 1.
        m_progress.jumpTo(1);
    }
    update();
}

void AllowanceProgress::setGroup(bool isGroup)
{
    m_isGroup = isGroup;
    update();
}

void AllowanceProgress::setTint(std::optional<AllowanceTint> tint)
{
    m_tint = tint;
    update();
}

void AllowanceProgress::setShowsOverflow(bool showsOverflow)
{
    m_showsOverflow = showsOverflow;
    // Switching overflow changes the scale, so the bar jumps instead of blending shares measured
    // against different totals.
    m_progress.jumpTo(1);
    update();
}

void AllowanceProgress::setBarHeight(qreal height)
{
    m_height = height;
    setFixedHeight(qCeil(height));
    update();
}

AllowanceShares AllowanceProgress::shares() const
{
    return AllowanceShares::of(m_amounts, m_showsOverflow);
}

AllowanceShares AllowanceProgress::displayed() const
{
    const AllowanceShares to = shares();
    const qreal t = m_progress.value();
    if (t >= 1)
        return to;
    AllowanceShares now = to;
    for (size_t i = 0; i < now.shares.size(); ++i)
        now.shares[i] = m_from.shares[i] + (to.shares[i] - m_from.shares[i]) * t;
    // The mark blends only when both ends overflow. Otherwise it takes the target's mark at once,
    // which is 0 after leaving overflow.
    if (to.overflow && m_from.overflow)
        now.markFraction = m_from.markFraction + (to.markFraction - m_from.markFraction) * t;
    return now;
}

QString AllowanceProgress::accessibleValue() const
{
    const AllowanceAmounts &a = m_amounts;
    QString text = QStringLiteral("已通过 ") + formatHKD(a.used);
    if (a.waiting > Decimal(0))
        text += QStringLiteral("，审核中 ") + formatHKD(a.waiting);
    if (a.pending > Decimal(0))
        text += QStringLiteral("，本次 ") + formatHKD(a.pending);
    text += QStringLiteral("，上限 ") + formatHKD(a.limit);
    // Uses the same overflow rule as the bar, so "超出" is announced only when the mark is drawn.
    if (isOverflow(a, m_showsOverflow))
        text += QStringLiteral("，超出 ") + formatHKD(total(a) - a.limit);
    return text;
}

std::array<AllowanceProgress::Segment, 3> AllowanceProgress::segments(qreal width) const
{
    const AllowanceProgressMetrics &m = metrics();
    const AllowanceShares now = displayed();
    std::array<Segment, 3> result;
    qreal x = 0;
    bool earlierShown = false;
    // Segments go left to right. A separator comes before a visible segment only when an earlier
    // one was shown, and its width comes out of that segment's own width. For example, width 100
    // and shares 0.5, 0.25, 0 give fill 0–50, separator 50–52, fill 52–75, and a zero-width fill
    // at 75.
    for (size_t i = 0; i < now.shares.size(); ++i) {
        const qreal nominal = width * now.shares[i];
        Segment &segment = result[i];
        if (nominal > 0 && earlierShown) {
            segment.separator = QRectF(x, 0, m.separatorWidth, m_height);
            x += m.separatorWidth;
            segment.fill = QRectF(x, 0, std::max(0.0, nominal - m.separatorWidth), m_height);
        } else {
            segment.fill = QRectF(x, 0, std::max(0.0, nominal), m_height);
        }
        x += segment.fill.width();
        // Reads the share, not the fill width, so a share too thin to outlast its separator still
        // counts as shown.
        earlierShown = earlierShown || now.shares[i] > 0;
    }
    return result;
}

QSize AllowanceProgress::sizeHint() const
{
    return QSize(metrics().defaultWidth, qCeil(m_height));
}

void AllowanceProgress::paintEvent(QPaintEvent *)
{
    const AllowanceProgressMetrics &m = metrics();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal width = this->width();
    const QRectF bar(0, 0, width, m_height);

    painter.fillPath(capsule(bar), Palette::tint(PaletteRole::border, m.trackOpacity));

    // The row of segments is as wide as its segments and rounded at its own end.
    const std::array<Segment, 3> parts = segments(width);
    // `x` advances even past zero-width fills, so the last fill's right edge is where the whole
    // row ends.
    const qreal rowWidth = parts.back().fill.right();
    if (rowWidth > 0) {
        painter.save();
        // Clipping to a capsule only as wide as the row rounds the filled part at its own end
        // instead of cutting it square.
        painter.setClipPath(capsule(QRectF(0, 0, rowWidth, m_height)));
        for (size_t i = 0; i < parts.size(); ++i) {
            if (!parts[i].separator.isEmpty())
                painter.fillRect(parts[i].separator, Palette::surface());
            AllowanceLayer::paint(painter, parts[i].fill, int(i), m_isGroup, m_tint);
        }
        painter.restore();
    }

    const AllowanceShares now = displayed();
    // The surface-coloured mark sits at the limit, then the overflow colour runs to the end. Both
    // are painted over the segments and clipped to the whole bar's capsule, so the right end stays
    // round.
    if (now.overflow) {
        painter.save();
        painter.setClipPath(capsule(bar));
        const qreal markX = width * now.markFraction;
        painter.fillRect(QRectF(markX, 0, m.markWidth, m_height), Palette::surface());
        painter.fillRect(
            QRectF(markX + m.markWidth, 0, std::max(0.0, width - markX - m.markWidth), m_height),
            AllowanceColors::allowanceOverflowColor());
        painter.restore();
    }
}

AllowanceSwatch::AllowanceSwatch(int layer, bool isGroup, std::optional<AllowanceTint> tint,
                                 QWidget *parent)
    : QWidget(parent)
    , m_layer(layer)
    , m_isGroup(isGroup)
    , m_tint(tint)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setFixedSize(metrics().size);
}

const AllowanceSwatchMetrics &AllowanceSwatch::metrics()
{
    static const AllowanceSwatchMetrics m;
    return m;
}

QSize AllowanceSwatch::sizeHint() const
{
    return metrics().size;
}

void AllowanceSwatch::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF chip(QPointF(0, 0), QSizeF(metrics().size));
    // The rounded clip gives the chip its corners; the fill inside is the same layer fill the bar
    // uses.
    painter.setClipPath(Shapes::continuousRoundedRect(chip, metrics().cornerRadius));
    AllowanceLayer::paint(painter, chip, m_layer, m_isGroup, m_tint);
}
