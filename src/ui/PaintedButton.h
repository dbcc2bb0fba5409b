#pragma once

#include "ui/Animation.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QPainterPath>

#include <optional>

// How far a scope's default button takes Return (and Enter).
enum class DefaultReach {
    // From a field, or with the keyboard on nothing that presses (the scope
    // itself, a label, a check box, which Space ticks): a focused button or
    // link takes Return itself, as it takes Space.
    notOnButtons,
    // Wherever the keyboard is in the scope, on a focused button or link too
    // (which still takes Space).
    everywhere,
};

// Names the button that Return (and Enter) presses in `scope`: a sheet's or
// an alert's default action, or a form's submit on a screen that fills its
// window (there Return also presses it while no control has the focus), as
// far as `reach` says. A text editor that types line breaks keeps its
// Return. While the default button is disabled or hidden, Return does
// nothing where it reaches. Null takes the default away again; the default
// goes with `scope`.
void setDefaultButton(QWidget *scope, QAbstractButton *button,
                      DefaultReach reach = DefaultReach::notOnButtons);
// The default button named for `widget` or the nearest of its ancestors in
// its window; null when there is none.
[[nodiscard]] QAbstractButton *defaultButton(const QWidget *widget);

// Whether keyboard focus that arrives for `reason` shows: it does when it came
// by Tab, Backtab or a shortcut, not when a click or the program moved it;
// none for focus a window or popup hands back, which keeps what it showed.
// Focus leaving for a reason with a value stops showing.
[[nodiscard]] std::optional<bool> focusShowsFor(Qt::FocusReason reason);

// Base of every custom-painted clickable control. It keeps the small set of
// interaction states in one place (hovered, pressed, keyboard focus,
// selected, enabled), handles mouse, keyboard, pointer shape and
// accessibility once, and animates hover feedback. Subclasses only paint.
//
// "Pressed" lasts as long as the press: dragging the pointer off the control
// keeps the pressed look until release (the click then does not happen).
class PaintedButton : public QAbstractButton {
    Q_OBJECT

public:
    explicit PaintedButton(QWidget *parent = nullptr);

    [[nodiscard]] bool isHovered() const { return m_hovered; }
    [[nodiscard]] bool isPressed() const;
    // Drawn as enabled: enabled, or out of use only while a page holding it
    // is inert (Motion::setInert), which keeps its look.
    [[nodiscard]] bool looksEnabled() const;
    // Enabled (or looking so) and hovered or pressed; a disabled control is
    // never active.
    [[nodiscard]] bool isActive() const { return looksEnabled() && (m_hovered || isPressed()); }
    // Enabled (or looking so) and hovered, eased over time (0 to 1);
    // painting reads this.
    [[nodiscard]] qreal hoverLevel() const;
    // Keyboard focus that should show: focus that arrived by Tab, Backtab or a
    // shortcut (and returns with its window), not focus a window hands its
    // first control on opening or that a program moves around.
    [[nodiscard]] bool hasVisibleFocus() const { return hasFocus() && m_focusVisible; }
    // Whether its focus shows as it holds its window's focus, also while
    // another window (an alert over it) has the keys.
    [[nodiscard]] bool focusShowsInWindow() const
    {
        return m_focusVisible && window()->focusWidget() == this;
    }

    [[nodiscard]] bool isSelected() const { return m_selected; }
    void setSelected(bool selected);

    // What assistive technology is told this control is.
    [[nodiscard]] virtual QAccessible::Role accessibleRole() const { return QAccessible::Button; }
    // The state read out after the name ("已展开"), empty for none.
    [[nodiscard]] virtual QString accessibleValue() const { return {}; }

signals:
    // Emitted after any of the states above changed.
    void interactionChanged();

protected:
    // The clickable area; a rounded shape for most controls.
    [[nodiscard]] virtual QPainterPath hitShape() const;
    // Keyboard focus that shows is drawn over what the control paints, as
    // the accent ring just inside this shape (the clickable area unless
    // the control says otherwise). A control that shows its focus in its
    // own way (an outline in the accent, an underline) says so, and gets
    // no ring from here.
    [[nodiscard]] virtual QPainterPath focusShape() const { return hitShape(); }
    [[nodiscard]] virtual bool showsFocusItself() const { return false; }
    // Called after any state change; repaints by default.
    virtual void stateChanged();
    // Selection changes; the selection animation lives in subclasses.
    virtual void selectionChanged() {}

    bool event(QEvent *event) override;
    bool hitButton(const QPoint &pos) const override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void changeEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void setHovered(bool hovered);
    void refresh();

    Animation m_hover;
    bool m_hovered = false;
    bool m_mouseHeld = false;
    bool m_selected = false;
    bool m_focusVisible = false;
};
