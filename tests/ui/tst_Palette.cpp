/*
 * Tests the colour roles and helpers of Palette and the scheme resolution of Appearance. The
 * data-driven rows fix the dark and light shade of every role. Other slots check that the
 * overloads without a scheme follow the current scheme, which an override can force. cleanup
 * clears that override after each test function. The remaining slots cover the window-lightness
 * fallback, reactions to application palette changes, and the mix, tint and brightness helpers.
 */
#include "ui/Appearance.h"
#include "ui/Palette.h"

#include <QGuiApplication>
#include <QSignalSpy>
#include <QTest>

using Scheme = Appearance::Scheme;

namespace {
// Comparisons go through rgba(), so an expected colour only has to match Palette's result after
// each channel is quantized to 8 bits, not as exact doubles.
QColor rgbF(double r, double g, double b)
{
    return QColor::fromRgbF(float(r), float(g), float(b));
}
} // namespace

class TestPalette : public QObject {
    Q_OBJECT

private slots:
    // QTest runs this after every test function, so an override left behind cannot leak into the
    // next test. rolesHaveBothShades, for example, ends with light forced.
    void cleanup() { Appearance::setOverride(std::nullopt); }

    void rolesHaveBothShades_data()
    {
        QTest::addColumn<int>("role");
        QTest::addColumn<QColor>("dark");
        QTest::addColumn<QColor>("light");
        // The role is stored as an int because the column is declared int. It is cast back to
        // PaletteRole when fetched.
        auto row = [](const char *name, PaletteRole role, QColor dark, QColor light) {
            QTest::newRow(name) << int(role) << dark << light;
        };
        row("accent", PaletteRole::accent, rgbF(0.55, 0.69, 0.87), rgbF(0.24, 0.34, 0.48));
        row("background", PaletteRole::background, rgbF(0.10, 0.11, 0.13), rgbF(0.97, 0.98, 0.99));
        row("sidebarBackground", PaletteRole::sidebarBackground, rgbF(0.08, 0.09, 0.11),
            rgbF(0.94, 0.95, 0.97));
        row("surface", PaletteRole::surface, rgbF(0.14, 0.16, 0.19), rgbF(1, 1, 1));
        row("selectedSurface", PaletteRole::selectedSurface, rgbF(0.20, 0.23, 0.28), rgbF(1, 1, 1));
        row("primaryText", PaletteRole::primaryText, rgbF(0.91, 0.93, 0.96),
            rgbF(0.15, 0.18, 0.23));
        row("secondaryText", PaletteRole::secondaryText, rgbF(0.65, 0.70, 0.77),
            rgbF(0.40, 0.44, 0.50));
        row("groupTint", PaletteRole::groupTint, rgbF(0.56, 0.76, 0.66), rgbF(0.33, 0.50, 0.42));
        row("border", PaletteRole::border, rgbF(0.24, 0.27, 0.31), rgbF(0.87, 0.89, 0.92));
        row("warning", PaletteRole::warning, rgbF(0.85, 0.71, 0.47), rgbF(0.66, 0.50, 0.25));
        row("success", PaletteRole::success, rgbF(0.55, 0.75, 0.71), rgbF(0.31, 0.50, 0.46));
        row("danger", PaletteRole::danger, rgbF(0.86, 0.56, 0.52), rgbF(0.66, 0.35, 0.32));
    }
    void rolesHaveBothShades()
    {
        QFETCH(int, role);
        QFETCH(QColor, dark);
        QFETCH(QColor, light);
        const auto r = PaletteRole(role);
        QCOMPARE(Palette::color(r, Scheme::dark).rgba(), dark.rgba());
        QCOMPARE(Palette::color(r, Scheme::light).rgba(), light.rgba());

        // Asking without a scheme resolves against the appearance of the moment.
        Appearance::setOverride(Scheme::dark);
        // The dark override must be set before this call, because the one-argument overload reads
        // whatever scheme is current.
        QCOMPARE(Palette::color(r).rgba(), dark.rgba());
        Appearance::setOverride(Scheme::light);
        QCOMPARE(Palette::color(r).rgba(), light.rgba());
    }

    // In the light table both roles are white, so a light selection is not set apart by its fill.
    // The dark shades differ.
    void lightSelectedSurfaceEqualsSurface()
    {
        QCOMPARE(Palette::color(PaletteRole::selectedSurface, Scheme::light),
                 Palette::color(PaletteRole::surface, Scheme::light));
        QVERIFY(Palette::color(PaletteRole::selectedSurface, Scheme::dark) !=
                Palette::color(PaletteRole::surface, Scheme::dark));
    }

    void tintsFollowTheAppearance()
    {
        Appearance::setOverride(Scheme::light);
        // tint keeps the role's RGB for the current scheme and only sets alpha. Alpha is stored in
        // 8 bits, so 0.09 becomes 23/255, about 0.0902, and it is checked as a rounded percentage
        // of 9.
        const QColor light = Palette::tint(PaletteRole::accent, 0.09);
        Appearance::setOverride(Scheme::dark);
        const QColor dark = Palette::tint(PaletteRole::accent, 0.09);
        QCOMPARE(light.rgb(), Palette::color(PaletteRole::accent, Scheme::light).rgb());
        QCOMPARE(dark.rgb(), Palette::color(PaletteRole::accent, Scheme::dark).rgb());
        QCOMPARE(qRound(light.alphaF() * 100), 9);
        QCOMPARE(qRound(dark.alphaF() * 100), 9);
    }

