/*
 * Tests the motion helpers on a manual test clock, running each case once with reduced motion and
 * once moving. With reduced motion the look must be final straight after the call. When moving,
 * the logical state (target, visibility, text, new widgets) changes at once, while opacity, slide
 * and leaving pictures (MotionGhost) progress only as advanceClock moves through the 200 ms
 * duration, checked at the halfway point and the end. RebuildingPanel covers the handover path,
 * where a whole content widget is replaced and its old look cross-fades out.
 */
#include "ui/AnimationEffects.h"
#include "ui/UiTestSupport.h"

#include <QCheckBox>
#include <QLabel>
#include <QTest>
#include <QVBoxLayout>

// Every transition, with and without reduced motion: the logical state is
// there at once; the look arrives at once with reduced motion, else only once
// the clock has moved through the whole duration.
namespace {
// Every transition here lasts 200 ms, so two steps of durationMs / 2 reach its end exactly.
constexpr int durationMs = 200;

// Only direct children are collected, so the test expects the ghosts of leaving widgets to sit on
// the parent it names.
QList<MotionGhost *> ghostsOf(QWidget *parent)
{
    return parent->findChildren<MotionGhost *>(Qt::FindDirectChildrenOnly);
}

// A shown stage with one 120 by 24 label at (20, 20), the widget each simple transition is applied
// to.
struct Scene {
    UiTest::Stage stage;
    QLabel *label;

    Scene()
    {
        label = new QLabel(QStringLiteral("旧文字"), &stage);
        label->setGeometry(20, 20, 120, 24);
        stage.showActive();
    }
};
// A panel that rebuilds its widgets on every change, as the editors do: a
// label keyed on `on`, and a check box shown only while on.
class RebuildingPanel : public QWidget {
public:
    // Starts in the off state; this first rebuild has no earlier content to hand over.
    explicit RebuildingPanel(QWidget *parent)
        : QWidget(parent)
        , m_layout(new QVBoxLayout(this))
    {
        setGeometry(10, 10, 300, 120);
        rebuild(false);
    }

    // The handover is taken on the old content before anything new is made, and it lives until
    // rebuild returns, so it spans the new content's construction. The test expects the old label
    // to be deleted by then and, when moving, pictures of the old widgets left in their places.
    void rebuild(bool on)
    {
        const MotionHandover handover(m_content);
        m_content = new QWidget(this);
        auto *layout = new QVBoxLayout(m_content);
        m_layout->addWidget(m_content);
        // The look is keyed on `on`: rebuilding with the same value gives no ghosts and leaves the
        // label fully opaque, as rebuiltLookCrossFades checks.
        m_look.build(on, MotionCurve::easeInOut(durationMs));
        label =
            new QLabel(on ? QStringLiteral("已选择 0 人") : QStringLiteral("添加成员"), m_content);
        layout->addWidget(label);
        // Each new widget is shown through the keyed look, which fades it in when the key has
        // changed.
        m_look.show(label);
        // The old check box belonged to the old content, so the pointer is cleared before a new
        // one may be made.
        check = nullptr;
        if (on) {
            check = new QCheckBox(m_content);
            layout->addWidget(check);
            m_look.show(check);
        }
    }

    QLabel *label = nullptr;
    QCheckBox *check = nullptr;

private:
    QVBoxLayout *m_layout;
    // A QPointer, so it reads null once the content it tracked has been deleted.
    QPointer<QWidget> m_content;
    MotionKey<bool> m_look;
};
} // namespace

class TestAnimation : public QObject {
    Q_OBJECT

private slots:
    // The manual clock stays on for the whole run, so nothing moves unless a test calls
    // advanceClock.
    void initTestCase() { Animations::setManualClock(true); }
    // Restores reduced motion after each test, since most tests set it from their data row.
    void cleanup() { Animations::setReducedMotion(true); }

    void valueMovesToItsTarget_data() { motionRows(); }
    // When moving, the value starts at 0, sits strictly between 0 and 10 at 100 ms, and reaches 10
    // at 200 ms; the target reads 10 at once in both modes.
    void valueMovesToItsTarget()
    {
        QFETCH(bool, reduced);
        Animations::setReducedMotion(reduced);
        Scene s;
        Animation value(s.label, MotionCurve::easeInOut(durationMs), 0);
        value.setTarget(10);
        QCOMPARE(value.target(), 10.0);
        if (!reduced) {
            QCOMPARE(value.value(), 0.0);
            Animations::advanceClock(durationMs / 2);
            QVERIFY(value.value() > 0 && value.value() < 10);
            Animations::advanceClock(durationMs / 2);
        }
        QCOMPARE(value.value(), 10.0);
        QVERIFY(!value.isRunning());
    }

