/*
 * Checks the allowance display that tells a claimant how much of a budget cap is left. Pure text,
 * legend and colour functions take ClaimAllowanceSummaryArguments, and the bar widgets are built
 * from the same arguments. AllowanceBars::barArguments turns AllowanceFigures into one or two
 * bars, and AllowanceFigures::of and MemberAllowances read those figures from a WorkspaceStore.
 * The helpers dec and bar build each case from used, limit, waiting and pending amounts written as
 * decimal strings. Every test starts from a fresh local workspace whose one member has a cap of
 * 800 in one budget.
 */
#include "claims/ClaimAllowance.h"
#include "model/Formatters.h"
#include "store/WorkspaceRecordWriter.h"
#include "store/WorkspaceStore.h"
#include "support/LocalWorkspace.h"
#include "support/WorkspaceFixtures.h"
#include "ui/AllowanceProgress.h"
#include "ui/Appearance.h"
#include "ui/UiTestSupport.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {
// Parses a decimal literal; value() assumes the text parses, so only well-formed literals may be
// passed here.
Decimal dec(const char *text)
{
    return Decimal::fromString(QByteArray(text)).value();
}

// An absent limit leaves the limit unset, which the status text reads as no cap at all, while a
// limit of "0" is a real cap of 0: bar("0", nullopt, ...) says nothing is assigned, bar("0", "0",
// ...) shows a remainder of 0.
ClaimAllowanceSummaryArguments bar(const char *used, std::optional<const char *> limit,
                                   const char *waiting, const char *pending)
{
    ClaimAllowanceSummaryArguments a;
    a.used = dec(used);
    if (limit)
        a.limit = dec(*limit);
    a.waiting = dec(waiting);
    a.pending = dec(pending);
    return a;
}
} // namespace

// All fields are rebuilt in init and released in cleanup, so no test sees another test's claims,
// profile or appearance.
class TestClaimAllowance : public QObject {
    Q_OBJECT

    std::unique_ptr<TestSupport::LocalWorkspaceFile> m_file;
    // Guest store opened over m_file; cleanup releases it before the file it was opened from.
    std::unique_ptr<WorkspaceStore> m_store;
    PayeeProfile m_member;
    Budget m_budget;

    // A fixture claim of the member in the given budget with only its amount replaced; the budget
    // is a parameter so the group test can put claims into a second budget.
    Claim claimOf(ClaimStatus status, const char *amount, const Budget &budget) const
    {
        Claim claim = Fixtures::claim(m_member, budget.id, status);
        claim.amount = dec(amount);
        return claim;
    }

private slots:
    // Gives the whole run settings of its own under this test's name.
    void initTestCase() { TestSupport::useOwnSettings(u"tst_ClaimAllowance"_s); }

    // The member's cap of 800 in m_budget is the limit every store-backed test below measures
    // against.
    void init()
    {
        m_file = std::make_unique<TestSupport::LocalWorkspaceFile>();
        // A workspace file that can't be made fails the test before the store is opened.
        QVERIFY(m_file->isValid());
        m_member = Fixtures::person(u"member"_s);
        m_budget = Fixtures::budget(u"Software"_s);
        m_budget.memberIDs = {m_member.accountID};
        m_budget.memberLimits = {Fixtures::memberLimit(u"member"_s, 800)};
        m_store = m_file->openGuestStore();
        WorkspaceRecordWriter(*m_store).setProfile(m_member);
        WorkspaceRecordWriter(*m_store).setBudgets({m_budget});
    }

    void cleanup()
    {
        m_store.reset();
        m_file.reset();
        // The appearance override is global, so it is dropped after every test, including those
        // that never set it.
        Appearance::setOverride(std::nullopt);
    }