    void primaryButtonFillFollowsTheScheme()
    {
        // The dark fill is its own colour and not the dark accent (0.55, 0.69, 0.87). The light
        // fill reuses the light accent.
        QCOMPARE(Palette::primaryButtonFill(Scheme::dark).rgba(), rgbF(0.29, 0.44, 0.63).rgba());
        QCOMPARE(Palette::primaryButtonFill(Scheme::light).rgba(),
                 Palette::color(PaletteRole::accent, Scheme::light).rgba());
        Appearance::setOverride(Scheme::dark);
        QCOMPARE(Palette::primaryButtonFill().rgba(), rgbF(0.29, 0.44, 0.63).rgba());
    }

    void windowLightnessDecidesWithoutAPreference_data()
    {
        QTest::addColumn<QColor>("window");
        QTest::addColumn<bool>("dark");
        // For a grey, QColor lightness equals the channel value. The rows pin the split exactly:
        // 127 counts as dark and 128 as light.
        QTest::newRow("default light window") << QColor(239, 239, 239) << false;
        QTest::newRow("dark window") << QColor(36, 36, 36) << true;
        QTest::newRow("lightness 127") << QColor(127, 127, 127) << true;
        QTest::newRow("lightness 128") << QColor(128, 128, 128) << false;
    }
    void windowLightnessDecidesWithoutAPreference()
    {
        QFETCH(QColor, window);
        QFETCH(bool, dark);
        QCOMPARE(Appearance::schemeForWindowColor(window) == Scheme::dark, dark);
    }

    void applicationPaletteChangeSwitchesTheScheme()
    {
        // No desktop portal answers inside the test session, so the window
        // colour decides.
        const QPalette original = QGuiApplication::palette();
        // A spy on the singleton records every emission of changed while the application palette
        // is swapped.
        QSignalSpy changed(Appearance::instance(), &Appearance::changed);
        QPalette darkPalette = original;
        darkPalette.setColor(QPalette::Window, QColor(30, 30, 30));
        QGuiApplication::setPalette(darkPalette);
        // QTRY_COMPARE polls because the palette change may reach Appearance only after the event
        // loop has run.
        QTRY_COMPARE(Appearance::current(), Scheme::dark);
        // At least one emission is required rather than exactly one, since a palette change may be
        // reported more than once.
        QVERIFY(changed.count() >= 1);
        // Restoring the original palette both checks the switch back and leaves later tests with
        // the light scheme that the original window colour implies.
        QGuiApplication::setPalette(original);
        QTRY_COMPARE(Appearance::current(), Scheme::light);
    }

    void overrideWinsAndSignals()
    {
        QSignalSpy changed(Appearance::instance(), &Appearance::changed);
        Appearance::setOverride(Scheme::dark);
        QVERIFY(Appearance::isDark());
        // Only a real transition emits. Repeating dark adds nothing, and switching to light adds
        // the second emission.
        QCOMPARE(changed.count(), 1);
        Appearance::setOverride(Scheme::dark);
        QCOMPARE(changed.count(), 1);
        Appearance::setOverride(Scheme::light);
        QVERIFY(!Appearance::isDark());
        QCOMPARE(changed.count(), 2);
    }

    void mixingTowardsClearDoesNotDarken()
    {
        const QColor white(255, 255, 255);
        // Mixing halfway towards transparent keeps white's RGB and only halves alpha, instead of
        // blending towards black. With a fraction of 0 the first colour comes back unchanged.
        const QColor halfway = Palette::mix(white, Palette::clear(), 0.5);
        QCOMPARE(halfway.rgb(), white.rgb());
        QCOMPARE(qRound(halfway.alphaF() * 100), 50);
        QCOMPARE(Palette::mix(white, Palette::clear(), 0).rgba(), white.rgba());
    }

    void brightnessShiftsEachComponent()
    {
        // The delta is added to each component: 0.24−0.1, 0.34−0.1 and 0.48−0.1 give 0.14, 0.24
        // and 0.38.
        const QColor shifted = Palette::adjustedBrightness(rgbF(0.24, 0.34, 0.48), -0.1);
        QCOMPARE(shifted.rgba(), rgbF(0.14, 0.24, 0.38).rgba());
        // Components clamp at 0: 0.02−0.05 yields 0 rather than a negative value, while 0.5 and 1
        // simply drop to 0.45 and 0.95.
        QCOMPARE(Palette::adjustedBrightness(rgbF(0.02, 0.5, 1), -0.05).rgba(),
                 rgbF(0, 0.45, 0.95).rgba());
    }
};

QTEST_MAIN(TestPalette)
#include "tst_Palette.moc"
