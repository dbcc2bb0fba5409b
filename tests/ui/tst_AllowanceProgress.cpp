/*
 * Tests the allowance bar and its swatches, first the share arithmetic straight from
 * AllowanceShares::of, then the drawn bar on a BarStage, sampled pixel by pixel and compared with
 * palette colours composited by over(). Every amounts() call fills used, limit, pending and
 * waiting in that order. The rows show the shares come back as approved, in review, this claim, so
 * waiting lands in the middle share and pending in the last. Motion is reduced from the start and
 * again after each test, so a bar paints its final shares at once. The scheme override is cleared
 * after each test.
 */
#include "ui/AllowanceColors.h"
#include "ui/AllowanceProgress.h"
#include "ui/Animation.h"
#include "ui/UiTestSupport.h"

#include <QGridLayout>
#include <QLabel>
#include <QScopeGuard>
#include <QTest>
#include <QVBoxLayout>

using Scheme = Appearance::Scheme;
using UiTest::near;
using UiTest::over;

namespace {
// Builds an AllowanceAmounts from whole numbers; pending and waiting default to zero, so
// amounts(40, 100) is 40 approved against a limit of 100 with nothing else.
AllowanceAmounts amounts(int used, int limit, int pending = 0, int waiting = 0)
{
    return {Decimal(used), Decimal(limit), Decimal(pending), Decimal(waiting)};
}

// Reads the Value text through the widget's accessibility interface, giving an empty string when
// there is no interface, so a failed lookup shows up as a mismatch rather than a crash.
QString accessibleValueOf(QWidget *widget)
{
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(widget);
    return iface ? iface->text(QAccessible::Value) : QString();
}

// The track as it shows on the page: the border role at half strength.
QColor trackColor()
{
    return over(Palette::tint(PaletteRole::border, 0.5), Palette::background());
}

// Hosts one bar, 200 by 12 pixels, at (20, 14) inside a 240 by 40 stage, so bar x runs 0..199 and
// every sample lands inside the widget.
struct BarStage {
    UiTest::Stage stage;
    AllowanceProgress *bar;

    explicit BarStage(const AllowanceAmounts &values, bool showsOverflow = false)
    {
        stage.resize(240, 40);
        // The stage is the bar's parent, so the bar is destroyed with the stage when the BarStage
        // goes out of scope.
        bar = new AllowanceProgress(&stage);
        bar->setBarHeight(12);
        bar->setShowsOverflow(showsOverflow);
        bar->setAmounts(values);
        bar->setGeometry(20, 14, 200, 12);
    }

    // Samples row 6, the middle of the 12-pixel bar, at bar x; x is truncated, so at(166.67) reads
    // column 166.
    QColor at(qreal x) { return UiTest::pixelOf(bar, QPoint(int(x), 6)); }
};
} // namespace

