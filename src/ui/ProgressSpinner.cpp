/*
 * Draws a ring whose lit arc turns. A looping animation from 0 to 360 degrees per turn repaints at
 * each step, and paintEvent draws a translucent full ring under a round-capped arc that starts at
 * the current angle. The animation runs between show and hide unless motion is reduced. An
 * accessibility factory, installed once, gives each ProgressSpinner a progress-bar interface whose
 * state is always busy.
 */
#include "ui/ProgressSpinner.h"

#include "ui/Animation.h"
#include "ui/Palette.h"

#include <QAccessibleWidget>
#include <QPainter>

namespace {
class SpinnerAccessible : public QAccessibleWidget {
public:
    explicit SpinnerAccessible(QWidget *widget)
        : QAccessibleWidget(widget, QAccessible::ProgressBar)
    {
    }

    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.busy = true;
        return s;
    }
};

// Only a widget with the exact class name ProgressSpinner is matched; anything else gets null and
// is left to other factories.
QAccessibleInterface *spinnerFactory(const QString &className, QObject *object)
{
    if (className == QLatin1String("ProgressSpinner") && object && object->isWidgetType())
        return new SpinnerAccessible(static_cast<QWidget *>(object));
    return nullptr;
}
} // namespace

ProgressSpinner::ProgressSpinner(Size size, QWidget *parent)
    : QWidget(parent)
    , m_side(size == Size::mini    ? metrics().miniSize
             : size == Size::small ? metrics().smallSize
                                   : metrics().regularSize)
{
    // A function-local static runs its initialiser once, so the first spinner installs the factory
    // and later ones do not.
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(spinnerFactory);
        return true;
    }();
    Q_UNUSED(factoryInstalled);

    // The side is fixed at 12, 16 or 28 px by size, so layouts never stretch the ring.
    setFixedSize(m_side, m_side);
    m_turn.setStartValue(0.0);
    m_turn.setEndValue(360.0);
    m_turn.setDuration(metrics().turnMs);
    m_turn.setLoopCount(-1);
    connect(&m_turn, &QVariantAnimation::valueChanged, this, [this] { update(); });
}

const ProgressSpinnerMetrics &ProgressSpinner::metrics()
{
    static const ProgressSpinnerMetrics m;
    return m;
}

QSize ProgressSpinner::sizeHint() const
{
    return {m_side, m_side};
}

void ProgressSpinner::setColorSource(std::function<QColor()> color)
{
    m_color = std::move(color);
    update();
}

void ProgressSpinner::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!Animations::reducedMotion())
        m_turn.start();
}

void ProgressSpinner::hideEvent(QHideEvent *event)
{
    m_turn.stop();
    QWidget::hideEvent(event);
}

void ProgressSpinner::paintEvent(QPaintEvent *)
{
    const ProgressSpinnerMetrics &m = metrics();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // For the regular 28 px side the stroke is 3.36 px. Insetting the ring by half the stroke
    // keeps the stroke inside the widget.
    const qreal stroke = m_side * m.strokeShare;
    const QRectF ring = QRectF(rect()).adjusted(stroke / 2, stroke / 2, -stroke / 2, -stroke / 2);
    const QColor ink = m_color ? m_color() : Palette::secondaryText();
    painter.setPen(QPen(Palette::withOpacity(ink, m.trackOpacity), stroke));
    painter.drawEllipse(ring);
    QPen lit(ink, stroke);
    lit.setCapStyle(Qt::RoundCap);
    painter.setPen(lit);
    // Motion reduced while it turns: it stands still from now on.
    if (Animations::reducedMotion() && m_turn.state() == QAbstractAnimation::Running)
        m_turn.stop();
    // When the animation is stopped or never started, the arc starts at the top. At angle 90 it
    // starts at three o'clock and sweeps 270 degrees clockwise, which is -4320 sixteenths.
    const qreal angle =
        m_turn.state() == QAbstractAnimation::Running ? m_turn.currentValue().toReal() : 0.0;
    // Qt counts angles counter-clockwise in sixteenths of a degree; the ring
    // turns clockwise.
    painter.drawArc(ring, int((90 - angle) * 16), -m.arcSpan * 16);
}
