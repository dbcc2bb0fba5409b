#include "ui/DisabledFocus.h"

#include "ui/KeptFocus.h"
#include "ui/ModalFocus.h"
#include "ui/ReadingOrder.h"

#include <QApplication>
#include <QEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QPointer>
#include <QWidget>

namespace {

// Whether the focus of `window` rests on nothing that acts on a key while
// `control` waits: on nothing, on the window, or parked on a part of the
// screen that takes no focus of its own.
bool restsFor(const QWidget *window, const QWidget *control)
{
    const QWidget *now = window->focusWidget();
    return !now || now == window || now == control || now->focusPolicy() == Qt::NoFocus ||
           now->isAncestorOf(control);
}

bool isReturn(const QKeyEvent *key)
{
    return key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
}

class DisabledFocusWatcher : public QObject {
public:
    static DisabledFocusWatcher &instance()
    {
        static DisabledFocusWatcher *const watcher = [] {
            auto *made = new DisabledFocusWatcher(QCoreApplication::instance());
            QCoreApplication::instance()->installEventFilter(made);
            return made;
        }();
        return *watcher;
    }

    void waitFor(QWidget *control, bool shows)
    {
        m_control = control;
        m_window = control->window();
        m_shows = shows;
        if (control->isEnabled()) {
            deliver();
            return;
        }
        // Disabled by itself (not with its part): it takes the focus now,
        // as one disabled while holding it keeps it, so that assistive
        // technology tells where the keyboard is. Qt gives the focus to an
        // enabled control only: enabled for that moment, it is disabled
        // again under the keyboard.
        QWidget *parent = control->parentWidget();
        if (!parent || !parent->isEnabled() || !restsFor(m_window, control))
            return;
        QPointer<QWidget> held = control;
        forget();
        control->setEnabled(true);
        giveFocus(control, shows);
        if (held)
            held->setEnabled(false);
        if (held && held->window()->focusWidget() != held) {
            m_control = held;
            m_window = held->window();
            m_shows = shows;
        }
    }

    [[nodiscard]] QWidget *awaited(const QWidget *window) const
    {
        if (!m_control || m_window != window || !m_control->isVisible() ||
            !restsFor(window, m_control))
            return nullptr;
        return m_control;
    }

    [[nodiscard]] bool awaitedShows() const { return m_shows; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::ShortcutOverride:
            // Return on a control disabled under the keyboard is no window
            // default's: the control is busy, and the key does nothing.
            if (auto *w = qobject_cast<QWidget *>(watched);
                w && !w->isEnabled() && w == w->window()->focusWidget() &&
                isReturn(static_cast<QKeyEvent *>(event))) {
                event->accept();
                return true;
            }
            break;
        case QEvent::KeyPress:
            return tabPressed(watched, event);
        case QEvent::FocusIn:
            // The keyboard moved to a control of the window: the user (or
            // the screen) chose it over the one waited for.
            if (auto *w = qobject_cast<QWidget *>(watched); w && m_control && w != m_control &&
                                                            w->window() == m_window &&
                                                            !restsFor(m_window, m_control))
                forget();
            break;
        case QEvent::FocusAboutToChange:
            // Told while the control still holds the focus: how its ring
            // shows is read here, before it hears of the loss.
            if (auto *w = qobject_cast<QWidget *>(watched); w && w->hasFocus()) {
                m_leaving = w;
                m_leavingShows = ModalFocus::focusShows(w);
            }
            break;
        case QEvent::FocusOut:
            focusTakenAway(watched, static_cast<QFocusEvent *>(event));
            break;
        case QEvent::EnabledChange:
            if (watched == m_control && m_control->isEnabled())
                deliver();
            break;
        default:
            break;
        }
        return false;
    }

private:
    explicit DisabledFocusWatcher(QObject *parent)
        : QObject(parent)
    {
    }

    // A disabled control hears no key, and Qt passes Tab on from the
    // focus chain as it stands: from a control kept disabled, or from the
    // place of one waited for, the reading order goes on from there.
    bool tabPressed(QObject *watched, QEvent *event)
    {
        bool next = true;
        if (!isTabKeyPress(event, &next))
            return false;
        auto *receiver = qobject_cast<QWidget *>(watched);
        if (!receiver)
            return false;
        QWidget *window = receiver->window();
        QWidget *focused = window->focusWidget();
        // Only as the key first arrives: an ignored key climbs to the
        // parents, each of which passes here again.
        if (receiver != (focused ? focused : window))
            return false;
        QWidget *from = nullptr;
        if (focused && !focused->isEnabled() && focused->isVisible())
            from = focused;
        else if (QWidget *waiting = awaited(window))
            from = waiting;
        if (!from)
            return false;
        QWidget *target = adjacentTabStop(window, from, next);
        if (!target || target == from)
            return true;
        forget();
        target->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
        scrollIntoView(target, window);
        return true;
    }

    // The focus cleared off a control as what holds it was disabled: it
    // takes it back once enabled.
    void focusTakenAway(QObject *watched, const QFocusEvent *event)
    {
        auto *w = qobject_cast<QWidget *>(watched);
        if (!w || w->isWindow() || w->isEnabled() || !w->isVisible() ||
            event->reason() != Qt::OtherFocusReason)
            return;
        QWidget *window = w->window();
        if (QWidget *now = window->focusWidget(); now && now != w && !restsFor(window, w))
            return;
        m_control = w;
        m_window = window;
        m_shows = w == m_leaving ? m_leavingShows : ModalFocus::focusShows(w);
    }

    void deliver()
    {
        QPointer<QWidget> control = m_control;
        if (!control || !control->isEnabled() || !control->isVisible())
            return;
        const bool rests = restsFor(m_window, control);
        const bool shows = m_shows;
        forget();
        if (rests && control->window()->focusWidget() != control)
            giveFocus(control, shows);
    }

    void forget()
    {
        m_control = nullptr;
        m_window = nullptr;
    }

    QPointer<QWidget> m_control;
    QPointer<QWidget> m_window;
    bool m_shows = false;
    // The control about to lose the focus, and whether its ring showed.
    QPointer<QWidget> m_leaving;
    bool m_leavingShows = false;
};

} // namespace

namespace DisabledFocus {

void watch()
{
    DisabledFocusWatcher::instance();
}

bool keeps(const QWidget *asked)
{
    if (!asked)
        return false;
    watch();
    QWidget *focused = asked->window()->focusWidget();
    return focused && !focused->isEnabled() && focused->isVisible() &&
           (focused == asked || asked->isAncestorOf(focused));
}

void waitFor(QWidget *control, bool ringShows)
{
    if (control && control->isVisible())
        DisabledFocusWatcher::instance().waitFor(control, ringShows);
}

void setPartEnabled(QWidget *part, bool enabled)
{
    if (!part)
        return;
    QWidget *held = enabled ? nullptr : part->window()->focusWidget();
    if (held && held != part && !part->isAncestorOf(held))
        held = nullptr;
    const bool shows = held && ModalFocus::focusShows(held);
    part->setEnabled(enabled);
    if (held && !held->isEnabled() && held->window()->focusWidget() != held)
        waitFor(held, shows);
}

QWidget *awaited(const QWidget *window)
{
    return window ? DisabledFocusWatcher::instance().awaited(window) : nullptr;
}

bool awaitedShows()
{
    return DisabledFocusWatcher::instance().awaitedShows();
}

} // namespace DisabledFocus
