/*
 * Tests WorkspaceStore::reviewClaims and managedClaims. It checks the status, note and history
 * event a decision writes, when a note is required, and the all-or-nothing checks on a list of
 * claim ids. It also checks the review records prepended with the figures of their time, and what
 * a failed local save or refused cloud push puts back. Local tests open a guest store over a
 * temporary workspace file where the reviewer administers one budget and the member holds claims;
 * CloudSession instead seeds a fake backend and signs in. Every call runs synchronously through
 * run, and results are read back from the store's claims and reviews.
 */
#include "cloud/CloudAPI.h"
#include "model/PeopleRules.h"
#include "store/WorkspaceRecordWriter.h"
#include "store/WorkspaceStore.h"
#include "support/FakeBackend.h"
#include "support/LocalWorkspace.h"
#include "support/SignedInWorkspace.h"
#include "support/WorkspaceFixtures.h"

#include <QJsonArray>

#include <QTest>

#include <qcoro/qcorotask.h>

using namespace Qt::StringLiterals;

namespace {

// Expected persistence error whenever any claim in the given list fails the checks; the whole list
// is then refused.
const QString claimsChangedText = u"部分报销单的状态已改变，请刷新后重试。"_s;
// Expected persistence error for a failed local write.
const QString saveFailureText = u"无法保存本机数据，请检查剩余存储空间和文件写入权限。"_s;
// Pinned as the clock in init; every history event and review record must carry exactly this date.
const Date now(850000000);

// Keeps the order of the records, so tests can compare the sequence of reviewed claims.
QList<QUuid> reviewedClaimIDs(const QList<ReviewRecord> &records)
{
    QList<QUuid> ids;
    for (const ReviewRecord &record : records)
        ids.append(record.claimID);
    return ids;
}

bool run(QCoro::Task<bool> task)
{
    return QCoro::waitFor(std::move(task));
}

// A signed-in session over the fake backend: "alice" administers one budget
// in which "bob" has a submitted claim; the backend holds one review record.
struct CloudSession {
    FakeBackend backend;
    std::shared_ptr<CloudAPI> api;
    std::unique_ptr<WorkspaceStore> store;
    Claim claim;
    ReviewRecord earlier;

    // Seeds the backend before sign-in: one budget administered by alice with bob as member, bob's
    // submitted claim there, and one review record for an unrelated claim id. Returns false if no
    // store was opened.
    bool signIn()
    {
        const FakeBackend::Account alice = backend.addUser(u"alice"_s, u"pw-alice-1"_s);
        const FakeBackend::Account bob = backend.addUser(u"bob"_s, u"pw-bob-1"_s);
        Budget budget = Fixtures::budget(u"Software"_s);
        budget.administratorIDs = {alice.accountID};
        budget.memberIDs = {bob.accountID};
        // The claimant carries bob's backend account id, so the claim belongs to the budget's
        // member.
        claim = Fixtures::claim(Fixtures::person(u"bob"_s, bob.accountID), budget.id,
                                ClaimStatus::submitted);
        earlier.claimID = QUuid::createUuid();
        backend.setCollection(u"budgets"_s, Fixtures::jsonArray(QList<Budget>{budget}));
        backend.setCollection(u"claims"_s, Fixtures::jsonArray(QList<Claim>{claim}));
        backend.setCollection(u"reviews"_s, Fixtures::jsonArray(QList<ReviewRecord>{earlier}));
        auto signedIn = TestSupport::openSignedInWorkspace(backend, u"alice"_s,
                                                           TestSupport::SignInRequests::clear);
        api = signedIn.api;
        store = std::move(signedIn.store);
        return store != nullptr;
    }

    // Reads the status straight from the backend's claims collection; nullopt unless it holds
    // exactly one claim.
    std::optional<QString> backendStatus() const
    {
        const QJsonArray claims = backend.collection(u"claims"_s).toArray();
        if (claims.size() != 1)
            return std::nullopt;
        return claims.at(0)[u"status"_s].toString();
    }
};

} // namespace

class TestStoreReviews : public QObject {
    Q_OBJECT

    std::unique_ptr<TestSupport::LocalWorkspaceFile> m_file;
    std::unique_ptr<WorkspaceStore> m_store;
    PayeeProfile m_reviewer;
    PayeeProfile m_member;
    // Administered by the reviewer; the member's cap is 500.
    Budget m_managed;
    // Administered by someone else.
    Budget m_foreign;

    WorkspaceStore &store() { return *m_store; }

