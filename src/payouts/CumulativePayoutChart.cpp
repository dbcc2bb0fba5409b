/*
 * Draws the running total of a list of payouts as a filled line over Hong Kong days, with amount
 * and day axes and a hover card for the payout day under the pointer. points() folds the payouts
 * into per-day running totals, and plot() turns those totals and the widget's current size into
 * value ranges and a drawing area. axisLabels, linePath, lineShape and annotationRect are all
 * built from that same Plot, so the geometry that is painted and the geometry the card avoids
 * always agree. Nothing is cached: each paint or query recomputes everything from m_payouts,
 * m_hovered and the widget size. Mouse moves set m_hovered, leaving clears it, and each of these
 * schedules a repaint.
 */
#include "payouts/CumulativePayoutChart.h"

#include "model/Formatters.h"
#include "ui/Palette.h"
#include "ui/PaletteLabel.h"

#include <QLocale>
#include <QMap>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// Used to widen a too-narrow x range and to step the day labels in whole days.
constexpr double secondsPerDay = 86400;

// About `count` round steps from 0 to at least `maximum`.
QList<double> niceTicks(double maximum, int count)
{
    // The negated test also catches NaN. An empty or all-zero chart is treated as reaching 1, so
    // it still gets a usable scale.
    if (!(maximum > 0))
        maximum = 1;
    const double raw = maximum / count;
    // Magnitude is the power of ten at or below the raw step. For example, maximum 1234 and count
    // 4 give raw 308.5 and magnitude 100; 100, 200 and 250 fall short and 500 is taken, so the
    // ticks are 0, 500, 1000 and 1500.
    const double magnitude = std::pow(10.0, std::floor(std::log10(raw)));
    double step = magnitude;
    // The factor 10 always reaches raw because raw is below ten times its magnitude. So step is
    // never left smaller than raw.
    for (const double factor : {1.0, 2.0, 2.5, 5.0, 10.0}) {
        step = factor * magnitude;
        if (step >= raw)
            break;
    }
    QList<double> ticks;
    // The 0.999 margin lets the loop emit the first tick at or above maximum despite
    // floating-point drift, without adding one more step. Zero is always the first tick.
    for (double value = 0; value < maximum + step * 0.999; value += step)
        ticks.append(value);
    return ticks;
}

QString axisAmount(double value)
{
    // Whole amounts with the current locale's digit grouping and no decimals.
    return u"HK$"_s + QLocale().toString(value, 'f', 0);
}

} // namespace

