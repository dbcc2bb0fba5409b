#include "UiTestSupport.h"

#include "ui/Animation.h"
#include "ui/AppStyle.h"
#include "ui/Appearance.h"
#include "ui/Palette.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTest>

using Scheme = Appearance::Scheme;

namespace {
const QString portalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString settingsInterface = QStringLiteral("org.freedesktop.portal.Settings");
const QString desktopConnection = QStringLiteral("desktop");

// The desktop's side of the bus: a connection of its own, as the portal is
// another process, so its signals reach the app only through the bus's
// routing (the app's subscription), never by local delivery.
QDBusConnection desktopBus()
{
    return QDBusConnection::connectToBus(QDBusConnection::SessionBus, desktopConnection);
}

// The scheme the stand-in portal answers; 1 prefers dark.
uint portalScheme = 1;

void announce(uint value)
{
    portalScheme = value;
    QDBusMessage signal =
        QDBusMessage::createSignal(portalPath, settingsInterface, QStringLiteral("SettingChanged"));
    signal << QStringLiteral("org.freedesktop.appearance") << QStringLiteral("color-scheme")
           << QVariant::fromValue(QDBusVariant(value));
    QVERIFY(desktopBus().send(signal));
}
} // namespace

// A desktop portal of our own on the test session bus, answering the two
// settings the app reads.
class FakePortal : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")

public:
    bool enableAnimations = false;

public slots:
    QDBusVariant Read(const QString &ns, const QString &key)
    {
        // The portal wraps the value in a second variant.
        if (ns == QLatin1String("org.freedesktop.appearance") &&
            key == QLatin1String("color-scheme"))
            return QDBusVariant(QVariant::fromValue(QDBusVariant(portalScheme)));
        if (ns == QLatin1String("org.gnome.desktop.interface") &&
            key == QLatin1String("enable-animations"))
            return QDBusVariant(QVariant::fromValue(QDBusVariant(enableAnimations)));
        return QDBusVariant(QVariant::fromValue(QDBusVariant(QString())));
    }
};

class TestAppearance : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QDBusConnection bus = desktopBus();
        if (!bus.isConnected())
            QSKIP("no session bus; run through scripts/test");
        QVERIFY(bus.registerObject(portalPath, &m_portal, QDBusConnection::ExportAllSlots));
        if (!bus.registerService(portalService))
            QSKIP("a real desktop portal owns the name on this bus");
    }

    void desktopPreferenceDecides()
    {
        // The window colour says light; the desktop prefers dark and wins.
        QCOMPARE(
            Appearance::schemeForWindowColor(QGuiApplication::palette().color(QPalette::Window)),
            Scheme::light);
        QVERIFY(Appearance::instance());
        QTRY_COMPARE(Appearance::current(), Scheme::dark);
        // Animations are off on this desktop, so motion is reduced.
        QTRY_VERIFY(Animations::reducedMotion());
    }

    void changesArriveWhileRunning()
    {
        QSignalSpy changed(Appearance::instance(), &Appearance::changed);
        announce(2);
        QTRY_COMPARE(Appearance::current(), Scheme::light);
        QCOMPARE(changed.count(), 1);
        announce(1);
        QTRY_COMPARE(Appearance::current(), Scheme::dark);
        // No preference: the window colour decides again.
        announce(0);
        QTRY_COMPARE(Appearance::current(), Scheme::light);
    }

    void overrideBeatsTheDesktop()
    {
        Appearance::setOverride(Scheme::dark);
        QCOMPARE(Appearance::current(), Scheme::dark);
        Appearance::setOverride(std::nullopt);
        QCOMPARE(Appearance::current(), Scheme::light);
    }

    void liveChangeRestylesAnOpenWindow()
    {
        // As the app runs: its look installed, a window open whose page is
        // the stock fill of a scroll area.
        installAppLookAndFeel(*qApp);
        announce(2);
        QTRY_COMPARE(Appearance::current(), Scheme::light);
        QScrollArea window;
        window.setFrameShape(QFrame::NoFrame);
        window.resize(240, 160);
        window.setWidget(new QWidget);
        window.setWidgetResizable(true);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const QPoint inside(120, 80);
        QTRY_VERIFY(UiTest::near(UiTest::grab(&window).pixelColor(inside), Palette::background()));
        const QColor light = Palette::background();

        announce(1);
        QTRY_COMPARE(Appearance::current(), Scheme::dark);
        const QColor dark = Palette::background();
        QVERIFY(!UiTest::near(light, dark));
        QTRY_VERIFY2(UiTest::near(UiTest::grab(&window).pixelColor(inside), dark),
                     qPrintable(UiTest::describe(UiTest::grab(&window).pixelColor(inside))));
        QCOMPARE(QGuiApplication::palette().color(QPalette::Window), dark);

        announce(2);
        QTRY_VERIFY(UiTest::near(UiTest::grab(&window).pixelColor(inside), light));
    }

    void appsOwnMotionChoiceBeatsTheDesktop()
    {
        Animations::setReducedMotion(false);
        QVERIFY(!Animations::reducedMotion());
        Animations::setDesktopReducedMotion(true);
        QVERIFY(!Animations::reducedMotion());
    }

private:
    FakePortal m_portal;
};

QTEST_MAIN(TestAppearance)
#include "tst_Appearance.moc"
