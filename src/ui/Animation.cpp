/*
 * Holds the shared motion state and the Animation class that moves a value toward a target. Each
 * Animation sits in a global live set for its whole life, so the reduced-motion switches and the
 * test clock can finish or step every one. Under real time a QVariantAnimation sets the value.
 * Under the manual clock, advance() computes it from m_from and m_elapsedMs. Each step repaints
 * the owner or runs onStep, and arrive runs onFinished.
 */
#include "ui/Animation.h"

#include <QSet>
#include <QWidget>

#include <optional>

namespace {
struct MotionState {
    std::optional<bool> appChoice;
    bool desktopReduced = false;
    bool manualClock = false;
    QSet<Animation *> live;
};

MotionState &motion()
{
    static MotionState state;
    return state;
}

void finishAll()
{
    // A copy is iterated because finish runs callbacks that may create or destroy animations,
    // changing the live set.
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
    // Only turning motion off needs anything finished.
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
    // Once the app has chosen, its choice wins over the desktop's.
    return motion().appChoice.value_or(motion().desktopReduced);
}

bool entersScreen(const QWidget *widget)
{
    // The first visible widget on the way up means the widget is on screen or about to be. A child
    // just added to a shown parent counts, because it was never hidden explicitly and is not a
    // window.
    for (const QWidget *w = widget; w; w = w->parentWidget()) {
        if (w->isVisible())
            return true;
        // Hidden on purpose, or a window not shown.
        if ((w->isHidden() && w->testAttribute(Qt::WA_WState_ExplicitShowHide)) || w->isWindow())
            return false;
    }
    return false;
}

void setManualClock(bool manual)
{
    if (manual == motion().manualClock)
        return;
    // Running animations finish before the clock changes, so none is left driven by the other
    // clock.
    finishAll();
    motion().manualClock = manual;
}

void advanceClock(int ms)
{
    const auto live = motion().live;
    for (Animation *animation : live) {
        // An earlier step may have deleted it (a leaving picture, say).
        if (motion().live.contains(animation))
            animation->advance(ms);
    }
}
} // namespace Animations

MotionCurve MotionCurve::hover()
{
    return easeOut(120);
}

MotionCurve MotionCurve::selection()
{
    return easeInOut(180);
}

MotionCurve MotionCurve::easeInOut(int durationMs)
{
    return {durationMs, cubicBezier(0.42, 0, 0.58, 1)};
}

MotionCurve MotionCurve::easeOut(int durationMs)
{
    return {durationMs, cubicBezier(0, 0, 0.58, 1)};
}

MotionCurve MotionCurve::easeIn(int durationMs)
{
    return {durationMs, cubicBezier(0.42, 0, 1, 1)};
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
    connect(&m_animation, &QAbstractAnimation::finished, this, &Animation::arrive);
    motion().live.insert(this);
}

Animation::~Animation()
{
    motion().live.remove(this);
}

bool Animation::isRunning() const
{
    return m_manualRunning || m_animation.state() == QAbstractAnimation::Running;
}

void Animation::setTarget(qreal target)
{
    // Returns early when already heading to `target`, or already resting there.
    if (target == m_target && (isRunning() || m_value == target))
        return;
    m_target = target;
    const bool shown =
        m_owner && (m_movesBeforeShown ? Animations::entersScreen(m_owner) : m_owner->isVisible());
    if (Animations::reducedMotion() || !shown) {
        jumpTo(target);
        return;
    }
    m_animation.stop();
    if (motion().manualClock) {
        // Under the manual clock the QVariantAnimation stays stopped; advance() moves the value
        // from here.
        m_from = m_value;
        m_elapsedMs = 0;
        m_manualRunning = true;
        return;
    }
    m_animation.setStartValue(m_value);
    m_animation.setEndValue(target);
    m_animation.start();
}

void Animation::jumpTo(qreal value)
{
    m_animation.stop();
    m_manualRunning = false;
    m_target = value;
    m_value = value;
    step();
    // step then arrive, so a jump repaints and runs onFinished just as the end of a motion does.
    arrive();
}

void Animation::advance(int ms)
{
    if (!m_manualRunning)
        return;
    m_elapsedMs += ms;
    // A duration of 0 or less finishes in one advance. For example, a 180 ms curve advanced by 60
    // three times goes through progress 1/3, 2/3, 1.
    const qreal progress =
        m_curve.durationMs <= 0 ? 1.0 : qMin(1.0, qreal(m_elapsedMs) / m_curve.durationMs);
    m_value = m_from + (m_target - m_from) * m_curve.easing.valueForProgress(progress);
    if (progress >= 1.0) {
        // At the end the value snaps to the target exactly, whatever the easing evaluates to.
        m_value = m_target;
        m_manualRunning = false;
    }
    step();
    if (!m_manualRunning)
        arrive();
}

void Animation::arrive()
{
    if (m_onFinished)
        m_onFinished();
}

void Animation::step()
{
    // Once the owner is destroyed, steps run neither onStep nor update.
    if (!m_owner)
        return;
    if (m_onStep)
        m_onStep();
    else
        m_owner->update();
}
