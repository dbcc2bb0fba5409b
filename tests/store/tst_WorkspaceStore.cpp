/*
 * Unit tests for WorkspaceStore without a backend. They cover the sample workspace built by the
 * ready constructor, seen payout batches read from settings, change-signal rules and batching, and
 * navigation requests and origins. They also cover page titles, profile listing and sorting,
 * committed totals and team management permission. initTestCase gives the tests their own
 * QSettings store, and init fixes the clock so the sample dates are deterministic. cleanup
 * restores the real clock and clears the settings so no test leaks state into the next. Most tests
 * build WorkspaceStore(std::nullopt, true) directly and change its records through temporary
 * WorkspaceRecordWriter objects.
 */
#include "model/Formatters.h"
#include "store/WorkspaceRecordWriter.h"
#include "store/WorkspaceStore.h"
#include "support/LocalWorkspace.h"

#include <QSettings>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Builds a profile with only names and a username. The other fields stay default, so profiles
// differ only where the allProfiles test needs them to.
PayeeProfile person(const QString &first, const QString &last, const QString &username)
{
    PayeeProfile profile;
    profile.firstName = first;
    profile.lastName = last;
    profile.username = username;
    return profile;
}

// Builds a claim with a whole-number amount. allowed is the approved figure, which committed
// totals count in place of amount when it is set.
Claim claim(const QUuid &budgetID, ClaimStatus status, int amount, const QString &username,
            std::optional<Decimal> allowed = std::nullopt)
{
    Claim result;
    result.budgetID = budgetID;
    result.status = status;
    result.amount = Decimal(amount);
    result.payee.username = username;
    result.allowedAmount = allowed;
    return result;
}

// Builds a ledger origin that records only a page; tests add openID, claimID or inSheet where
// needed.
LedgerOrigin origin(WorkspacePage page)
{
    LedgerOrigin result;
    result.page = page;
    return result;
}

// Joins first and last names with one space so that orderings can be compared as plain string
// lists.
QStringList fullNames(const QList<PayeeProfile> &profiles)
{
    QStringList names;
    for (const PayeeProfile &profile : profiles)
        names.append(profile.firstName + u' ' + profile.lastName);
    return names;
}

} // namespace

