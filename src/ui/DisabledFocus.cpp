#include "ui/DisabledFocus.h"

#include "ui/AppButton.h"
#include "ui/InteractiveSurface.h"
#include "ui/KeptFocus.h"
#include "ui/ModalFocus.h"
#include "ui/Palette.h"
#include "ui/ReadingOrder.h"
#include "ui/Shapes.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QPointer>
#include <QWidget>

#include <algorithm>

namespace {

// Whether the focus of `window` rests on nothing that acts on a key while
// `control` waits: on nothing, on the window, parked on a part of the
// screen that takes no focus of its own, or on a control kept disabled
// while its part is busy.
bool restsFor(const QWidget *window, const QWidget *control)
{
    const QWidget *now = window->focusWidget();
    return !now || now == window || now == control || now->focusPolicy() == Qt::NoFocus ||
           now->isAncestorOf(control) || !now->isEnabled();
}

bool isReturn(const QKeyEvent *key)
{
    return key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
}

// What the keyboard rests on while the control it waits for cannot hold it:
// a control inside a disabled part (Qt gives the focus to enabled widgets
// only), or one a busy part's change took away. It stands where the control
// stands (or stood), at its size, and shows the keyboard's ring there as the
// control shows it while disabled; it acts on no key, takes no click, and
// tells assistive technology the control (or the busy part) is busy.
const QString standInName = QStringLiteral("disabledFocusStandIn");
const QString busyText = QStringLiteral("处理中…");

// The corner radius of the ring drawn for `control`.
qreal ringRadiusOf(const QWidget *control)
{
    if (const auto *surface = qobject_cast<const InteractiveSurface *>(control))
        return surface->cornerRadius();
    return AppButton::metrics().cornerRadius;
}

QString heardNameOf(QWidget *widget)
{
    QAccessibleInterface *heard = QAccessible::queryAccessibleInterface(widget);
    return heard ? heard->text(QAccessible::Name) : widget->accessibleName();
}

class BusyStandIn : public QWidget {
public:
    // Stands over `control` and follows it, named and heard as it is,
    // unavailable, until the keyboard leaves it.
    BusyStandIn(QWidget *host, QWidget *control, bool ring)
        : QWidget(host)
        , m_control(control)
        , m_ring(ring)
        , m_radius(ringRadiusOf(control))
    {
        setUp();
        QAccessibleInterface *heard = QAccessible::queryAccessibleInterface(control);
        m_role = heard ? heard->role() : QAccessible::Button;
        setAccessibleName(heardNameOf(control));
        // What the control itself says it does, where it says it.
        if (const QString description = heard ? heard->text(QAccessible::Description) : QString();
            !description.isEmpty())
            setAccessibleDescription(description);
        // Whatever moves or resizes it on the way up to the host moves it
        // on the host.
        for (QWidget *w = control; w && w != host; w = w->parentWidget()) {
            w->installEventFilter(this);
            m_followed.append(w);
        }
        follow();
    }

    // Stands where the control that held the keyboard in `part` stood
    // (`place`, in its window), heard as the busy part; `resumed` runs once
    // the part is enabled again while the keyboard still rests here.
    BusyStandIn(QWidget *host, QWidget *part, const QRect &place, bool ring, qreal radius,
                std::function<void()> resumed)
        : QWidget(host)
        , m_part(part)
        , m_resumed(std::move(resumed))
        , m_ring(ring)
        , m_radius(radius)
    {
        setUp();
        // Named as the busy part, or as the nearest named part around it.
        QString name;
        for (const QWidget *w = part; w && name.isEmpty(); w = w->parentWidget())
            name = w->accessibleName();
        setAccessibleName(name.isEmpty() ? busyText : name);
        const QRect where =
            place.isValid() ? QRect(host->mapFrom(part->window(), place.topLeft()), place.size())
                            : QRect(part->mapTo(host, QPoint()), part->size());
        setGeometry(where);
        part->installEventFilter(this);
    }

