// A place brought to the middle of a scroll area and held there while the
// content settles, until the user takes over.

#include "ui/ScrollReveal.h"
#include "ui/UiTestSupport.h"

#include <QLineEdit>
#include <QScopeGuard>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace {
constexpr int scrollMs = 250;

// A scrolling form shorter than its content: a block of some height, the
// field, another field just below it, and more below.
struct Form : UiTest::Stage {
    QScrollArea *area;
    QWidget *above;
    QLineEdit *field;
    QLineEdit *other;

    Form()
    {
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        area = new QScrollArea;
        area->setWidgetResizable(true);
        layout->addWidget(area);
        auto *content = new QWidget;
        auto *column = new QVBoxLayout(content);
        above = new QWidget;
        above->setFixedHeight(400);
        column->addWidget(above);
        field = new QLineEdit;
        column->addWidget(field);
        other = new QLineEdit;
        column->addWidget(other);
        auto *below = new QWidget;
        below->setFixedHeight(1000);
        column->addWidget(below);
        area->setWidget(content);
        resize(320, 300);
    }

    [[nodiscard]] QScrollBar *bar() const { return area->verticalScrollBar(); }
    // How far the field's middle stands below the middle of the view.
    [[nodiscard]] int offMiddle() const
    {
        QWidget *view = area->viewport();
        return field->mapTo(view, QPoint(0, field->height() / 2)).y() - view->height() / 2;
    }
};

void wheelDown(QWidget *view)
{
    const QPointF at(view->width() / 2.0, view->height() / 2.0);
    QWheelEvent wheel(at, view->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(view, &wheel);
}
} // namespace

class TestScrollReveal : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { Animations::setReducedMotion(true); }

    // The content grows above the place after the reveal, laid out on later
    // turns of the event loop: the place still ends in the middle.
    void theHeldPlaceEndsInTheMiddleOnceTheContentGrows_data()
    {
        QTest::addColumn<bool>("motion");
        QTest::newRow("reduced motion") << false;
        QTest::newRow("motion") << true;
    }
    void theHeldPlaceEndsInTheMiddleOnceTheContentGrows()
    {
        QFETCH(bool, motion);
        Form form;
        form.showActive();
        Animations::setReducedMotion(!motion);
        const auto restore = qScopeGuard([] { Animations::setReducedMotion(true); });
        auto *reveal = new ScrollReveal(form.area, MotionCurve::easeInOut(scrollMs));
        form.field->setFocus();
        reveal->reveal(form.field, form.field);
        const int range = form.bar()->maximum();
        form.above->setFixedHeight(1200);
        // Once the page has grown, the field is in the middle again.
        QTRY_VERIFY2(form.bar()->maximum() >= range + 800 && form.offMiddle() == 0,
                     qPrintable(QString::number(form.offMiddle())));
        QVERIFY(reveal->isHolding());
        QCOMPARE(QApplication::focusWidget(), form.field);
    }

    // Halfway through the motion the user acts: the page stops where that
    // leaves it and no longer follows the place as the content grows.
    void theUserTakesOver_data()
    {
        QTest::addColumn<QString>("act");
        QTest::newRow("scrolling the page") << QStringLiteral("wheel");
        QTest::newRow("clicking another field") << QStringLiteral("other");
        QTest::newRow("typing in the field") << QStringLiteral("type");
        QTest::newRow("clicking in the field") << QStringLiteral("click");
    }
    void theUserTakesOver()
    {
        QFETCH(QString, act);
        Form form;
        form.showActive();
        Animations::setReducedMotion(false);
        Animations::setManualClock(true);
        const auto restore = qScopeGuard([] {
            Animations::setManualClock(false);
            Animations::setReducedMotion(true);
        });
        auto *reveal = new ScrollReveal(form.area, MotionCurve::easeInOut(scrollMs));
        form.field->setFocus();
        reveal->reveal(form.field, form.field);
        QVERIFY(reveal->isHolding());
        Animations::advanceClock(scrollMs / 2);
        QVERIFY(form.bar()->value() > 0);

        const int before = form.bar()->value();
        if (act == u"wheel")
            wheelDown(form.area->viewport());
        else if (act == u"other")
            QTest::mouseClick(form.other, Qt::LeftButton, {}, form.other->rect().center());
        else if (act == u"type")
            QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("12"));
        else
            QTest::mouseClick(form.field, Qt::LeftButton, {}, form.field->rect().center());
        QVERIFY(!reveal->isHolding());
        const int left = form.bar()->value();
        // The wheel's own step is taken, not undone by the motion stopping.
        if (act == u"wheel")
            QVERIFY2(left > before, qPrintable(QStringLiteral("%1 → %2").arg(before).arg(left)));
        Animations::advanceClock(scrollMs);
        QCOMPARE(form.bar()->value(), left);

        const int range = form.bar()->maximum();
        form.above->setFixedHeight(1200);
        QTRY_VERIFY(form.bar()->maximum() >= range + 800);
        QCOMPARE(form.bar()->value(), left);
    }
};

QTEST_MAIN(TestScrollReveal)
#include "tst_ScrollReveal.moc"
