#include "ui/PopoverPanel.h"
#include "ui/PopupPlacement.h"
#include "ui/UiTestSupport.h"

#include <QPushButton>
#include <QTest>

// Where popups go beside their control, and the popover that opens under
// the control that opened it, its arrow pointing at the control's middle
// even where the window pushes the panel aside.
class TestPopoverPanel : public QObject {
    Q_OBJECT

private slots:
    // The one rule every popup is placed by: under the control when there is
    // room in the window, else over it; across, from the control's leading
    // edge, else flush with its trailing edge, inside the window; the screen
    // bounds it only where the window is too small.
    void placementBesideTheControl_data()
    {
        QTest::addColumn<QRect>("anchor");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QRect>("window");
        QTest::addColumn<int>("alignment");
        QTest::addColumn<QRect>("expected");
        QTest::addColumn<bool>("above");
        const QRect window(100, 100, 600, 500);
        const int leading = int(PopupPlacement::Alignment::leading);
        const int centred = int(PopupPlacement::Alignment::centred);
        const QSize list(280, 200);
        QTest::newRow("room below and to the right")
            << QRect(120, 150, 190, 36) << list << window << leading << QRect(120, 190, 280, 200)
            << false;
        // A 190-wide button at the right edge of a 600-wide window: the
        // list opens leftwards, flush with the button's right edge.
        QTest::newRow("button at the window's right edge")
            << QRect(510, 150, 190, 36) << list << window << leading << QRect(420, 190, 280, 200)
            << false;
        QTest::newRow("button at the window's bottom")
            << QRect(120, 540, 190, 36) << list << window << leading << QRect(120, 336, 280, 200)
            << true;
        QTest::newRow("bottom right corner") << QRect(510, 560, 190, 36) << list << window
                                             << leading << QRect(420, 356, 280, 200) << true;
        QTest::newRow("wide button, list under its leading part")
            << QRect(120, 150, 400, 36) << list << window << leading << QRect(120, 190, 280, 200)
            << false;
        // Too tall for either side in the window, it goes under the button
        // on the screen.
        QTest::newRow("taller than the window allows")
            << QRect(120, 300, 190, 36) << QSize(300, 420) << window << leading
            << QRect(120, 340, 300, 420) << false;
        // In a taller window there is room over the button.
        QTest::newRow("taller than the room under it")
            << QRect(120, 560, 190, 36) << QSize(300, 420) << QRect(100, 100, 600, 700) << leading
            << QRect(120, 136, 300, 420) << true;
        QTest::newRow("centred") << QRect(300, 150, 200, 40) << QSize(300, 300) << window << centred
                                 << QRect(250, 194, 300, 300) << false;
        QTest::newRow("centred near the leading edge")
            << QRect(100, 150, 60, 40) << QSize(300, 300) << window << centred
            << QRect(100, 194, 300, 300) << false;
        QTest::newRow("centred near the trailing edge, low")
            << QRect(640, 520, 60, 40) << QSize(300, 300) << window << centred
            << QRect(400, 216, 300, 300) << true;
        // Wider than the window: the screen bounds it across.
        QTest::newRow("wider than the window")
            << QRect(120, 150, 190, 36) << QSize(700, 200) << window << leading
            << QRect(120, 190, 700, 200) << false;
    }
    void placementBesideTheControl()
    {
        QFETCH(QRect, anchor);
        QFETCH(QSize, size);
        QFETCH(QRect, window);
        QFETCH(int, alignment);
        QFETCH(QRect, expected);
        QFETCH(bool, above);
        const QRect screen(0, 0, 1280, 800);
        const PopupPlacement placement = PopupPlacement::place(
            anchor, size, window, screen, PopupPlacement::Alignment(alignment), 4);
        QCOMPARE(placement.geometry, expected);
        QCOMPARE(placement.above, above);
        QVERIFY(screen.contains(placement.geometry));
        if (size.width() <= window.width())
            QVERIFY(placement.geometry.left() >= window.left() &&
                    placement.geometry.right() <= window.right());
    }

    // Low in its window the popover opens over its control, the arrow on
    // its bottom edge pointing down at it.
    void popoverOverAControlLowInTheWindow()
    {
        const PopoverPanelMetrics &m = PopoverPanel::metrics();
        UiTest::Stage stage;
        stage.resize(700, 400);
        auto *anchor = new QPushButton(QStringLiteral("邮件通知"), &stage);
        anchor->setGeometry(300, 340, 92, 32);
        stage.showActive();
        auto *popover = new PopoverPanel(anchor);
        popover->setFixedSize(340 + 2 * m.shadowExtent, 200);
        popover->popUnder(anchor);
        QVERIFY(popover->opensAbove());
        const QPointF tip = popover->arrowTip() + popover->pos();
        QCOMPARE(tip.x(), qreal(anchor->x() + anchor->width() / 2));
        QCOMPARE(tip.y(), qreal(anchor->y() - m.gap));
        const QPointF local = popover->arrowTip();
        QVERIFY(popover->outline().contains(local - QPointF(0, 2)));
        QVERIFY(popover->contentsRect().bottom() <= local.y() - m.arrowHeight);
        QVERIFY(popover->contentsRect().top() >= 0);
    }

    void arrowPointsAtTheAnchor_data()
    {
        QTest::addColumn<int>("anchorX");
        QTest::newRow("room on both sides") << 330;
        QTest::newRow("near the leading edge") << 8;
        QTest::newRow("near the trailing edge") << 600;
    }
    void arrowPointsAtTheAnchor()
    {
        QFETCH(int, anchorX);
        const PopoverPanelMetrics &m = PopoverPanel::metrics();
        UiTest::Stage stage;
        stage.resize(700, 400);
        auto *anchor = new QPushButton(QStringLiteral("邮件通知"), &stage);
        anchor->setGeometry(anchorX, 20, 92, 32);
        stage.showActive();
        auto *popover = new PopoverPanel(anchor);
        popover->setFixedSize(340 + 2 * m.shadowExtent, 200);
        // Polishing and a change of style (a switch of appearance) keep the
        // room for the arrow and the shadow.
        popover->ensurePolished();
        QEvent styleChange(QEvent::StyleChange);
        QApplication::sendEvent(popover, &styleChange);
        popover->popUnder(anchor);
        QVERIFY(popover->isVisible());

        // Inside the window, whatever the anchor's place.
        QVERIFY(stage.rect().contains(popover->geometry()));
        // The tip sits just under the anchor's middle.
        const QPointF tip = popover->arrowTip() + popover->pos();
        QCOMPARE(tip.x(), qreal(anchor->x() + anchor->width() / 2));
        QCOMPARE(tip.y(), qreal(anchor->y() + anchor->height() + m.gap));

        // The arrow and the body are one shape: just under the tip is
        // inside it, beside the tip at the same height is not.
        const QPainterPath outline = popover->outline();
        const QPointF local = popover->arrowTip();
        QVERIFY(outline.contains(local + QPointF(0, 2)));
        QVERIFY(outline.contains(local + QPointF(0, m.arrowHeight + 2)));
        QVERIFY(!outline.contains(local + QPointF(m.arrowWidth, 2)));
        QVERIFY(!outline.contains(local + QPointF(-m.arrowWidth, 2)));
        // The content begins under the arrow.
        QVERIFY(popover->contentsRect().top() >= local.y() + m.arrowHeight);
    }
};

QTEST_MAIN(TestPopoverPanel)
#include "tst_PopoverPanel.moc"