    [[nodiscard]] QWidget *control() const { return m_control; }
    [[nodiscard]] bool standsForControl() const { return m_standsForControl; }
    [[nodiscard]] bool showsRing() const { return m_ring && hasFocus(); }
    [[nodiscard]] QAccessible::Role role() const { return m_role; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_part && event->type() == QEvent::EnabledChange && m_part->isEnabled()) {
            m_part->removeEventFilter(this);
            // Once the part's own change has run to its end: the screen may
            // place the keyboard itself as its action answers.
            QPointer<BusyStandIn> self(this);
            QMetaObject::invokeMethod(
                this,
                [self] {
                    if (!self)
                        return;
                    std::function<void()> resumed = std::move(self->m_resumed);
                    if (self->hasFocus() && resumed)
                        resumed();
                    if (self)
                        self->deleteLater();
                },
                Qt::QueuedConnection);
        } else if (m_followed.contains(watched)) {
            switch (event->type()) {
            case QEvent::Move:
            case QEvent::Resize:
            case QEvent::ParentChange:
                follow();
                break;
            default:
                break;
            }
        }
        return QWidget::eventFilter(watched, event);
    }

    void paintEvent(QPaintEvent *) override
    {
        if (!showsRing())
            return;
        // The ring a surface draws inside its edge, at full strength over
        // the faded control, as on a control disabled under the keyboard.
        const qreal width = InteractiveSurface::metrics().focusBorderWidth * 2;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(Palette::accent(), width));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(Shapes::innerStroke(QRectF(rect()), m_radius, width));
    }

    void keyPressEvent(QKeyEvent *event) override
    {
        // Space and Return act on nothing while the part is busy.
        if (event->key() == Qt::Key_Space || isReturn(event)) {
            event->accept();
            return;
        }
        QWidget::keyPressEvent(event);
    }

    bool event(QEvent *event) override
    {
        if (event->type() == QEvent::ShortcutOverride &&
            isReturn(static_cast<QKeyEvent *>(event))) {
            event->accept();
            return true;
        }
        return QWidget::event(event);
    }

    void focusInEvent(QFocusEvent *event) override
    {
        QWidget::focusInEvent(event);
        update();
    }

    void focusOutEvent(QFocusEvent *event) override
    {
        QWidget::focusOutEvent(event);
        update();
        if (event->reason() != Qt::ActiveWindowFocusReason &&
            event->reason() != Qt::PopupFocusReason)
            deleteLater();
    }

private:
    void setUp()
    {
        setObjectName(standInName);
        setFocusPolicy(Qt::NoFocus);
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setAccessibleDescription(busyText);
        m_standsForControl = m_control != nullptr;
    }

    void follow()
    {
        if (!m_control || !parentWidget())
            return;
        if (!parentWidget()->isAncestorOf(m_control))
            return;
        setGeometry(QRect(m_control->mapTo(parentWidget(), QPoint()), m_control->size()));
        raise();
    }

    QPointer<QWidget> m_control;
    QPointer<QWidget> m_part;
    QList<QObject *> m_followed;
    std::function<void()> m_resumed;
    QAccessible::Role m_role = QAccessible::Section;
    bool m_ring = false;
    bool m_standsForControl = false;
    qreal m_radius = 0;
};

class BusyStandInAccessible : public QAccessibleWidget {
public:
    explicit BusyStandInAccessible(BusyStandIn *widget)
        : QAccessibleWidget(widget, widget->role())
    {
    }

    // Asked as the stand-in is made, before it knows what it stands for.
    QAccessible::Role role() const override { return static_cast<BusyStandIn *>(widget())->role(); }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.busy = true;
        state.focusable = true;
        // Standing for a control: that control, unavailable while it waits.
        if (auto *standIn = static_cast<BusyStandIn *>(widget()); standIn->standsForControl())
            state.disabled = true;
        return state;
    }
};

QAccessibleInterface *busyStandInFactory(const QString &className, QObject *object)
{
    if (className == QLatin1String("QWidget") && object && object->isWidgetType() &&
        object->objectName() == standInName)
        if (auto *standIn = dynamic_cast<BusyStandIn *>(object))
            return new BusyStandInAccessible(standIn);
    return nullptr;
}

