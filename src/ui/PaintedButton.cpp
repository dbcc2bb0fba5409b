#include "ui/PaintedButton.h"

#include "ui/AnimationEffects.h"
#include "ui/InteractiveSurface.h"
#include "ui/PaintedSurfaces.h"
#include "ui/Palette.h"

#include <QAccessibleWidget>
#include <QKeyEvent>
#include <QList>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QShortcut>

#include <utility>

namespace {
// Tells assistive technology the control's role, name, selection and press
// action. Names come from the accessible name, else the button's text.
class PaintedButtonAccessible : public QAccessibleWidget {
public:
    explicit PaintedButtonAccessible(PaintedButton *button)
        : QAccessibleWidget(button, button->accessibleRole())
    {
    }

    PaintedButton *button() const { return static_cast<PaintedButton *>(widget()); }

    QAccessible::Role role() const override { return button()->accessibleRole(); }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name) {
            const QString name = button()->accessibleName();
            return name.isEmpty() ? button()->text() : name;
        }
        if (t == QAccessible::Value)
            return button()->accessibleValue();
        return QAccessibleWidget::text(t);
    }

    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.focusable = button()->focusPolicy() != Qt::NoFocus;
        s.pressed = button()->isPressed();
        if (button()->isSelected()) {
            s.selectable = true;
            s.selected = true;
        }
        if (button()->isCheckable()) {
            s.checkable = true;
            s.checked = button()->isChecked();
        }
        return s;
    }

    QStringList actionNames() const override
    {
        if (!button()->isEnabled())
            return {};
        return {pressAction()};
    }

    void doAction(const QString &name) override
    {
        if (name == pressAction() && button()->isEnabled())
            button()->click();
    }
};

// The Return and Enter keys of a dialog, or of a screen that fills its
// window, bound to its default button. Owned by that widget; found again
// among its children.
class DefaultButtonKeys : public QObject {
public:
    DefaultButtonKeys(QWidget *scope, QAbstractButton *button, DefaultReach reach)
        : QObject(scope)
        , m_button(button)
        , m_reach(reach)
    {
        for (const auto key : {Qt::Key_Return, Qt::Key_Enter}) {
            auto *shortcut = new QShortcut(QKeySequence(key), scope);
            shortcut->setContext(Qt::WindowShortcut);
            connect(shortcut, &QShortcut::activated, this, &DefaultButtonKeys::press);
            m_shortcuts.append(shortcut);
        }
    }

    ~DefaultButtonKeys() override
    {
        for (const QPointer<QShortcut> &shortcut : std::as_const(m_shortcuts))
            delete shortcut.data();
    }

    [[nodiscard]] QAbstractButton *button() const { return m_button; }
    void setButton(QAbstractButton *button) { m_button = button; }
    [[nodiscard]] DefaultReach reach() const { return m_reach; }
    void setReach(DefaultReach reach) { m_reach = reach; }

    static DefaultButtonKeys *of(const QWidget *scope)
    {
        if (!scope)
            return nullptr;
        for (QObject *child : scope->children()) {
            if (auto *keys = dynamic_cast<DefaultButtonKeys *>(child))
                return keys;
        }
        return nullptr;
    }

    // The keys of `widget` or of its nearest ancestor that has them, never
    // beyond its window: a sheet over a form has Return of its own.
    static DefaultButtonKeys *nearest(const QWidget *widget)
    {
        for (const QWidget *w = widget; w; w = w->isWindow() ? nullptr : w->parentWidget()) {
            if (DefaultButtonKeys *keys = of(w))
                return keys;
        }
        return nullptr;
    }

private:
    void press()
    {
        if (m_button && m_button->isEnabled() && m_button->isVisible())
            m_button->click();
    }

    QPointer<QAbstractButton> m_button;
    DefaultReach m_reach;
    QList<QPointer<QShortcut>> m_shortcuts;
};

