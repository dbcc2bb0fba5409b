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

constexpr double secondsPerDay = 86400;

// About `count` round steps from 0 to at least `maximum`.
QList<double> niceTicks(double maximum, int count)
{
    if (!(maximum > 0))
        maximum = 1;
    const double raw = maximum / count;
    const double magnitude = std::pow(10.0, std::floor(std::log10(raw)));
    double step = magnitude;
    for (const double factor : {1.0, 2.0, 2.5, 5.0, 10.0}) {
        step = factor * magnitude;
        if (step >= raw)
            break;
    }
    QList<double> ticks;
    for (double value = 0; value < maximum + step * 0.999; value += step)
        ticks.append(value);
    return ticks;
}

QString axisAmount(double value)
{
    return u"HK$"_s + QLocale().toString(value, 'f', 0);
}

} // namespace

CumulativePayoutChart::CumulativePayoutChart(QList<Payout> payouts, QWidget *parent)
    : QWidget(parent)
    , m_payouts(std::move(payouts))
{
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
    setAccessibleDescription(accessibleValue());
    update();
}

QList<CumulativePayoutChart::Point> CumulativePayoutChart::points(const QList<Payout> &payouts,
                                                                  const Date &today)
{
    QMap<QDate, QList<const Payout *>> payoutsByDay;
    for (const Payout &payout : payouts)
        payoutsByDay[hongKongDay(payout.date)].append(&payout);
    QList<Point> result;
    Decimal running(0);
    for (auto day = payoutsByDay.cbegin(); day != payoutsByDay.cend(); ++day) {
        Decimal daySum(0);
        for (const Payout *payout : day.value())
            daySum += payout->amount;
        running += daySum;
        result.append(Point{startOfHongKongDay(day.key()), running.toDouble(), false});
    }
    if (!result.isEmpty() && result.last().date < today)
        result.append(Point{today, result.last().total, true});
    return result;
}

std::optional<CumulativePayoutChart::Point>
CumulativePayoutChart::selectedPoint(const QList<Point> &points, const std::optional<Date> &hovered)
{
    if (!hovered || points.isEmpty())
        return std::nullopt;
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
    return area.left() + (seconds - minX) / (maxX - minX) * area.width();
}

double CumulativePayoutChart::Plot::yOf(double value) const
{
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
    result.maxY = result.yTicks.isEmpty() ? 1 : std::max(result.yTicks.last(), 1.0);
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
    const double top = axis.height() / 2.0;
    const double bottom = height() - axis.height() - 6;
    const double left = labelWidth + 8 + m.xMargin;
    const double right = width() - m.xMargin;
    result.area = QRectF(QPointF(left, top), QPointF(std::max(left + 1, right), bottom));
    return result;
}

void CumulativePayoutChart::paintEvent(QPaintEvent *)
{
    const CumulativePayoutChartMetrics &m = metrics();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QList<Point> all = points();
    const Plot p = plot(all);
    const QFont axisFont = uiFont(m.axisPixelSize);
    const QFontMetrics axis(axisFont);
    painter.setFont(axisFont);

    // Grid lines and amounts at the leading edge.
    for (const double tick : p.yTicks) {
        const double y = p.yOf(tick);
        painter.setPen(QPen(Palette::withOpacity(Palette::border(), m.gridOpacity), 1));
        painter.drawLine(QPointF(p.area.left() - m.xMargin, y),
                         QPointF(p.area.right() + m.xMargin, y));
        painter.setPen(Palette::secondaryText());
        painter.drawText(
            QRectF(0, y - axis.height() / 2.0, p.area.left() - m.xMargin - 8, axis.height()),
            Qt::AlignRight | Qt::AlignVCenter, axisAmount(tick));
    }

    // Day labels along the bottom, about five of them.
    const double firstDay = p.minX;
    const double spanDays = (p.maxX - p.minX) / secondsPerDay;
    const int stepDays = std::max(1, int(std::ceil(spanDays / (m.xTickCount - 1))));
    painter.setPen(Palette::secondaryText());
    for (double day = 0; day <= spanDays + 0.01; day += stepDays) {
        const Date date(firstDay + day * secondsPerDay);
        const double x = p.xOf(date);
        const QString text = monthDayText(date);
        const int w = axis.horizontalAdvance(text);
        painter.drawText(QRectF(x - w / 2.0, p.area.bottom() + 6, w, axis.height()),
                         Qt::AlignCenter, text);
    }

    if (all.isEmpty())
        return;

    QPainterPath line;
    QPainterPath area;
    for (qsizetype i = 0; i < all.size(); ++i) {
        const QPointF at(p.xOf(all[i].date), p.yOf(all[i].total));
        if (i == 0) {
            line.moveTo(at);
            area.moveTo(at.x(), p.area.bottom());
        } else {
            line.lineTo(at);
        }
        area.lineTo(at);
    }
    area.lineTo(p.xOf(all.last().date), p.area.bottom());
    area.closeSubpath();
    painter.setPen(Qt::NoPen);
    painter.setBrush(Palette::withOpacity(Palette::accent(), m.areaOpacity));
    painter.drawPath(area);
    QPen stroke(Palette::accent(), m.lineWidth, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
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
    if (!selected)
        return;
    const double x = p.xOf(selected->date);
    painter.setPen(QPen(Palette::withOpacity(Palette::secondaryText(), m.ruleOpacity), 1));
    painter.drawLine(QPointF(x, p.area.top()), QPointF(x, p.area.bottom()));

    const QFont captionFont = uiFont(m.captionPixelSize);
    const QFont valueFont = uiFont(m.valuePixelSize, QFont::DemiBold);
    const QFontMetrics cf(captionFont);
    const QFontMetrics vf(valueFont);
    const QString caption = monthDayText(selected->date);
    const QString value = annotationText();
    const double innerWidth = std::max(cf.horizontalAdvance(caption), vf.horizontalAdvance(value));
    const double innerHeight = cf.height() + m.annotationSpacing + vf.height();
    QRectF card(0, 0, innerWidth + 2 * m.annotationPadding, innerHeight + 2 * m.annotationPadding);
    // Above the rule, centred on it, moved sideways to stay inside.
    card.moveCenter(QPointF(x, 0));
    card.moveTop(std::max(0.0, p.area.top() - card.height() - m.annotationGap));
    if (card.left() < 0)
        card.moveLeft(0);
    if (card.right() > width())
        card.moveRight(width());
    painter.setPen(QPen(Palette::border(), 1));
    painter.setBrush(Palette::surface());
    painter.drawRoundedRect(card.adjusted(0.5, 0.5, -0.5, -0.5), m.annotationRadius,
                            m.annotationRadius);
    const QRectF inner = card.adjusted(m.annotationPadding, m.annotationPadding,
                                       -m.annotationPadding, -m.annotationPadding);
    painter.setFont(captionFont);
    painter.setPen(Palette::secondaryText());
    painter.drawText(QRectF(inner.left(), inner.top(), inner.width(), cf.height()),
                     Qt::AlignLeft | Qt::AlignVCenter, caption);
    painter.setFont(valueFont);
    painter.setPen(Palette::primaryText());
    painter.drawText(QRectF(inner.left(), inner.top() + cf.height() + m.annotationSpacing,
                            inner.width(), vf.height()),
                     Qt::AlignLeft | Qt::AlignVCenter, value);
}

void CumulativePayoutChart::hoverAt(int x)
{
    const Plot p = plot(points());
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