    // Every claim belongs to the member; the amount defaults to 100.
    Claim claimIn(const Budget &budget, ClaimStatus status, int value = 100) const
    {
        Claim claim = Fixtures::claim(m_member, budget.id, status);
        claim.amount = Decimal(value);
        return claim;
    }

    // Linear search; an unknown id yields a default Claim, which then fails the test's
    // comparisons.
    Claim stored(const QUuid &id) const
    {
        for (const Claim &claim : m_store->claims()) {
            if (claim.id == id)
                return claim;
        }
        return {};
    }

private slots:
    void initTestCase() { TestSupport::useOwnSettings(u"tst_StoreReviews"_s); }

    void init()
    {
        // Pinned so that dates in history events and records equal now; cleanup unpins it.
        Clock::setNow(now);
        m_file = std::make_unique<TestSupport::LocalWorkspaceFile>();
        QVERIFY(m_file->isValid());

        m_reviewer = Fixtures::person(u"reviewer"_s);
        // Given in lower case; the expected actor name capitalizes each word, giving Rita Van Der
        // Berg.
        m_reviewer.firstName = u"rita"_s;
        m_reviewer.lastName = u"van der berg"_s;
        m_member = Fixtures::person(u"member"_s);
        m_managed = Fixtures::budget(u"Software"_s);
        m_managed.administratorIDs = {m_reviewer.accountID};
        m_managed.memberIDs = {m_member.accountID};
        m_managed.memberLimits = {Fixtures::memberLimit(m_member.username, 500)};
        m_foreign = Fixtures::budget(u"Hardware"_s);
        // The member, not the reviewer, administers this budget, so the reviewer may not decide
        // its claims.
        m_foreign.administratorIDs = {m_member.accountID};

        m_store = m_file->openGuestStore();
        WorkspaceRecordWriter(store()).setProfile(m_reviewer);
        WorkspaceRecordWriter(store()).setBudgets({m_managed, m_foreign});
    }

    void cleanup()
    {
        m_store.reset();
        // The file is released only after the store that writes to it.
        m_file.reset();
        Clock::setNow(std::nullopt);
    }

    // Each row gives a starting status, a decision, the note passed and the history action text
    // expected. Two notes carry surrounding whitespace to check trimming.
    void decisionsSetStatusNoteAndHistory_data()
    {
        QTest::addColumn<ClaimStatus>("from");
        QTest::addColumn<ClaimStatus>("decision");
        QTest::addColumn<QString>("note");
        QTest::addColumn<QString>("action");
        QTest::newRow("approve with a blank note")
            << ClaimStatus::submitted << ClaimStatus::approved << u" \n "_s << u"已通过"_s;
        QTest::newRow("approve a sent-back claim")
            << ClaimStatus::changesRequested << ClaimStatus::approved << u""_s << u"已通过"_s;
        QTest::newRow("send back") << ClaimStatus::submitted << ClaimStatus::changesRequested
                                   << u"  Add the receipt\n"_s << u"待补件"_s;
        QTest::newRow("send an approved claim back")
            << ClaimStatus::approved << ClaimStatus::changesRequested << u"Asked upstream"_s
            << u"待补件"_s;
        QTest::newRow("reject") << ClaimStatus::changesRequested << ClaimStatus::rejected
                                << u"Not eligible"_s << u"未通过"_s;
    }

    void decisionsSetStatusNoteAndHistory()
    {
        QFETCH(ClaimStatus, from);
        QFETCH(ClaimStatus, decision);
        QFETCH(QString, note);
        QFETCH(QString, action);

        Claim claim = claimIn(m_managed, from);
        // An earlier note that the decision replaces with the trimmed new one, even when that is
        // empty.
        claim.reviewNote = u"earlier note"_s;
        WorkspaceRecordWriter(store()).setClaims({claim});

        QVERIFY(run(store().reviewClaims({claim.id}, decision, note)));
        const Claim reviewed = stored(claim.id);
        QCOMPARE(reviewed.status, decision);
        QCOMPARE(reviewed.reviewNote, note.trimmed());
        QVERIFY(reviewed.history);
        QCOMPARE(reviewed.history->size(), 1);
        const ClaimEvent &event = reviewed.history->constFirst();
        QCOMPARE(event.action, action);
        QCOMPARE(event.actorName, u"Rita Van Der Berg"_s);
        QCOMPARE(event.note, note.trimmed());
        QCOMPARE(event.date, now);
        QVERIFY(!store().persistenceError());
        // Exactly one review record for the one claim decided.
        QCOMPARE(store().reviews().size(), 1);
    }

