// The clickable surfaces painted inside a view: their tints follow the
// widget surface's numbers, the hover eases as the widget's does, and a
// press clicks only where it came up on the surface it went down on.

#include "ui/Animation.h"
#include "ui/InteractiveSurface.h"
#include "ui/PaintedSurfaces.h"
#include "ui/UiTestSupport.h"

#include <QScopeGuard>
#include <QTest>

using Key = PaintedSurfaces::Key;
Q_DECLARE_METATYPE(PaintedSurfaces::Key)

class TestPaintedSurfaces : public QObject {
    Q_OBJECT

private slots:
    void init() { Animations::setReducedMotion(true); }
    void cleanup()
    {
        Animations::setManualClock(false);
        Animations::setReducedMotion(true);
    }

    void tintFollowsTheWidgetSurface_data()
    {
        QTest::addColumn<Key>("hovered");
        QTest::addColumn<Key>("pressed");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<bool>("widgetEnabled");
        QTest::addColumn<qreal>("tint");
        QTest::addColumn<qreal>("active");
        const InteractiveSurfaceMetrics &m = InteractiveSurface::metrics();
        const Key row{0}, other{1}, part{0, 1};
        QTest::newRow("idle") << Key() << Key() << true << true << 0.0 << 0.0;
        QTest::newRow("hovered") << row << Key() << true << true << m.hoverTint << 1.0;
        QTest::newRow("another part of the row hovered")
            << part << Key() << true << true << 0.0 << 0.0;
        QTest::newRow("pressed") << row << row << true << true << m.pressedTint << 1.0;
        QTest::newRow("pressed, dragged off")
            << other << row << true << true << m.pressedTint << 1.0;
        QTest::newRow("disabled") << row << row << false << true << 0.0 << 0.0;
        QTest::newRow("in a disabled view") << row << row << true << false << 0.0 << 0.0;
    }
    void tintFollowsTheWidgetSurface()
    {
        QFETCH(Key, hovered);
        QFETCH(Key, pressed);
        QFETCH(bool, enabled);
        QFETCH(bool, widgetEnabled);
        QFETCH(qreal, tint);
        QFETCH(qreal, active);
        UiTest::Stage stage;
        stage.showActive();
        PaintedSurfaces surfaces(&stage);
        surfaces.setHovered(hovered);
        surfaces.press(pressed);
        stage.setEnabled(widgetEnabled);
        QCOMPARE(surfaces.tintOpacity(Key{0}, enabled), tint);
        QCOMPARE(surfaces.activeLevel(Key{0}, enabled), active);
    }

    // The hover comes in and goes out over 0.12 s, the surface left fading
    // while the next comes in; with reduced motion at once.
    void hoverEases()
    {
        Animations::setReducedMotion(false);
        Animations::setManualClock(true);
        UiTest::Stage stage;
        stage.showActive();
        PaintedSurfaces surfaces(&stage);
        const Key first{0}, second{1};
        surfaces.setHovered(first);
        QCOMPARE(surfaces.hoverLevel(first), 0.0);
        Animations::advanceClock(60);
        const qreal halfway = surfaces.hoverLevel(first);
        QVERIFY2(halfway > 0.3 && halfway < 1, qPrintable(QString::number(halfway)));
        Animations::advanceClock(60);
        QCOMPARE(surfaces.hoverLevel(first), 1.0);

        surfaces.setHovered(second);
        Animations::advanceClock(60);
        QVERIFY(surfaces.hoverLevel(first) > 0 && surfaces.hoverLevel(first) < 1);
        QVERIFY(surfaces.hoverLevel(second) > 0 && surfaces.hoverLevel(second) < 1);
        Animations::advanceClock(60);
        QCOMPARE(surfaces.hoverLevel(first), 0.0);
        QCOMPARE(surfaces.hoverLevel(second), 1.0);

        Animations::setReducedMotion(true);
        surfaces.setHovered(first);
        QCOMPARE(surfaces.hoverLevel(first), 1.0);
        QCOMPARE(surfaces.hoverLevel(second), 0.0);
    }

    // A press is a click only when it comes up on the surface it went down
    // on, and while it lasts no other surface is hovered; rows replaced
    // meanwhile call it off but keep the pointer's place.
    void pressClicksOnlyWhereItWentDown()
    {
        UiTest::Stage stage;
        stage.showActive();
        PaintedSurfaces surfaces(&stage);
        const Key row{0}, remove{0, 1}, next{1};
        surfaces.setHovered(row);
        surfaces.press(row);
        surfaces.setHovered(remove);
        QCOMPARE(surfaces.hovered(), Key());
        QCOMPARE(surfaces.tintOpacity(remove), 0.0);
        QVERIFY(!surfaces.release(remove));
        QCOMPARE(surfaces.hovered(), remove);
        QVERIFY(!surfaces.isPressed(row));
        surfaces.press(remove);
        QVERIFY(!surfaces.release(next));
        surfaces.press(remove);
        QVERIFY(surfaces.release(remove));
        QVERIFY(!surfaces.release(Key()));

        surfaces.setHovered(next);
        surfaces.press(next);
        surfaces.reset();
        QVERIFY(!surfaces.release(next));
        QCOMPARE(surfaces.hovered(), next);
        QCOMPARE(surfaces.hoverLevel(next), 1.0);
    }
};

QTEST_MAIN(TestPaintedSurfaces)
#include "tst_PaintedSurfaces.moc"
