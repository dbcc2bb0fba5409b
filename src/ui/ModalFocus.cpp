#include "ui/ModalFocus.h"
#include "ui/DisabledFocus.h"

#include "ui/KeptFocus.h"
#include "ui/PaintedButton.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QFocusEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace {

// True when `window` waits on the modal dialog `modal`: an application-modal
// one blocks every window, a window-modal one its parent's windows.
bool blockedBy(const QWidget *window, const QWidget *modal)
{
    if (!modal || window == modal)
        return false;
    if (modal->windowModality() == Qt::ApplicationModal)
        return true;
    for (const QWidget *w = modal->parentWidget(); w; w = w->parentWidget()) {
        if (w->window() == window)
            return true;
    }
    return false;
}

class ModalFocusWatcher : public QObject {
public:
    static ModalFocusWatcher &instance()
    {
        static ModalFocusWatcher *const watcher = [] {
            auto *made = new ModalFocusWatcher(QCoreApplication::instance());
            QCoreApplication::instance()->installEventFilter(made);
            return made;
        }();
        return *watcher;
    }

    [[nodiscard]] bool byKeyboard() const { return m_byKeyboard; }
    [[nodiscard]] Qt::FocusReason focusReason() const { return m_focusReason; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::KeyPress:
        // A key taken as a shortcut (Escape on a sheet's cancel button)
        // arrives as no key press.
        case QEvent::ShortcutOverride:
        case QEvent::Shortcut:
            m_byKeyboard = true;
            break;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            m_byKeyboard = false;
            break;
        case QEvent::FocusIn:
            m_focusReason = static_cast<QFocusEvent *>(event)->reason();
            break;
        case QEvent::Hide:
            // Closed, not minimised with its window.
            if (auto *dialog = qobject_cast<QDialog *>(watched);
                dialog && !event->spontaneous() && dialog->isWindow() &&
                dialog->windowModality() != Qt::NonModal)
                closed(dialog);
            break;
        case QEvent::WindowActivate:
            if (auto *window = qobject_cast<QWidget *>(watched); window && window->isWindow())
                activated(window);
            break;
        default:
            break;
        }
        return false;
    }

private:
    explicit ModalFocusWatcher(QObject *parent)
        : QObject(parent)
    {
    }

    void closed(QDialog *dialog)
    {
        QWidget *parent = dialog->parentWidget();
        m_returnTo = parent ? parent->window() : nullptr;
        m_returnShows = m_byKeyboard;
        // A window already active hears of no activation: the focus it
        // hands back is settled once the dialog's closing is over.
        if (m_returnTo && m_returnTo->isActiveWindow()) {
            QTimer::singleShot(0, this, [this, window = m_returnTo] {
                if (window && window == m_returnTo && window->isActiveWindow())
                    handBack(window);
            });
        }
    }

    void activated(QWidget *window)
    {
        QWidget *modal = QApplication::activeModalWidget();
        if (modal && modal->isVisible() && blockedBy(window, modal)) {
            // The window hands its focus, once activated, to its first
            // control when nothing in it held it (the sidebar's, say): no
            // place the user chose, which the dialog's closing must not take
            // for one. Once the activation has settled, the focus is as it
            // was and the dialog takes the activation back.
            QTimer::singleShot(
                0, this,
                [window = QPointer<QWidget>(window), heldNothing = window->focusWidget() == nullptr,
                 modal = QPointer<QWidget>(modal)] {
                    if (!window || !modal || !modal->isVisible() || !window->isActiveWindow())
                        return;
                    if (QWidget *given = window->focusWidget(); given && heldNothing)
                        given->clearFocus();
                    modal->raise();
                    modal->activateWindow();
                });
            return;
        }
        if (window == m_returnTo)
            handBack(window);
        else
            m_returnTo = nullptr;
    }

    // Gives the window's focus control its focus again, showing or not: sent
    // as the window is activated, before Qt restores that focus itself
    // (which then finds it in place). A field keeps its text as it was.
    void handBack(QWidget *window)
    {
        m_returnTo = nullptr;
        QWidget *target = window->focusWidget();
        if (!target || !target->isVisible())
            return;
        giveFocus(target, m_returnShows);
    }

    bool m_byKeyboard = false;
    Qt::FocusReason m_focusReason = Qt::OtherFocusReason;
    QPointer<QWidget> m_returnTo;
    bool m_returnShows = false;
};

} // namespace

namespace ModalFocus {
void watch()
{
    ModalFocusWatcher::instance();
    DisabledFocus::watch();
}

bool lastActionByKeyboard()
{
    return ModalFocusWatcher::instance().byKeyboard();
}

bool focusCameByKey()
{
    switch (ModalFocusWatcher::instance().focusReason()) {
    // An arrow key moves the focus between buttons as Tab and Shift+Tab do.
    case Qt::TabFocusReason:
    case Qt::BacktabFocusReason:
    case Qt::ShortcutFocusReason:
        return true;
    default:
        return false;
    }
}

bool focusShows(const QWidget *focused)
{
    if (const auto *button = qobject_cast<const PaintedButton *>(focused))
        return button->hasFocus() ? showsFocusRing(focused) : button->focusShowsInWindow();
    return lastActionByKeyboard();
}
} // namespace ModalFocus
