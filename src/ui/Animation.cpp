#include "ui/Animation.h"

#include <QSet>
#include <QWidget>

#include <optional>

namespace {
struct MotionState {
    std::optional<bool> appChoice;
    bool desktopReduced = false;
    QSet<Animation *> live;
};

MotionState &motion()
{
    static MotionState state;
    return state;
}

void finishAll()
{
    const auto live = motion().live;
    for (Animation *animation : live)
        animation->finish();
}

QEasingCurve cubicBezier(qreal x1, qreal y1, qreal x2, qreal y2)
{
    QEasingCurve curve(QEasingCurve::BezierSpline);
    curve.addCubicBezierSegment(QPointF(x1, y1), QPointF(x2, y2), QPointF(1, 1));
    return curve;
}
} // namespace

namespace Animations {
void setReducedMotion(bool reduced)
{
    motion().appChoice = reduced;
    if (reduced)
        finishAll();
}

void setDesktopReducedMotion(bool reduced)
{
    motion().desktopReduced = reduced;
    if (reducedMotion())
        finishAll();
}

bool reducedMotion()
{
    return motion().appChoice.value_or(motion().desktopReduced);
}
} // namespace Animations

MotionCurve MotionCurve::hover()
{
    return {120, cubicBezier(0, 0, 0.58, 1)};
}

MotionCurve MotionCurve::selection()
{
    return {180, cubicBezier(0.42, 0, 0.58, 1)};
}

Animation::Animation(QWidget *owner, MotionCurve curve, qreal initial)
    : QObject(owner)
    , m_owner(owner)
    , m_curve(std::move(curve))
    , m_value(initial)
    , m_target(initial)
{
    m_animation.setDuration(m_curve.durationMs);
    m_animation.setEasingCurve(m_curve.easing);
    connect(&m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        m_value = v.toReal();
        step();
    });
    motion().live.insert(this);
}

Animation::~Animation()
{
    motion().live.remove(this);
}

bool Animation::isRunning() const
{
    return m_animation.state() == QAbstractAnimation::Running;
}

void Animation::setTarget(qreal target)
{
    if (target == m_target && (isRunning() || m_value == target))
        return;
    m_target = target;
    if (Animations::reducedMotion() || !m_owner || !m_owner->isVisible()) {
        jumpTo(target);
        return;
    }
    m_animation.stop();
    m_animation.setStartValue(m_value);
    m_animation.setEndValue(target);
    m_animation.start();
}

void Animation::jumpTo(qreal value)
{
    m_animation.stop();
    m_target = value;
    m_value = value;
    step();
}

void Animation::step()
{
    if (!m_owner)
        return;
    if (m_onStep)
        m_onStep();
    else
        m_owner->update();
}
