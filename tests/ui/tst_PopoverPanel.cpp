#include "ui/PopoverPanel.h"
#include "ui/UiTestSupport.h"

#include <QPushButton>
#include <QTest>

// The popover opens under the control that opened it, its arrow pointing at
// the control's middle even where the window pushes the panel aside.
class TestPopoverPanel : public QObject {
    Q_OBJECT

private slots:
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
