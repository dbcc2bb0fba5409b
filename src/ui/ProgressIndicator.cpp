/*
 * Draws a wait indicator: a faint full ring with a round-capped arc on it. A looping animation
 * from 0 to 1 repaints the widget at each step, and paintEvent passes the animation's value as the
 * phase to the static paint, which other code may call with its own rectangle and phase. The
 * animation runs only while the widget shows and motion is not reduced. The colour is asked of the
 * source at every paint.
 */
#include "ui/ProgressIndicator.h"

#include "ui/Animation.h"

#include <QPainter>

#include <algorithm>

ProgressIndicator::ProgressIndicator(int extent, ColorSource color, QWidget *parent)
    : QWidget(parent)
    , m_extent(extent)
    , m_color(std::move(color))
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleName(QStringLiteral("正在加载"));
    m_spin.setStartValue(0.0);
    m_spin.setEndValue(1.0);
    m_spin.setDuration(metrics().periodMs);
    // A loop count of -1 repeats without end, so only hideEvent stops the animation.
    m_spin.setLoopCount(-1);
    connect(&m_spin, &QVariantAnimation::valueChanged, this, [this] { update(); });
}

const ProgressIndicatorMetrics &ProgressIndicator::metrics()
{
    static const ProgressIndicatorMetrics m;
    return m;
}

void ProgressIndicator::paint(QPainter &painter, const QRectF &rect, const QColor &color,
                              qreal phase)
{
    const ProgressIndicatorMetrics &m = metrics();
    const qreal side = std::min(rect.width(), rect.height());
    // The pen scales with the side but never drops below one pixel. The ring is inset by half the
    // pen so the stroke stays inside the rectangle: a 16 px square gives a pen of 2.24 and a ring
    // side of 13.76.
    const qreal pen = std::max<qreal>(1.0, side * m.lineWidthRatio);
    const QRectF ring(rect.center().x() - side / 2 + pen / 2,
                      rect.center().y() - side / 2 + pen / 2, side - pen, side - pen);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(Palette::withOpacity(color, m.trackOpacity), pen));
    painter.drawEllipse(ring);
    painter.setPen(QPen(color, pen, Qt::SolidLine, Qt::RoundCap));
    // Qt counts angles counter-clockwise in sixteenths of a degree; the arc
    // runs clockwise from the top.
    const int start = int((90.0 - phase * 360.0) * 16);
    // At phase 0.25 the start is 0, three o'clock. The negative span of 1728 sixteenths sweeps 108
    // degrees clockwise from there.
    painter.drawArc(ring, start, -int(m.arcSpan * 360 * 16));
    painter.restore();
}

void ProgressIndicator::setColorSource(ColorSource color)
{
    m_color = std::move(color);
    update();
}

QColor ProgressIndicator::color() const
{
    // An empty source falls back to the secondary text colour.
    return m_color ? m_color() : Palette::secondaryText();
}

bool ProgressIndicator::isSpinning() const
{
    return m_spin.state() == QAbstractAnimation::Running;
}

void ProgressIndicator::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const qreal phase = Animations::reducedMotion() ? 0.0 : m_spin.currentValue().toReal();
    paint(painter, QRectF(rect()), color(), phase);
}

void ProgressIndicator::showEvent(QShowEvent *event)
{
    if (!Animations::reducedMotion())
        m_spin.start();
    QWidget::showEvent(event);
}

void ProgressIndicator::hideEvent(QHideEvent *event)
{
    m_spin.stop();
    QWidget::hideEvent(event);
}