// Whether Return on `button`, focused, is its scope's default action rather
// than its own.
bool returnIsTheDefaults(const QWidget *button)
{
    const DefaultButtonKeys *keys = DefaultButtonKeys::nearest(button);
    return keys && keys->reach() == DefaultReach::everywhere;
}

bool isPlainReturn(const QKeyEvent *key)
{
    return (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
           (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

QAccessibleInterface *paintedButtonFactory(const QString &className, QObject *object)
{
    if (className == QLatin1String("PaintedButton") && object && object->isWidgetType())
        return new PaintedButtonAccessible(static_cast<PaintedButton *>(object));
    return nullptr;
}
} // namespace

void setDefaultButton(QWidget *scope, QAbstractButton *button, DefaultReach reach)
{
    if (!scope)
        return;
    DefaultButtonKeys *keys = DefaultButtonKeys::of(scope);
    if (!button) {
        delete keys;
        return;
    }
    if (keys) {
        keys->setButton(button);
        keys->setReach(reach);
    } else {
        new DefaultButtonKeys(scope, button, reach);
    }
}

QAbstractButton *defaultButton(const QWidget *widget)
{
    const DefaultButtonKeys *keys = DefaultButtonKeys::nearest(widget);
    return keys ? keys->button() : nullptr;
}

PaintedButton::PaintedButton(QWidget *parent)
    : QAbstractButton(parent)
    , m_hover(this, MotionCurve::hover())
{
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(paintedButtonFactory);
        return true;
    }();
    Q_UNUSED(factoryInstalled);

    m_hover.setOnStep([this] { stateChanged(); });

    setAttribute(Qt::WA_Hover);
    // Like the desktop's own buttons: reachable by Tab, not focused by a click.
    setFocusPolicy(Qt::TabFocus);
    setCursor(Qt::PointingHandCursor);
}

bool PaintedButton::isPressed() const
{
    return isDown() || m_mouseHeld;
}

bool PaintedButton::looksEnabled() const
{
    return Motion::looksEnabled(this);
}

qreal PaintedButton::hoverLevel() const
{
    return looksEnabled() ? m_hover.value() : 0.0;
}

void PaintedButton::setSelected(bool selected)
{
    if (m_selected == selected)
        return;
    m_selected = selected;
    selectionChanged();
    refresh();
    QAccessible::State changed;
    changed.selected = true;
    QAccessibleStateChangeEvent event(this, changed);
    QAccessible::updateAccessibility(&event);
}

QPainterPath PaintedButton::hitShape() const
{
    QPainterPath path;
    path.addRect(rect());
    return path;
}

void PaintedButton::stateChanged()
{
    update();
}

void PaintedButton::refresh()
{
    stateChanged();
    emit interactionChanged();
}

bool PaintedButton::hitButton(const QPoint &pos) const
{
    return hitShape().contains(QPointF(pos) + QPointF(0.5, 0.5));
}

void PaintedButton::setHovered(bool hovered)
{
    if (m_hovered == hovered)
        return;
    m_hovered = hovered;
    m_hover.setTarget(hovered && isEnabled() ? 1.0 : 0.0);
    refresh();
}

void PaintedButton::enterEvent(QEnterEvent *event)
{
    setHovered(true);
    QAbstractButton::enterEvent(event);
}

void PaintedButton::leaveEvent(QEvent *event)
{
    setHovered(false);
    QAbstractButton::leaveEvent(event);
}

void PaintedButton::mousePressEvent(QMouseEvent *event)
{
    QAbstractButton::mousePressEvent(event);
    if (event->button() == Qt::LeftButton && isEnabled() &&
        hitButton(event->position().toPoint())) {
        m_mouseHeld = true;
        refresh();
    }
}

void PaintedButton::mouseMoveEvent(QMouseEvent *event)
{
    // While a press lasts the window sends no leave or enter events, yet the
    // hover look must follow the pointer off the control and back.
    if (m_mouseHeld)
        setHovered(rect().contains(event->position().toPoint()));
    QAbstractButton::mouseMoveEvent(event);
}

void PaintedButton::mouseReleaseEvent(QMouseEvent *event)
{
    const bool wasHeld = m_mouseHeld && event->button() == Qt::LeftButton;
    if (wasHeld)
        m_mouseHeld = false;
    QAbstractButton::mouseReleaseEvent(event);
    if (wasHeld)
        refresh();
}

bool PaintedButton::event(QEvent *event)
{
    // Return on a focused button or link presses it, before a window-wide
    // Return (a form's submit, a dialog's default) takes the key; only a
    // default that reaches everywhere keeps it. A check box leaves Return to
    // the window: Space ticks it.
    if (event->type() == QEvent::ShortcutOverride && !isCheckable() && isEnabled() &&
        isPlainReturn(static_cast<QKeyEvent *>(event)) && !returnIsTheDefaults(this)) {
        event->accept();
        return true;
    }
    const bool handled = QAbstractButton::event(event);
    // After the control's own painting, so no control Tab reaches paints
    // itself without the ring.
    if (event->type() == QEvent::Paint && hasVisibleFocus() && !showsFocusItself()) {
        const QPainterPath shape = focusShape();
        const qreal width = InteractiveSurface::metrics().focusBorderWidth;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setClipPath(shape);
        painter.strokePath(shape, QPen(Palette::accent(), 2 * width));
    }
    return handled;
}

void PaintedButton::keyPressEvent(QKeyEvent *event)
{
    // Return and Enter activate the focused control as Space does, unless
    // its scope keeps them for its default button.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        if (returnIsTheDefaults(this) || !isEnabled()) {
            event->ignore();
            return;
        }
        if (!event->isAutoRepeat())
            click();
        event->accept();
        return;
    }
    QAbstractButton::keyPressEvent(event);
    refresh();
}