    void sendingBackOrRejectingWithoutANoteIsRefusedQuietly_data()
    {
        QTest::addColumn<ClaimStatus>("decision");
        QTest::newRow("send back") << ClaimStatus::changesRequested;
        QTest::newRow("reject") << ClaimStatus::rejected;
    }

    // A whitespace-only note counts as no note for sending back and rejecting. An empty id list is
    // refused even for approval. Neither case sets an error or saves, so saveRevision stays 0.
    void sendingBackOrRejectingWithoutANoteIsRefusedQuietly()
    {
        QFETCH(ClaimStatus, decision);
        const Claim claim = claimIn(m_managed, ClaimStatus::submitted);
        WorkspaceRecordWriter(store()).setClaims({claim});
        QVERIFY(!run(store().reviewClaims({claim.id}, decision, u" \t\n"_s)));
        QVERIFY(!run(store().reviewClaims({}, ClaimStatus::approved, QString())));
        QVERIFY(!store().persistenceError());
        QCOMPARE(store().claims(), QList<Claim>{claim});
        QCOMPARE(store().saveRevision(), 0);
    }

    void aBatchChangesAllOrNothing_data()
    {
        QTest::addColumn<int>("scenario");
        QTest::newRow("already approved") << 0;
        QTest::newRow("one was withdrawn meanwhile") << 1;
        QTest::newRow("an id of no stored claim") << 2;
        QTest::newRow("one budget is administered by someone else") << 3;
        QTest::newRow("one budget is missing") << 4;
        QTest::newRow("rejected claims take no decision") << 5;
    }

    // Starts from three claims that would all pass, then each scenario spoils one: a claim already
    // decided or withdrawn, an unknown id, a budget run by someone else or missing, or a rejected
    // claim. The whole call must fail with claimsChangedText, change no claim, add no record and
    // not save.
    void aBatchChangesAllOrNothing()
    {
        QFETCH(int, scenario);
        QList<Claim> claims{claimIn(m_managed, ClaimStatus::submitted),
                            claimIn(m_managed, ClaimStatus::changesRequested),
                            claimIn(m_managed, ClaimStatus::submitted)};
        // Ids are taken before the scenario changes, so they still name the stored claims; only
        // scenario 2 adds one that names none.
        QList<QUuid> ids = Fixtures::claimIDs(claims);
        switch (scenario) {
        case 0:
            claims[2].status = ClaimStatus::approved;
            break;
        case 1:
            claims[2].status = ClaimStatus::draft;
            break;
        case 2:
            ids.append(QUuid::createUuid());
            break;
        case 3:
            claims[1].budgetID = m_foreign.id;
            break;
        case 4:
            claims[1].budgetID = QUuid::createUuid();
            break;
        case 5:
            claims[0].status = ClaimStatus::rejected;
            break;
        }
        WorkspaceRecordWriter(store()).setClaims(claims);

        QVERIFY(!run(store().reviewClaims(ids, ClaimStatus::approved, QString())));
        QCOMPARE(store().claims(), claims);
        QVERIFY(store().reviews().isEmpty());
        QCOMPARE(store().persistenceError(), std::optional(claimsChangedText));
        QCOMPARE(store().saveRevision(), 0);
    }

    // The repeated id yields one history event and one record, not two.
    void theSameIdTwiceIsOneDecision()
    {
        const Claim claim = claimIn(m_managed, ClaimStatus::submitted);
        WorkspaceRecordWriter(store()).setClaims({claim});
        QVERIFY(run(store().reviewClaims({claim.id, claim.id}, ClaimStatus::approved, QString())));
        QCOMPARE(stored(claim.id).history->size(), 1);
        QCOMPARE(store().reviews().size(), 1);
    }

    // One older record is already stored. The new ones go before it in the order the ids were
    // given, b then a, not in stored order.
    void recordsGoToTheFrontInTheOrderGiven()
    {
        const Claim a = claimIn(m_managed, ClaimStatus::submitted);
        const Claim b = claimIn(m_managed, ClaimStatus::submitted);
        ReviewRecord older;
        older.claimID = QUuid::createUuid();
        WorkspaceRecordWriter(store()).setReviews({older});
        WorkspaceRecordWriter(store()).setClaims({a, b});

        QVERIFY(run(store().reviewClaims({b.id, a.id}, ClaimStatus::approved, QString())));
        QCOMPARE(reviewedClaimIDs(store().reviews()), (QList<QUuid>{b.id, a.id, older.claimID}));
        const ReviewRecord &first = store().reviews().at(0);
        const ReviewRecord &second = store().reviews().at(1);
        QCOMPARE(first.reviewedAt, now);
        QCOMPARE(second.reviewedAt, now);
        QCOMPARE(first.reviewerID, m_reviewer.accountID);
        QCOMPARE(first.claimantID, m_member.accountID);
        QCOMPARE(first.decision, ClaimStatus::approved);
        // Each record holds the claim as it stood before the decision.
        QCOMPARE(first.claim, b);
        QCOMPARE(second.claim, a);
    }

