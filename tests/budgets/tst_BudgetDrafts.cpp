// The rules of the budget editors and the budgets page over a guest store
// backed by a real workspace file.

#include "budgets/BudgetDrafts.h"
#include "model/Formatters.h"
#include "store/WorkspaceNavigation.h"
#include "store/WorkspaceRecordWriter.h"
#include "store/WorkspaceStore.h"
#include "support/LocalWorkspace.h"
#include "support/TestSupport.h"
#include "support/WorkspaceFixtures.h"

#include <QTest>

using namespace Qt::StringLiterals;

// Exercises the BudgetDrafts helpers and some WorkspaceStore saves through Qt Test slots. init
// gives every test a fixed clock, a fresh workspace file opened as a guest store, and a store
// seeded with the alice profile, bob as the only other member, and empty budget, group and claim
// lists. cleanup drops the store before the file and then unfreezes the clock. Data-driven tests
// pair a _data slot that builds rows with a same-named slot that fetches them. Pure checks such as
// validation, sorting, batch naming and limit arithmetic run on local values, while creation and
// failed-save tests wait through TestSupport::await and then inspect the store and the file's
// saved snapshot.
Q_DECLARE_METATYPE(std::optional<BudgetDrafts::DraftProblem>)
Q_DECLARE_METATYPE(std::optional<BudgetDrafts::GroupProblem>)

namespace {

// Builds a Decimal from a literal by dereferencing fromString's optional result, so it expects
// text that parses.
Decimal dec(const char *text)
{
    return *Decimal::fromString(QByteArray(text));
}

// The two numbers become raw Date values; most tests pass 700000000 and 900000000, which bracket
// the frozen clock of 800000000.
BatchPlan plan(const QString &name, double start, double end)
{
    BatchPlan p;
    p.name = name;
    p.earliestDocumentDate = Date(start);
    p.deadline = Date(end);
    return p;
}

// The two flags stay unset unless given. An unset assigned flag still counts in assignedTotal, as
// amy's 600 shows.
MemberLimit cap(const QString &username, const char *amount, std::optional<bool> assigned = {},
                std::optional<bool> unlimited = {})
{
    MemberLimit limit;
    limit.username = username;
    limit.amount = dec(amount);
    limit.isAssigned = assigned;
    limit.isUnlimited = unlimited;
    return limit;
}

} // namespace

// Each slot runs between init and cleanup, so every test starts from the same seeded store on a
// new file.
class TestBudgetDrafts : public QObject {
    Q_OBJECT

    std::unique_ptr<TestSupport::LocalWorkspaceFile> m_file;
    // Opened from m_file in init and reset before it in cleanup, so the store never outlives its
    // file.
    std::unique_ptr<WorkspaceStore> m_store;
    // The guest store's own profile; ownBudget makes this account a budget's only administrator
    // and member.
    PayeeProfile m_me;
    // The one other workspace member, added to drafts to check member removal and cap trimming.
    PayeeProfile m_bob;

    // Budgets built from Fixtures::budget without this ownership, like E in pageLists, are left
    // out of the page lists.
    Budget ownBudget(const QString &name)
    {
        Budget budget = Fixtures::budget(name);
        budget.administratorIDs = {m_me.accountID};
        budget.memberIDs = {m_me.accountID};
        return budget;
    }

private slots:
    void init()
    {
        // Freezing now at 800000000 makes default deadlines, endOfDay offsets and Hong Kong day
        // starts predictable.
        Clock::setNow(Date(800000000));
        m_file = std::make_unique<TestSupport::LocalWorkspaceFile>();
        QVERIFY(m_file->isValid());
        // Each test gets its own file and guest store, so writes from one test never reach the
        // next.
        m_store = m_file->openGuestStore();
        m_me = Fixtures::person(u"alice"_s);
        m_bob = Fixtures::person(u"bob"_s);
        // Every list is set explicitly, even to empty, so tests can count exactly what they
        // create.
        WorkspaceRecordWriter(*m_store).setProfile(m_me);
        WorkspaceRecordWriter(*m_store).setMembers({m_bob});
        WorkspaceRecordWriter(*m_store).setBudgets({});
        WorkspaceRecordWriter(*m_store).setGroups({});
        WorkspaceRecordWriter(*m_store).setClaims({});
    }
    void cleanup()
    {
        m_store.reset();
        m_file.reset();
        // Unfreezes the clock so later code sees real time again.
        Clock::setNow(std::nullopt);
    }