void PaintedButton::keyReleaseEvent(QKeyEvent *event)
{
    QAbstractButton::keyReleaseEvent(event);
    refresh();
}

std::optional<bool> focusShowsFor(Qt::FocusReason reason)
{
    switch (reason) {
    case Qt::TabFocusReason:
    case Qt::BacktabFocusReason:
    case Qt::ShortcutFocusReason:
        return true;
    case Qt::ActiveWindowFocusReason:
    case Qt::PopupFocusReason:
        return std::nullopt;
    default:
        return false;
    }
}

void PaintedButton::focusInEvent(QFocusEvent *event)
{
    m_focusVisible = focusShowsFor(event->reason()).value_or(m_focusVisible);
    QAbstractButton::focusInEvent(event);
    refresh();
}

void PaintedButton::focusOutEvent(QFocusEvent *event)
{
    if (focusShowsFor(event->reason()))
        m_focusVisible = false;
    QAbstractButton::focusOutEvent(event);
    m_mouseHeld = false;
    refresh();
}

void PaintedButton::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::EnabledChange) {
        if (isEnabled()) {
            setCursor(Qt::PointingHandCursor);
            m_hover.setTarget(m_hovered ? 1.0 : 0.0);
        } else {
            setCursor(Qt::ArrowCursor);
            m_mouseHeld = false;
            // A disabled control shows no hover; it starts from rest when
            // enabled again. One on an inert page keeps its look: the hover
            // eases out as the pointer leaves.
            if (looksEnabled())
                m_hover.setTarget(0.0);
            else
                m_hover.jumpTo(0.0);
        }
        refresh();
    }
    QAbstractButton::changeEvent(event);
}

void PaintedButton::showEvent(QShowEvent *event)
{
    QAbstractButton::showEvent(event);
    // Its window delivers the pointer again once controls move under it at
    // rest, so that the hover follows.
    RestingPointer::watch(this);
}

void PaintedButton::hideEvent(QHideEvent *event)
{
    m_mouseHeld = false;
    m_hovered = false;
    m_hover.jumpTo(0.0);
    QAbstractButton::hideEvent(event);
}