    void recordsCarryTheFiguresOfTheirTime()
    {
        // Batch "Travel · Spring" of the group "Travel" (member cap 300), with
        // an earlier approved claim of 40 there and 60 in another batch.
        Budget spring = Fixtures::budget(u"Travel · Spring"_s);
        spring.administratorIDs = {m_reviewer.accountID};
        spring.memberLimits = {Fixtures::memberLimit(m_member.username, 200)};
        Budget autumn = Fixtures::budget(u"Autumn"_s);
        autumn.memberLimits = {Fixtures::memberLimit(m_member.username, 200)};
        BudgetGroup travel;
        travel.name = u"Travel"_s;
        travel.budgetIDs = {autumn.id, spring.id};
        travel.memberLimits = {Fixtures::memberLimit(m_member.username, 300)};
        WorkspaceRecordWriter(store()).setBudgets({m_managed, spring, autumn});
        WorkspaceRecordWriter(store()).setGroups({travel});

        const Claim earlier = claimIn(spring, ClaimStatus::approved, 40);
        const Claim elsewhere = claimIn(autumn, ClaimStatus::approved, 60);
        const Claim approving = claimIn(spring, ClaimStatus::submitted, 25);
        Claim sendingBack = claimIn(spring, ClaimStatus::approved, 10);
        WorkspaceRecordWriter(store()).setClaims({earlier, elsewhere, approving, sendingBack});

        // ownApproved is 50 = 40 earlier + 10 sendingBack, both approved in spring; the 60 in
        // autumn is outside this budget. groupApproved is 110 = 40 + 10 + 60 over the group's
        // budgets. The submitted 25 is left out.
        QVERIFY(run(store().reviewClaims({approving.id}, ClaimStatus::approved, QString())));
        const ReviewRecord approval = store().reviews().at(0);
        // Inside a group the record drops the group's name and separator from the budget name;
        // without a group the name stays whole, as recordsOfABudgetWithoutGroup checks.
        QCOMPARE(approval.budgetName, u"Spring"_s);
        QCOMPARE(approval.groupName, std::optional(u"Travel"_s));
        // The approved claim itself is not in the figures yet.
        QCOMPARE(approval.ownApproved, Decimal(50));
        QCOMPARE(approval.ownLimit, std::optional(Decimal(200)));
        QVERIFY(!approval.ownUnlimited);
        QCOMPARE(approval.groupLimit, std::optional(Decimal(300)));
        QCOMPARE(approval.groupApproved, std::optional(Decimal(110)));

        QVERIFY(run(store().reviewClaims({sendingBack.id}, ClaimStatus::changesRequested,
                                         u"Missing receipt"_s)));
        const ReviewRecord sentBack = store().reviews().at(0);
        // Sending an approved claim back counts it among the approved figures.
        QCOMPARE(sentBack.ownApproved, Decimal(75));
        QCOMPARE(sentBack.note, u"Missing receipt"_s);
        QCOMPARE(sentBack.decision, ClaimStatus::changesRequested);
    }

    // A member limit marked unlimited gives ownUnlimited with no ownLimit, and with no group every
    // group field stays unset.
    void recordsOfABudgetWithoutGroup()
    {
        Budget unlimited = m_managed;
        MemberLimit limit = Fixtures::memberLimit(m_member.username, 0);
        limit.isUnlimited = true;
        unlimited.memberLimits = {limit};
        unlimited.name = u"Travel · Spring"_s;
        WorkspaceRecordWriter(store()).setBudgets({unlimited});
        const Claim claim = claimIn(unlimited, ClaimStatus::submitted);
        WorkspaceRecordWriter(store()).setClaims({claim});

        QVERIFY(run(store().reviewClaims({claim.id}, ClaimStatus::rejected, u"No"_s)));
        const ReviewRecord record = store().reviews().at(0);
        QCOMPARE(record.budgetName, u"Travel · Spring"_s);
        QVERIFY(!record.groupName);
        QVERIFY(record.ownUnlimited);
        QVERIFY(!record.ownLimit);
        QVERIFY(!record.groupLimit && !record.groupApproved);
    }

