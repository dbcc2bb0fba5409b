/*
 * Tests how the approvals inbox picks its opening queue and selection, which claims each queue
 * holds and in what order, and how the review history filters, sorts, counts and totals its
 * records. Each test starts from `init`: a fixed clock and a fresh local workspace whose profile
 * is the reviewer, who administers two budgets. Claims and review records are built by two helpers
 * on top of the shared fixtures and written through `WorkspaceRecordWriter` before each check. The
 * last two tests check the Hong Kong calendar-day logic against Qt's time-zone database.
 */
#include "approvals/ApprovalQueues.h"
#include "approvals/ReviewHistory.h"
#include "model/Date.h"
#include "model/Formatters.h"
#include "store/WorkspaceRecordWriter.h"
#include "store/WorkspaceStore.h"
#include "support/LocalWorkspace.h"
#include "support/WorkspaceFixtures.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {
// Fixed instant that `init` pins the clock to, so history records placed an hour or forty days
// before it fall in known date ranges.
const Date now(850000000);

// Kinds of return request `initialQueue` builds. `changesWithClaim` carries the claim and the
// changes tab's text, `claimNoQueue` carries only the claim, and `claimBadQueue` carries a text
// that names no queue. `otherPage` points at the budgets page, and `inSheet` asks for the claim's
// sheet.
enum class Origin { none, changesWithClaim, claimNoQueue, claimBadQueue, otherPage, inSheet };
} // namespace

// Registering these types lets them serve as data-table columns for `QTest::addColumn` and
// `QFETCH`.
Q_DECLARE_METATYPE(Origin)
Q_DECLARE_METATYPE(std::optional<ApprovalQueue>)

// The queue the inbox opens on, its claims and their order, and the rules of
// the review history's list.
class TestApprovalQueues : public QObject {
    Q_OBJECT

    std::unique_ptr<TestSupport::LocalWorkspaceFile> m_file;
    // Opened from `m_file` in `init` and released before it in `cleanup`.
    std::unique_ptr<WorkspaceStore> m_store;
    // Profile written as the store's account; `init` makes it an administrator of both budgets.
    PayeeProfile m_reviewer;
    // Payee of every claim `claimIn` builds; it administers nothing unless a test says so.
    PayeeProfile m_member;
    // Budget administered by the reviewer; every review record's claim belongs to it.
    Budget m_managed;
    // Second administered budget, used to check budget scopes and cross-budget duplicates.
    Budget m_other;

    // Valid only between `init` and `cleanup`, while `m_store` is set.
    WorkspaceStore &store() { return *m_store; }

    // Builds a claim by `m_member` in the given budget with a whole-number amount and a submitted
    // time in `Date` seconds, so the tests can control queue order by `submitted`.
    Claim claimIn(const Budget &budget, ClaimStatus status, int value, double submitted) const
    {
        Claim claim = Fixtures::claim(m_member, budget.id, status);
        claim.amount = Decimal(value);
        claim.submittedAt = Date(submitted);
        return claim;
    }

    // Builds a history record for a claim in `m_managed`. The claim's status equals the decision
    // and `claimID` mirrors the claim's own id, so filters reading either field agree.
    ReviewRecord record(const QString &id, double reviewedAt, ClaimStatus decision, int value,
                        const PayeeProfile &payee) const
    {
        ReviewRecord record;
        record.id = QUuid(id);
        record.reviewedAt = Date(reviewedAt);
        record.decision = decision;
        record.claim = Fixtures::claim(payee, m_managed.id, decision);
        record.claim.amount = Decimal(value);
        record.claimID = record.claim.id;
        record.budgetName = m_managed.name;
        return record;
    }

private slots:
    // Gives this test binary its own settings, kept apart from other tests.
    void initTestCase() { TestSupport::useOwnSettings(u"tst_ApprovalQueues"_s); }