    void statusTexts_data()
    {
        QTest::addColumn<ClaimAllowanceSummaryArguments>("arguments");
        QTest::addColumn<QString>("text");
        QTest::addColumn<AllowanceTone>("tone");

        // The remainder subtracts used, waiting and pending from the cap: 800 − 300 − 100 − 50 =
        // 350, in the emphasis tone.
        QTest::newRow("remainder after the claim in hand")
            << bar("300", "800", "100", "50") << u"本次后剩余 "_s + formatHKD(dec("350"))
            << AllowanceTone::emphasis;
        // 300 + 100 + 450 = 850 against 800 is 50 over; with hardLimit the text adds that
        // submission is impossible and the tone is blocked.
        auto blocked = bar("300", "800", "100", "450");
        blocked.hardLimit = true;
        QTest::newRow("over a hard cap")
            << blocked << u"超出 "_s + formatHKD(dec("50")) + u"，无法提交"_s
            << AllowanceTone::blocked;
        // The same figures under a soft cap show only the overflow, in the over tone.
        QTest::newRow("over a soft cap")
            << bar("300", "800", "100", "450") << u"超出 "_s + formatHKD(dec("50"))
            << AllowanceTone::over;
        // completeText replaces the zero remainder only when the cap is reached exactly; without
        // it the remainder of 0 is shown.
        auto complete = bar("800", "800", "0", "0");
        complete.completeText = u"额度已用完"_s;
        QTest::newRow("exactly used up, with a complete text")
            << complete << u"额度已用完"_s << AllowanceTone::emphasis;
        QTest::newRow("exactly used up, without one")
            << bar("800", "800", "0", "0") << u"剩余 "_s + formatHKD(dec("0"))
            << AllowanceTone::emphasis;
        // A cap of 0 still counts as a cap, so the remainder shows even with completeText set.
        auto zeroCap = bar("0", "0", "0", "0");
        zeroCap.completeText = u"额度已用完"_s;
        QTest::newRow("a cap of 0 never shows the complete text")
            << zeroCap << u"剩余 "_s + formatHKD(dec("0")) << AllowanceTone::emphasis;
        // 1 pending against a cap of 0 is 1 over.
        QTest::newRow("any amount passes a cap of 0")
            << bar("0", "0", "0", "1") << u"超出 "_s + formatHKD(dec("1")) << AllowanceTone::over;
        // unlimited wins over the figures: no remainder, secondary tone.
        auto unlimited = bar("300", std::nullopt, "0", "0");
        unlimited.unlimited = true;
        QTest::newRow("unlimited") << unlimited << u"不限额"_s << AllowanceTone::secondary;
        // No limit and not unlimited means nothing assigned; a caller's noLimitText replaces that
        // default wording.
        QTest::newRow("no cap assigned") << bar("0", std::nullopt, "0", "0")
                                         << u"管理员尚未分配额度"_s << AllowanceTone::secondary;
        auto own = bar("0", std::nullopt, "0", "0");
        own.noLimitText = u"无需额度"_s;
        QTest::newRow("caller's own no-cap text")
            << own << u"无需额度"_s << AllowanceTone::secondary;
    }

    void statusTexts()
    {
        // The whole struct is compared, so both the text and the tone must match.
        QFETCH(ClaimAllowanceSummaryArguments, arguments);
        QFETCH(QString, text);
        QFETCH(AllowanceTone, tone);
        QCOMPARE(allowanceStatusText(arguments), (AllowanceStatusText{text, tone}));
    }

    void figuresLineAndLegend()
    {
        // The figures line shows approved over the cap, and without a cap only the approved part.
        const ClaimAllowanceSummaryArguments a = bar("300", "800", "100", "50");
        QCOMPARE(allowanceUsedText(a),
                 u"已通过 "_s + formatHKD(dec("300")) + u" / 上限 "_s + formatHKD(dec("800")));
        // Legend entries are numbered 1 for waiting and 2 for pending, the pending one named by
        // its label; with both at zero there is no legend.
        QCOMPARE(allowanceLegend(a),
                 (QList<AllowanceLegendEntry>{{1, u"审核中/待补件 "_s + formatHKD(dec("100"))},
                                              {2, u"本次 "_s + formatHKD(dec("50"))}}));
        QVERIFY(allowanceLegend(bar("300", "800", "0", "0")).isEmpty());
        QCOMPARE(allowanceUsedText(bar("300", std::nullopt, "0", "0")),
                 u"已通过 "_s + formatHKD(dec("300")));
    }

    void hardCapsDoNotShowTheOverflowAndColoursFollowTheTint()
    {
        // Colours are compared under a set light scheme so the palette does not follow the system.
        Appearance::setOverride(Appearance::Scheme::light);
        auto hard = bar("300", "800", "100", "450");
        hard.hardLimit = true;
        // A hard cap keeps the bar but never draws past the cap, while the soft cap draws the
        // overflow and reports an overflow share.
        ClaimAllowanceSummary blocked(hard);
        QVERIFY(blocked.progress());
        QVERIFY(!blocked.progress()->showsOverflow());
        QCOMPARE(allowanceToneColor(AllowanceTone::blocked, hard), Palette::systemRed());
        ClaimAllowanceSummary soft(bar("300", "800", "100", "450"));
        QVERIFY(soft.progress()->showsOverflow());
        QVERIFY(soft.progress()->shares().overflow);

        // A group bar's emphasis colour is the group tint until a tint role is set, and then the
        // role decides.
        auto group = bar("0", "800", "0", "0");
        group.isGroup = true;
        QCOMPARE(allowanceToneColor(AllowanceTone::emphasis, group), Palette::groupTint());
        group.tint = PaletteRole::warning;
        QCOMPARE(allowanceToneColor(AllowanceTone::emphasis, group), Palette::warning());

        // No cap: no bar; without figures only the status text.
        auto unlimited = bar("300", std::nullopt, "0", "0");
        unlimited.unlimited = true;
        unlimited.showsFigures = false;
        ClaimAllowanceSummary none(unlimited);
        QVERIFY(!none.progress());
    }