    void showingFadesAndSlidesIn_data()
    {
        QTest::addColumn<bool>("reduced");
        QTest::addColumn<int>("edge");
        for (bool reduced : {true, false}) {
            const char *motion = reduced ? "reduced" : "moving";
            QTest::addRow("%s, fade", motion) << reduced << int(MotionEdge::none);
            QTest::addRow("%s, from the leading edge", motion)
                << reduced << int(MotionEdge::leading);
            QTest::addRow("%s, from the bottom", motion) << reduced << int(MotionEdge::bottom);
        }
    }
    // The label is visible at once. When moving, it starts at opacity 0 with a MotionEffect whose
    // shift is null only for the plain fade, and the effect is removed once the fade ends.
    void showingFadesAndSlidesIn()
    {
        QFETCH(bool, reduced);
        QFETCH(int, edge);
        Animations::setReducedMotion(reduced);
        Scene s;
        s.label->hide();
        Motion::setVisible(s.label, true, MotionCurve::easeInOut(durationMs), MotionEdge(edge));
        QVERIFY(s.label->isVisible());
        if (!reduced) {
            QCOMPARE(Motion::opacity(s.label), 0.0);
            const auto *effect = qobject_cast<MotionEffect *>(s.label->graphicsEffect());
            QVERIFY(effect);
            QCOMPARE(effect->shift().isNull(), MotionEdge(edge) == MotionEdge::none);
            Animations::advanceClock(durationMs / 2);
            QVERIFY(Motion::opacity(s.label) > 0 && Motion::opacity(s.label) < 1);
            Animations::advanceClock(durationMs / 2);
        }
        QCOMPARE(Motion::opacity(s.label), 1.0);
        QVERIFY(!s.label->graphicsEffect());
    }

    void hidingLeavesAFadingPicture_data() { motionRows(); }
    // Hiding makes the label hidden at once. When moving, a ghost with the label's geometry
    // ignores the mouse, takes no focus, fades from 1 towards 0, and then goes.
    void hidingLeavesAFadingPicture()
    {
        QFETCH(bool, reduced);
        Animations::setReducedMotion(reduced);
        Scene s;
        Motion::setVisible(s.label, false, MotionCurve::easeInOut(durationMs), MotionEdge::top);
        // Gone for input, focus and assistive technology at once.
        QVERIFY(s.label->isHidden());
        if (!reduced) {
            QCOMPARE(ghostsOf(&s.stage).size(), 1);
            MotionGhost *ghost = ghostsOf(&s.stage).constFirst();
            QVERIFY(ghost->testAttribute(Qt::WA_TransparentForMouseEvents));
            QCOMPARE(ghost->focusPolicy(), Qt::NoFocus);
            QCOMPARE(ghost->geometry(), s.label->geometry());
            Animations::advanceClock(durationMs / 2);
            QVERIFY(ghost->opacity() > 0 && ghost->opacity() < 1);
            Animations::advanceClock(durationMs / 2);
            // QTRY_VERIFY keeps processing events until the ghost is gone or the wait runs out.
            QTRY_VERIFY(ghostsOf(&s.stage).isEmpty());
        }
        QVERIFY(ghostsOf(&s.stage).isEmpty());
    }

    void textSwapsWithACrossFade_data() { motionRows(); }
    // When moving, the new text is set at once and the label starts at opacity 0 under a ghost of
    // the old text; after the full duration the ghost is gone and the label is opaque.
    void textSwapsWithACrossFade()
    {
        QFETCH(bool, reduced);
        Animations::setReducedMotion(reduced);
        Scene s;
        Motion::setText(s.label, QStringLiteral("新文字"), MotionCurve::easeInOut(durationMs));
        QCOMPARE(s.label->text(), QStringLiteral("新文字"));
        if (!reduced) {
            QCOMPARE(ghostsOf(&s.stage).size(), 1);
            QCOMPARE(Motion::opacity(s.label), 0.0);
            Animations::advanceClock(durationMs);
            QTRY_VERIFY(ghostsOf(&s.stage).isEmpty());
        }
        QVERIFY(ghostsOf(&s.stage).isEmpty());
        QCOMPARE(Motion::opacity(s.label), 1.0);
        // The same text again changes nothing.
        Motion::setText(s.label, QStringLiteral("新文字"), MotionCurve::easeInOut(durationMs));
        QVERIFY(ghostsOf(&s.stage).isEmpty());
    }