    // Runs before every test function, so each one sees an empty workspace with only the profile
    // and the two budgets.
    void init()
    {
        Clock::setNow(now);
        m_file = std::make_unique<TestSupport::LocalWorkspaceFile>();
        QVERIFY(m_file->isValid());
        m_reviewer = Fixtures::person(u"reviewer"_s);
        m_member = Fixtures::person(u"member"_s);
        m_managed = Fixtures::budget(u"Software"_s);
        m_managed.administratorIDs = {m_reviewer.accountID};
        m_other = Fixtures::budget(u"Hardware"_s);
        m_other.administratorIDs = {m_reviewer.accountID};
        m_store = m_file->openGuestStore();
        WorkspaceRecordWriter(store()).setProfile(m_reviewer);
        WorkspaceRecordWriter(store()).setBudgets({m_managed, m_other});
    }

    // Clears the pinned clock last so no later test inherits the fixed time.
    void cleanup()
    {
        m_store.reset();
        m_file.reset();
        Clock::setNow(std::nullopt);
    }

    // Each row lists which pending items exist, an optional queue request and a return request,
    // then the expected queue, whether the sent-back claim is selected and whether its sheet
    // opens. For example, a pending join application alone opens membership, but a submitted claim
    // beside it opens review.
    void initialQueue_data()
    {
        QTest::addColumn<bool>("submittedClaim");
        QTest::addColumn<bool>("joinApplication");
        QTest::addColumn<std::optional<ApprovalQueue>>("request");
        QTest::addColumn<Origin>("origin");
        QTest::addColumn<ApprovalQueue>("queue");
        QTest::addColumn<bool>("selectsOriginClaim");
        QTest::addColumn<bool>("opensSheet");

        const std::optional<ApprovalQueue> none;
        QTest::newRow("nothing pending")
            << false << false << none << Origin::none << ApprovalQueue::review << false << false;
        QTest::newRow("only a join application")
            << false << true << none << Origin::none << ApprovalQueue::membership << false << false;
        QTest::newRow("a submitted claim and a join application")
            << true << true << none << Origin::none << ApprovalQueue::review << false << false;
        QTest::newRow("a queue request wins over the return request")
            << true << true << std::optional(ApprovalQueue::history) << Origin::changesWithClaim
            << ApprovalQueue::history << true << false;
        QTest::newRow("return to a claim sent back")
            << true << false << none << Origin::changesWithClaim << ApprovalQueue::changes << true
            << false;
        QTest::newRow("return with a claim and no queue")
            << false << true << none << Origin::claimNoQueue << ApprovalQueue::review << true
            << false;
        QTest::newRow("return with an unknown queue text")
            << false << true << none << Origin::claimBadQueue << ApprovalQueue::review << true
            << false;
        QTest::newRow("return request of another page")
            << false << true << none << Origin::otherPage << ApprovalQueue::membership << false
            << false;
        QTest::newRow("return to the claim's sheet")
            << true << false << none << Origin::inSheet << ApprovalQueue::review << true << true;
    }

    // A sent-back claim always exists and is the claim every return request names. This lets one
    // check of `selectedID` cover every row.
    void initialQueue()
    {
        QFETCH(bool, submittedClaim);
        QFETCH(bool, joinApplication);
        QFETCH(std::optional<ApprovalQueue>, request);
        QFETCH(Origin, origin);
        QFETCH(ApprovalQueue, queue);
        QFETCH(bool, selectsOriginClaim);
        QFETCH(bool, opensSheet);

        const Claim sentBack = claimIn(m_managed, ClaimStatus::changesRequested, 10, 1000);
        QList<Claim> claims{sentBack};
        if (submittedClaim)
            claims.append(claimIn(m_managed, ClaimStatus::submitted, 20, 2000));
        WorkspaceRecordWriter(store()).setClaims(claims);
        // The join application is pending on an active team of a guest store; that is what makes
        // the membership queue the start when nothing awaits review.
        if (joinApplication) {
            CloudTeam team;
            team.id = u"team"_s;
            team.membershipStatus = u"active"_s;
            JoinApplication application;
            application.userID = QUuid::createUuid();
            application.status = u"pending"_s;
            team.applications = {application};
            WorkspaceRecordWriter(store()).setIsGuest(true);
            WorkspaceRecordWriter(store()).setTeam(team);
        }
        if (origin != Origin::none) {
            LedgerOrigin back;
            back.page =
                origin == Origin::otherPage ? WorkspacePage::budgets : WorkspacePage::approvals;
            back.claimID = sentBack.id;
            // This queue text is the same one `approvalQueueTabTitle` gives the changes tab, so a
            // return request names a queue by its tab text.
            if (origin == Origin::changesWithClaim || origin == Origin::otherPage)
                back.queue = u"待补件"_s;
            // A text matching no tab; the expected result falls back to review while still
            // selecting the claim.
            if (origin == Origin::claimBadQueue)
                back.queue = u"待办"_s;
            back.inSheet = origin == Origin::inSheet;
            store().navigation().setReturnRequest(back);
        }
        store().navigation().setApprovalQueueRequest(request);

        // Reads the start state, after which the queue request must be cleared.
        const InboxStart start = takeInboxStart(store());
        QCOMPARE(start.queue, queue);
        QCOMPARE(start.selectedID == sentBack.id, selectsOriginClaim);
        QCOMPARE(start.sheetClaim.has_value(), opensSheet);
        if (opensSheet)
            QCOMPARE(start.sheetClaim->id, sentBack.id);
        // The queue request is used once; the return request waits for the page.
        QVERIFY(!store().navigation().approvalQueueRequest());
        QCOMPARE(store().navigation().returnRequest().has_value(), origin != Origin::none);
    }

