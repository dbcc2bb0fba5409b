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

// Whether a widget is on screen or about to be: shown, or just added to a
// shown layout that shows it on the next turn of the event loop.
[[nodiscard]] bool entersScreen(const QWidget *widget);

// Test clock: while manual, running animations move only when the clock is
// advanced, never with real time.
void setManualClock(bool manual);
void advanceClock(int ms);
} // namespace Animations

// Timing of the two kinds of motion the controls use.
struct MotionCurve {
    int durationMs;
    QEasingCurve easing;

    // Hover feedback: 0.12 s ease-out.
    [[nodiscard]] static MotionCurve hover();
    // Selection, expansion and page changes: 0.18 s ease-in-out.
    [[nodiscard]] static MotionCurve selection();

    [[nodiscard]] static MotionCurve easeInOut(int durationMs);
    [[nodiscard]] static MotionCurve easeOut(int durationMs);
    [[nodiscard]] static MotionCurve easeIn(int durationMs);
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
    // What runs once the value has arrived at its target by moving there.
    void setOnFinished(std::function<void()> onFinished) { m_onFinished = std::move(onFinished); }

    // Also moves for an owner its layout has yet to show (a widget made
    // anew in place of another); otherwise a hidden owner jumps.
    void setMovesBeforeShown(bool moves) { m_movesBeforeShown = moves; }

    // Moves a motion driven by the test clock on by `ms`.
    void advance(int ms);

private:
    void step();
    void arrive();

    QPointer<QWidget> m_owner;
    std::function<void()> m_onStep;
    std::function<void()> m_onFinished;
    MotionCurve m_curve;
    QVariantAnimation m_animation;
    qreal m_value = 0;
    qreal m_target = 0;
    // Under the test clock: where the motion started and how far it is.
    qreal m_from = 0;
    int m_elapsedMs = 0;
    bool m_manualRunning = false;
    bool m_movesBeforeShown = false;
};