    // A screen that rebuilds its widgets: the old look's picture fades out
    // in its place while the new widgets fade in; the old widgets are gone
    // and the new ones usable at once.
    void rebuiltLookCrossFades_data() { motionRows(); }
    void rebuiltLookCrossFades()
    {
        QFETCH(bool, reduced);
        Animations::setReducedMotion(reduced);
        Scene s;
        auto *panel = new RebuildingPanel(&s.stage);
        panel->show();
        // The new label shows once its layout has placed it.
        const auto laidOut = [panel] {
            QTRY_VERIFY(panel->label->isVisible());
            QTRY_VERIFY(panel->label->width() > 0);
        };
        laidOut();
        // The same state again: nothing moves.
        panel->rebuild(false);
        QVERIFY(ghostsOf(panel).isEmpty());
        QCOMPARE(Motion::opacity(panel->label), 1.0);
        laidOut();

        // Before rebuilding, records where the old label and check box sit in panel coordinates.
        // Each ghost must land on one of those places, and `leaving` is how many ghosts there
        // should be.
        const auto swap = [&](bool on, qsizetype leaving) {
            QList<QRect> places;
            // The casts give the braced list one element type; a check box that does not exist is
            // skipped.
            for (QWidget *old :
                 {static_cast<QWidget *>(panel->label), static_cast<QWidget *>(panel->check)}) {
                if (old)
                    places.append(QRect(old->mapTo(panel, QPoint(0, 0)), old->size()));
            }
            const QPointer<QLabel> oldLabel = panel->label;
            panel->rebuild(on);
            // The old label is destroyed by the rebuild itself, not at the end of the fade.
            QVERIFY(!oldLabel);
            QVERIFY(panel->label->isEnabled());
            if (!reduced) {
                const QList<MotionGhost *> ghosts = ghostsOf(panel);
                QCOMPARE(ghosts.size(), leaving);
                for (MotionGhost *ghost : ghosts) {
                    QVERIFY(places.contains(ghost->geometry()));
                    // Ghosts start fully opaque while the new label starts at 0, so old and new
                    // cross-fade over the same 200 ms.
                    QCOMPARE(ghost->opacity(), 1.0);
                }
                QCOMPARE(Motion::opacity(panel->label), 0.0);
                Animations::advanceClock(durationMs / 2);
                for (MotionGhost *ghost : ghostsOf(panel))
                    QVERIFY(ghost->opacity() > 0 && ghost->opacity() < 1);
                QVERIFY(Motion::opacity(panel->label) > 0 && Motion::opacity(panel->label) < 1);
                Animations::advanceClock(durationMs / 2);
            }
            // Checked in both modes: with reduced motion no ghost should ever appear, so the wait
            // ends at once.
            QTRY_VERIFY(ghostsOf(panel).isEmpty());
            QCOMPARE(Motion::opacity(panel->label), 1.0);
            laidOut();
        };
        // In: the label's old look leaves, the check box only enters.
        swap(true, 1);
        QVERIFY(panel->check);
        // Out: the label and the check box both leave as pictures.
        swap(false, 2);
        QVERIFY(!panel->check);
    }

    // A quarter of the way through one show and one hide, switching reduced motion on jumps the
    // shown label to opacity 1 and removes the hidden label's ghost.
    void reducingMotionEndsRunningTransitions()
    {
        Animations::setReducedMotion(false);
        Scene s;
        auto *other = new QLabel(QStringLiteral("其他"), &s.stage);
        other->setGeometry(20, 60, 120, 24);
        other->show();
        Motion::setVisible(other, false, MotionCurve::easeInOut(durationMs));
        s.label->hide();
        Motion::setVisible(s.label, true, MotionCurve::easeInOut(durationMs));
        Animations::advanceClock(durationMs / 4);
        Animations::setReducedMotion(true);
        QCOMPARE(Motion::opacity(s.label), 1.0);
        QTRY_VERIFY(ghostsOf(&s.stage).isEmpty());
    }

private:
    // Shared data for the two-mode tests: one column, reduced or moving.
    static void motionRows()
    {
        QTest::addColumn<bool>("reduced");
        QTest::newRow("reduced motion") << true;
        QTest::newRow("moving") << false;
    }
};

QTEST_MAIN(TestAnimation)
#include "tst_Animation.moc"