void installStandInAccessibility()
{
    static const bool installed = [] {
        QAccessible::installFactory(busyStandInFactory);
        return true;
    }();
    Q_UNUSED(installed);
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
        // Kept disabled under the keyboard already: it gives way to another
        // control the window waits for (a button a closing dialog hands
        // the keyboard back to).
        if (!control->isEnabled() && control->window()->focusWidget() == control &&
            waitsForOtherThan(control))
            return;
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
        if (!restsFor(m_window, control))
            return;
        if (!parent || !parent->isEnabled()) {
            standInFor(control, shows);
            return;
        }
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

    // Another control than `control` is waited for in its window: the
    // keyboard goes to that one once it is enabled.
    [[nodiscard]] bool waitsForOtherThan(const QWidget *control) const
    {
        return m_control && m_control != control && m_window == control->window() &&
               m_control->isVisible();
    }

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
        case QEvent::WindowActivate:
            if (auto *w = qobject_cast<QWidget *>(watched); w && w->isWindow())
                activated(w);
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

    // A window activated again while its focus control is disabled under
    // the keyboard (a dialog over it closed meanwhile): Qt gives the focus
    // to an enabled control only, and leaves the keys with nothing. Once
    // the activation has run, the control takes the focus as one disabled
    // while holding it, or, inside a disabled part, is waited for.
    void activated(QWidget *window)
    {
        QPointer<QWidget> held = window->focusWidget();
        if (!held || held->isEnabled() || !held->isVisible())
            return;
        QMetaObject::invokeMethod(
            this,
            [this, held, window = QPointer<QWidget>(window)] {
                if (!held || !window || held->isEnabled() || !held->isVisible() ||
                    !window->isActiveWindow() || QApplication::focusWidget() == held ||
                    window->focusWidget() != held || waitsForOtherThan(held))
                    return;
                QWidget *parent = held->parentWidget();
                if (parent && parent->isEnabled()) {
                    const bool shows = ModalFocus::focusShows(held);
                    held->setEnabled(true);
                    giveFocus(held, shows);
                    held->setEnabled(false);
                    return;
                }
                m_control = held;
                m_window = window;
                m_shows = ModalFocus::focusShows(held);
                held->clearFocus();
                standInFor(held, m_shows);
            },
            Qt::QueuedConnection);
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
        // Handed to what stands in for another control, or for its busy
        // part: that one is waited for.
        if (dynamic_cast<BusyStandIn *>(window->focusWidget()))
            return;
        m_control = w;
        m_window = window;
        m_shows = w == m_leaving ? m_leavingShows : ModalFocus::focusShows(w);
        // Once Qt has done taking the focus away, and unless the control is
        // enabled again first (a part disabled only for a moment).
        QMetaObject::invokeMethod(
            this,
            [this, control = QPointer<QWidget>(w)] {
                if (control && m_control == control && !control->isEnabled() &&
                    control->isVisible())
                    standInFor(control, m_shows);
            },
            Qt::QueuedConnection);
    }

    // The focus of the control's window rests on nothing, or parked on a
    // widget that takes none of its own, while the control waits inside a
    // disabled part: a stand-in over it holds the keyboard meanwhile, seen
    // and heard where the control is.
    void standInFor(QWidget *control, bool shows)
    {
        QWidget *window = control->window();
        QWidget *now = window->focusWidget();
        if (now == control || !restsFor(window, control))
            return;
        if (auto *standIn = dynamic_cast<BusyStandIn *>(now);
            standIn && (standIn->control() == control || !standIn->standsForControl()))
            return;
        // On the nearest part around it that is not disabled.
        QWidget *host = control->parentWidget();
        while (host && !host->isEnabled() && !host->isWindow())
            host = host->parentWidget();
        if (!host || !host->isEnabled() || !host->isVisible())
            return;
        installStandInAccessibility();
        // One stand-in a window: one left by an earlier wait while the
        // window had no keys goes.
        for (QWidget *old : window->findChildren<QWidget *>(standInName))
            if (auto *earlier = dynamic_cast<BusyStandIn *>(old);
                earlier && earlier->standsForControl())
                earlier->deleteLater();
        auto *standIn = new BusyStandIn(host, control, shows);
        standIn->show();
        standIn->setFocus(Qt::OtherFocusReason);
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

// Parts of a window disabled while their action runs, each with the control
// it disabled on its own so that the control kept the keyboard.
struct BusyPart {
    QPointer<QWidget> part;
    QPointer<QWidget> kept;
    // Where the control that held the keyboard inside it stood as the part
    // was disabled (in its window), how its ring showed, and its corners.
    QRect place;
    bool shows = false;
    qreal radius = 0;
};

QList<BusyPart> &busyParts()
{
    static QList<BusyPart> parts;
    return parts;
}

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
    watch();
    QList<BusyPart> &parts = busyParts();
    parts.removeIf([](const BusyPart &busy) { return !busy.part; });
    if (enabled) {
        QPointer<QWidget> kept;
        for (qsizetype i = 0; i < parts.size(); ++i) {
            if (parts.at(i).part == part) {
                kept = parts.at(i).kept;
                parts.removeAt(i);
                break;
            }
        }
        part->setEnabled(true);
        // The control that kept the keyboard was disabled on its own: it
        // comes back with its part. A control its screen disabled meanwhile
        // for a reason of its own is set again by the screen's refresh.
        if (kept && kept->testAttribute(Qt::WA_ForceDisabled))
            kept->setEnabled(true);
        return;
    }
    QWidget *held = part->window()->focusWidget();
    if (held && held != part && !part->isAncestorOf(held))
        held = nullptr;
    const bool shows = held && ModalFocus::focusShows(held);
    if (std::none_of(parts.cbegin(), parts.cend(),
                     [part](const BusyPart &busy) { return busy.part == part; })) {
        BusyPart busy;
        busy.part = part;
        parts.append(busy);
    }
    if (held) {
        for (BusyPart &busy : parts) {
            if (busy.part == part) {
                busy.place = QRect(held->mapTo(held->window(), QPoint()), held->size());
                busy.shows = shows;
                busy.radius = ringRadiusOf(held);
            }
        }
    }
    // Qt clears the focus of a control whose part is disabled, and a screen
    // reader then tells nothing of where the keyboard is. Disabled first on
    // its own, the control keeps the focus by the rule above, shown as
    // unavailable; disabling the part then leaves it as it is.
    // Only in the window the keys go to (a sheet still being activated
    // gives the focus to its focus widget as it activates, which a
    // disabled one cannot take), and only while no other control of the
    // window is waited for (a button a closing file dialog hands the
    // keyboard back to): there the control is waited for instead.
    if (held && held != part && held->isEnabled() && QApplication::focusWidget() == held &&
        !DisabledFocusWatcher::instance().waitsForOtherThan(held)) {
        held->setEnabled(false);
        if (held->window()->focusWidget() == held) {
            // Looked up again: the screen may have heard of the change and
            // made other parts busy meanwhile.
            for (BusyPart &busy : busyParts())
                if (busy.part == part)
                    busy.kept = held;
        } else {
            // No window rule above it kept the focus (a screen shown on its
            // own): it goes back, and the control is waited for instead.
            held->setEnabled(true);
            giveFocus(held, shows);
        }
    }
    part->setEnabled(false);
    if (held && !held->isEnabled() && held->window()->focusWidget() != held)
        waitFor(held, shows);
}

void setBusyEnabled(QWidget *control, bool busy, bool enabledOtherwise)
{
    if (!control)
        return;
    if (busy) {
        setPartEnabled(control, false);
        return;
    }
    const bool wasBusy = std::any_of(busyParts().cbegin(), busyParts().cend(),
                                     [&](const BusyPart &part) { return part.part == control; });
    if (wasBusy)
        setPartEnabled(control, true);
    control->setEnabled(enabledOtherwise);
}

void restOnBusyPart(QWidget *host, QWidget *part, std::function<void()> resumed)
{
    if (!host || !part)
        return;
    installStandInAccessibility();
    for (QWidget *old : host->findChildren<QWidget *>(standInName, Qt::FindDirectChildrenOnly))
        old->deleteLater();
    QRect place;
    bool shows = false;
    qreal radius = AppButton::metrics().cornerRadius;
    for (const BusyPart &busy : std::as_const(busyParts())) {
        if (busy.part == part && busy.place.isValid()) {
            place = busy.place;
            shows = busy.shows;
            radius = busy.radius;
        }
    }
    auto *standIn = new BusyStandIn(host, part, place, shows, radius, std::move(resumed));
    standIn->show();
    standIn->raise();
    standIn->setFocus(Qt::OtherFocusReason);
}

QWidget *busyPart(const QWidget *root)
{
    if (!root)
        return nullptr;
    for (const BusyPart &busy : std::as_const(busyParts())) {
        if (busy.part && !busy.part->isEnabled() && busy.part->isVisible() &&
            (busy.part == root || root->isAncestorOf(busy.part)))
            return busy.part;
    }
    return nullptr;
}

QWidget *awaited(const QWidget *window)
{
    return window ? DisabledFocusWatcher::instance().awaited(window) : nullptr;
}

bool awaitedShows()
{
    return DisabledFocusWatcher::instance().awaitedShows();
}

bool showsStandInRing(const QWidget *widget)
{
    const auto *standIn = widget && widget->objectName() == standInName
                              ? dynamic_cast<const BusyStandIn *>(widget)
                              : nullptr;
    return standIn && standIn->showsRing();
}

} // namespace DisabledFocus