    // Every claim here is submitted except the sent-back one, so the review queue's order is
    // tested only on submitted time and id.
    void queueHoldsManagedClaimsInScopeOldestFirst()
    {
        const Claim late = claimIn(m_managed, ClaimStatus::submitted, 10, 3000);
        const Claim early = claimIn(m_other, ClaimStatus::submitted, 11, 1000);
        // With its submitted time removed, this claim sorts ahead of every dated one.
        Claim unsubmitted = claimIn(m_managed, ClaimStatus::submitted, 12, 0);
        unsubmitted.submittedAt.reset();
        Claim tieA = claimIn(m_managed, ClaimStatus::submitted, 13, 2000);
        Claim tieB = claimIn(m_managed, ClaimStatus::submitted, 14, 2000);
        // Fixed ids make the 2000-second tie deterministic: A precedes B.
        tieA.id = QUuid(u"00000000-0000-0000-0000-00000000000A"_s);
        tieB.id = QUuid(u"00000000-0000-0000-0000-00000000000B"_s);
        Budget foreign = Fixtures::budget(u"Travel"_s);
        foreign.administratorIDs = {m_member.accountID};
        // Its budget is administered by the member, not the reviewer, so the claim never enters
        // the reviewer's queues despite being the oldest.
        const Claim notMine = claimIn(foreign, ClaimStatus::submitted, 15, 500);
        const Claim sentBack = claimIn(m_managed, ClaimStatus::changesRequested, 16, 100);
        WorkspaceRecordWriter(store()).setBudgets({m_managed, m_other, foreign});
        WorkspaceRecordWriter(store()).setClaims(
            {late, tieB, early, notMine, tieA, sentBack, unsubmitted});

        // Expected order: undated first, then 1000 (`early`, from the other budget), the 2000 tie
        // by id, then 3000. `notMine` and `sentBack` are left out.
        QCOMPARE(approvalQueueClaims(store(), ApprovalQueue::review, BudgetScope::all()).ids(),
                 (QList<QUuid>{unsubmitted.id, early.id, tieA.id, tieB.id, late.id}));
        QCOMPARE(
            approvalQueueClaims(store(), ApprovalQueue::review, BudgetScope::budget(m_other.id))
                .ids(),
            QList<QUuid>{early.id});
        // A budget the user does not administer counts as all.
        QCOMPARE(
            approvalQueueClaims(store(), ApprovalQueue::review, BudgetScope::budget(foreign.id))
                .size(),
            5);
        // The changes queue holds only claims sent back for changes; the history queue holds no
        // claims at all.
        QCOMPARE(approvalQueueClaims(store(), ApprovalQueue::changes, BudgetScope::all()).ids(),
                 QList<QUuid>{sentBack.id});
        QVERIFY(approvalQueueClaims(store(), ApprovalQueue::history, BudgetScope::all()).isEmpty());
        // Review shows its count after the title. Changes shows no number at zero, and history
        // ignores the count it is given.
        QCOMPARE(approvalQueueTabTitle(ApprovalQueue::review, 5), u"待审核 5"_s);
        QCOMPARE(approvalQueueTabTitle(ApprovalQueue::changes, 0), u"待补件"_s);
        QCOMPARE(approvalQueueTabTitle(ApprovalQueue::history, 3), u"审核历史"_s);
    }