class TestAllowanceProgress : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { Animations::setReducedMotion(true); }
    // Undoes per-test changes so the next test starts from the system scheme and reduced motion,
    // even after amountChangesAnimateButLimitAloneDoesNot switched motion on.
    void cleanup()
    {
        Appearance::setOverride(std::nullopt);
        Animations::setReducedMotion(true);
    }

    // Each row gives the amounts, whether overflow is shown, the three expected shares in the
    // order approved, in review, this claim, and the limit mark; a mark of 0 means no overflow.
    void shares_data()
    {
        QTest::addColumn<AllowanceAmounts>("values");
        QTest::addColumn<bool>("showsOverflow");
        QTest::addColumn<QList<double>>("expected");
        QTest::addColumn<double>("mark");
        // Limit 0 cannot scale anything, so in review (the 30 passed as waiting) takes the whole
        // bar and this claim's 10 gets nothing.
        QTest::newRow("limit 0: in review fills the bar")
            << amounts(0, 0, 10, 30) << true << QList<double>{0, 1, 0} << 0.0;
        QTest::newRow("approved and this claim leave the rest")
            << amounts(40, 100, 20) << false << QList<double>{0.4, 0, 0.2} << 0.0;
        // 80 + 40 = 120 passes the limit of 100, so every share is divided by 120: 80/120 = 2/3,
        // 40/120 = 1/3, and the limit sits at 100/120 = 5/6.
        QTest::newRow("overflow rescales to the sum")
            << amounts(80, 100, 40) << true << QList<double>{2.0 / 3, 0, 1.0 / 3} << 5.0 / 6;
        // With overflow hidden the shares stay against the limit: approved 80/100 = 0.8, and this
        // claim keeps only the 20 left below the limit, 0.2.
        QTest::newRow("without overflow the claim is cut")
            << amounts(80, 100, 40) << false << QList<double>{0.8, 0, 0.2} << 0.0;
        // Approved -10 counts as nothing and takes no space; in review is 20/100 = 0.2.
        QTest::newRow("negative amount gets nothing")
            << amounts(-10, 100, 0, 20) << false << QList<double>{0, 0.2, 0} << 0.0;
        // With a limit below zero, approved 5 is the first positive amount and takes the whole
        // bar; this claim's 7 gets nothing and no mark is set.
        QTest::newRow("negative limit: first positive amount fills")
            << amounts(5, -1, 7) << true << QList<double>{1, 0, 0} << 0.0;
        // 60 + 30 + 10 = 100 equals the limit, so the shares stay against the limit and no mark is
        // set.
        QTest::newRow("sum exactly at the limit is no overflow")
            << amounts(60, 100, 10, 30) << true << QList<double>{0.6, 0.3, 0.1} << 0.0;
        QTest::newRow("nothing at all") << amounts(0, 0) << true << QList<double>{0, 0, 0} << 0.0;
    }
    void shares()
    {
        QFETCH(AllowanceAmounts, values);
        QFETCH(bool, showsOverflow);
        QFETCH(QList<double>, expected);
        QFETCH(double, mark);
        const AllowanceShares result = AllowanceShares::of(values, showsOverflow);
        // QCOMPARE compares doubles fuzzily, so 2/3 matches however the division inside rounded
        // it.
        for (int i = 0; i < 3; ++i)
            QCOMPARE(result.shares[size_t(i)], expected[i]);
        // The rows tie overflow to the mark: a positive mark means overflow, a zero mark means
        // none.
        QCOMPARE(result.overflow, mark > 0);
        QCOMPARE(result.markFraction, mark);
    }

    // Figures are read in the order approved, in review, this claim, limit, then the excess. In
    // the approved-only row the zero in review and this claim are left out, while approved and
    // limit are read even at zero.
    void accessibleValue_data()
    {
        QTest::addColumn<AllowanceAmounts>("values");
        QTest::addColumn<bool>("showsOverflow");
        QTest::addColumn<QString>("expected");
        QTest::newRow("limit 0")
            << amounts(0, 0, 10, 30) << true
            << QStringLiteral("已通过 HK$0.00，审核中 HK$30.00，本次 HK$10.00，上限 HK$0.00");
        QTest::newRow("approved only") << amounts(1200, 5000) << false
                                       << QStringLiteral("已通过 HK$1,200.00，上限 HK$5,000.00");
        // The excess is 80 + 40 - 100 = 20, read only when overflow is shown.
        QTest::newRow("overflow")
            << amounts(80, 100, 40) << true
            << QStringLiteral("已通过 HK$80.00，本次 HK$40.00，上限 HK$100.00，超出 HK$20.00");
        QTest::newRow("overflow not shown")
            << amounts(80, 100, 40) << false
            << QStringLiteral("已通过 HK$80.00，本次 HK$40.00，上限 HK$100.00");
    }
    void accessibleValue()
    {
        QFETCH(AllowanceAmounts, values);
        QFETCH(bool, showsOverflow);
        QFETCH(QString, expected);
        BarStage s(values, showsOverflow);
        // The bar is found by its accessible name, so the lookup also checks that the name is set.
        auto *found = UiTest::findByAccessibleName<AllowanceProgress>(
            &s.stage, QStringLiteral("额度使用进度"));
        QVERIFY(found);
        QCOMPARE(accessibleValueOf(found), expected);
        QAccessibleInterface *face = QAccessible::queryAccessibleInterface(found);
        QCOMPARE(face->role(), QAccessible::ProgressBar);
        // Bridges that pass no text value on still hear the figures.
        QCOMPARE(face->text(QAccessible::Description), expected);
    }

    void separatorsAndTrack()
    {
        // amounts(40, 100, 20) on 200 pixels: approved fills 0..80. In review is zero and gets
        // neither width nor separator. This claim's 40 pixels begin with a 2-pixel separator at
        // 80, leaving 82..120 for its fill.
        BarStage s(amounts(40, 100, 20));
        s.stage.showActive();
        const auto parts = s.bar->segments(200);
        QCOMPARE(parts[0].fill, QRectF(0, 0, 80, 12));
        QVERIFY(parts[0].separator.isEmpty());
        QVERIFY(parts[1].separator.isEmpty());
        QCOMPARE(parts[1].fill.width(), 0.0);
        QCOMPARE(parts[2].separator, QRectF(80, 0, 2, 12));
        QCOMPARE(parts[2].fill, QRectF(82, 0, 38, 12));

        // Column 81 lies in the separator, which must paint in the surface colour.
        QVERIFY2(near(s.at(81), Palette::surface()), qPrintable(UiTest::describe(s.at(81))));
        // The remaining 0.4 of the track stays visible.
        QVERIFY2(near(s.at(160), trackColor()), qPrintable(UiTest::describe(s.at(160))));
    }

    void overflowMarksTheLimit_data()
    {
        QTest::addColumn<int>("scheme");
        QTest::newRow("light") << int(Scheme::light);
        QTest::newRow("dark") << int(Scheme::dark);
    }
    // In both schemes the limit mark at 5/6 of the width shows as a surface-coloured line, with
    // the overflow colour from a few pixels past it to the right end.
    void overflowMarksTheLimit()
    {
        QFETCH(int, scheme);
        Appearance::setOverride(Scheme(scheme));
        BarStage s(amounts(80, 100, 40), true);
        s.stage.showActive();
        // 200 * 5 / 6 is about 166.67, so mark + 1 samples column 167 and mark + 10 samples column
        // 176.
        const qreal mark = 200.0 * 5 / 6;
        QVERIFY(near(s.at(mark + 1), Palette::surface()));
        QVERIFY(near(s.at(mark + 10), AllowanceColors::allowanceOverflowColor()));
        QVERIFY(near(s.at(196), AllowanceColors::allowanceOverflowColor()));
        // Left of the mark the approved gradient shows, untouched.
        QVERIFY(!near(s.at(60), AllowanceColors::allowanceOverflowColor(), 30));
    }

    void tintReplacesEveryLayer_data()
    {
        QTest::addColumn<bool>("isGroup");
        QTest::newRow("personal") << false;
        QTest::newRow("group") << true;
    }
    // A tint must replace the personal or group colours of all three layers with shades of one
    // role, so the same expectations hold in both modes.
    void tintReplacesEveryLayer()
    {
        QFETCH(bool, isGroup);
        // Each of the three amounts is 50 of 200, a quarter, so 50 pixels each; the 2-pixel
        // separators take the start of the later layers.
        BarStage s(amounts(50, 200, 50, 50));
        s.bar->setGroup(isGroup);
        s.bar->setTint(PaletteRole::success);
        s.stage.showActive();
        // Approved 0..50, in review 52..100, this claim 102..150.
        QVERIFY(near(s.at(25), Palette::success()));
        // In review draws the tint at 0.4 over the track.
        QVERIFY(near(s.at(75), over(Palette::tint(PaletteRole::success, 0.4), trackColor())));
        QImage shot = UiTest::grab(s.bar);
        QSet<QRgb> seen;
        // Columns 104..147 keep clear of this claim's separator at 100..101 and of its end at 150.
        // The distinct colours seen there are gathered once.
        for (int x = 104; x < 148; ++x)
            seen.insert(shot.pixel(x, 6));
        // Stripes of the tint over the tint at 0.25: both show.
        const QColor base = over(Palette::tint(PaletteRole::success, 0.25), trackColor());
        bool sawStripe = false, sawBase = false;
        // Every colour seen is tested against both targets, so one pass over the samples shows
        // whether both the stripes and the base are present.
        for (QRgb rgb : seen) {
            sawStripe = sawStripe || near(QColor(rgb), Palette::success(), 12);
            sawBase = sawBase || near(QColor(rgb), base, 10);
        }
        QVERIFY(sawStripe);
        QVERIFY(sawBase);
    }

    void untintedColoursFollowPersonalOrGroup_data()
    {
        QTest::addColumn<bool>("isGroup");
        QTest::newRow("personal") << false;
        QTest::newRow("group") << true;
    }
    void untintedColoursFollowPersonalOrGroup()
    {
        QFETCH(bool, isGroup);
        // Only in review has an amount, 50 of 100, filling columns 0..99, so column 50 must show
        // the in-review colour chosen for the given mode.
        BarStage s(amounts(0, 100, 0, 50));
        s.bar->setGroup(isGroup);
        s.stage.showActive();
        QVERIFY(near(s.at(50), AllowanceColors::inReview(isGroup)));
    }

    void swatchOfAnyLaterLayerIsStriped()
    {
        UiTest::Stage stage;
        // A swatch for layer 5 with no tint is expected to be 12 by 8 and to show the this-claim
        // stripe colour somewhere along its middle row.
        auto *swatch = new AllowanceSwatch(5, false, std::nullopt, &stage);
        swatch->move(10, 10);
        QCOMPARE(swatch->size(), QSize(12, 8));
        stage.showActive();
        const QImage shot = UiTest::grab(swatch);
        bool sawStripe = false;
        for (int x = 2; x < 10; ++x)
            sawStripe = sawStripe ||
                        near(shot.pixelColor(x, 4), AllowanceColors::thisClaimStripe(false), 20);
        QVERIFY(sawStripe);
    }

    // Starting at 20 of 100, which is 40 pixels, raising the limit alone to 200 jumps straight to
    // 20 pixels. Changing the approved amount to 100 leaves the bar at 20 until the test clock
    // moves one full animationMs, and then it shows 100.
    void amountChangesAnimateButLimitAloneDoesNot()
    {
        // Measured on the test clock: the bar moves only as the test moves it.
        Animations::setManualClock(true);
        // The guard switches the manual clock off again even when a failed check returns early
        // from the test.
        const auto realClock = qScopeGuard([] { Animations::setManualClock(false); });
        Animations::setReducedMotion(false);
        BarStage s(amounts(20, 100));
        s.stage.showActive();
        // 20 of 200 on 200 pixels is 20, and it reads 20 with no clock movement at all.
        s.bar->setAmounts(amounts(20, 200));
        QCOMPARE(s.bar->segments(200)[0].fill.width(), 20.0);
        s.bar->setAmounts(amounts(100, 200));
        // Still where it was; it eases towards 100 of 200.
        QCOMPARE(s.bar->segments(200)[0].fill.width(), 20.0);
        Animations::advanceClock(AllowanceProgress::metrics().animationMs);
        QCOMPARE(s.bar->segments(200)[0].fill.width(), 100.0);
    }

    void legendShots_data()
    {
        QTest::addColumn<int>("scheme");
        QTest::newRow("light") << int(Scheme::light);
        QTest::newRow("dark") << int(Scheme::dark);
    }
    // Lays out one row per case: a title, the three layer swatches in columns 1..3, and a bar in
    // column 4 that takes all spare width. The grab is saved under a name ending in the scheme.
    void legendShots()
    {
        UI_TEST_SHOTS_ONLY();
        QFETCH(int, scheme);
        Appearance::setOverride(Scheme(scheme));
        UiTest::Stage stage;
        stage.resize(420, 250);
        auto *layout = new QGridLayout(&stage);
        layout->setContentsMargins(20, 20, 20, 20);
        layout->setVerticalSpacing(14);
        struct Row {
            QString title;
            AllowanceAmounts values;
            bool group;
            bool overflow;
            std::optional<PaletteRole> tint;
        };
        const QList<Row> rows = {
            {QStringLiteral("个人"), amounts(400, 1000, 200, 150), false, true, {}},
            {QStringLiteral("预算组"), amounts(300, 1000, 100, 200), true, true, {}},
            {QStringLiteral("超出"), amounts(800, 1000, 400), false, true, {}},
            {QStringLiteral("上限为 0"), amounts(0, 0, 10, 30), false, true, {}},
            {QStringLiteral("着色"), amounts(300, 1000, 200, 200), false, false,
             PaletteRole::success},
        };
        int line = 0;
        for (const Row &row : rows) {
            auto *label = new QLabel(row.title, &stage);
            // The title colour is set from the palette so it follows the overridden scheme.
            QPalette pal = label->palette();
            pal.setColor(QPalette::WindowText, Palette::primaryText());
            label->setPalette(pal);
            layout->addWidget(label, line, 0);
            for (int layer = 0; layer < 3; ++layer)
                layout->addWidget(new AllowanceSwatch(layer, row.group, row.tint, &stage), line,
                                  1 + layer);
            auto *bar = new AllowanceProgress(&stage);
            bar->setBarHeight(10);
            bar->setGroup(row.group);
            bar->setTint(row.tint);
            bar->setShowsOverflow(row.overflow);
            bar->setAmounts(row.values);
            layout->addWidget(bar, line, 4);
            ++line;
        }
        layout->setColumnStretch(4, 1);
        stage.showActive();
        UiTest::saveShot(UiTest::grab(&stage),
                         QStringLiteral("allowance-progress-%1")
                             .arg(Scheme(scheme) == Scheme::dark ? "dark" : "light"));
    }
};

QTEST_MAIN(TestAllowanceProgress)
#include "tst_AllowanceProgress.moc"