class TestWorkspaceStore : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { TestSupport::useOwnSettings(u"tst_WorkspaceStore"_s); }

    // Every test sees the same current time, which the sample budget dates are derived from.
    void init() { Clock::setNow(Date(800000000)); }
    void cleanup()
    {
        Clock::setNow(std::nullopt);
        QSettings().clear();
    }

    // With no backend, a ready store is loaded, not saving, has cloudRevision -1, a local team
    // named Lab, the own account as administrator, and the default compression policy.
    void createdReadyGivesTheSampleWorkspaceItsOwner()
    {
        WorkspaceStore store(std::nullopt, true);
        QVERIFY(!store.isLoading());
        QVERIFY(store.didLoad());
        QVERIFY(!store.loadFailed());
        QVERIFY(!store.isSaving());
        QCOMPARE(store.cloudRevision(), -1);
        QCOMPARE(store.localTeamName(), u"Lab"_s);
        QVERIFY(store.isAdministrator());
        QCOMPARE(store.compression(),
                 (CompressionPolicy{.pdf = true, .images = true, .imageTargetBytes = 200000}));

        const PayeeProfile &profile = store.profile();
        // The generated username is lower case and contains a dot. The student number has 10
        // characters and the phone 8, and no avatar, email or FPS name is set.
        QCOMPARE(profile.username, profile.username.toLower());
        QVERIFY(profile.username.contains(u'.'));
        QCOMPARE(profile.studentNumber.size(), 10);
        QCOMPARE(profile.phone.size(), 8);
        QVERIFY(!profile.avatarStorageKey && !profile.avatarData && !profile.email);
        QVERIFY(profile.fpsName.isEmpty());

        QCOMPARE(store.budgets().size(), 2);
        const Budget &software = store.budgets().at(0);
        const Budget &conferences = store.budgets().at(1);
        QCOMPARE(software.name, u"软件订阅"_s);
        QCOMPARE(conferences.name, u"会议费用"_s);
        QCOMPARE(software.total, Decimal(20000));
        QCOMPARE(conferences.total, Decimal(40000));
        QCOMPARE(software.earliestDocumentDate, startOfDay(-60));
        QCOMPARE(software.deadline, endOfDay(30));
        QCOMPARE(conferences.deadline, endOfDay(60));
        QVERIFY(software.id != conferences.id);
        // Expected per-member limits for the own user, in the same order as the two budgets.
        const Decimal caps[] = {Decimal(4000), Decimal(8000)};
        for (int i = 0; i < 2; ++i) {
            const Budget &budget = store.budgets().at(i);
            QCOMPARE(budget.creatorID, profile.accountID);
            QCOMPARE(budget.administratorIDs, QList<QUuid>{profile.accountID});
            QCOMPARE(budget.memberIDs, QList<QUuid>{profile.accountID});
            QCOMPARE(budget.memberLimits.size(), 1);
            QCOMPARE(budget.memberLimits.at(0).username, profile.username);
            QCOMPARE(budget.memberLimits.at(0).amount, caps[i]);
            QVERIFY(!budget.memberLimits.at(0).isAssigned &&
                    !budget.memberLimits.at(0).isUnlimited);
            QVERIFY(!budget.archived && !budget.endedEarlyAt && budget.payouts.isEmpty());
        }
    }

    void createdUnloadedWaitsForItsLoadWithBareBudgets()
    {
        // An unloaded store reports that it is loading. Any budgets it already shows carry no
        // creator, administrators, members or limits; with no budgets the loop checks nothing.
        WorkspaceStore store(std::nullopt, false);
        QVERIFY(store.isLoading());
        QVERIFY(!store.didLoad());
        for (const Budget &budget : store.budgets()) {
            QVERIFY(!budget.creatorID);
            QVERIFY(budget.administratorIDs.isEmpty());
            QVERIFY(budget.memberIDs.isEmpty());
            QVERIFY(budget.memberLimits.isEmpty());
        }
    }

    void seenPayoutBatchesComeFromTheSettings_data()
    {
        // Only a string list or a single string counts. Numbers, maps and lists holding
        // non-strings all give an empty set.
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("absent") << QVariant() << QStringList();
        QTest::newRow("list") << QVariant(QStringList{u"a"_s, u"b"_s})
                              << QStringList{u"a"_s, u"b"_s};
        // The settings file writes a one-element list as plain text.
        QTest::newRow("one element") << QVariant(u"a"_s) << QStringList{u"a"_s};
        QTest::newRow("number") << QVariant(5) << QStringList();
        QTest::newRow("map") << QVariant(QVariantMap{{u"a"_s, 1}}) << QStringList();
        QTest::newRow("mixed list") << QVariant(QVariantList{1, u"x"_s}) << QStringList();
    }
    void seenPayoutBatchesComeFromTheSettings()
    {
        QFETCH(QVariant, stored);
        QFETCH(QStringList, expected);
        // The absent row leaves the key unset so the default path is tested.
        if (stored.isValid())
            QSettings().setValue(u"payouts.seenBatches"_s, stored);
        WorkspaceStore store(std::nullopt, true);
        QCOMPARE(store.seenPayoutBatches(), QSet<QString>(expected.begin(), expected.end()));
    }

    void equalWritesAreSilentButRecordWritesAlwaysNotify()
    {
        // Setters given equal values stay silent, while record writes emit changed even when
        // nothing differs.
        WorkspaceStore store(std::nullopt, true);
        QSignalSpy changed(&store, &WorkspaceStore::changed);
        QSignalSpy navigation(&store.navigation(), &WorkspaceNavigation::navigationRequestChanged);
        QSignalSpy profile(&store, &WorkspaceStore::profileChanged);
        QSignalSpy claims(&store, &WorkspaceStore::claimsChanged);

        store.navigation().setNavigationRequest(WorkspacePage::budgets);
        store.navigation().setNavigationRequest(WorkspacePage::budgets);
        // Only the first navigation request emits; the repeat with the same page does not.
        QCOMPARE(navigation.size(), 1);
        WorkspaceRecordWriter(store).setCompression(store.compression());
        store.setPersistenceError(std::nullopt);
        WorkspaceRecordWriter(store).setUsernameOwners(store.usernameOwners());
        store.setSeenPayoutBatches(store.seenPayoutBatches());
        WorkspaceRecordWriter(store).setIsSaving(false);
        // Across this whole group only one changed arrives, so the equal compression, error,
        // username-owner, seen-batch and saving writes add nothing.
        QCOMPARE(changed.size(), 1);

        WorkspaceRecordWriter(store).setProfile(store.profile());
        WorkspaceRecordWriter(store).setClaims(store.claims());
        WorkspaceRecordWriter(store).setTeam(std::nullopt);
        store.setNotice(std::nullopt);
        // Profile, claims, team and notice writes each add a changed even though the values are
        // equal, which takes the count from 1 to 5. Profile and claims also fire their own
        // signals.
        QCOMPARE(profile.size(), 1);
        QCOMPARE(claims.size(), 1);
        QCOMPARE(changed.size(), 5);

        // Unobserved fields say nothing.
        store.navigation().setCurrentPage(WorkspacePage::reports);
        store.navigation().setApprovalQueueRequest(ApprovalQueue::history);
        store.navigation().setKeepsUnreadOnLeave(true);
        QCOMPARE(changed.size(), 5);
    }

    void aBatchEmitsChangedOnce()
    {
        // Nested batches defer changed until the outermost batch ends, and then emit it once. A
        // batch whose only write sets an already-equal value emits nothing.
        WorkspaceStore store(std::nullopt, true);
        QSignalSpy changed(&store, &WorkspaceStore::changed);
        {
            WorkspaceStore::ChangeBatch outer(store);
            WorkspaceRecordWriter(store).setClaims({});
            {
                WorkspaceStore::ChangeBatch inner(store);
                WorkspaceRecordWriter(store).setIsDeveloper(true);
            }
            QCOMPARE(changed.size(), 0);
        }
        QCOMPARE(changed.size(), 1);
        {
            WorkspaceStore::ChangeBatch idle(store);
            WorkspaceRecordWriter(store).setIsDeveloper(true);
        }
        QCOMPARE(changed.size(), 1);
    }

    void openMemberLedgerRemembersWhereTheJumpCameFrom_data()
    {
        // An origin is kept only when there is a current page other than the claim ledger; openID
        // is filled only when an item is open on that page.
        QTest::addColumn<std::optional<WorkspacePage>>("current");
        QTest::addColumn<bool>("hasOpenItem");
        QTest::addColumn<bool>("expectOrigin");
        QTest::newRow("no page yet") << std::optional<WorkspacePage>() << false << false;
        QTest::newRow("from the ledger")
            << std::optional(WorkspacePage::claimLedger) << true << false;
        QTest::newRow("budget open") << std::optional(WorkspacePage::budgets) << true << true;
        QTest::newRow("nothing open") << std::optional(WorkspacePage::approvals) << false << true;
    }
    void openMemberLedgerRemembersWhereTheJumpCameFrom()
    {
        QFETCH(std::optional<WorkspacePage>, current);
        QFETCH(bool, hasOpenItem);
        QFETCH(bool, expectOrigin);
        WorkspaceStore store(std::nullopt, true);
        const QUuid openID = QUuid::createUuid();
        const QUuid claimID = QUuid::createUuid();
        // A stale origin from the people page is set first, so the jump must either replace it or
        // clear it.
        store.navigation().setLedgerOrigin(origin(WorkspacePage::people));
        store.navigation().setCurrentPage(current);
        if (hasOpenItem && current)
            store.navigation().setOpenDestination(*current, openID);

        // The username is trimmed and lower-cased before it becomes the ledger member request.
        store.navigation().openMemberLedger(u" \n Tai.Man \t"_s, claimID, true);

        QCOMPARE(store.navigation().ledgerMemberRequest(), std::optional(u"tai.man"_s));
        QCOMPARE(store.navigation().navigationRequest(), std::optional(WorkspacePage::claimLedger));
        if (!expectOrigin) {
            QVERIFY(!store.navigation().ledgerOrigin());
            return;
        }
        LedgerOrigin expected = origin(*current);
        if (hasOpenItem)
            expected.openID = openID;
        expected.claimID = claimID;
        expected.inSheet = true;
        QCOMPARE(store.navigation().ledgerOrigin(), std::optional(expected));
    }

    void consumeReturnRequestClearsOnlyItsOwnPage()
    {
        // consumeReturnRequest returns true when nothing is pending. A request for another page
        // leaves it pending and returns false. A request for its own page is cleared but still
        // returns false, and the next call returns true.
        WorkspaceStore store(std::nullopt, true);
        QVERIFY(store.navigation().consumeReturnRequest(WorkspacePage::reports));

        store.navigation().setReturnRequest(origin(WorkspacePage::budgets));
        QVERIFY(!store.navigation().consumeReturnRequest(WorkspacePage::reports));
        QVERIFY(store.navigation().returnRequest());
        QVERIFY(!store.navigation().consumeReturnRequest(WorkspacePage::budgets));
        QVERIFY(!store.navigation().returnRequest());
        QVERIFY(store.navigation().consumeReturnRequest(WorkspacePage::budgets));
    }

    void pageAndQueueTitles()
    {
        // The ten pages have Chinese titles that map both ways. The English word is not a title,
        // and a notice's id is its title followed by its body.
        QCOMPARE(allWorkspacePages().size(), 10);
        QCOMPARE(workspacePageTitle(WorkspacePage::claimLedger), u"报销明细"_s);
        QCOMPARE(workspacePageFromTitle(u"开发者"_s), std::optional(WorkspacePage::developer));
        QVERIFY(!workspacePageFromTitle(u"developer"_s));
        QCOMPARE(approvalQueueTitle(ApprovalQueue::membership), u"加入申请"_s);
        QCOMPARE(approvalQueueFromTitle(u"审核历史"_s), std::optional(ApprovalQueue::history));
        QCOMPARE(AppNotice(u"标题"_s, u"内容"_s).id(), u"标题内容"_s);
    }

    void allProfilesKeepsOnePerUsernameInNaturalOrder()
    {
        // Duplicate usernames collapse to one entry. For "twice" the later member wins, and for
        // "shared" the own profile beats the member.
        WorkspaceStore store(std::nullopt, true);
        PayeeProfile me = person(u"Tai Man"_s, u"Chan"_s, u"shared"_s);
        WorkspaceRecordWriter(store).setProfile(me);
        WorkspaceRecordWriter(store).setMembers({
            person(u"Member"_s, u"10"_s, u"m10"_s),
            person(u"member"_s, u"2"_s, u"m2"_s),
            person(u"Old"_s, u"Copy"_s, u"twice"_s),
            person(u"New"_s, u"Copy"_s, u"twice"_s),
            person(u"Someone"_s, u"Else"_s, u"shared"_s),
            person(u"alice"_s, u"Wong"_s, u"alice"_s),
        });

        const QList<PayeeProfile> profiles = store.allProfiles();
        // The order is natural and case-insensitive: "alice" comes first, and "member 2" precedes
        // "Member 10" by numeric comparison.
        QCOMPARE(fullNames(profiles), (QStringList{u"alice Wong"_s, u"member 2"_s, u"Member 10"_s,
                                                   u"New Copy"_s, u"Tai Man Chan"_s}));
        // The fifth entry must be the own profile itself, matched by account ID and not just by
        // name.
        QCOMPARE(profiles.at(4).accountID, me.accountID);
    }

    void sortsAreStable()
    {
        // The names compare equal ignoring case, so a stable sort must keep "A" before "a" and "b"
        // before "B", as inserted.
        QList<MemberGroup> groups;
        for (const QString &name : {u"b"_s, u"A"_s, u"a"_s, u"B"_s}) {
            MemberGroup group;
            group.name = name;
            groups.append(group);
        }
        WorkspaceStore::sortMemberGroupsByName(groups);
        QStringList names;
        for (const MemberGroup &group : groups)
            names.append(group.name);
        QCOMPARE(names, (QStringList{u"A"_s, u"a"_s, u"b"_s, u"B"_s}));
    }

    void localCommittedTotalsSumCountingClaims()
    {
        // The budget's claims count as follows: submitted 100, plus approved at its allowed 150,
        // plus changesRequested 40, giving 290. Draft and rejected claims are excluded, as is the
        // 7 in the other budget.
        WorkspaceStore store(std::nullopt, true);
        const QUuid budget = store.budgets().at(0).id;
        const QUuid other = store.budgets().at(1).id;
        const QList<Claim> claims{
            claim(budget, ClaimStatus::submitted, 100, u"ann"_s),
            claim(budget, ClaimStatus::approved, 200, u"ann"_s, Decimal(150)),
            claim(budget, ClaimStatus::changesRequested, 40, u"bob"_s),
            claim(budget, ClaimStatus::draft, 1000, u"ann"_s, Decimal(1)),
            claim(budget, ClaimStatus::rejected, 1000, u"ann"_s),
            claim(other, ClaimStatus::approved, 7, u"ann"_s),
        };
        WorkspaceRecordWriter(store).setClaims(claims);
        // The backend's figures are not used without a backend.
        WorkspaceRecordWriter(store).setCommittedTotals({{budget, Decimal(99999)}});

        // Leaving out claim 1 gives 290 - 150 = 140. Filtering by "  ANN " trims and ignores case,
        // giving 100 + 150 = 250. An unknown budget gives 0.
        QCOMPARE(store.committedTotal(budget), Decimal(290));
        QCOMPARE(store.committedTotal(budget, claims.at(1).id), Decimal(140));
        QCOMPARE(store.committedTotal(budget, std::nullopt, u"  ANN "_s), Decimal(250));
        QCOMPARE(store.committedTotal(QUuid::createUuid()), Decimal(0));

        BudgetGroup first;
        first.budgetIDs = {other, budget};
        BudgetGroup second;
        second.budgetIDs = {budget};
        // The groups are listed in the order second, first, and groupContainingBudget returns the
        // first match in that order. So budget lands in second, while other lands in first.
        WorkspaceRecordWriter(store).setGroups({second, first});
        QCOMPARE(store.groupContainingBudget(budget)->id, second.id);
        QCOMPARE(store.groupContainingBudget(other)->id, first.id);
        QVERIFY(!store.groupContainingBudget(QUuid::createUuid()));
        // Group totals add the other budget's approved 7, counted at its amount since no allowed
        // figure is set: 290 + 7 = 297. Filtering to bob gives 40, and leaving out claim 0 gives
        // 297 - 100 = 197.
        QCOMPARE(store.groupCommittedTotal(first), Decimal(297));
        QCOMPARE(store.groupCommittedTotal(first, u"bob"_s), Decimal(40));
        QCOMPARE(store.groupCommittedTotal(first, std::nullopt, claims.at(0).id), Decimal(197));
    }

    void canManageTeamInTheGuestWorkspaceOnlyOrWithTheTeamsWord()
    {
        // A default ready store cannot manage the team. Guest mode grants it, and otherwise the
        // cloud team's canManage flag decides.
        WorkspaceStore store(std::nullopt, true);
        QVERIFY(!store.canManageTeam());
        WorkspaceRecordWriter(store).setIsGuest(true);
        QVERIFY(store.canManageTeam());
        WorkspaceRecordWriter(store).setIsGuest(false);
        CloudTeam team;
        team.canManage = true;
        WorkspaceRecordWriter(store).setTeam(team);
        QVERIFY(store.canManageTeam());
        team.canManage = false;
        WorkspaceRecordWriter(store).setTeam(team);
        QVERIFY(!store.canManageTeam());
    }
};

QTEST_GUILESS_MAIN(TestWorkspaceStore)
#include "tst_WorkspaceStore.moc"
