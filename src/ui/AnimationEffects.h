#pragma once

#include "ui/Animation.h"

#include <QGraphicsEffect>
#include <QList>
#include <QPixmap>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

// Transitions of whole widgets, built on Animation. Every one changes the
// widget's logical state (shown, hidden, text) at once; only what is painted
// moves, so input, focus and accessibility never wait for it. With reduced
// motion, or when the widget is not on screen, nothing moves at all.

// Where a widget slides in from (and out to) while it fades.
enum class MotionEdge { none, leading, top, bottom };

// Paints its widget at an opacity and shifted by an offset.
class MotionEffect : public QGraphicsEffect {
    Q_OBJECT

public:
    explicit MotionEffect(QObject *parent = nullptr);

    [[nodiscard]] qreal opacity() const { return m_opacity; }
    [[nodiscard]] QPointF shift() const { return m_shift; }
    void setLook(qreal opacity, QPointF shift);

protected:
    void draw(QPainter *painter) override;
    [[nodiscard]] QRectF boundingRectFor(const QRectF &rect) const override;

private:
    qreal m_opacity = 1;
    QPointF m_shift;
};

// A picture of a widget as it last looked, left in its place while it fades
// (and slides) away. It takes no input or focus and leaves itself once gone.
class MotionGhost : public QWidget {
    Q_OBJECT

public:
    MotionGhost(QWidget *of, MotionCurve curve, MotionEdge edge);
    // Left in `host`, an ancestor of `of` that outlives it, over the place
    // `of` had.
    MotionGhost(QWidget *of, QWidget *host, MotionCurve curve, MotionEdge edge);

    [[nodiscard]] qreal opacity() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QPixmap m_picture;
    QPointF m_travel;
    Animation *m_fade;
};

namespace Motion {
// Shows or hides `widget` at once; its look enters by fading in (sliding from
// `edge`) or leaves as a fading picture.
void setVisible(QWidget *widget, bool visible, MotionCurve curve,
                MotionEdge edge = MotionEdge::none);
// Fades a widget that has just been shown or inserted in.
void fadeIn(QWidget *widget, MotionCurve curve, MotionEdge edge = MotionEdge::none);
// Leaves a fading picture of `widget` where it is; call before hiding or
// deleting it.
void fadeOut(QWidget *widget, MotionCurve curve, MotionEdge edge = MotionEdge::none);
// Runs `change` at once; the old look fades out over the new one fading in.
void crossFade(QWidget *widget, MotionCurve curve, const std::function<void()> &change);
// Sets a label's text, the old text fading out as the new fades in.
template <typename Label> void setText(Label *label, const QString &text, MotionCurve curve)
{
    if (label->text() == text)
        return;
    crossFade(label, std::move(curve), [label, &text] { label->setText(text); });
}
// The opacity a widget is painted at now (1 when nothing moves).
[[nodiscard]] qreal opacity(const QWidget *widget);

// Takes a page out of use (input, focus, assistive technology) while it
// moves away or waits hidden under another, or puts it back: it is disabled
// meanwhile, yet everything on it keeps the look it had, since a page in
// motion looks as it did at rest.
void setInert(QWidget *page, bool inert);
// Whether a control is drawn as enabled: it is enabled, or out of use only
// because a page holding it is inert.
[[nodiscard]] bool looksEnabled(const QWidget *widget);
} // namespace Motion

// Keeps the old widgets of a screen that rebuilds them as they are while the
// new ones are built, so that parts keyed on a state (MotionKey) can fade
// from their old look; deletes them when it goes out of scope. Used in place
// of deleting the old widgets at the start of a rebuild.
class MotionHandover {
public:
    explicit MotionHandover(QWidget *old);
    ~MotionHandover();
    Q_DISABLE_COPY_MOVE(MotionHandover)

private:
    QPointer<QWidget> m_old;
};

// The widgets that show a keyed state in a screen's last build. When a new
// build shows another state, the old widgets leave as fading pictures (kept
// alive by a MotionHandover) and the new ones fade in over them.
class MotionLook {
public:
    // A widget of the new build that shows the keyed state; it fades in
    // when the state has just changed.
    void show(QWidget *widget);

protected:
    void begin(bool switched, const MotionCurve &curve);

private:
    QList<QPointer<QWidget>> m_shown;
    std::optional<MotionCurve> m_switching;
};

// The state a transition is keyed on, for screens that rebuild their
// widgets: build() starts a build showing a state and tells whether it
// differs from the last build's (never on the first).
template <typename T> class MotionKey : public MotionLook {
public:
    bool build(const T &state, const MotionCurve &curve = MotionCurve::selection())
    {
        const bool differs = m_last && !(*m_last == state);
        m_last = state;
        begin(differs, curve);
        return differs;
    }
    // A state that one widget shows: the old widget's look fades out over
    // the new one's fading in.
    void crossFade(const T &state, QWidget *widget,
                   const MotionCurve &curve = MotionCurve::selection())
    {
        build(state, curve);
        show(widget);
    }

private:
    std::optional<T> m_last;
};