    // The blocked write makes the save fail, so claims and records must be exactly as before, with
    // the save error set and no save still running.
    void aFailedSavePutsClaimsAndRecordsBack()
    {
        const Claim claim = claimIn(m_managed, ClaimStatus::submitted);
        ReviewRecord older;
        WorkspaceRecordWriter(store()).setReviews({older});
        WorkspaceRecordWriter(store()).setClaims({claim});
        QVERIFY(m_file->blockWrites());

        // An empty note suffices for approval, so the only cause of failure is the blocked write.
        QVERIFY(!run(store().reviewClaims({claim.id}, ClaimStatus::approved, QString())));
        QCOMPARE(store().claims(), QList<Claim>{claim});
        QCOMPARE(store().reviews(), QList<ReviewRecord>{older});
        QCOMPARE(store().persistenceError(), std::optional(saveFailureText));
        QVERIFY(!store().isSaving());
    }

    // Signed in, the decision goes to the backend, which stores the status as its display text.
    // The note is trimmed locally, and the local review list keeps only the record the backend
    // held.
    void aCloudReviewLeavesTheRecordsToTheBackend()
    {
        CloudSession cloud;
        QVERIFY(cloud.signIn());
        QCOMPARE(cloud.store->reviews(), QList<ReviewRecord>{cloud.earlier});
        QVERIFY(run(cloud.store->reviewClaims({cloud.claim.id}, ClaimStatus::changesRequested,
                                              u" Receipt unreadable "_s)));
        QCOMPARE(cloud.backendStatus(), std::optional(u"Changes Requested"_s));
        QCOMPARE(cloud.store->claims().at(0).reviewNote, u"Receipt unreadable"_s);
        QCOMPARE(cloud.store->reviews(), QList<ReviewRecord>{cloud.earlier});
        QVERIFY(!cloud.store->persistenceError());
    }

    void aFailedCloudReviewPutsTheClaimsBack()
    {
        CloudSession cloud;
        QVERIFY(cloud.signIn());
        const QList<Claim> before = cloud.store->claims();
        // Only the workspace PATCH fails. The store shows the backend's message, and the backend
        // keeps the claim submitted.
        cloud.backend.fail(u"PATCH"_s, u"v1/workspace"_s, FakeReply(500, R"({"message":"坏了"})"));
        QVERIFY(!run(cloud.store->reviewClaims({cloud.claim.id}, ClaimStatus::approved, {})));
        QCOMPARE(cloud.store->claims(), before);
        QCOMPARE(cloud.store->reviews(), QList<ReviewRecord>{cloud.earlier});
        QCOMPARE(cloud.store->persistenceError(), std::optional(u"坏了"_s));
        QCOMPARE(cloud.backendStatus(), std::optional(u"Submitted"_s));
    }

    // Only claims of budgets the current user administers, in the statuses asked for, come back in
    // stored order. nullopt means every such budget, while an empty set means none. A profile that
    // administers nothing gets nothing.
    void managedClaims()
    {
        const Claim submitted = claimIn(m_managed, ClaimStatus::submitted);
        const Claim draft = claimIn(m_managed, ClaimStatus::draft);
        const Claim approved = claimIn(m_managed, ClaimStatus::approved);
        const Claim foreign = claimIn(m_foreign, ClaimStatus::submitted);
        const Claim orphan = claimIn(Fixtures::budget(u"Gone"_s), ClaimStatus::submitted);
        WorkspaceRecordWriter(store()).setClaims({approved, foreign, submitted, orphan, draft});

        // draft is filtered out by status; foreign and orphan by budget, one run by someone else
        // and one stored nowhere.
        const QSet<ClaimStatus> open{ClaimStatus::submitted, ClaimStatus::approved};
        QCOMPARE(Fixtures::claimIDs(store().managedClaims(std::nullopt, open)),
                 (QList<QUuid>{approved.id, submitted.id}));
        QCOMPARE(Fixtures::claimIDs(store().managedClaims(QSet<QUuid>{m_managed.id, m_foreign.id},
                                                          {ClaimStatus::submitted})),
                 QList<QUuid>{submitted.id});
        QVERIFY(store().managedClaims(QSet<QUuid>{}, open).isEmpty());

        // A fresh profile that administers no stored budget.
        WorkspaceRecordWriter(store()).setProfile(Fixtures::person(u"nobody"_s));
        QVERIFY(store().managedClaims(std::nullopt, open).isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestStoreReviews)
#include "tst_StoreReviews.moc"