    // The kept queue is read again after any change it depends on: a claim's
    // status, a budget's administrators, a group, the account, and another
    // queue or scope asked for.
    void keptQueueFollowsEveryChangeItReadsFrom()
    {
        // Counts come back as a (review, changes) pair and follow the scope. With all budgets:
        // review 2, changes 1. With `m_other` only: review 1 (`second`), changes 0.
        const Claim first = claimIn(m_managed, ClaimStatus::submitted, 10, 100);
        const Claim second = claimIn(m_other, ClaimStatus::submitted, 11, 200);
        const Claim sentBack = claimIn(m_managed, ClaimStatus::changesRequested, 12, 300);
        WorkspaceRecordWriter(store()).setClaims({first, second, sentBack});
        const auto kept = [&](ApprovalQueue queue, const BudgetScope &scope) {
            ApprovalQueueCounts counts;
            const QList<QUuid> ids = keptApprovalQueueClaims(store(), queue, scope, counts).ids();
            return std::pair(ids, std::pair(counts.review, counts.changes));
        };
        using Read = std::pair<QList<QUuid>, std::pair<qsizetype, qsizetype>>;
        QCOMPARE(kept(ApprovalQueue::review, BudgetScope::all()),
                 Read({first.id, second.id}, {2, 1}));
        // The same request twice must give the same answer whether or not the kept result is
        // reused.
        QCOMPARE(kept(ApprovalQueue::review, BudgetScope::all()),
                 Read({first.id, second.id}, {2, 1}));
        QCOMPARE(kept(ApprovalQueue::changes, BudgetScope::all()), Read({sentBack.id}, {2, 1}));
        QCOMPARE(kept(ApprovalQueue::review, BudgetScope::budget(m_other.id)),
                 Read({second.id}, {1, 0}));

        QList<Claim> claims = store().claims();
        claims[0].status = ClaimStatus::approved;
        WorkspaceRecordWriter(store()).setClaims(claims);
        // Approving `first` leaves review with `second` alone, while the changes count stays 1.
        QCOMPARE(kept(ApprovalQueue::review, BudgetScope::all()), Read({second.id}, {1, 1}));

        Budget other = m_other;
        other.administratorIDs = {m_member.accountID};
        WorkspaceRecordWriter(store()).setBudgets({m_managed, other});
        // `m_other` now belongs to the member, so `second` drops out. Only `sentBack`, in
        // `m_managed`, is still counted.
        QCOMPARE(kept(ApprovalQueue::review, BudgetScope::all()), Read({}, {0, 1}));

        BudgetGroup group;
        group.name = u"Office"_s;
        group.budgetIDs = {m_managed.id};
        // Restoring the budgets makes `second` visible again before the group is stored.
        WorkspaceRecordWriter(store()).setBudgets({m_managed, m_other});
        // A group not in the store counts as all.
        QCOMPARE(kept(ApprovalQueue::review, BudgetScope::group(group.id)),
                 Read({second.id}, {1, 1}));
        WorkspaceRecordWriter(store()).setGroups({group});
        // Once stored, the group holds only `m_managed`. Review counts 0 because `first` was
        // approved earlier, and changes counts `sentBack`.
        QCOMPARE(kept(ApprovalQueue::changes, BudgetScope::group(group.id)),
                 Read({sentBack.id}, {0, 1}));

        PayeeProfile someoneElse = m_reviewer;
        someoneElse.accountID = m_member.accountID;
        // Same profile under the member's account id, so no budget is administered and both counts
        // fall to zero.
        WorkspaceRecordWriter(store()).setProfile(someoneElse);
        QCOMPARE(kept(ApprovalQueue::changes, BudgetScope::group(group.id)), Read({}, {0, 0}));
    }