    // The editor's checks in order: the first problem decides the tab and
    // the footer's text.
    void checksInOrder_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<std::optional<Decimal>>("total");
        QTest::addColumn<bool>("inverted");
        QTest::addColumn<QList<MemberLimit>>("limits");
        QTest::addColumn<bool>("batched");
        QTest::addColumn<int>("batchCount");
        QTest::addColumn<int>("unnamedBatches");
        QTest::addColumn<std::optional<BudgetDrafts::DraftProblem>>("expected");

        using BudgetDrafts::DraftProblem;
        const auto basic = BudgetSettingsTab::basic;
        const auto none = std::optional<DraftProblem>();
        // A single in-range cap, used in every row that is about something else.
        const QList<MemberLimit> fine{cap(u"alice"_s, "100")};
        const std::optional<Decimal> total(dec("1000"));
        QTest::newRow("all fine") << u"Trip"_s << total << false << fine << false << 2 << 0 << none;
        QTest::newRow("no total is fine")
            << u"Trip"_s << std::optional<Decimal>() << false << fine << false << 2 << 0 << none;
        // A whitespace-only name counts as blank.
        QTest::newRow("blank name") << u"  \n"_s << total << false << fine << false << 2 << 0
                                    << std::optional(DraftProblem{basic, u"请填写预算名称。"_s});
        QTest::newRow("zero total")
            << u"Trip"_s << std::optional(dec("0")) << false << fine << false << 2 << 0
            << std::optional(DraftProblem{basic, u"请填写大于 0 的金额，最多两位小数。"_s});
        // 12.345 fails on its third decimal place and gets the same message as zero.
        QTest::newRow("three places")
            << u"Trip"_s << std::optional(dec("12.345")) << false << fine << false << 2 << 0
            << std::optional(DraftProblem{basic, u"请填写大于 0 的金额，最多两位小数。"_s});
        // A NaN total gets the same amount message as zero.
        QTest::newRow("unparsed total")
            << u"Trip"_s << std::optional(Decimal::nan()) << false << fine << false << 2 << 0
            << std::optional(DraftProblem{basic, u"请填写大于 0 的金额，最多两位小数。"_s});
        QTest::newRow("inverted dates only")
            << u"Trip"_s << total << true << fine << false << 2 << 0
            << std::optional(DraftProblem{basic, u"最早单据日期不能晚于提交截止时间。"_s});
        // A blank name, a negative total and inverted dates together switch to a count message: 3
        // problems on the basic tab.
        QTest::newRow("three basic problems")
            << u""_s << std::optional(dec("-5")) << true << fine << false << 2 << 0
            << std::optional(
                   DraftProblem{basic, u"还有 3 项需要填写或修改，已在“基本设置”中用红色标出。"_s});
        // 60 plus 50 is 110, over the total of 100, so the first problem lands on the allowances
        // tab although basic settings pass.
        QTest::newRow("caps over total")
            << u"Trip"_s << std::optional(dec("100")) << false
            << QList<MemberLimit>{cap(u"alice"_s, "60"), cap(u"bob"_s, "50")} << false << 2 << 0
            << std::optional(
                   DraftProblem{BudgetSettingsTab::allowances,
                                u"请检查成员额度：金额最多两位小数，合计不得超过预算总额。"_s});
        // With no total there is nothing to sum against, so the message names only amounts and
        // places; 1.001 fails on its third place.
        QTest::newRow("bad cap without total")
            << u"Trip"_s << std::optional<Decimal>() << false
            << QList<MemberLimit>{cap(u"alice"_s, "1.001")} << false << 2 << 0
            << std::optional(DraftProblem{BudgetSettingsTab::allowances,
                                          u"请检查成员额度的金额和小数位数。"_s});
        // Batched drafts need a total, unlike the unbatched "no total is fine" row.
        QTest::newRow("batched without total")
            << u"Trip"_s << std::optional<Decimal>() << false << fine << true << 2 << 0
            << std::optional(DraftProblem{basic, u"请填写大于 0 的金额，最多两位小数。"_s});
        // Blank name plus missing total makes two problems, and the count message uses different
        // wording from the three-problem row.
        QTest::newRow("batched two basic problems")
            << u""_s << std::optional<Decimal>() << false << fine << true << 2 << 0
            << std::optional(
                   DraftProblem{basic, u"还有 2 项需要填写，已在“基本设置”中用红色标出。"_s});
        // In batched mode the draft's own inverted dates raise no problem.
        QTest::newRow("batched ignores inverted dates of the draft")
            << u"Trip"_s << total << true << fine << true << 2 << 0 << none;
        QTest::newRow("one batch")
            << u"Trip"_s << total << false << fine << true << 1 << 0
            << std::optional(DraftProblem{BudgetSettingsTab::batches, u"请设置至少两个批次。"_s});
        // Only the first unnamedBatches plans get a single-space name, so this row has one blank
        // plan of three, counted on the batches tab.
        QTest::newRow("one unnamed of three")
            << u"Trip"_s << total << false << fine << true << 3 << 1
            << std::optional(DraftProblem{BudgetSettingsTab::batches,
                                          u"1 个批次需要填写或修改，已在“分批”中用红色标出。"_s});
        // Batched caps are not summed against the total: the same 60 plus 50 over 100 that fails
        // unbatched passes here.
        QTest::newRow("batched caps over total pass")
            << u"Trip"_s << std::optional(dec("100")) << false
            << QList<MemberLimit>{cap(u"alice"_s, "60"), cap(u"bob"_s, "50")} << true << 2 << 0
            << none;
        // A negative cap still fails on its own when batched, with wording that names the 报销额度
        // tab.
        QTest::newRow("batched bad cap")
            << u"Trip"_s << total << false << QList<MemberLimit>{cap(u"alice"_s, "-1")} << true << 2
            << 0
            << std::optional(DraftProblem{BudgetSettingsTab::allowances,
                                          u"请检查“报销额度”中的金额和小数位数。"_s});
    }
    void checksInOrder()
    {
        QFETCH(QString, name);
        QFETCH(std::optional<Decimal>, total);
        QFETCH(bool, inverted);
        QFETCH(QList<MemberLimit>, limits);
        QFETCH(bool, batched);
        QFETCH(int, batchCount);
        QFETCH(int, unnamedBatches);
        QFETCH(std::optional<BudgetDrafts::DraftProblem>, expected);

        // ownBudget supplies valid dates and an administrator, so rows change only name, total,
        // dates and caps.
        Budget draft = ownBudget(name);
        draft.total = total;
        // One second past the deadline is the smallest inversion of the start date.
        if (inverted)
            draft.earliestDocumentDate = draft.deadline.addingSeconds(1);
        draft.memberLimits = limits;
        QList<BatchPlan> batches;
        // Plans are named 第1批, 第2批 and so on, except the first unnamedBatches ones; all share one
        // date range.
        for (int i = 0; i < batchCount; ++i)
            batches.append(
                plan(i < unnamedBatches ? u" "_s : u"第%1批"_s.arg(i + 1), 700000000, 900000000));
        const auto problem = BudgetDrafts::checkBudgetDraft(draft, batched, batches);
        // Presence is compared first so a missing problem fails before it is dereferenced.
        QCOMPARE(problem.has_value(), expected.has_value());
        if (expected) {
            QCOMPARE(problem->message, expected->message);
            QCOMPARE(problem->tab, expected->tab);
        }
    }

    // A start equal to the deadline passes; only a strictly later start fails.
    void equalDatesPass()
    {
        Budget draft = ownBudget(u"Trip"_s);
        draft.earliestDocumentDate = draft.deadline;
        QVERIFY(!BudgetDrafts::checkBudgetDraft(draft, false, {}));
    }

    void groupChecksInOrder_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("total");
        QTest::addColumn<int>("budgets");
        QTest::addColumn<QList<MemberLimit>>("limits");
        QTest::addColumn<QString>("message");
        // Tabs travel as int so a passing row can use -1 for no tab.
        QTest::addColumn<int>("tab");

        const QList<MemberLimit> fine{cap(u"alice"_s, "100")};
        QTest::newRow("fine") << u"G"_s << u"100"_s << 2 << fine << QString() << -1;
        // A blank name and a zero total count as two basic problems.
        QTest::newRow("both basic") << u" "_s << u"0"_s << 2 << fine
                                    << u"还有 2 项需要填写或修改，已在“基本设置”中用红色标出。"_s
                                    << int(GroupSettingsTab::basic);
        QTest::newRow("name") << u""_s << u"100"_s << 2 << fine << u"请填写预算组名称。"_s
                              << int(GroupSettingsTab::basic);
        QTest::newRow("total places")
            << u"G"_s << u"12.345"_s << 2 << fine << u"请填写大于 0 的金额，最多两位小数。"_s
            << int(GroupSettingsTab::basic);
        // 12.34 passes, so the single budget is the first problem.
        QTest::newRow("one budget") << u"G"_s << u"12.34"_s << 1 << fine
                                    << u"请选择至少两笔预算。"_s << int(GroupSettingsTab::budgets);
        // Two caps for the same username fail although each amount is fine.
        QTest::newRow("duplicate caps")
            << u"G"_s << u"100"_s << 2
            << QList<MemberLimit>{cap(u"alice"_s, "1"), cap(u"alice"_s, "2")}
            << u"请检查成员额度的金额和小数位数。"_s << int(GroupSettingsTab::allowances);
        // 500 over a group total of 100 passes: group caps are not summed against the total.
        QTest::newRow("caps over total pass")
            << u"G"_s << u"100"_s << 2 << QList<MemberLimit>{cap(u"alice"_s, "500")} << QString()
            << -1;
    }
    void groupChecksInOrder()
    {
        QFETCH(QString, name);
        QFETCH(QString, total);
        QFETCH(int, budgets);
        QFETCH(QList<MemberLimit>, limits);
        QFETCH(QString, message);
        QFETCH(int, tab);
        BudgetGroup draft;
        draft.name = name;
        // Totals arrive as text and are parsed here; every row's text parses.
        draft.total = *Decimal::fromString(total);
        for (int i = 0; i < budgets; ++i)
            draft.budgetIDs.append(QUuid::createUuid());
        draft.memberLimits = limits;
        const auto problem = BudgetDrafts::checkGroupDraft(draft);
        // A missing problem maps to an empty message and tab -1, matching the passing rows.
        QCOMPARE(problem ? problem->message : QString(), message);
        QCOMPARE(problem ? int(problem->tab) : -1, tab);
    }

    void deadlineOrderIsStable()
    {
        QList<Budget> budgets;
        // Even indices get deadline 50 and odd ones 100, so a stable sort gives 0, 2, 4 then 1, 3,
        // 5.
        for (int i = 0; i < 6; ++i) {
            Budget b = Fixtures::budget(QString::number(i));
            b.deadline = Date(i % 2 ? 100 : 50);
            budgets.append(b);
        }
        BudgetDrafts::sortBudgetsByDeadline(budgets);
        QStringList names;
        for (const Budget &b : budgets)
            names.append(b.name);
        QCOMPARE(names, (QStringList{u"0"_s, u"2"_s, u"4"_s, u"1"_s, u"3"_s, u"5"_s}));
        // An empty list is accepted and stays empty.
        QList<Budget> empty;
        BudgetDrafts::sortBudgetsByDeadline(empty);
        QVERIFY(empty.isEmpty());
    }

    void addBatchNamesByCount()
    {
        QList<BatchPlan> plans = BudgetDrafts::defaultBatches();
        QCOMPARE(plans.size(), 2);
        QCOMPARE(plans[0].name, u"第一批"_s);
        QCOMPARE(plans[1].name, u"第二批"_s);
        QCOMPARE(plans[0].earliestDocumentDate, startOfDay(0));
        QCOMPARE(plans[1].deadline, endOfDay(180));
        // Appending a third plan and removing the second leaves two; the next name follows the
        // count plus one, giving 第3批 rather than 第二批 again.
        plans.append(BudgetDrafts::nextBatch(plans));
        plans.removeAt(1);
        const BatchPlan added = BudgetDrafts::nextBatch(plans);
        QCOMPARE(added.name, u"第3批"_s);
        QCOMPARE(added.earliestDocumentDate, plans.last().earliestDocumentDate);
        // The new plan starts with the last plan and ends 7776000 seconds, which is 90 days, after
        // its deadline.
        QCOMPARE(added.deadline, plans.last().deadline.addingSeconds(7776000));
    }

    void createBatchedBudget()
    {
        Budget draft = BudgetDrafts::newBudgetDraft(*m_store);
        BudgetDrafts::completeNewDraft(draft, *m_store);
        // Whitespace around the draft name and plan names is trimmed, and the parts are joined as
        // "Summer · 六月".
        draft.name = u"  Summer \n"_s;
        draft.memberIDs.append(m_bob.accountID);
        // carol is no member, so her cap is dropped; only alice's and bob's reach the group.
        const QList<MemberLimit> limits{cap(u"alice"_s, "300"), cap(u"bob"_s, "200"),
                                        cap(u"carol"_s, "50")};
        // 六月 starts one hour after the clock, at 800003600, and is stored from the start of that
        // Hong Kong day.
        const QList<BatchPlan> plans{plan(u" 六月 "_s, 800000000 + 3600, 800000000 + 86400 * 30),
                                     plan(u"七月"_s, 800000000, 800000000 + 86400 * 60)};
        QVERIFY(
            TestSupport::await(BudgetDrafts::createBatchedBudget(*m_store, draft, limits, plans)));

        // Each plan becomes its own budget, in plan order.
        QCOMPARE(m_store->budgets().size(), 2);
        const Budget &june = m_store->budgets()[0];
        QCOMPARE(june.name, u"Summer · 六月"_s);
        QCOMPARE(m_store->budgets()[1].name, u"Summer · 七月"_s);
        // Batch budgets carry no total of their own.
        QVERIFY(!june.total);
        QCOMPARE(june.earliestDocumentDate, startOfHongKongDay(hongKongDay(Date(800003600))));
        // Each batch budget gets one unlimited, assigned, zero-amount cap per member, not the
        // amounts passed in.
        QCOMPARE(june.memberLimits.size(), 2);
        for (const MemberLimit &limit : june.memberLimits) {
            QCOMPARE(limit.isUnlimited, std::optional(true));
            QCOMPARE(limit.isAssigned, std::optional(true));
            QVERIFY(limit.amount.isZero());
        }
        QCOMPARE(m_store->groups().size(), 1);
        const BudgetGroup &group = m_store->groups()[0];
        QCOMPARE(group.name, u"Summer"_s);
        QCOMPARE(group.budgetIDs, (QList<QUuid>{june.id, m_store->budgets()[1].id}));
        QCOMPARE(group.memberLimits.size(), 2); // carol is no member
        // Decimal(10000) is the same figure newBudgetDraft gives as its default total in
        // newDraftsDifferOnlyInIDs.
        QCOMPARE(group.total, Decimal(10000));
        // The group reached the file as well as the store's memory.
        const auto saved = m_file->savedSnapshot();
        QVERIFY(saved);
        QCOMPARE(saved->groups.value().size(), 1);
    }

    void createBatchedBudgetRefuses_data()
    {
        // Each row breaks one rule: plan count, plan name, or total.
        QTest::addColumn<int>("batches");
        QTest::addColumn<QString>("planName");
        QTest::addColumn<std::optional<Decimal>>("total");
        QTest::newRow("one plan") << 1 << u"A"_s << std::optional(dec("100"));
        QTest::newRow("blank plan name") << 2 << u" \n"_s << std::optional(dec("100"));
        QTest::newRow("zero total") << 2 << u"A"_s << std::optional(dec("0"));
        QTest::newRow("three places") << 2 << u"A"_s << std::optional(dec("100.005"));
        QTest::newRow("no total") << 2 << u"A"_s << std::optional<Decimal>();
    }
    void createBatchedBudgetRefuses()
    {
        QFETCH(int, batches);
        QFETCH(QString, planName);
        QFETCH(std::optional<Decimal>, total);
        Budget draft = ownBudget(u"Trip"_s);
        draft.total = total;
        QList<BatchPlan> plans;
        for (int i = 0; i < batches; ++i)
            plans.append(plan(planName, 700000000, 900000000));
        // A refusal writes nothing and raises no persistence error, so it happens before any save.
        QVERIFY(!TestSupport::await(BudgetDrafts::createBatchedBudget(*m_store, draft, {}, plans)));
        QVERIFY(m_store->budgets().isEmpty());
        QVERIFY(m_store->groups().isEmpty());
        QVERIFY(!m_store->persistenceError());
    }

    void createBatchedBudgetRestoresOnFailedSave()
    {
        const Budget existing = ownBudget(u"Old"_s);
        WorkspaceRecordWriter(*m_store).setBudgets({existing});
        // From here writes to the file fail, so the create's save fails.
        QVERIFY(m_file->blockWrites());
        Budget draft = ownBudget(u"Trip"_s);
        draft.total = dec("100");
        QVERIFY(!TestSupport::await(BudgetDrafts::createBatchedBudget(
            *m_store, draft, {},
            {plan(u"A"_s, 700000000, 900000000), plan(u"B"_s, 700000000, 900000000)})));
        // The store is back to only the old budget with no group, and it reports the persistence
        // error.
        QCOMPARE(m_store->budgets(), QList<Budget>{existing});
        QVERIFY(m_store->groups().isEmpty());
        QVERIFY(m_store->persistenceError());
        m_file->unblockWrites();
    }

    // A failed save of an edited budget puts back the budgets and the groups
    // whose caps the save trimmed.
    void failedBudgetSaveRestoresBudgetsAndGroups()
    {
        // bob is a member of A only, and his group cap covers him there.
        Budget a = ownBudget(u"A"_s);
        a.memberIDs.append(m_bob.accountID);
        Budget b = ownBudget(u"B"_s);
        BudgetGroup group;
        group.name = u"G"_s;
        group.budgetIDs = {a.id, b.id};
        group.total = dec("100");
        group.memberLimits = {cap(u"bob"_s, "10")};
        WorkspaceRecordWriter(*m_store).setBudgets({a, b});
        WorkspaceRecordWriter(*m_store).setGroups({group});
        QVERIFY(m_file->blockWrites());
        Budget edited = a;
        // Dropping bob from A is what makes the save trim his cap from the group.
        edited.memberIDs = {m_me.accountID};
        QVERIFY(!TestSupport::await(m_store->saveBudget(edited)));
        // Both budgets and the group compare equal to their pre-save values, bob's cap included.
        QCOMPARE(m_store->budgets(), (QList<Budget>{a, b}));
        QCOMPARE(m_store->groups(), QList<BudgetGroup>{group});
        m_file->unblockWrites();
    }

    void memberEdits()
    {
        Budget draft = ownBudget(u"Trip"_s);
        QList<MemberLimit> limits{cap(u"bob"_s, "40")};
        // alice is already a member and changes nothing; bob joins and keeps his existing cap of
        // 40.
        BudgetDrafts::addMembers(draft, limits, {m_me, m_bob});
        QCOMPARE(draft.memberIDs, (QList<QUuid>{m_me.accountID, m_bob.accountID}));
        QCOMPARE(limits.size(), 1); // bob keeps his cap; alice was a member already
        // Removing the only administrator is refused, so alice stays.
        BudgetDrafts::setAdministrator(draft, m_me.accountID, false);
        QCOMPARE(draft.administratorIDs, QList<QUuid>{m_me.accountID});
        // Once bob is an administrator, alice can be dropped.
        BudgetDrafts::setAdministrator(draft, m_bob.accountID, true);
        BudgetDrafts::setAdministrator(draft, m_me.accountID, false);
        QCOMPARE(draft.administratorIDs, QList<QUuid>{m_bob.accountID});
        // Removing bob as member also drops him as administrator and drops his cap, leaving no
        // administrator.
        BudgetDrafts::removeMembers(draft, limits, {m_bob.accountID}, *m_store);
        QCOMPARE(draft.memberIDs, QList<QUuid>{m_me.accountID});
        QVERIFY(draft.administratorIDs.isEmpty());
        QVERIFY(limits.isEmpty());
        // Re-added bob gets a fresh cap that is not assigned, with amount zero.
        BudgetDrafts::addMembers(draft, limits, {m_bob});
        QCOMPARE(limits.size(), 1);
        QCOMPARE(limits[0].isAssigned, std::optional(false));
        QVERIFY(limits[0].amount.isZero());
    }

    void assignedTotalAndBatchAmount()
    {
        // amy (unset, 600) and ben (assigned, 500) give 1100; cat and dan add zero.
        QList<MemberLimit> limits{cap(u"amy"_s, "600"), cap(u"ben"_s, "500", true),
                                  cap(u"cat"_s, "0", true, true), cap(u"dan"_s, "0", false)};
        QCOMPARE(BudgetDrafts::assignedTotal(limits), dec("1100"));
        QSet<QUuid> selected{limits[2].id, limits[3].id};
        // Applying an amount clears the selection, makes cat's cap limited and marks dan's as
        // assigned.
        BudgetDrafts::applyBatchAmount(limits, selected, dec("0"));
        QVERIFY(selected.isEmpty());
        QCOMPARE(limits[2].isUnlimited, std::optional(false));
        QCOMPARE(limits[3].isAssigned, std::optional(true));
        // The result passes the store's limit check with no total.
        QVERIFY(WorkspaceStore::memberLimitsAreValid(limits, std::nullopt));
    }

    // Members without a profile keep a budget from being saved; the editor
    // lists them so they can be removed.
    void unknownMembersAreFoundAndRemovable()
    {
        Budget budget = ownBudget(u"Trip"_s);
        // An account with no profile in the store.
        const QUuid gone = QUuid::createUuid();
        budget.memberIDs.append(gone);
        WorkspaceRecordWriter(*m_store).setBudgets({budget});
        QCOMPARE(BudgetDrafts::unknownMembers(budget, *m_store), QList<QUuid>{gone});
        // The store refuses to save a budget naming that account.
        QVERIFY(!TestSupport::await(m_store->saveBudget(budget)));
        QList<MemberLimit> limits;
        // removeMembers accepts an ID that has neither a profile nor a cap.
        BudgetDrafts::removeMembers(budget, limits, {gone}, *m_store);
        QVERIFY(BudgetDrafts::unknownMembers(budget, *m_store).isEmpty());
        QVERIFY(TestSupport::await(m_store->saveBudget(budget)));
    }

    void pageLists()
    {
        Budget a = ownBudget(u"A"_s);
        a.total = dec("500");
        Budget b = ownBudget(u"B"_s);
        Budget c = ownBudget(u"C"_s);
        c.total = dec("700");
        Budget archived = ownBudget(u"D"_s);
        archived.archived = true;
        Budget foreign = Fixtures::budget(u"E"_s);
        WorkspaceRecordWriter(*m_store).setBudgets({a, b, c, archived, foreign});
        // The archived and the foreign budget are left out: 3 active of 5.
        QCOMPARE(BudgetDrafts::activeBudgets(*m_store).size(), 3);
        QCOMPARE(BudgetDrafts::archivedBudgets(*m_store).size(), 1);
        // A new group takes the first two active budgets, A and B; B has no total, so the group
        // falls back to 10000, while A plus C sums 500 and 700 to 1200.
        const BudgetGroup twoWithMissingTotal =
            BudgetDrafts::newGroupDraft(BudgetDrafts::activeBudgets(*m_store));
        QCOMPARE(twoWithMissingTotal.budgetIDs, (QList<QUuid>{a.id, b.id}));
        QCOMPARE(twoWithMissingTotal.total, Decimal(10000));
        QCOMPARE(BudgetDrafts::newGroupDraft({a, c}).total, dec("1200"));
        // The "G · " prefix is stripped only when the group name matches; "G · " alone gives an
        // empty name, and another prefix is left whole.
        QCOMPARE(BudgetDrafts::shortBudgetName(u"G · 第一批"_s, u"G"_s), u"第一批"_s);
        QCOMPARE(BudgetDrafts::shortBudgetName(u"G · "_s, u"G"_s), QString());
        QCOMPARE(BudgetDrafts::shortBudgetName(u"H · 第一批"_s, u"G"_s), u"H · 第一批"_s);
    }

    void newDraftsDifferOnlyInIDs()
    {
        const Budget first = BudgetDrafts::newBudgetDraft(*m_store);
        Budget second = BudgetDrafts::newBudgetDraft(*m_store);
        QVERIFY(first.id != second.id);
        QVERIFY(first.memberLimits[0].id != second.memberLimits[0].id);
        // With IDs copied across the drafts compare equal, so fresh IDs are all that differ
        // between calls.
        second.id = first.id;
        second.memberLimits[0].id = first.memberLimits[0].id;
        QCOMPARE(second, first);
        QCOMPARE(first.total, std::optional(Decimal(10000)));
        QCOMPARE(first.memberLimits[0].amount, Decimal(1000));
        QCOMPARE(first.deadline, endOfDay(30));
    }
};

// Test entry point that runs without a GUI application.
QTEST_GUILESS_MAIN(TestBudgetDrafts)
#include "tst_BudgetDrafts.moc"
