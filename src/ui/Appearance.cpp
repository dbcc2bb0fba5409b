/*
 * Keeps one process-wide answer to whether the UI is light or dark, and tells widgets when it
 * changes. current() prefers a pinned override, then the desktop portal's colour-scheme
 * preference, then what the application palette's window colour implies. Changes arrive through
 * setOverride, through asynchronous portal reads and SettingChanged signals, and through
 * ApplicationPaletteChange events. Each of them funnels into notify, which acts only when the
 * answer differs from the last one reported: it rebuilds the application palette, repaints every
 * widget and emits changed. The same portal hookup also forwards the desktop's animation setting
 * to Animations.
 */
#include "ui/Appearance.h"

#include "ui/Animation.h"

#include <QApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QPalette>
#include <QWidget>

#include <chrono>
#include <utility>

namespace {
const QString portalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString settingsInterface = QStringLiteral("org.freedesktop.portal.Settings");
const QString appearanceNamespace = QStringLiteral("org.freedesktop.appearance");
const QString colorSchemeKey = QStringLiteral("color-scheme");
const QString gnomeInterfaceNamespace = QStringLiteral("org.gnome.desktop.interface");
const QString enableAnimationsKey = QStringLiteral("enable-animations");

// The portal wraps values in one or two variants depending on its version.
QVariant unwrap(QVariant value)
{
    // At most three layers are peeled; a value that is neither a QDBusVariant nor a QDBusArgument
    // comes back as it is.
    for (int i = 0; i < 3; ++i) {
        if (value.canConvert<QDBusVariant>())
            value = value.value<QDBusVariant>().variant();
        else if (value.canConvert<QDBusArgument>()) {
            QDBusVariant inner;
            value.value<QDBusArgument>() >> inner;
            value = inner.variant();
        } else
            break;
    }
    return value;
}
} // namespace

// Created on first use and parented to the application object; watchDesktop runs only inside this
// initializer, so it runs once.
Appearance *Appearance::instance()
{
    static Appearance *appearance = [] {
        auto *created = new Appearance;
        created->watchDesktop();
        return created;
    }();
    return appearance;
}

Appearance::Appearance()
    : QObject(QCoreApplication::instance())
{
    // m_lastReported starts equal to the first guess, so notify fires only on a real change.
    m_windowScheme = schemeForWindowColor(QGuiApplication::palette().color(QPalette::Window));
    m_lastReported = m_windowScheme;
}

Appearance::Scheme Appearance::current()
{
    Appearance *self = instance();
    if (self->m_override)
        return *self->m_override;
    if (self->m_desktop)
        return *self->m_desktop;
    return self->m_windowScheme;
}

Appearance::Scheme Appearance::schemeForWindowColor(const QColor &window)
{
    // Lightness runs from 0 to 255: 127 and below is dark, 128 and above light.
    return window.lightness() < 128 ? Scheme::dark : Scheme::light;
}

void Appearance::setOverride(std::optional<Scheme> scheme)
{
    Appearance *self = instance();
    self->m_override = scheme;
    self->notify();
}

void Appearance::setApplicationPalette(std::function<QPalette()> make)
{
    Appearance *self = instance();
    self->m_makePalette = std::move(make);
    self->applyPalette();
}

