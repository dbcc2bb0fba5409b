#pragma once

#include "ui/Animation.h"

#include <QList>
#include <QObject>
#include <QPointer>

class QScrollArea;
class QWidget;

// Brings a place of a scroll area's content to the middle of its view (as
// far as the content lets it), over a moment, or at once with reduced motion,
// and keeps it there while the content settles.
//
// A place measured once is not where it ends: a form that has just shown its
// messages is laid out on later turns of the event loop, one level of nested
// widgets a turn, the scroll range following last, and a part of it may grow
// over a moment more. Each change of the place's geometry, of the content's
// height or of the view aims again at where the place stands then, until the
// user takes over: scrolls the area, moves the keyboard off the control that
// was given it, or types or clicks in that control. Another reveal, or
// cancel(), ends it too.
class ScrollReveal : public QObject {
    Q_OBJECT

public:
    ScrollReveal(QScrollArea *area, MotionCurve curve);
    ~ScrollReveal() override;

    // Scrolls to `place` (a widget inside the area's content) and holds it
    // there while `holder` (the control inside it that has the keyboard, or
    // null) keeps the keyboard.
    void reveal(QWidget *place, QWidget *holder);
    // Ends the hold and stops any motion where it stands.
    void cancel();
    // Whether a reveal is still held, waiting for the content to settle.
    [[nodiscard]] bool isHolding() const { return !m_place.isNull(); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Where the bar must stand for the place to be in the middle, within
    // the range the bar has now.
    [[nodiscard]] int goal() const;
    void aim();
    void aimLater();
    void stopMotion();
    void watch(QWidget *widget);

    QPointer<QScrollArea> m_area;
    QPointer<QWidget> m_place;
    QPointer<QWidget> m_holder;
    QList<QPointer<QWidget>> m_watched;
    // Owned here; parented to the area, which it moves.
    QPointer<Animation> m_motion;
    bool m_aimPosted = false;
    // The motion is being put where the bar stands: its step there sets
    // nothing (the user's own scroll may be under way), and its arrival
    // there is no motion that ended.
    bool m_placingMotion = false;
};