    // A hint comes from going over the budget's total, not from going over the allowance alone.
    // `duplicate` shares its amount of 40, payee and submitted time with an approved claim in the
    // other budget and is expected to get a hint.
    void reviewHintsComeFromCapsAndDuplicates()
    {
        Claim plain = claimIn(m_managed, ClaimStatus::submitted, 10, 1000);
        Claim overTotal = claimIn(m_managed, ClaimStatus::submitted, 20, 1000);
        overTotal.overBudgetTotal = true;
        Claim overAllowanceOnly = claimIn(m_managed, ClaimStatus::submitted, 30, 1000);
        overAllowanceOnly.overAllowance = true;
        Claim duplicate = claimIn(m_managed, ClaimStatus::submitted, 40, 1000);
        Claim original = claimIn(m_other, ClaimStatus::approved, 40, 1000);
        WorkspaceRecordWriter(store()).setClaims(
            {plain, overTotal, overAllowanceOnly, duplicate, original});
        QVERIFY(!hasReviewHint(store(), plain));
        QVERIFY(hasReviewHint(store(), overTotal));
        QVERIFY(!hasReviewHint(store(), overAllowanceOnly));
        QVERIFY(hasReviewHint(store(), duplicate));
    }

    // `remaining` is the list size after the decided claim left, and `position` is the index it
    // held. Deciding the third of five selects the claim that moved into index 2. Deciding the
    // last selects the new last, index 3, and deciding the only one selects nothing.
    void selectionAfterDecision_data()
    {
        QTest::addColumn<int>("remaining");
        QTest::addColumn<int>("position");
        QTest::addColumn<int>("selected");
        QTest::newRow("third of five") << 4 << 2 << 2;
        QTest::newRow("last of five") << 4 << 4 << 3;
        QTest::newRow("the only one") << 0 << 0 << -1;
    }

    void selectionAfterDecision()
    {
        QFETCH(int, remaining);
        QFETCH(int, position);
        QFETCH(int, selected);
        QList<Claim> claims;
        // Distinct amounts and submitted times make each built claim unique, though only their ids
        // reach the function.
        for (int i = 0; i < remaining; ++i)
            claims.append(claimIn(m_managed, ClaimStatus::submitted, i + 1, 1000 + i));
        const std::optional<QUuid> next =
            ::selectionAfterDecision(Fixtures::claimIDs(claims), position);
        QCOMPARE(next.has_value(), selected >= 0);
        if (next)
            QCOMPARE(*next, claims.at(selected).id);
    }

    // Ties always break by ascending id text, whatever the sort direction. Records: a (time 100,
    // amount 300), b (200, 100), c (100, 100). "newest" gives b then the a/c tie as a, c.
    // "highest" gives a then the b/c tie as b, c.
    void historySortTiesGoByIdText_data()
    {
        QTest::addColumn<ReviewHistorySort>("sort");
        QTest::addColumn<QStringList>("order");
        // a and c tie on time, b and c on amount.
        QTest::newRow("newest") << ReviewHistorySort::newest << QStringList{u"b"_s, u"a"_s, u"c"_s};
        QTest::newRow("oldest") << ReviewHistorySort::oldest << QStringList{u"a"_s, u"c"_s, u"b"_s};
        QTest::newRow("highest") << ReviewHistorySort::amountHighest
                                 << QStringList{u"a"_s, u"b"_s, u"c"_s};
        QTest::newRow("lowest") << ReviewHistorySort::amountLowest
                                << QStringList{u"b"_s, u"c"_s, u"a"_s};
    }