void Appearance::applyPalette()
{
    // Nothing happens before a palette maker is set or without a GUI application. The flag is
    // restored to its previous value, not cleared, and tells eventFilter that the palette change
    // our own setPalette causes is not a desktop change, so our palette never feeds back into
    // m_windowScheme.
    if (!m_makePalette || !qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return;
    const bool applying = std::exchange(m_applyingPalette, true);
    QGuiApplication::setPalette(m_makePalette());
    m_applyingPalette = applying;
}

void Appearance::setDesktopScheme(std::optional<Scheme> scheme)
{
    m_desktop = scheme;
    notify();
}

void Appearance::notify()
{
    const Scheme now = current();
    // A report of the same scheme as before does nothing, so a palette change that leaves the
    // scheme alone costs no repaint.
    if (now == m_lastReported)
        return;
    m_lastReported = now;
    applyPalette();
    if (qobject_cast<QApplication *>(QCoreApplication::instance())) {
        const auto widgets = QApplication::allWidgets();
        for (QWidget *widget : widgets)
            widget->update();
    }
    emit changed();
}

bool Appearance::eventFilter(QObject *watched, QEvent *event)
{
    // Only palette changes from outside update the window-derived scheme.
    if (watched == QCoreApplication::instance() &&
        event->type() == QEvent::ApplicationPaletteChange && !m_applyingPalette) {
        m_windowScheme = schemeForWindowColor(QGuiApplication::palette().color(QPalette::Window));
        notify();
    }
    return QObject::eventFilter(watched, event);
}

void Appearance::applyPortalValue(const QVariant &value)
{
    // 1 prefers dark, 2 prefers light, 0 (or anything else) states no preference.
    bool ok = false;
    // A value that does not convert to an unsigned number clears the desktop preference, just as 0
    // does.
    const uint preference = unwrap(value).toUInt(&ok);
    if (ok && preference == 1)
        setDesktopScheme(Scheme::dark);
    else if (ok && preference == 2)
        setDesktopScheme(Scheme::light);
    else
        setDesktopScheme(std::nullopt);
}

void Appearance::portalSettingChanged(const QString &ns, const QString &key,
                                      const QDBusVariant &value)
{
    // The key enables animations, so reduced motion is its negation.
    if (ns == appearanceNamespace && key == colorSchemeKey)
        applyPortalValue(value.variant());
    else if (ns == gnomeInterfaceNamespace && key == enableAnimationsKey)
        Animations::setDesktopReducedMotion(!unwrap(value.variant()).toBool());
}

void Appearance::watchDesktop()
{
    if (QCoreApplication *app = QCoreApplication::instance())
        app->installEventFilter(this);

    // Without a session bus the scheme rests on the override and the window colour; the event
    // filter is already installed.
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;

    // Asynchronous on purpose: a missing or slow portal must never hold up the
    // first window.
    auto read = [this, bus](const QString &ns, const QString &key, auto apply) mutable {
        QDBusMessage call = QDBusMessage::createMethodCall(
            portalService, portalPath, settingsInterface, QStringLiteral("Read"));
        call << ns << key;
        // The watcher is parented to this object and deleted once its reply arrives; a failed read
        // leaves things as they were.
        auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(call), this);
        connect(watcher, &QDBusPendingCallWatcher::finished, this,
                [apply](QDBusPendingCallWatcher *finished) {
                    const QDBusPendingReply<QVariant> reply = *finished;
                    if (!reply.isError())
                        apply(reply.value());
                    finished->deleteLater();
                });
    };
    read(appearanceNamespace, colorSchemeKey, [this](const QVariant &v) { applyPortalValue(v); });
    read(gnomeInterfaceNamespace, enableAnimationsKey, [](const QVariant &v) {
        // Unlike the change signal, the initial read applies only a real boolean, so an unexpected
        // value leaves the motion setting alone.
        const QVariant plain = unwrap(v);
        if (plain.typeId() == QMetaType::Bool)
            Animations::setDesktopReducedMotion(!plain.toBool());
    });

    // Subscribed by path, interface and name, not by the portal's bus name:
    // a subscription tied to a name only passes signals once the name's
    // owner is known, and the portal may start after the app or restart.
    // QtDBus looks the slot's parameter types up by name, and QDBusVariant's
    // is only known by name once registered: unregistered, the subscription
    // is refused and no switch on the desktop ever arrives.
    qRegisterMetaType<QDBusVariant>();
    bus.connect(QString(), portalPath, settingsInterface, QStringLiteral("SettingChanged"),
                QStringLiteral("ssv"), this,
                SLOT(portalSettingChanged(QString, QString, QDBusVariant)));
}