CumulativePayoutChart::CumulativePayoutChart(QList<Payout> payouts, QWidget *parent)
    : QWidget(parent)
    , m_payouts(std::move(payouts))
{
    // Without tracking, mouseMoveEvent would only arrive while a button is held, and hovering
    // would show nothing.
    setMouseTracking(true);
    setAccessibleName(u"累计到账趋势"_s);
    setAccessibleDescription(accessibleValue());
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

const CumulativePayoutChartMetrics &CumulativePayoutChart::metrics()
{
    static const CumulativePayoutChartMetrics m;
    return m;
}

void CumulativePayoutChart::setPayouts(QList<Payout> payouts)
{
    m_payouts = std::move(payouts);
    // The description states the current total, so it must be rebuilt whenever the payouts change.
    setAccessibleDescription(accessibleValue());
    update();
}

QList<CumulativePayoutChart::Point> CumulativePayoutChart::points(const QList<Payout> &payouts,
                                                                  const Date &today)
{
    // QMap keeps the days in ascending order, so the total accumulates in date order whatever
    // order the payouts arrive in. The pointers refer into `payouts` and are only used inside this
    // call.
    QMap<QDate, QList<const Payout *>> payoutsByDay;
    for (const Payout &payout : payouts)
        payoutsByDay[hongKongDay(payout.date)].append(&payout);
    QList<Point> result;
    // Sums stay in Decimal; only each day's running total is converted to double for drawing.
    Decimal running(0);
    for (auto day = payoutsByDay.cbegin(); day != payoutsByDay.cend(); ++day) {
        Decimal daySum(0);
        for (const Payout *payout : day.value())
            daySum += payout->amount;
        running += daySum;
        result.append(Point{startOfHongKongDay(day.key()), running.toDouble(), false});
    }
    // Example: 100 and 50 on 1 Mar and 20 on 3 Mar, with today 5 Mar, give (1 Mar, 150), (3 Mar,
    // 170) and (5 Mar, 170, isToday). No points means no today point, and a payout day on today
    // itself adds none.
    if (!result.isEmpty() && result.last().date < today)
        result.append(Point{today, result.last().total, true});
    return result;
}

std::optional<CumulativePayoutChart::Point>
CumulativePayoutChart::selectedPoint(const QList<Point> &points, const std::optional<Date> &hovered)
{
    if (!hovered || points.isEmpty())
        return std::nullopt;
    // Scans from the latest point and skips the today point, so any hover after the last payout
    // day selects that day. With days 1 Mar and 3 Mar, 2 Mar noon selects 1 Mar, 4 Mar selects 3
    // Mar, and 28 Feb falls through to the first point.
    for (auto point = points.crbegin(); point != points.crend(); ++point)
        if (!(point->date > *hovered) && !point->isToday)
            return *point;
    return points.first();
}

QString CumulativePayoutChart::monthDayText(const Date &date)
{
    const QDate day = hongKongDay(date);
    return QString::number(day.month()) + u"月"_s + QString::number(day.day()) + u"日"_s;
}

QList<CumulativePayoutChart::Point> CumulativePayoutChart::points() const
{
    return points(m_payouts, startOfDay(0));
}

QString CumulativePayoutChart::accessibleValue() const
{
    const QList<Point> all = points();
    if (all.isEmpty())
        return u"暂无到账"_s;
    // The double total is turned back into a Decimal for formatting; if that conversion fails,
    // zero is shown.
    return u"目前累计 "_s +
           formatHKD(Decimal::fromJsonNumber(all.last().total).value_or(Decimal(0)));
}

QString CumulativePayoutChart::annotationText() const
{
    const auto selected = selectedPoint(points(), m_hovered);
    if (!selected)
        return QString();
    return u"累计 "_s + formatHKD(Decimal::fromJsonNumber(selected->total).value_or(Decimal(0)));
}

QSize CumulativePayoutChart::sizeHint() const
{
    return {480, metrics().height};
}

QSize CumulativePayoutChart::minimumSizeHint() const
{
    return {200, metrics().height};
}

double CumulativePayoutChart::Plot::xOf(const Date &date) const
{
    const double seconds = date.secondsSinceReferenceDate();
    // Maps minX..maxX linearly onto the area's width. plot() keeps this span at least one day, so
    // the division is never by zero.
    return area.left() + (seconds - minX) / (maxX - minX) * area.width();
}

double CumulativePayoutChart::Plot::yOf(double value) const
{
    // Zero sits on the bottom edge and maxY on the top edge. maxY is at least 1, so the division
    // is never by zero.
    return area.bottom() - value / maxY * area.height();
}

CumulativePayoutChart::Plot CumulativePayoutChart::plot(const QList<Point> &all) const
{
    const CumulativePayoutChartMetrics &m = metrics();
    Plot result;
    double maximum = 0;
    for (const Point &point : all)
        maximum = std::max(maximum, point.total);
    result.yTicks = niceTicks(maximum, m.yTickCount);
    // The top of the scale is the highest tick, not the highest total, so the line never rises
    // above the top grid line.
    result.maxY = result.yTicks.isEmpty() ? 1 : std::max(result.yTicks.last(), 1.0);
    // With no points, a two-day window around today is shown. A span under a day, which happens
    // when the only payout day is today, is padded by a day on each side so that point sits
    // mid-chart.
    if (all.isEmpty()) {
        const double today = startOfDay(0).secondsSinceReferenceDate();
        result.minX = today - secondsPerDay;
        result.maxX = today + secondsPerDay;
    } else {
        result.minX = all.first().date.secondsSinceReferenceDate();
        result.maxX = all.last().date.secondsSinceReferenceDate();
        if (result.maxX - result.minX < secondsPerDay) {
            result.minX -= secondsPerDay;
            result.maxX += secondsPerDay;
        }
    }
    const QFontMetrics axis(uiFont(m.axisPixelSize));
    int labelWidth = 0;
    for (const double tick : result.yTicks)
        labelWidth = std::max(labelWidth, axis.horizontalAdvance(axisAmount(tick)));
    // Half a text line at the top keeps the top tick's label from being clipped. A text line plus
    // 6 px at the bottom holds the day labels, and the left edge leaves room for the widest
    // amount, an 8 px gap and the margin.
    const double top = axis.height() / 2.0;
    const double bottom = height() - axis.height() - 6;
    const double left = labelWidth + 8 + m.xMargin;
    const double right = width() - m.xMargin;
    // On very narrow widgets the width is kept at least 1 px.
    result.area = QRectF(QPointF(left, top), QPointF(std::max(left + 1, right), bottom));
    return result;
}

QList<CumulativePayoutChart::AxisLabel> CumulativePayoutChart::axisLabels(const Plot &p) const
{
    const CumulativePayoutChartMetrics &m = metrics();
    const QFontMetrics axis(uiFont(m.axisPixelSize));
    QList<AxisLabel> labels;
    // Amounts at the leading edge, one per grid line.
    for (const double tick : p.yTicks) {
        const QString text = axisAmount(tick);
        const double y = p.yOf(tick);
        // The labels end 8 px before the grid lines start. That matches the 8 px reserved in
        // plot(), so the widest label starts at x 0.
        const double right = p.area.left() - m.xMargin - 8;
        const int w = axis.horizontalAdvance(text);
        labels.append(
            AxisLabel{QRectF(right - w, y - axis.height() / 2.0, w, axis.height()), text});
    }
    // Days along the bottom, about five of them.
    const double spanDays = (p.maxX - p.minX) / secondsPerDay;
    // Example: a 10-day span with 5 ticks gives ceil(10 / 4) = 3, so labels fall on days 0, 3, 6
    // and 9. A 2-day span gives labels every day. The 0.01 lets a whole-day span include its last
    // day despite rounding.
    const int stepDays = std::max(1, int(std::ceil(spanDays / (m.xTickCount - 1))));
    for (double day = 0; day <= spanDays + 0.01; day += stepDays) {
        const Date date(p.minX + day * secondsPerDay);
        const double x = p.xOf(date);
        const QString text = monthDayText(date);
        const int w = axis.horizontalAdvance(text);
        labels.append(AxisLabel{QRectF(x - w / 2.0, p.area.bottom() + 6, w, axis.height()), text});
    }
    return labels;
}

QPainterPath CumulativePayoutChart::linePath(const QList<Point> &all, const Plot &p)
{
    QPainterPath line;
    for (qsizetype i = 0; i < all.size(); ++i) {
        // Straight segments join the points, so the total ramps between payout days instead of
        // stepping.
        const QPointF at(p.xOf(all[i].date), p.yOf(all[i].total));
        if (i == 0)
            line.moveTo(at);
        else
            line.lineTo(at);
    }
    return line;
}

QPainterPath CumulativePayoutChart::lineShape() const
{
    const CumulativePayoutChartMetrics &m = metrics();
    const QList<Point> all = points();
    const Plot p = plot(all);
    // The stroke and the point marks, with a pixel to spare around them.
    QPainterPathStroker stroker;
    // The stroke is widened by 1 px on each side and the marks by 1 px in radius. simplified()
    // merges them into a single outline for the card's intersection test. The today point has no
    // mark, so it adds nothing here.
    stroker.setWidth(m.lineWidth + 2);
    QPainterPath shape = stroker.createStroke(linePath(all, p));
    for (const Point &point : all)
        if (!point.isToday)
            shape.addEllipse(QPointF(p.xOf(point.date), p.yOf(point.total)), m.pointRadius + 1,
                             m.pointRadius + 1);
    return shape.simplified();
}

QList<QRectF> CumulativePayoutChart::axisLabelRects() const
{
    QList<QRectF> rects;
    for (const AxisLabel &label : axisLabels(plot(points())))
        rects.append(label.rect);
    return rects;
}

QRectF CumulativePayoutChart::placeAnnotation(const QSizeF &size, const QPointF &point,
                                              const QRectF &bounds, const QPainterPath &line,
                                              const QList<QRectF> &labels)
{
    const CumulativePayoutChartMetrics &m = metrics();
    // The point's radius is added so the gap is measured from the edge of the mark, not from its
    // centre.
    const double gap = m.annotationGap + m.pointRadius;
    const auto slideInto = [&bounds](QRectF card) {
        if (card.left() < bounds.left())
            card.moveLeft(bounds.left());
        if (card.right() > bounds.right())
            card.moveRight(bounds.right());
        if (card.top() < bounds.top())
            card.moveTop(bounds.top());
        if (card.bottom() > bounds.bottom())
            card.moveBottom(bounds.bottom());
        return card;
    };
    const auto at = [&size](double left, double top) {
        return QRectF(QPointF(left, top), size);
    };
    const double centredLeft = point.x() - size.width() / 2;
    const double centredTop = point.y() - size.height() / 2;
    const double aboveTop = point.y() - gap - size.height();
    const double belowTop = point.y() + gap;
    const double rightLeft = point.x() + gap;
    const double leftLeft = point.x() - gap - size.width();
    // Above the point, centred on its rule; else beside it (level with it,
    // then higher, then lower); else below it.
    const QList<QRectF> candidates{
        at(centredLeft, aboveTop), at(rightLeft, centredTop), at(leftLeft, centredTop),
        at(rightLeft, aboveTop),   at(leftLeft, aboveTop),    at(rightLeft, belowTop),
        at(leftLeft, belowTop),    at(centredLeft, belowTop),
    };
    // A place fits only when it lies wholly inside the bounds and touches neither the line shape
    // nor any axis label.
    const auto fits = [&](const QRectF &card) {
        if (!bounds.contains(card) || line.intersects(card))
            return false;
        return std::none_of(labels.begin(), labels.end(),
                            [&card](const QRectF &label) { return label.intersects(card); });
    };
    for (const QRectF &candidate : candidates)
        if (fits(candidate))
            return candidate;
    // Pushed back inside, a candidate may still clear everything.
    for (const QRectF &candidate : candidates)
        if (const QRectF inside = slideInto(candidate); fits(inside))
            return inside;
    // Else the free place nearest to the point, if the chart has one.
    constexpr double step = 4;
    std::optional<QRectF> nearest;
    double nearestDistance = 0;
    // Tries every 4 px position and keeps the one whose centre is closest, by squared distance, to
    // the point. fits() is only tested on positions that would be closer, which saves most of the
    // path intersections.
    for (double top = bounds.top(); top + size.height() <= bounds.bottom(); top += step)
        for (double left = bounds.left(); left + size.width() <= bounds.right(); left += step) {
            const QRectF card = at(left, top);
            const QPointF offset = card.center() - point;
            const double distance = QPointF::dotProduct(offset, offset);
            if ((!nearest || distance < nearestDistance) && fits(card)) {
                nearest = card;
                nearestDistance = distance;
            }
        }
    // When nothing is free, the first candidate is clamped inside the bounds even though it may
    // overlap the line.
    return nearest ? *nearest : slideInto(candidates.first());
}

std::optional<QRectF> CumulativePayoutChart::annotationRect() const
{
    const CumulativePayoutChartMetrics &m = metrics();
    const QList<Point> all = points();
    const auto selected = selectedPoint(all, m_hovered);
    if (!selected)
        return std::nullopt;
    const Plot p = plot(all);
    const QFontMetrics cf(uiFont(m.captionPixelSize));
    const QFontMetrics vf(uiFont(m.valuePixelSize, QFont::DemiBold));
    const double innerWidth = std::max(cf.horizontalAdvance(monthDayText(selected->date)),
                                       vf.horizontalAdvance(annotationText()));
    // Two lines, the date caption over the amount, with the wider one setting the width and the
    // padding added on every side.
    const double innerHeight = cf.height() + m.annotationSpacing + vf.height();
    const QSizeF size(innerWidth + 2 * m.annotationPadding, innerHeight + 2 * m.annotationPadding);
    // Right of the amounts, above the days.
    const QRectF bounds(QPointF(p.area.left() - m.xMargin, 0),
                        QPointF(width(), p.area.bottom() + 5));
    // The bottom of the bounds at 5 px below the plot keeps the card 1 px clear of the day labels,
    // which start at 6 px below.
    return placeAnnotation(size, QPointF(p.xOf(selected->date), p.yOf(selected->total)), bounds,
                           lineShape(), axisLabelRects());
}

void CumulativePayoutChart::paintEvent(QPaintEvent *)
{
    const CumulativePayoutChartMetrics &m = metrics();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QList<Point> all = points();
    const Plot p = plot(all);
    const QFont axisFont = uiFont(m.axisPixelSize);
    painter.setFont(axisFont);

    // Grid lines at the amounts.
    painter.setPen(QPen(Palette::withOpacity(Palette::border(), m.gridOpacity), 1));
    for (const double tick : p.yTicks) {
        const double y = p.yOf(tick);
        painter.drawLine(QPointF(p.area.left() - m.xMargin, y),
                         QPointF(p.area.right() + m.xMargin, y));
    }
    painter.setPen(Palette::secondaryText());
    for (const AxisLabel &label : axisLabels(p))
        painter.drawText(label.rect, Qt::AlignCenter, label.text);

    // The axes and grid are still drawn when there are no payouts.
    if (all.isEmpty())
        return;

    const QPainterPath line = linePath(all, p);
    // Closes the line down to the baseline under the last point and back to the first, which gives
    // the shaded area beneath it.
    QPainterPath area = line;
    area.lineTo(p.xOf(all.last().date), p.area.bottom());
    area.lineTo(p.xOf(all.first().date), p.area.bottom());
    area.closeSubpath();
    painter.setPen(Qt::NoPen);
    painter.setBrush(Palette::withOpacity(Palette::accent(), m.areaOpacity));
    painter.drawPath(area);
    QPen stroke(Palette::accent(), m.lineWidth, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
    // Keeps sharp joins at steep turns of the line instead of letting them fall back to bevels.
    stroke.setMiterLimit(10);
    painter.setPen(stroke);
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(line);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Palette::accent());
    for (const Point &point : all)
        if (!point.isToday)
            painter.drawEllipse(QPointF(p.xOf(point.date), p.yOf(point.total)), m.pointRadius,
                                m.pointRadius);

    const auto selected = selectedPoint(all, m_hovered);
    // annotationRect recomputes the points and plot from the same state, so the card matches what
    // was just drawn.
    const auto card = annotationRect();
    if (!selected || !card)
        return;
    const double x = p.xOf(selected->date);
    painter.setPen(QPen(Palette::withOpacity(Palette::secondaryText(), m.ruleOpacity), 1));
    painter.drawLine(QPointF(x, p.area.top()), QPointF(x, p.area.bottom()));

    const QFont captionFont = uiFont(m.captionPixelSize);
    const QFont valueFont = uiFont(m.valuePixelSize, QFont::DemiBold);
    const QFontMetrics cf(captionFont);
    const QFontMetrics vf(valueFont);
    painter.setPen(QPen(Palette::border(), 1));
    painter.setBrush(Palette::surface());
    // The half-pixel inset centres the 1 px border on pixel rows, so it stays inside the card and
    // is drawn crisply.
    painter.drawRoundedRect(card->adjusted(0.5, 0.5, -0.5, -0.5), m.annotationRadius,
                            m.annotationRadius);
    const QRectF inner = card->adjusted(m.annotationPadding, m.annotationPadding,
                                        -m.annotationPadding, -m.annotationPadding);
    painter.setFont(captionFont);
    painter.setPen(Palette::secondaryText());
    painter.drawText(QRectF(inner.left(), inner.top(), inner.width(), cf.height()),
                     Qt::AlignLeft | Qt::AlignVCenter, monthDayText(selected->date));
    painter.setFont(valueFont);
    painter.setPen(Palette::primaryText());
    painter.drawText(QRectF(inner.left(), inner.top() + cf.height() + m.annotationSpacing,
                            inner.width(), vf.height()),
                     Qt::AlignLeft | Qt::AlignVCenter, annotationText());
}

void CumulativePayoutChart::hoverAt(int x)
{
    const Plot p = plot(points());
    // The inverse of xOf. The width is clamped to 1 to avoid dividing by zero. A pointer over the
    // axis area yields dates outside the range, which selectedPoint resolves to the first or last
    // real point.
    const double fraction = (x - p.area.left()) / std::max(1.0, p.area.width());
    m_hovered = Date(p.minX + fraction * (p.maxX - p.minX));
    update();
}

void CumulativePayoutChart::clearHover()
{
    m_hovered.reset();
    update();
}

void CumulativePayoutChart::mouseMoveEvent(QMouseEvent *event)
{
    hoverAt(qRound(event->position().x()));
    QWidget::mouseMoveEvent(event);
}

void CumulativePayoutChart::leaveEvent(QEvent *event)
{
    clearHover();
    QWidget::leaveEvent(event);
}