    void historySortTiesGoByIdText()
    {
        QFETCH(ReviewHistorySort, sort);
        QFETCH(QStringList, order);
        // Keys name the records so the sorted output can be compared as short letters;
        // `records.key` maps each sorted record back to its letter.
        const QHash<QString, ReviewRecord> records{
            {u"a"_s, record(u"{0000000a-0000-0000-0000-000000000000}"_s, 100, ClaimStatus::approved,
                            300, m_member)},
            {u"b"_s, record(u"{0000000b-0000-0000-0000-000000000000}"_s, 200, ClaimStatus::approved,
                            100, m_member)},
            {u"c"_s, record(u"{0000000c-0000-0000-0000-000000000000}"_s, 100, ClaimStatus::approved,
                            100, m_member)},
        };
        // Whatever order the store holds them in.
        for (const QStringList &stored :
             {QStringList{u"a"_s, u"b"_s, u"c"_s}, QStringList{u"c"_s, u"b"_s, u"a"_s}}) {
            QList<ReviewRecord> input;
            for (const QString &key : stored)
                input.append(records.value(key));
            QStringList shown;
            for (const ReviewRecord &r :
                 sortedReviewRecords(input, ReviewDecisionFilter::all, sort))
                shown.append(records.key(r));
            QCOMPARE(shown, order);
        }
    }

    void historyFiltersCountsAndTotal()
    {
        PayeeProfile other = Fixtures::person(u"other"_s);
        other.firstName = u"oscar"_s;
        // Records: approved 100 an hour ago, sent back 50 two hours ago by another payee, and
        // rejected 80 forty days ago. The first two fall inside the last 30 days; the third does
        // not.
        ReviewRecord approved =
            record(u"{00000001-0000-0000-0000-000000000000}"_s,
                   now.secondsSinceReferenceDate() - 3600, ClaimStatus::approved, 100, m_member);
        ReviewRecord sentBack = record(u"{00000002-0000-0000-0000-000000000000}"_s,
                                       now.secondsSinceReferenceDate() - 7200,
                                       ClaimStatus::changesRequested, 50, other);
        // Totalled by amount x rate: the allowed amount counts only for claims
        // still in play.
        ReviewRecord rejected = record(u"{00000003-0000-0000-0000-000000000000}"_s,
                                       now.secondsSinceReferenceDate() - 40 * 86400,
                                       ClaimStatus::rejected, 80, m_member);
        rejected.claim.allowedAmount = Decimal(5);
        const QList<ReviewRecord> scoped{approved, sentBack, rejected};

        // The starting query filters nothing, so all three records pass.
        ClaimQuery query = startingReviewQuery();
        QVERIFY(!query.isActive());
        QList<ReviewRecord> filtered = filteredReviewRecords(scoped, query);
        QCOMPARE(filtered.size(), 3);
        // The all title counts 3 and the changes title counts the one sent-back record.
        QCOMPARE(reviewDecisionTitle(ReviewDecisionFilter::all, filtered), u"全部 3"_s);
        QCOMPARE(reviewDecisionTitle(ReviewDecisionFilter::changes, filtered), u"待补件 1"_s);
        // 100 + 50 + 80 = 230; the rejected claim's allowed amount of 5 plays no part because it
        // is no longer in play.
        QCOMPARE(reviewSummaryText(sortedReviewRecords(filtered, ReviewDecisionFilter::all,
                                                       ReviewHistorySort::newest)),
                 u"3 条，合计 HK$230.00"_s);

        // The 30-day preset drops the rejected record at 40 days, leaving 2. The rejected title
        // then shows no number at zero.
        query.datePreset = DateRangePreset::last30;
        filtered = filteredReviewRecords(scoped, query);
        QCOMPARE(filtered.size(), 2);
        QCOMPARE(reviewDecisionTitle(ReviewDecisionFilter::rejected, filtered), u"未通过"_s);

        // Only the sent-back record's payee matches the text "other".
        query.person = u"other"_s;
        filtered = filteredReviewRecords(scoped, query);
        QCOMPARE(filtered.size(), 1);
        QCOMPARE(filtered.first().id, sentBack.id);
        // That one record is sent back, so filtering it to approved leaves nothing. The summary
        // still reads zero items and a zero total.
        const QList<ReviewRecord> none = sortedReviewRecords(
            filtered, ReviewDecisionFilter::approved, ReviewHistorySort::newest);
        QVERIFY(none.isEmpty());
        QCOMPARE(reviewSummaryText(none), u"0 条，合计 HK$0.00"_s);

        // Three records from two distinct payees give two member options; the member's two records
        // count once.
        const QList<PayeeProfile> members = reviewMemberOptions(scoped);
        QCOMPARE(members.size(), 2);
    }