    void barsForEachKindOfMember_data()
    {
        // Each row lists the expected bars in order: title, whether it is the group's bar, and its
        // status text.
        QTest::addColumn<AllowanceFigures>("figures");
        QTest::addColumn<QStringList>("titles");
        QTest::addColumn<QList<bool>>("groups");
        QTest::addColumn<QStringList>("statuses");

        // The own bar alone: 800 − 300 − 100 − 50 pending = 350 left, with an empty title.
        AllowanceFigures capped;
        capped.ownApproved = dec("300");
        capped.ownLimit = dec("800");
        capped.ownWaiting = dec("100");
        QTest::newRow("capped outside a group")
            << capped << QStringList{QString()} << QList<bool>{false}
            << QStringList{u"本次后剩余 "_s + formatHKD(dec("350"))};

        // Default figures carry no usable cap, so the single bar says none is assigned.
        AllowanceFigures unassigned;
        QTest::newRow("no usable cap entry")
            << unassigned << QStringList{QString()} << QList<bool>{false}
            << QStringList{u"管理员尚未分配额度"_s};

        // Unlimited outside a group still gives one bar, with the unlimited text.
        AllowanceFigures unlimited;
        unlimited.ownLimited = false;
        QTest::newRow("unlimited outside a group")
            << unlimited << QStringList{QString()} << QList<bool>{false}
            << QStringList{u"不限额"_s};

        // Group Travel: 1000 − 500 − 0 − 50 = 450; with two bars the own bar comes first and takes
        // the batch title.
        AllowanceFigures both = capped;
        both.group = AllowanceFigures::Group{u"Travel"_s, dec("500"), dec("1000"), dec("0")};
        QTest::newRow("capped in budget and group")
            << both << QStringList{u"本批个人额度"_s, u"Travel"_s} << QList<bool>{false, true}
            << QStringList{u"本次后剩余 "_s + formatHKD(dec("350")),
                           u"本次后剩余 "_s + formatHKD(dec("450"))};

        // An unlimited own cap drops the own bar, so only the group's remains.
        AllowanceFigures groupOnly = unlimited;
        groupOnly.group = both.group;
        QTest::newRow("unlimited in the budget, capped in its group")
            << groupOnly << QStringList{u"Travel"_s} << QList<bool>{true}
            << QStringList{u"本次后剩余 "_s + formatHKD(dec("450"))};
    }

    void barsForEachKindOfMember()
    {
        QFETCH(AllowanceFigures, figures);
        QFETCH(QStringList, titles);
        QFETCH(QList<bool>, groups);
        QFETCH(QStringList, statuses);
        // Every row uses the same pending amount of 50, which the expected remainders subtract.
        const QList<ClaimAllowanceSummaryArguments> bars =
            AllowanceBars::barArguments({figures, dec("50"), u"本次"_s, false, true});
        QCOMPARE(bars.size(), titles.size());
        for (qsizetype i = 0; i < bars.size(); ++i) {
            QCOMPARE(bars[i].title, titles[i]);
            QCOMPARE(bars[i].isGroup, groups[i]);
            QCOMPARE(allowanceStatusText(bars[i]).text, statuses[i]);
        }
    }

    void memberFiguresComeFromTheStore()
    {
        // Approved counts as used, submitted as waiting, and the draft of 999 counts nowhere.
        const Claim approved = claimOf(ClaimStatus::approved, "300", m_budget);
        const Claim inReview = claimOf(ClaimStatus::submitted, "100", m_budget);
        const Claim draft = claimOf(ClaimStatus::draft, "999", m_budget);
        WorkspaceRecordWriter(*m_store).setClaims({approved, inReview, draft});

        AllowanceFigures figures =
            AllowanceFigures::of(*m_store, m_budget, std::nullopt, std::nullopt, false);
        QVERIFY(figures.ownLimited);
        QCOMPARE(figures.ownApproved, dec("300"));
        QCOMPARE(figures.ownLimit, dec("800"));
        QCOMPARE(figures.ownWaiting, dec("100"));
        QVERIFY(!figures.group);

        // The claim being edited leaves the in-review sum.
        figures = AllowanceFigures::of(*m_store, m_budget, std::nullopt, inReview.id, false);
        QCOMPARE(figures.ownWaiting, dec("0"));
        // An excluded approved claim would make it negative: shown as 0.
        figures = AllowanceFigures::of(*m_store, m_budget, std::nullopt, approved.id, false);
        QCOMPARE(figures.ownWaiting, dec("0"));
        // Approved amounts only.
        figures = AllowanceFigures::of(*m_store, m_budget, std::nullopt, std::nullopt, true);
        QCOMPARE(figures.ownWaiting, dec("0"));
        QCOMPARE(figures.ownApproved, dec("300"));
    }

