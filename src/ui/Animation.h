#pragma once

#include <QEasingCurve>
#include <QObject>
#include <QPointer>
#include <QVariantAnimation>

#include <functional>

// Global motion switch. When motion is reduced, every running animation jumps
// to its end and new ones take effect at once; screenshots in tests rely on it.
namespace Animations {
// The app's own choice; once made, the desktop's preference no longer applies.
void setReducedMotion(bool reduced);
// The desktop's preference (its "enable animations" setting), used until the
// app makes its own choice.
void setDesktopReducedMotion(bool reduced);
[[nodiscard]] bool reducedMotion();
} // namespace Animations

// Timing of the two kinds of motion the controls use.
struct MotionCurve {
    int durationMs;
    QEasingCurve easing;

    // Hover feedback: 0.12 s ease-out.
    [[nodiscard]] static MotionCurve hover();
    // Selection, expansion and page changes: 0.18 s ease-in-out.
    [[nodiscard]] static MotionCurve selection();
};

// A number that moves towards a target over time and repaints its owner on
// every step. It holds no paint state: painting asks value(), which is the
// target when nothing runs.
class Animation : public QObject {
    Q_OBJECT

public:
    Animation(QWidget *owner, MotionCurve curve, qreal initial = 0);
    ~Animation() override;

    [[nodiscard]] qreal value() const { return m_value; }
    [[nodiscard]] qreal target() const { return m_target; }
    [[nodiscard]] bool isRunning() const;

    // Starts moving to `target`, from wherever the value is now.
    void setTarget(qreal target);
    // Sets value and target at once, stopping any motion.
    void jumpTo(qreal value);
    void finish() { jumpTo(m_target); }

    // What runs on every step; repainting the owner unless replaced.
    void setOnStep(std::function<void()> onStep) { m_onStep = std::move(onStep); }

private:
    void step();

    QPointer<QWidget> m_owner;
    std::function<void()> m_onStep;
    MotionCurve m_curve;
    QVariantAnimation m_animation;
    qreal m_value = 0;
    qreal m_target = 0;
};