    // The review hints place every claim on its Hong Kong day; the quick
    // path must agree with the zone database, summer times of the past
    // included, whatever instant was asked before.
    void hongKongDaysAgreeWithTheZoneDatabase()
    {
        const QTimeZone zone("Asia/Hong_Kong");
        QList<double> instants;
        // A step of 7 hours and 13.25 seconds does not divide a day, so successive samples drift
        // across every hour and carry fractions of a second over the whole span.
        for (double t = -1.9e9; t < 1.3e9; t += 7 * 3600 + 13.25)
            instants.append(t);
        const QDateTime from(QDate(1940, 1, 1), QTime(0, 0), QTimeZone::utc());
        for (QTimeZone::OffsetData transition :
             zone.transitions(from, QDateTime(QDate(1990, 1, 1), QTime(0, 0), QTimeZone::utc()))) {
            // Converts each transition from Unix milliseconds to seconds, then shifts it into the
            // seconds `Date` takes.
            const double at = double(transition.atUtc.toMSecsSinceEpoch()) / 1000.0 - 978307200.0;
            // Samples 0.4 ms either side of each transition to catch off-by-one rounding at the
            // switch, and an hour either side to cover the shifted hour itself.
            instants.append({at - 0.0004, at, at + 0.0004, at - 3600, at + 3600});
        }
        // `i` starts from the size before the loop, so each third sample is appended once in
        // reverse. This revisits instants after later ones and checks that an earlier query leaves
        // no stale state.
        for (qsizetype i = instants.size() - 1; i >= 0; i -= 3)
            instants.append(instants.at(i));
        for (double t : std::as_const(instants)) {
            const Date date(t);
            // The expected day comes from a full conversion through `hongKongTimeZone()`, which
            // the quick `hongKongDay` must match for every sample.
            const QDate expected = date.toDateTime().toTimeZone(hongKongTimeZone()).date();
            // Fails on the first mismatch and reports the instant to four decimals.
            if (hongKongDay(date) != expected)
                QFAIL(qPrintable(u"day of %1"_s.arg(t, 0, 'f', 4)));
        }
    }

    void historyCustomRangeIsHalfOpenInHongKongDays()
    {
        // Day A 00:00 Hong Kong time, and 00:00 on the day after day B.
        const QDateTime dayA(QDate(2027, 3, 1), QTime(0, 0), QTimeZone("Asia/Hong_Kong"));
        const QDateTime afterB(QDate(2027, 3, 4), QTime(0, 0), QTimeZone("Asia/Hong_Kong"));
        // Shifts Unix seconds into the seconds `Date` takes, matching the conversion used in the
        // zone test.
        const auto at = [](const QDateTime &t) {
            return double(t.toSecsSinceEpoch()) - 978307200.0;
        };
        const ReviewRecord first = record(u"{00000001-0000-0000-0000-000000000000}"_s, at(dayA),
                                          ClaimStatus::approved, 10, m_member);
        const ReviewRecord outside = record(u"{00000002-0000-0000-0000-000000000000}"_s, at(afterB),
                                            ClaimStatus::approved, 10, m_member);
        ClaimQuery query = startingReviewQuery();
        query.datePreset = DateRangePreset::custom;
        // The start and end are both at noon; the filter must widen them to whole days. Day A's
        // midnight is kept, while midnight after day B, exactly where the half-open range ends, is
        // left out.
        query.startDate = Date(at(dayA.addSecs(12 * 3600)));
        query.endDate = Date(at(afterB.addSecs(-12 * 3600)));
        const QList<ReviewRecord> kept = filteredReviewRecords({first, outside}, query);
        QCOMPARE(kept.size(), 1);
        QCOMPARE(kept.first().id, first.id);
    }
};

// Runs the tests under a non-GUI application object.
QTEST_GUILESS_MAIN(TestApprovalQueues)
#include "tst_ApprovalQueues.moc"