    void groupFiguresNeedACapEntryThatIsNotUnlimited()
    {
        // A second budget in the same group shows that group figures sum over every budget in the
        // group, not only the one claimed against.
        Budget second = Fixtures::budget(u"Software · April"_s);
        second.memberIDs = {m_member.accountID};
        BudgetGroup group;
        group.name = u"Software"_s;
        group.budgetIDs = {m_budget.id, second.id};
        group.total = dec("5000");
        WorkspaceRecordWriter(*m_store).setBudgets({m_budget, second});
        WorkspaceRecordWriter(*m_store).setClaims(
            {claimOf(ClaimStatus::approved, "200", second),
             claimOf(ClaimStatus::submitted, "70", m_budget)});

        // A group with no cap entry for the member yields no group figures.
        WorkspaceRecordWriter(*m_store).setGroups({group});
        QVERIFY(!AllowanceFigures::of(*m_store, m_budget, u"member"_s, std::nullopt, false).group);

        // An unassigned entry still yields group figures with limit 0: approved 200 from the
        // second budget, waiting 70 from the first.
        MemberLimit unassigned = Fixtures::memberLimit(u"member"_s, 900);
        unassigned.isAssigned = false;
        group.memberLimits = {unassigned};
        WorkspaceRecordWriter(*m_store).setGroups({group});
        auto figures = AllowanceFigures::of(*m_store, m_budget, u"member"_s, std::nullopt, false);
        QVERIFY(figures.group);
        QCOMPARE(figures.group->limit, dec("0"));
        QCOMPARE(figures.group->approved, dec("200"));
        QCOMPARE(figures.group->waiting, dec("70"));

        // An unlimited entry yields no group figures again.
        MemberLimit unlimited = Fixtures::memberLimit(u"member"_s, 0);
        unlimited.isUnlimited = true;
        group.memberLimits = {unlimited};
        WorkspaceRecordWriter(*m_store).setGroups({group});
        QVERIFY(!AllowanceFigures::of(*m_store, m_budget, u"member"_s, std::nullopt, false).group);
    }

    void memberAllowancesFollowTheStore()
    {
        // The view reads figures from the store on demand, so a later write shows through without
        // rebuilding it: 800 − 300 − 0 − 50 = 450.
        MemberAllowances view(m_store.get(), {m_budget, std::nullopt, std::nullopt, dec("50"),
                                              u"本次"_s, false, true, false});
        QCOMPARE(view.figures().ownApproved, dec("0"));
        WorkspaceRecordWriter(*m_store).setClaims(
            {claimOf(ClaimStatus::approved, "300", m_budget)});
        QCOMPARE(view.figures().ownApproved, dec("300"));
        QCOMPARE(view.bars()->bars().size(), 1);
        QCOMPARE(view.bars()->bars().first()->statusText().text,
                 u"本次后剩余 "_s + formatHKD(dec("450")));
    }

    void barsScreenshot()
    {
        // Screenshots are taken only when a shots folder is configured.
        if (TestSupport::shotsFolder().isEmpty())
            QSKIP("VESTRANO_TEST_SHOTS is not set");
        AllowanceFigures both;
        both.ownApproved = dec("300");
        both.ownLimit = dec("800");
        both.ownWaiting = dec("100");
        both.group = AllowanceFigures::Group{u"Travel"_s, dec("500"), dec("1000"), dec("350")};
        // Each scheme at a wide and a narrow width; the bars widget is parented to the stage, so
        // it goes away with the stage on each round.
        for (const Appearance::Scheme scheme :
             {Appearance::Scheme::light, Appearance::Scheme::dark}) {
            Appearance::setOverride(scheme);
            for (const int width : {560, 300}) {
                UiTest::Stage stage;
                stage.resize(width, 260);
                // Group figures with 350 waiting and 450 pending, so both bars carry legend
                // amounts.
                auto *bars = new AllowanceBars({both, dec("450"), u"本次"_s, true, true}, &stage);
                bars->setGeometry(12, 12, width - 24, 236);
                stage.showActive();
                UiTest::saveShot(UiTest::grab(&stage),
                                 u"allowance-bars-%1-%2"_s.arg(width).arg(
                                     scheme == Appearance::Scheme::dark ? u"dark"_s : u"light"_s));
                QCOMPARE(bars->bars().size(), 2);
            }
        }
    }
};

// Creates the application and runs every private slot; the moc include is needed because the
// Q_OBJECT class is declared in this source file.
QTEST_MAIN(TestClaimAllowance)
#include "tst_ClaimAllowance.moc"
