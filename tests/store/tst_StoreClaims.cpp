/*
 * Tests how WorkspaceStore handles claims: saving, administrator updates, withdrawal and deletion,
 * the refusals with their messages, and the queries for duplicates, allowances, totals and
 * references. Each test starts from init(), which opens a guest store over a fresh local file,
 * fixes the clock at `now`, and seeds a profile, two budgets and one group through
 * WorkspaceRecordWriter. Seeding through that writer changes only the store in memory, since the
 * refusal tests find no file on disk afterwards. Only store operations such as saveClaim write the
 * file or push to the cloud. CloudSession runs the same operations against a signed-in store over
 * FakeBackend, whose recorded requests, faults and delays let the tests count uploads and pushes
 * and check that a failed push rolls the store back.
 */
#include "cloud/CloudAPI.h"
#include "model/Json.h"
#include "model/PeopleRules.h"
#include "store/ClaimDeletion.h"
#include "store/WorkspaceRecordWriter.h"
#include "store/WorkspaceStore.h"
#include "support/FakeBackend.h"
#include "support/LocalWorkspace.h"
#include "support/SignedInWorkspace.h"
#include "support/TestSupport.h"
#include "support/WorkspaceFixtures.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QPainter>
#include <QPdfWriter>
#include <QTest>

#include <qcoro/qcorotask.h>

#include <functional>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// Expected persistenceError texts, compared exactly, so any change to the store's wording must be
// made here too.
const QString budgetClosedText = u"预算已截止、提前结束或归档，无法提交。"_s;
const QString budgetUsedUpText =
    u"本预算的个人额度已用完，不能再提交。如需调整额度，请联系管理员。"_s;
const QString notDeletableText = u"已转入待发放的报销单不能删除。"_s;
const QString notOwnText = u"只能删除自己的报销单。"_s;
const QString goneText = u"报销单已不存在，请刷新后重试。"_s;
const QString saveFailureText = u"无法保存本机数据，请检查剩余存储空间和文件写入权限。"_s;
const QString transferredText = u"本批已转入待发放，请先在“上报管理”中撤销转入待发放。"_s;
const QString reportedText = u"本批已上报，请先在“上报管理”中点“上级要求修改”。"_s;
const QString saveInFlightText = u"正在保存上一项操作，请稍后重试。"_s;

// "Now" for every test: between the fixtures' document date and deadline.
const Date now(850000000);

// Parses a decimal literal; value() throws if the text does not parse, so only well-formed fixture
// numbers may be passed.
Decimal amount(const char *text)
{
    return Decimal::fromString(QByteArray(text)).value();
}

// Blocks until the coroutine finishes by running the event loop, so backend replies and timers are
// handled while a test waits.
bool run(QCoro::Task<bool> task)
{
    // The task is moved in because the await consumes it; the bool is the operation's success.
    return QCoro::waitFor(std::move(task));
}

// Fills every pixel from its coordinates, so the picture is the same on each run and the encoders
// get varied data rather than a flat colour.
QImage picture(int width, int height)
{
    // RGB32 has no alpha channel, so both JPEG and PNG can encode it.
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb((x * 7) % 256, (y * 5) % 256, ((x + y) * 3) % 256));
    return image;
}

QByteArray encodedPicture(const QImage &image, const char *format)
{
    // The encoded bytes collect in memory; nothing touches the disk.
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    // A missing image format plugin aborts the run here, not later as a confusing attachment
    // mismatch.
    if (!writer.write(image))
        qFatal("could not write the %s fixture", format);
    return buffer.data();
}

// A one-page PDF with a picture on it, as a scanned receipt comes.
QByteArray scannedPdf()
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        // The writer and painter live in an inner scope so that both are destroyed, and the PDF is
        // finished, before the buffer is read below.
        QPdfWriter writer(&buffer);
        QPainter painter(&writer);
        // The 200×150 picture is scaled into a 2000×1500 area, so the page holds an embedded
        // raster image the way a scan does.
        painter.drawImage(QRect(0, 0, 2000, 1500), picture(200, 150));
    }
    // Read only after the scope closes, since destroying the painter ends painting and completes
    // the document.
    return buffer.data();
}

// A signed-in session over the fake backend: "alice" is a member of one open
// budget with a cap of 1000.
struct CloudSession {
    // Each session owns its own fake backend, so recorded requests, revisions and injected faults
    // never leak between tests.
    FakeBackend backend;
    std::shared_ptr<CloudAPI> api;
    std::unique_ptr<WorkspaceStore> store;
    // A local copy of the budget; signIn fills in its members and caps before handing it to the
    // backend.
    Budget budget = Fixtures::budget(u"Software"_s);

    bool signIn()
    {
        // The account is created first because its accountID is needed for the member list.
        const FakeBackend::Account alice = backend.addUser(u"alice"_s, u"pw-alice-1"_s);
        budget.memberIDs = {alice.accountID};
        budget.memberLimits = {Fixtures::memberLimit(u"alice"_s, 1000)};
        // The budget must be in the backend's collection before signing in, since the signed-in
        // store loads its budgets from there.
        backend.setCollection(u"budgets"_s, Fixtures::jsonArray(QList<Budget>{budget}));
        // The clear option leaves no sign-in requests in the recorded request list, so later
        // counts of PATCH and GET start at zero.
        auto signedIn = TestSupport::openSignedInWorkspace(backend, u"alice"_s,
                                                           TestSupport::SignInRequests::clear);
        api = signedIn.api;
        store = std::move(signedIn.store);
        // A null store means sign-in failed; callers QVERIFY this before using api or store.
        return store != nullptr;
    }

    // Uses the signed-in store's profile as payee, so the claim is the user's own and passes the
    // ownership check.
    Claim submission() const
    {
        Claim claim = Fixtures::claim(store->profile(), budget.id, ClaimStatus::submitted,
                                      {Fixtures::attachment(u"receipt.pdf"_s, "%PDF-1.4")});
        claim.paidWithAppleGiftCard = true;
        return claim;
    }

    // Reads the ids as the backend holds them, in its array order, to compare with the store after
    // a push.
    QList<QUuid> backendClaimIDs() const
    {
        QList<QUuid> ids;
        for (const QJsonValue &value : backend.collection(u"claims"_s).toArray())
            ids.append(*Json::parseUuid(value[u"id"_s].toString()));
        return ids;
    }
};

} // namespace

// Each private slot is a test; init and cleanup run around every one, so each test sees a fresh
// file, store and seeded budgets.
class TestStoreClaims : public QObject {
    Q_OBJECT

    std::unique_ptr<TestSupport::LocalWorkspaceFile> m_file;
    // Opened from m_file; destroyed first in cleanup.
    std::unique_ptr<WorkspaceStore> m_store;
    // The signed-in user of the guest store; owns the claims made by submission().
    PayeeProfile m_me;
    // A second member of m_open, used as the payee of claims that are not the user's.
    PayeeProfile m_other;
    // Open, the user a member and administrator with a cap of 1000.
    Budget m_open;
    // In the group "Travel" (cap 300 for the user) as the batch "Travel · Spring".
    Budget m_batch;
    // Groups m_batch alone with a 300 cap for m_me, so the group cap binds before the batch's own
    // cap of 1000.
    BudgetGroup m_group;

    // Dereferences m_store, which is valid only between init and cleanup.
    WorkspaceStore &store() { return *m_store; }

    // A claim of the user's that passes every submission check.
    Claim submission(const QUuid &budgetID, const char *value = "100") const
    {
        // The fixture status is submitted; callers change it with withStatus when another state is
        // needed.
        Claim claim = Fixtures::claim(m_me, budgetID, ClaimStatus::submitted,
                                      {Fixtures::attachment(u"receipt.pdf"_s, "%PDF-1.4")});
        claim.paidWithAppleGiftCard = true;
        // Defaults to 100, so with the open budget's cap of 1000 a single claim stays well inside
        // the allowance.
        claim.amount = amount(value);
        return claim;
    }

    // Takes the claim by value and returns a changed copy, leaving the original untouched for
    // later comparisons.
    Claim withStatus(Claim claim, ClaimStatus status) const
    {
        claim.status = status;
        return claim;
    }

    // Edits a budget by copying the whole list, changing the entry with the matching id, and
    // writing the full list back, since setBudgets replaces every budget at once.
    void changeBudget(const QUuid &id, const std::function<void(Budget &)> &change)
    {
        // An id that matches no budget leaves the list unchanged but still rewrites it.
        QList<Budget> budgets = store().budgets();
        for (Budget &b : budgets) {
            if (b.id == id)
                change(b);
        }
        WorkspaceRecordWriter(store()).setBudgets(budgets);
    }

    // Returns a default-constructed Budget when the id is absent, so callers must only pass ids
    // that init seeded.
    Budget storedBudget(const QUuid &id) const
    {
        for (const Budget &b : m_store->budgets()) {
            if (b.id == id)
                return b;
        }
        return {};
    }

    // Returns the first claim with the id; duplicates after it are not seen.
    std::optional<Claim> storedClaim(const QUuid &id) const
    {
        for (const Claim &claim : m_store->claims()) {
            if (claim.id == id)
                return claim;
        }
        return std::nullopt;
    }

    // Empty when nothing has been saved yet, which tells "no file written" apart from a file
    // holding no claims only through the snapshot itself.
    QList<QUuid> fileClaimIDs() const
    {
        const auto saved = m_file->savedSnapshot();
        return saved ? Fixtures::claimIDs(saved->claims) : QList<QUuid>();
    }

private slots:
    // Keeps this test's settings apart from those of other test programs.
    void initTestCase() { TestSupport::useOwnSettings(u"tst_StoreClaims"_s); }

    // The clock is fixed first so that every date the store stamps during setup and the test
    // equals `now`.
    void init()
    {
        Clock::setNow(now);
        m_file = std::make_unique<TestSupport::LocalWorkspaceFile>();
        // Without a usable temporary file every later write would fail, so the test stops here.
        QVERIFY(m_file->isValid());

        m_me = Fixtures::person(u"member.one"_s);
        m_other = Fixtures::person(u"member.two"_s);
        m_open = Fixtures::budget(u"Software"_s);
        // Both users are members, but only m_me administers m_open, which the administrator tests
        // rely on.
        m_open.memberIDs = {m_me.accountID, m_other.accountID};
        m_open.administratorIDs = {m_me.accountID};
        m_open.memberLimits = {Fixtures::memberLimit(m_me.username, 1000),
                               Fixtures::memberLimit(m_other.username, 1000)};
        // m_batch has only m_me as member and no administrators until a test adds some.
        m_batch = Fixtures::budget(u"Travel · Spring"_s);
        m_batch.memberIDs = {m_me.accountID};
        m_batch.memberLimits = {Fixtures::memberLimit(m_me.username, 1000)};
        m_group.name = u"Travel"_s;
        m_group.budgetIDs = {m_batch.id};
        m_group.memberLimits = {Fixtures::memberLimit(m_me.username, 300)};

        // A guest store: claims are numbered by nobody and saves go to the local file only.
        m_store = m_file->openGuestStore();
        // The profile is written first, as the claim checks compare the payee with it.
        WorkspaceRecordWriter(store()).setProfile(m_me);
        WorkspaceRecordWriter(store()).setBudgets({m_open, m_batch});
        WorkspaceRecordWriter(store()).setGroups({m_group});
    }

    void cleanup()
    {
        // The store is released before the file it was opened from, and the clock override is
        // removed last so no later test inherits `now`.
        m_store.reset();
        m_file.reset();
        Clock::setNow(std::nullopt);
    }

    // --- saveClaim ---

    void aNewClaimGoesToTheFrontAndIntoTheFile()
    {
        // A claim already stored before the draft, so the order after saving can be checked.
        const Claim older = withStatus(submission(m_open.id), ClaimStatus::approved);
        WorkspaceRecordWriter(store()).setClaims({older});
        const Claim draft = withStatus(submission(m_open.id), ClaimStatus::draft);
        // A new claim is prepended: draft comes out first, ahead of the older one, in memory and
        // in the saved file alike.
        QVERIFY(run(store().saveClaim(draft)));
        QCOMPARE(Fixtures::claimIDs(store().claims()), (QList<QUuid>{draft.id, older.id}));
        QCOMPARE(fileClaimIDs(), (QList<QUuid>{draft.id, older.id}));

        // Submitting it later keeps its place.
        QVERIFY(run(store().saveClaim(submission(m_open.id))));
        Claim submitted = draft;
        submitted.status = ClaimStatus::submitted;
        submitted.title = u"Submitted"_s;
        // Saving a claim whose id is already stored replaces it where it stands, with its new
        // title and status, rather than moving it to the front.
        QVERIFY(run(store().saveClaim(submitted)));
        QCOMPARE(store().claims().size(), 3);
        QCOMPARE(store().claims().at(1).id, draft.id);
        QCOMPARE(store().claims().at(1).title, u"Submitted"_s);
        QCOMPARE(store().claims().at(1).status, ClaimStatus::submitted);
        // Every save succeeded, so no error text is left behind.
        QVERIFY(!store().persistenceError());
    }

    void aDraftIsStoredInABudgetThatTakesNoMoreClaims()
    {
        // Archiving closes the budget to submissions, yet a draft is still accepted into it.
        changeBudget(m_open.id, [](Budget &b) { b.archived = true; });
        const Claim draft = withStatus(submission(m_open.id), ClaimStatus::draft);
        QVERIFY(run(store().saveClaim(draft)));
        QCOMPARE(Fixtures::claimIDs(store().claims()), QList<QUuid>{draft.id});
    }

    void aSentBackClaimIsResubmittedLateAndOverTheAllowance()
    {
        // A claim sent back for changes is the one case allowed to be resubmitted past the
        // deadline.
        Claim sentBack = withStatus(submission(m_open.id), ClaimStatus::changesRequested);
        // An approved claim of 1000 uses up m_me's whole cap of 1000 in m_open.
        Claim spent = withStatus(submission(m_open.id, "1000"), ClaimStatus::approved);
        WorkspaceRecordWriter(store()).setClaims({spent, sentBack});
        // The deadline moves one minute before `now`, so a new submission would be refused as
        // closed.
        changeBudget(m_open.id, [](Budget &b) { b.deadline = now.addingSeconds(-60); });

        Claim resubmitted = withStatus(sentBack, ClaimStatus::submitted);
        // The allowance check skips the resubmission even though remaining allowance is 1000 −
        // 1000 = 0.
        QVERIFY(store().allowanceExhaustedMessage(resubmitted) == std::nullopt);
        QVERIFY(run(store().saveClaim(resubmitted)));
        // Replaced in place at index 1; the spent claim keeps its position.
        QCOMPARE(Fixtures::claimIDs(store().claims()), (QList<QUuid>{spent.id, sentBack.id}));
        QCOMPARE(store().claims().at(1).status, ClaimStatus::submitted);
    }

    // Nothing numbers a guest workspace's claims again: a numbered claim
    // saved without its number, as a draft or resubmitted, keeps it, in the
    // store and in the file; a new claim stays without one.
    void aGuestClaimKeepsItsNumberWhenSavedAgain_data()
    {
        // The status the numbered claim has in the store before the save.
        QTest::addColumn<ClaimStatus>("stored");
        // The status of the incoming copy, which carries no number.
        QTest::addColumn<ClaimStatus>("saved");
        QTest::newRow("sent back, resubmitted")
            << ClaimStatus::changesRequested << ClaimStatus::submitted;
        QTest::newRow("withdrawn draft, saved as draft")
            << ClaimStatus::draft << ClaimStatus::draft;
        QTest::newRow("withdrawn draft, submitted") << ClaimStatus::draft << ClaimStatus::submitted;
    }

    void aGuestClaimKeepsItsNumberWhenSavedAgain()
    {
        QFETCH(ClaimStatus, stored);
        QFETCH(ClaimStatus, saved);
        // The rule tested is for guest stores only, so the test makes sure it runs in one.
        QVERIFY(store().isGuest());
        Claim numbered = withStatus(submission(m_open.id), stored);
        numbered.refNo = u"VR2612-0011"_s;
        WorkspaceRecordWriter(store()).setClaims({numbered});

        Claim again = withStatus(numbered, saved);
        // The incoming copy drops its number; the store must carry over the stored one.
        again.refNo.reset();
        again.title = u"Reference books"_s;
        QVERIFY(run(store().saveClaim(again)));
        // Number kept and title taken from the incoming copy: only the missing number is filled
        // from the stored claim.
        QCOMPARE(storedClaim(numbered.id)->refNo, std::optional(u"VR2612-0011"_s));
        QCOMPARE(storedClaim(numbered.id)->title, u"Reference books"_s);
        const auto file = m_file->savedSnapshot();
        QVERIFY(file);
        QCOMPARE(file->claims.first().refNo, std::optional(u"VR2612-0011"_s));
        // The kept number still finds the claim by reference.
        QCOMPARE(store().claimMatchingReference(m_open, u"VR2612-0011"_s)->id, numbered.id);

        const Claim fresh = withStatus(submission(m_open.id), saved);
        QVERIFY(run(store().saveClaim(fresh)));
        // A claim that was never stored has no number to inherit and gets none.
        QCOMPARE(storedClaim(fresh.id)->refNo, std::nullopt);
    }

    // Scenario numbers pick the setup in refusals(); an empty message means the refusal must leave
    // persistenceError unset.
    void refusals_data()
    {
        QTest::addColumn<int>("scenario");
        QTest::addColumn<QString>("message");
        // A null QString, so isEmpty() in refusals() maps it to nullopt.
        const QString silent;
        QTest::newRow("another payee's claim") << 0 << silent;
        QTest::newRow("incoming status approved") << 1 << silent;
        QTest::newRow("budget missing") << 2 << silent;
        QTest::newRow("not a member of the budget") << 3 << silent;
        QTest::newRow("stored claim submitted") << 4 << silent;
        QTest::newRow("stored claim approved") << 5 << silent;
        QTest::newRow("stored claim rejected") << 6 << silent;
        QTest::newRow("sent back, handed back as draft") << 7 << silent;
        QTest::newRow("sent back, moved to another budget") << 8 << silent;
        QTest::newRow("deadline passed") << 9 << budgetClosedText;
        QTest::newRow("ended early") << 10 << budgetClosedText;
        QTest::newRow("archived") << 11 << budgetClosedText;
        QTest::newRow("sent back into an archived budget") << 12 << budgetClosedText;
        QTest::newRow("claim check fails") << 13 << u"请填写描述。"_s;
        QTest::newRow("document before the budget's earliest date")
            << 14
            << u"此预算仅接受 "_s + formatDate(Fixtures::budget({}).earliestDocumentDate) +
                   u" 及之后的单据。"_s;
        QTest::newRow("budget allowance used up") << 15 << budgetUsedUpText;
        // With the cap list cleared, m_me's cap counts as 0, so the 100 already approved leaves
        // −100 and the submission is refused.
        QTest::newRow("no cap entry counts as zero") << 16 << budgetUsedUpText;
        QTest::newRow("group allowance used up")
            << 17 << u"预算组“Travel”的个人额度已用完，不能再提交。如需调整额度，请联系管理员。"_s;
    }

    // Every scenario starts from a valid submission and an approved claim already stored, then
    // changes one thing; the save must fail without touching store or disk.
    void refusals()
    {
        QFETCH(int, scenario);
        QFETCH(QString, message);

        Claim claim = submission(m_open.id);
        QList<Claim> stored{withStatus(submission(m_open.id), ClaimStatus::approved)};
        // Adds a stored copy of the incoming claim with the given status, so the save is judged as
        // a replacement of that stored claim.
        auto storedAs = [&](ClaimStatus status) {
            stored.append(withStatus(claim, status));
        };
        switch (scenario) {
        case 0:
            claim.payee = m_other;
            break;
        // Only draft and submitted are acceptable incoming states; approved is refused quietly.
        case 1:
            claim.status = ClaimStatus::approved;
            break;
        case 2:
            // A fresh random id names no stored budget.
            claim.budgetID = QUuid::createUuid();
            break;
        case 3:
            // m_me is dropped from the members while m_other stays.
            changeBudget(m_open.id, [&](Budget &b) { b.memberIDs = {m_other.accountID}; });
            break;
        case 4:
            // Cases 4 to 6: a stored claim that is submitted, approved or rejected cannot be
            // replaced through saveClaim.
            storedAs(ClaimStatus::submitted);
            break;
        case 5:
            storedAs(ClaimStatus::approved);
            break;
        case 6:
            storedAs(ClaimStatus::rejected);
            break;
        case 7:
            // A sent-back claim may only come back as a submission, not as a draft.
            storedAs(ClaimStatus::changesRequested);
            claim.status = ClaimStatus::draft;
            break;
        case 8:
            storedAs(ClaimStatus::changesRequested);
            // Nor may a sent-back claim change budget on resubmission.
            claim.budgetID = m_batch.id;
            break;
        case 9:
            // One second late is enough to close the budget.
            changeBudget(m_open.id, [](Budget &b) { b.deadline = now.addingSeconds(-1); });
            break;
        case 10:
            // An early end in the past closes the budget the same way a passed deadline does.
            changeBudget(m_open.id, [](Budget &b) { b.endedEarlyAt = now.addingSeconds(-1); });
            break;
        case 11:
            changeBudget(m_open.id, [](Budget &b) { b.archived = true; });
            break;
        case 12:
            // Unlike the deadline and the allowance, archiving also shuts out a sent-back claim's
            // resubmission.
            storedAs(ClaimStatus::changesRequested);
            changeBudget(m_open.id, [](Budget &b) { b.archived = true; });
            break;
        case 13:
            // A title of blanks only fails the claim's own checks, whose message is passed through
            // unchanged.
            claim.title = u"  "_s;
            break;
        case 14:
            // One second before the earliest accepted document date.
            claim.documentDate = m_open.earliestDocumentDate.addingSeconds(-1);
            break;
        case 15:
            // Approved 100 plus a submitted 1000 makes 1100 against a cap of 1000, so submitted
            // claims count against the allowance too.
            stored.append(withStatus(submission(m_open.id, "1000"), ClaimStatus::submitted));
            break;
        case 16:
            changeBudget(m_open.id, [](Budget &b) { b.memberLimits.clear(); });
            break;
        case 17:
            claim.budgetID = m_batch.id;
            // 300 approved in m_batch meets the group cap of 300, though the batch's own cap of
            // 1000 has room.
            stored.append(withStatus(submission(m_batch.id, "300"), ClaimStatus::approved));
            break;
        }
        WorkspaceRecordWriter(store()).setClaims(stored);
        // Cleared so that any message seen afterwards comes from this refused save.
        store().setPersistenceError(std::nullopt);

        QVERIFY(!run(store().saveClaim(claim)));
        QCOMPARE(store().claims(), stored);
        QCOMPARE(store().persistenceError(),
                 message.isEmpty() ? std::nullopt : std::optional(message));
        // A revision of 0 and no file on disk show that nothing was written.
        QCOMPARE(store().saveRevision(), 0);
        QVERIFY(!QFile::exists(m_file->path()));
    }

    // --- updateClaim ---

    void anAdministratorCorrectsAClaimInPlace()
    {
        // The claim belongs to m_other, so this checks that an administrator may change someone
        // else's claim.
        Claim claim = withStatus(submission(m_open.id), ClaimStatus::submitted);
        claim.payee = m_other;
        const Claim first = withStatus(submission(m_open.id), ClaimStatus::draft);
        WorkspaceRecordWriter(store()).setClaims({first, claim});

        Claim corrected = claim;
        corrected.amount = amount("80.5");
        // updateClaim replaces in place: the order, first then claim, stays, and the status is
        // kept as stored.
        QVERIFY(run(store().updateClaim(corrected)));
        QCOMPARE(Fixtures::claimIDs(store().claims()), (QList<QUuid>{first.id, claim.id}));
        QCOMPARE(store().claims().at(1).amount, amount("80.5"));
        QCOMPARE(store().claims().at(1).status, ClaimStatus::submitted);
    }

    // Quiet refusals come first; the last three carry messages for the screens.
    void updateRefusals_data()
    {
        QTest::addColumn<int>("scenario");
        QTest::addColumn<QString>("message");
        QTest::newRow("claim not stored") << 0 << QString();
        QTest::newRow("budget missing") << 1 << QString();
        QTest::newRow("not an administrator") << 2 << QString();
        QTest::newRow("status differs") << 3 << QString();
        QTest::newRow("moved out of a budget the user does not administer") << 4 << QString();
        QTest::newRow("a draft") << 5 << u"只能修改已提交的报销单。"_s;
        QTest::newRow("batch moved to payout") << 6 << transferredText;
        QTest::newRow("batch reported") << 7 << reportedText;
    }

    void updateRefusals()
    {
        QFETCH(int, scenario);
        QFETCH(QString, message);

        // The stored claim is approved and belongs to m_other, so only administrator rights allow
        // the change.
        Claim stored = withStatus(submission(m_open.id), ClaimStatus::approved);
        stored.payee = m_other;
        Claim incoming = stored;
        incoming.amount = amount("1");
        switch (scenario) {
        case 0:
            // An id that no stored claim has.
            incoming.id = QUuid::createUuid();
            break;
        case 1:
            incoming.budgetID = QUuid::createUuid();
            break;
        case 2:
            // Administrator rights move to m_other, leaving m_me without them in m_open.
            changeBudget(m_open.id, [&](Budget &b) { b.administratorIDs = {m_other.accountID}; });
            break;
        case 3:
            // The incoming status must equal the stored one; updateClaim does not change state.
            incoming.status = ClaimStatus::changesRequested;
            break;
        case 4:
            // The user administers the batch but not the claim's budget.
            changeBudget(m_open.id, [&](Budget &b) { b.administratorIDs = {m_other.accountID}; });
            changeBudget(m_batch.id, [&](Budget &b) { b.administratorIDs = {m_me.accountID}; });
            // Moving the claim requires administering its current budget, not only the target one.
            incoming.budgetID = m_batch.id;
            break;
        case 5:
            // Both copies become drafts, so the status matches and the refusal comes from the
            // draft rule alone.
            stored.status = incoming.status = ClaimStatus::draft;
            break;
        case 6:
            // Once the batch has moved to payout, its claims are frozen.
            changeBudget(m_open.id, [](Budget &b) { b.transferredToPayoutAt = now; });
            break;
        case 7:
            changeBudget(m_open.id, [](Budget &b) {
                BatchReport report;
                // A report with one version counts as reported; the version's contents do not
                // matter.
                report.versions = {ReportVersion{}};
                b.report = report;
            });
            break;
        }
        WorkspaceRecordWriter(store()).setClaims({stored});

        // The stored list, and a revision of 0, must show that no write happened.
        QVERIFY(!run(store().updateClaim(incoming)));
        QCOMPARE(store().claims(), QList<Claim>{stored});
        QCOMPARE(store().persistenceError(),
                 message.isEmpty() ? std::nullopt : std::optional(message));
        QCOMPARE(store().saveRevision(), 0);
    }

    // --- withdrawClaim ---

    void withdrawingTurnsASubmittedClaimBackIntoADraft()
    {
        Claim claim = submission(m_open.id);
        // Fields set before withdrawing so the test can see which ones withdrawal clears and which
        // it keeps.
        claim.submittedAt = now.addingSeconds(-100);
        claim.reviewNote = u"old note"_s;
        claim.overAllowance = true;
        ClaimEvent submitted;
        submitted.action = u"提交申请"_s;
        claim.history = QList<ClaimEvent>{submitted};
        WorkspaceRecordWriter(store()).setClaims({claim});

        // Withdrawal clears only submittedAt and the status; the review note, the over-allowance
        // flag and the amount survive.
        QVERIFY(run(store().withdrawClaim(claim.id)));
        const Claim withdrawn = store().claims().at(0);
        QCOMPARE(withdrawn.status, ClaimStatus::draft);
        QVERIFY(!withdrawn.submittedAt);
        QCOMPARE(withdrawn.reviewNote, u"old note"_s);
        QVERIFY(withdrawn.overAllowance);
        QCOMPARE(withdrawn.amount, claim.amount);
        // One event is appended to the existing history, not a replacement history.
        QCOMPARE(withdrawn.history->size(), 2);
        const ClaimEvent &event = withdrawn.history->at(1);
        QCOMPARE(event.action, u"撤回申请"_s);
        QCOMPARE(event.note, QString());
        QCOMPARE(event.actorName, fullName(m_me));
        // The event takes the profile's full name and the fixed clock, with an empty note.
        QCOMPARE(event.date, now);
    }

    void withdrawRefusals_data()
    {
        QTest::addColumn<int>("scenario");
        QTest::newRow("claim not stored") << 0;
        QTest::newRow("approved") << 1;
        QTest::newRow("draft") << 2;
        QTest::newRow("another payee's") << 3;
    }

    // Each scenario breaks one condition: an unknown id, a status other than submitted, or another
    // payee. All are refused without a message.
    void withdrawRefusals()
    {
        QFETCH(int, scenario);
        Claim claim = submission(m_open.id);
        QUuid id = claim.id;
        // The stored claim stays intact; only the id asked for is unknown.
        if (scenario == 0)
            id = QUuid::createUuid();
        if (scenario == 1)
            claim.status = ClaimStatus::approved;
        if (scenario == 2)
            claim.status = ClaimStatus::draft;
        if (scenario == 3)
            claim.payee = m_other;
        WorkspaceRecordWriter(store()).setClaims({claim});
        QVERIFY(!run(store().withdrawClaim(id)));
        // Nothing changed and nothing was written, so no error is set either.
        QCOMPARE(store().claims(), QList<Claim>{claim});
        QVERIFY(!store().persistenceError());
    }

    // --- deleteClaims ---

    void ownClaimsAreDeletedUntilTheirBatchIsSettled()
    {
        const Claim draft = withStatus(submission(m_open.id), ClaimStatus::draft);
        const Claim rejected = withStatus(submission(m_open.id), ClaimStatus::rejected);
        const Claim approved = withStatus(submission(m_open.id), ClaimStatus::approved);
        const Claim kept = withStatus(submission(m_open.id), ClaimStatus::submitted);
        // Draft, rejected and approved may go; the submitted claim is neither asked for nor
        // removed.
        WorkspaceRecordWriter(store()).setClaims({draft, kept, rejected, approved});
        // No payout or transfer exists yet, so the approved claim is still changeable.
        QVERIFY(store().canChangeClaim(approved));

        // All three ids go in one call, and the file is rewritten to match.
        QVERIFY(run(store().deleteClaims({draft.id, rejected.id, approved.id})));
        QCOMPARE(Fixtures::claimIDs(store().claims()), QList<QUuid>{kept.id});
        QCOMPARE(fileClaimIDs(), QList<QUuid>{kept.id});
    }

    void deleteRefusals_data()
    {
        QTest::addColumn<int>("scenario");
        QTest::addColumn<QString>("reason");
        // Each scenario spoils one id of the set; the whole call must then be refused, the valid
        // draft included.
        QTest::newRow("an id of no stored claim") << 0 << goneText;
        QTest::newRow("another payee's claim") << 1 << notOwnText;
        QTest::newRow("approved, batch moved to payout") << 2 << notDeletableText;
        QTest::newRow("approved, payee already paid") << 3 << notDeletableText;
        QTest::newRow("two stored claims share the id") << 4 << goneText;
        QTest::newRow("approved, batch reported upward") << 5 << reportedText;
    }

    // The draft is deletable in every scenario, so an unchanged claim list proves the deletion is
    // all or nothing.
    void deleteRefusals()
    {
        QFETCH(int, scenario);
        QFETCH(QString, reason);
        const Claim draft = withStatus(submission(m_open.id), ClaimStatus::draft);
        Claim target = withStatus(submission(m_open.id), ClaimStatus::approved);
        QSet<QUuid> ids{draft.id, target.id};
        QList<Claim> claims{draft, target};
        switch (scenario) {
        case 0:
            // An extra id that matches no stored claim.
            ids.insert(QUuid::createUuid());
            break;
        case 1:
            // The target is the second element of claims, and only the copy held there is changed.
            claims[1].payee = m_other;
            break;
        case 2:
            changeBudget(m_open.id, [](Budget &b) { b.transferredToPayoutAt = now; });
            break;
        case 3:
            changeBudget(m_open.id, [&](Budget &b) {
                Payout payout;
                // A payout to m_me in the claim's budget counts as paid and freezes the approved
                // claim.
                payout.payeeID = m_me.accountID;
                payout.amount = Decimal(100);
                b.payouts = {payout};
            });
            break;
        case 4:
            // The list then holds the same id twice, which is treated like a missing claim.
            claims.append(claims[1]);
            break;
        case 5:
            changeBudget(m_open.id, [](Budget &b) {
                BatchReport report;
                report.versions = {ReportVersion{}};
                b.report = report;
            });
            break;
        }
        WorkspaceRecordWriter(store()).setClaims(claims);
        // Transfer and payout both make the claim unchangeable, as the store reports before any
        // delete is tried.
        if (scenario == 2 || scenario == 3)
            QVERIFY(!store().canChangeClaim(target));

        // The store says beforehand why it would refuse, as the screens ask.
        if ((scenario >= 1 && scenario <= 3) || scenario == 5)
            QCOMPARE(claimDeletionBlocker(store(), claims[1]), std::optional(reason));
        QVERIFY(!claimDeletionBlocker(store(), draft));

        QVERIFY(!run(store().deleteClaims(ids)));
        QCOMPARE(store().claims(), claims);
        // Each refusal names its own reason.
        QCOMPARE(store().persistenceError(), std::optional(reason));
    }

    void deletingNothingIsRefusedQuietly()
    {
        WorkspaceRecordWriter(store()).setClaims({submission(m_open.id)});
        // An empty set is refused, yet sets no message, so nothing is shown to the user.
        QVERIFY(!run(store().deleteClaims({})));
        QVERIFY(!store().persistenceError());
        QCOMPARE(store().claims().size(), 1);
    }

    void anApprovedClaimOfAMissingBudgetMayChange()
    {
        // Its budget id names no stored budget, so no transfer, payout or report can apply.
        const Claim claim = withStatus(submission(QUuid::createUuid()), ClaimStatus::approved);
        QVERIFY(store().canChangeClaim(claim));
        // It belongs to no batch, so nothing holds it back: it can be deleted.
        WorkspaceRecordWriter(store()).setClaims({claim});
        QCOMPARE(claimDeletionBlocker(store(), claim), std::nullopt);
        QVERIFY(run(store().deleteClaims({claim.id})));
        QVERIFY(store().claims().isEmpty());
        QVERIFY(!store().persistenceError());
    }

    // --- Failed saves ---

    void aFailedSavePutsTheClaimsBack_data()
    {
        // Every mutating operation must undo its in-memory change when the file write fails.
        QTest::addColumn<int>("operation");
        QTest::newRow("saveClaim, new") << 0;
        QTest::newRow("saveClaim, replacing") << 1;
        QTest::newRow("updateClaim") << 2;
        QTest::newRow("withdrawClaim") << 3;
        QTest::newRow("deleteClaims") << 4;
    }

    void aFailedSavePutsTheClaimsBack()
    {
        QFETCH(int, operation);
        const Claim draft = withStatus(submission(m_open.id), ClaimStatus::draft);
        const Claim submitted = submission(m_open.id);
        const QList<Claim> before{draft, submitted};
        WorkspaceRecordWriter(store()).setClaims(before);
        // From here on the file cannot be written, while the in-memory seeding above is already
        // done.
        QVERIFY(m_file->blockWrites());

        bool result = true;
        switch (operation) {
        case 0:
            result = run(store().saveClaim(submission(m_open.id)));
            break;
        case 1:
            // Turns the stored draft into a submission, exercising the replace path rather than
            // the insert.
            result = run(store().saveClaim(withStatus(draft, ClaimStatus::submitted)));
            break;
        case 2: {
            Claim corrected = submitted;
            corrected.title = u"Corrected"_s;
            result = run(store().updateClaim(corrected));
            break;
        }
        case 3:
            result = run(store().withdrawClaim(submitted.id));
            break;
        case 4:
            result = run(store().deleteClaims({draft.id}));
            break;
        }
        QVERIFY(!result);
        // The list equals the one before the call, so the optimistic change was reverted.
        QCOMPARE(store().claims(), before);
        QCOMPARE(store().persistenceError(), std::optional(saveFailureText));
        // The saving flag is cleared even though the save failed, so later operations are not
        // blocked.
        QVERIFY(!store().isSaving());
    }

    // --- possibleDuplicates ---

    void duplicatesShareThePayeeTheHongKongDayAndTheHKDValue()
    {
        // 2025-01-10 18:00 and 2025-01-11 04:00 in Hong Kong: one UTC date
        // (and one date on the test machine's clock), two Hong Kong days.
        const Date hongKongEvening =
            Date::fromDateTime(QDateTime(QDate(2025, 1, 10), QTime(10, 0), Qt::UTC));
        const Date hongKongNextMorning =
            Date::fromDateTime(QDateTime(QDate(2025, 1, 10), QTime(20, 0), Qt::UTC));
        const Date sameHongKongDay =
            Date::fromDateTime(QDateTime(QDate(2025, 1, 9), QTime(16, 30), Qt::UTC));

        // Builds a claim of m_me's in m_open with the given status, amount, exchange rate and
        // document date.
        auto make = [&](ClaimStatus status, const char *value, const char *rate, const Date &day) {
            Claim claim = withStatus(submission(m_open.id, value), status);
            claim.rate = amount(rate);
            claim.documentDate = day;
            return claim;
        };
        // 100 at rate 1 is 100 HKD on the Hong Kong day of 2025-01-10.
        const Claim subject = make(ClaimStatus::submitted, "100", "1", hongKongEvening);
        // 12.82 × 7.8 = 99.996, which the store must round to meet 100; 16:30 UTC on 2025-01-09 is
        // 00:30 on 2025-01-10 in Hong Kong.
        const Claim foreign = make(ClaimStatus::approved, "12.82", "7.8", sameHongKongDay);
        // "100.00" equals "100" as a value, so a different written scale does not hide a
        // duplicate.
        const Claim sentBack = make(ClaimStatus::changesRequested, "100.00", "1", hongKongEvening);
        // Drafts and rejected claims are never counted as duplicates.
        const Claim draft = make(ClaimStatus::draft, "100", "1", hongKongEvening);
        const Claim rejected = make(ClaimStatus::rejected, "100", "1", hongKongEvening);
        // Same amount on the next Hong Kong day, so not a duplicate of subject.
        const Claim nextDay = make(ClaimStatus::submitted, "100", "1", hongKongNextMorning);
        const Claim otherAmount = make(ClaimStatus::submitted, "100.01", "1", hongKongEvening);
        Claim otherPayee = make(ClaimStatus::submitted, "100", "1", hongKongEvening);
        otherPayee.payee = m_other;
        WorkspaceRecordWriter(store()).setClaims(
            {foreign, draft, subject, rejected, nextDay, otherAmount, otherPayee, sentBack});

        // Results follow store order, and subject is never its own duplicate.
        QCOMPARE(Fixtures::claimIDs(store().possibleDuplicates(subject)),
                 (QList<QUuid>{foreign.id, sentBack.id}));
        // A claim that is not stored yet is compared the same way.
        const Claim unsaved = make(ClaimStatus::draft, "100", "1", hongKongNextMorning);
        // The unsaved draft matches nextDay only: same Hong Kong morning, same payee, same value.
        QCOMPARE(Fixtures::claimIDs(store().possibleDuplicates(unsaved)), QList<QUuid>{nextDay.id});

        // The next change of the claims is seen at once, also through an operation.
        QList<Claim> fewer = store().claims();
        // Index 0 holds foreign, so removing it drops that match.
        fewer.removeAt(0);
        WorkspaceRecordWriter(store()).setClaims(fewer);
        QCOMPARE(Fixtures::claimIDs(store().possibleDuplicates(subject)),
                 QList<QUuid>{sentBack.id});
        // Withdrawing turns sentBack into a draft, which no longer counts, so the list becomes
        // empty.
        QVERIFY(run(store().withdrawClaim(sentBack.id)));
        QVERIFY(store().possibleDuplicates(subject).isEmpty());
    }

    // --- Allowance queries ---

    void remainingAllowance()
    {
        // Only the approved 250 counts against the cap: 1000 − 250 = 750; the draft's 50 does not.
        WorkspaceRecordWriter(store()).setClaims(
            {withStatus(submission(m_open.id, "250"), ClaimStatus::approved),
             withStatus(submission(m_open.id, "50"), ClaimStatus::draft)});
        QCOMPARE(store().remainingBudgetAllowance(storedBudget(m_open.id)),
                 std::optional(Decimal(750)));

        // With no limit entry for m_me the cap counts as 0: 0 − 250 = −250, not clamped.
        changeBudget(m_open.id, [](Budget &b) { b.memberLimits.clear(); });
        QCOMPARE(store().remainingBudgetAllowance(storedBudget(m_open.id)),
                 std::optional(Decimal(-250)));

        changeBudget(m_open.id, [&](Budget &b) {
            MemberLimit unlimited = Fixtures::memberLimit(m_me.username, 0);
            unlimited.isUnlimited = true;
            b.memberLimits = {unlimited};
        });
        // An unlimited entry means no remaining figure at all: nullopt, not a large number.
        QCOMPARE(store().remainingBudgetAllowance(storedBudget(m_open.id)), std::nullopt);
    }

    void availableAllowance_data()
    {
        QTest::addColumn<bool>("inGroup");
        QTest::addColumn<QString>("spent");
        QTest::addColumn<QString>("asked");
        QTest::addColumn<QString>("available");
        // Columns are decimal strings, converted with amount() in the test body.
        QTest::newRow("negative amount") << false << "0"
                                         << "-5"
                                         << "0";
        // 1000 − 200 = 800 left, so the asked 300 is granted whole.
        QTest::newRow("within the budget cap") << false << "200"
                                               << "300"
                                               << "300";
        // 1000 − 900 = 100 left, so 300 is cut to 100.
        QTest::newRow("capped by the budget") << false << "900"
                                              << "300"
                                              << "100";
        // 1000 − 1200 is negative and is clamped to 0.
        QTest::newRow("budget cap overspent") << false << "1200"
                                              << "300"
                                              << "0";
        // In m_batch the group cap binds: 300 − 100 = 200, below the batch's 1000 − 100 = 900.
        QTest::newRow("capped by the group") << true << "100"
                                             << "300"
                                             << "200";
    }

    // The result is the asked amount limited by every cap that applies to the budget.
    void availableAllowance()
    {
        QFETCH(bool, inGroup);
        QFETCH(QString, spent);
        QFETCH(QString, asked);
        QFETCH(QString, available);
        const QUuid budgetID = inGroup ? m_batch.id : m_open.id;
        // The claim being edited, 999 submitted, is left out of the spent sum by its id; otherwise
        // every row would come out 0.
        Claim editing = withStatus(submission(budgetID, "999"), ClaimStatus::submitted);
        WorkspaceRecordWriter(store()).setClaims(
            {withStatus(submission(budgetID, spent.toLatin1().constData()), ClaimStatus::approved),
             editing});
        QCOMPARE(store().availableAllowance(storedBudget(budgetID), editing.id,
                                            amount(asked.toLatin1().constData())),
                 amount(available.toLatin1().constData()));
    }

    // Unlimited in the budget and in no group, so the asked 5000 comes back unchanged.
    void noCapAnywhereLeavesTheAmount()
    {
        changeBudget(m_open.id, [&](Budget &b) {
            MemberLimit unlimited = Fixtures::memberLimit(m_me.username, 0);
            unlimited.isUnlimited = true;
            b.memberLimits = {unlimited};
        });
        // nullopt as the editing id: the claim is new and nothing is left out of the sum.
        QCOMPARE(store().availableAllowance(storedBudget(m_open.id), std::nullopt, Decimal(5000)),
                 Decimal(5000));
    }

    void anAllowanceIsUsedUpOnlyAtZero()
    {
        // 999.99 spent leaves 0.01, which is still above zero, so no message.
        const Claim spent = withStatus(submission(m_open.id, "999.99"), ClaimStatus::approved);
        const Claim next = submission(m_open.id, "500");
        WorkspaceRecordWriter(store()).setClaims({spent});
        QCOMPARE(store().allowanceExhaustedMessage(next), std::nullopt);
        // 1000 spent leaves exactly 0, which counts as used up even though the next claim's 500 is
        // not added.
        WorkspaceRecordWriter(store()).setClaims(
            {withStatus(submission(m_open.id, "1000"), ClaimStatus::approved)});
        QCOMPARE(store().allowanceExhaustedMessage(next), std::optional(budgetUsedUpText));
        // The claim's own earlier amount does not count against it.
        Claim own = withStatus(submission(m_open.id, "1000"), ClaimStatus::submitted);
        WorkspaceRecordWriter(store()).setClaims({own});
        // Its own stored 1000 is left out, so remaining is 1000 and there is no message.
        QCOMPARE(store().allowanceExhaustedMessage(own), std::nullopt);
        // A budget that does not exist gives no message rather than a refusal.
        QCOMPARE(store().allowanceExhaustedMessage(submission(QUuid::createUuid())), std::nullopt);
    }

    // --- Totals ---

    void approvedAndPendingTotals()
    {
        // Its allowedAmount of 400 is counted in totals in place of the amount of 500.
        Claim capped = withStatus(submission(m_open.id, "500"), ClaimStatus::approved);
        capped.allowedAmount = Decimal(400);
        Claim othersApproved = withStatus(submission(m_open.id, "70"), ClaimStatus::approved);
        othersApproved.payee = m_other;
        Claim otherBudget = withStatus(submission(m_batch.id, "30"), ClaimStatus::approved);
        Claim sentBack = withStatus(submission(m_open.id, "20"), ClaimStatus::changesRequested);
        sentBack.allowedAmount = Decimal(15);
        // An allowed amount left on a draft does not count.
        Claim draft = withStatus(submission(m_open.id, "8"), ClaimStatus::draft);
        draft.allowedAmount = Decimal(1);
        WorkspaceRecordWriter(store()).setClaims(
            {capped, othersApproved, otherBudget, sentBack, submission(m_open.id, "5"), draft,
             withStatus(submission(m_open.id, "3"), ClaimStatus::rejected)});

        // m_open across payees: capped 400 + othersApproved 70 = 470; sent-back, submitted, draft
        // and rejected claims are left out.
        QCOMPARE(store().approvedTotal({m_open.id}), Decimal(470));
        // The payee filter ignores spaces, the newline and letter case; m_me in both budgets: 400
        // + 30 = 430.
        QCOMPARE(store().approvedTotal({m_open.id, m_batch.id}, u" Member.One\n"_s), Decimal(430));
        // An empty budget set gives zero, not every budget.
        QCOMPARE(store().approvedTotal({}), Decimal(0));
        // Pending covers sentBack, counted as its allowed 15, and the plain submission of 5: two
        // claims, 15 + 5 = 20.
        const auto pending = store().pendingSummary({m_open.id}, m_me.username);
        QCOMPARE(pending.count, 2);
        QCOMPARE(pending.total, Decimal(20));
        // m_other has only an approved claim in m_open, and that is not pending.
        QCOMPARE(store().pendingSummary({m_open.id}, m_other.username).count, 0);
    }

    // --- References ---

    void claimMatchingReference_data()
    {
        QTest::addColumn<QString>("typed");
        // Indices refer to the order setClaims is given: first, second, coded, unnumbered,
        // codeLike.
        QTest::addColumn<int>("found"); // index into the stored claims, -1 for none
        // Codes come from the latest report version only, where 3.2 is coded, not the older
        // version's second or the export's first.
        QTest::newRow("report code") << "3.2" << 2;
        QTest::newRow("report code naming no stored claim") << "3.3" << -1;
        // 1.5 is in no report, so the text is tried as a number and meets codeLike's VR1.5.
        QTest::newRow("code the report lacks falls back to numbers") << "1.5" << 4;
        QTest::newRow("full number, lower case, leading spaces") << "  vr2501-0007" << 0;
        QTest::newRow("VR- prefix and a trailing space") << "vr-2501-0007 " << 0;
        QTest::newRow("without prefix") << "2501-0007" << 0;
        // first and coded both end in 0007; the earlier in store order wins.
        QTest::newRow("last part's value finds the first in store order") << "7" << 0;
        QTest::newRow("last part with zeros") << "0007" << 0;
        QTest::newRow("signed value") << "+12" << 1;
        // Numbers are matched across all stored claims and regardless of case, so second is found
        // although it is in m_batch.
        QTest::newRow("other budget's claim by number") << "VR2502-0012" << 1;
        QTest::newRow("prefix alone") << " VR " << -1;
        // Too large for a 64-bit value, so it matches nothing instead of wrapping.
        QTest::newRow("beyond 64 bits") << "99999999999999999999" << -1;
        QTest::newRow("unknown") << "VR2501-0008" << -1;
    }

    void claimMatchingReference()
    {
        QFETCH(QString, typed);
        QFETCH(int, found);

        Claim first = submission(m_open.id);
        first.refNo = u"VR2501-0007"_s;
        Claim second = submission(m_batch.id);
        second.refNo = u"vr2502-0012"_s;
        Claim coded = submission(m_open.id);
        coded.refNo = u"VR2502-0007"_s;
        Claim unnumbered = submission(m_open.id);
        Claim codeLike = submission(m_open.id);
        codeLike.refNo = u"VR1.5"_s;
        WorkspaceRecordWriter(store()).setClaims({first, second, coded, unnumbered, codeLike});

        // A copy of the budget; the report and export set below are never written to the store.
        Budget budget = storedBudget(m_open.id);
        // The last export is ignored while a report has a version.
        ReportExport exported;
        // This export entry would find first by 3.2, but it is ignored because the report has
        // versions.
        exported.entries = {ReportEntry{first.id, u"3.2"_s, u"Other"_s}};
        budget.lastExport = exported;
        BatchReport report;
        ReportVersion older;
        older.entries = {ReportEntry{second.id, u"3.2"_s, u"Other"_s}};
        ReportVersion latest;
        latest.entries = {ReportEntry{coded.id, u"3.2"_s, u"Other"_s},
                          ReportEntry{QUuid::createUuid(), u"3.3"_s, u"Other"_s}};
        report.versions = {older, latest};
        budget.report = report;

        // The budget is passed as built above, so the lookup uses its report and export, not the
        // stored ones.
        const std::optional<Claim> match = store().claimMatchingReference(budget, typed);
        if (found < 0)
            QVERIFY(!match);
        else
            QCOMPARE(match ? match->id : QUuid(), store().claims().at(found).id);
    }

    // --- Cloud session ---

    void aCloudSubmissionIsPushedAndTheReplyApplied()
    {
        CloudSession cloud;
        QVERIFY(cloud.signIn());
        const Claim draft = withStatus(cloud.submission(), ClaimStatus::draft);
        // A draft is pushed too: each successful save makes one PATCH of the workspace.
        QVERIFY(run(cloud.store->saveClaim(draft)));
        const Claim claim = cloud.submission();
        QVERIFY(run(cloud.store->saveClaim(claim)));
        QCOMPARE(cloud.backend.requests(u"PATCH"_s, u"v1/workspace"_s).size(), 2);
        // The backend's array order, draft then claim, differs from the store's front-insertion
        // order.
        QCOMPARE(cloud.backendClaimIDs(), (QList<QUuid>{draft.id, claim.id}));
        // The store takes the revision from the backend's reply.
        QCOMPARE(cloud.store->cloudRevision(), cloud.backend.revision());
        // Empty because the only other claim with the same payee, day and value is a draft.
        QVERIFY(cloud.store->possibleDuplicates(claim).isEmpty());

        QVERIFY(run(cloud.store->withdrawClaim(claim.id)));
        // Withdraw and delete push as well, after which both sides are empty.
        QVERIFY(run(cloud.store->deleteClaims({claim.id, draft.id})));
        QVERIFY(cloud.backendClaimIDs().isEmpty());
        QVERIFY(cloud.store->claims().isEmpty());
        QVERIFY(!cloud.store->persistenceError());
    }

    // A backend may honour a change's request to close the connection
    // without saying so, and close it only once its own work is done (as
    // one that writes its state first does): each file of the claim and its
    // change set go out once, on a connection of their own, and the claim
    // is saved whole.
    void aClaimWithSeveralNewFilesIsSavedThroughABackendThatClosesLate()
    {
        CloudSession cloud;
        QVERIFY(cloud.signIn());
        // The backend closes each connection 300 ms after replying, which the client must not
        // count as a failure or a reason to resend.
        cloud.backend.setClosesLate(300ms);
        Claim claim = cloud.submission();
        // Three new attachments of different kinds, each uploaded separately before the change
        // set.
        claim.attachments = {
            Fixtures::attachment(u"photo.jpg"_s, encodedPicture(picture(400, 300), "jpeg")),
            Fixtures::attachment(u"screenshot.png"_s, encodedPicture(picture(120, 90), "png")),
            Fixtures::attachment(u"invoice.pdf"_s, scannedPdf())};
        // Makes sure the PDF fixture really is a PDF, so the content-type check below means
        // something.
        QVERIFY(claim.attachments.last().data.startsWith("%PDF-"));

        QVERIFY(run(cloud.store->saveClaim(claim)));

        QVERIFY(!cloud.store->persistenceError());
        const QList<RecordedRequest> uploads = cloud.backend.requests(u"PUT"_s, u"v1/files/*"_s);
        // Exactly one PUT per file, so nothing is sent twice after a late close.
        QCOMPARE(uploads.size(), 3);
        QStringList types;
        for (const RecordedRequest &upload : uploads)
            types.append(QString::fromLatin1(upload.header("content-type")));
        // The uploads go in attachment order, each with the content type matching its bytes.
        QCOMPARE(types, (QStringList{u"image/jpeg"_s, u"image/png"_s, u"application/pdf"_s}));
        // The change set follows in a single PATCH.
        QCOMPARE(cloud.backend.requests(u"PATCH"_s, u"v1/workspace"_s).size(), 1);
        QCOMPARE(cloud.backendClaimIDs(), QList<QUuid>{claim.id});
        const QList<Claim> &stored = cloud.store->claims();
        QCOMPARE(stored.size(), 1);
        QCOMPARE(stored.first().attachments.size(), 3);
        for (qsizetype i = 0; i < 3; ++i) {
            const std::optional<QString> key = stored.first().attachments.at(i).storageKey;
            // Every attachment now has a storage key from the backend instead of a local one.
            QVERIFY(key && !key->startsWith(u"local://"_s));
            // The backend's copy of each file equals the bytes of the attachment at the same
            // index.
            QCOMPARE(cloud.backend.files().value(*key), claim.attachments.at(i).data);
        }
        QCOMPARE(cloud.store->cloudRevision(), cloud.backend.revision());
    }

    // The backend stored a file but its reply came cut in half: the save
    // fails with a Chinese text and the store looks at once at what the
    // backend holds, as for a change set whose reply broke off.
    void aFileUploadWhoseReplyBreaksOffRefreshesAtOnce()
    {
        CloudSession cloud;
        QVERIFY(cloud.signIn());
        // The backend acts on the upload but cuts its reply in half, so the file is stored while
        // the client sees a broken reply.
        cloud.backend.cutAfterActing(u"PUT"_s, u"v1/files/*"_s, FakeCut::halfBody);

        QVERIFY(!run(cloud.store->saveClaim(cloud.submission())));
        const QString shown = cloud.store->persistenceError().value_or(QString());
        const QStringList messages{u"云端数据格式不兼容，请检查后端版本和数据库迁移。"_s,
                                   u"无法连接服务器，请检查网络后重试。"_s};
        // Either message is accepted, since the half body may read as bad data or as a dropped
        // connection.
        QVERIFY2(messages.contains(shown), qPrintable(shown));
        // The claim is not kept in the store, as the save failed.
        QVERIFY(cloud.store->claims().isEmpty());
        // QTRY waits while the event loop runs until the store has fetched the workspace once.
        QTRY_COMPARE(cloud.backend.requests(u"GET"_s, u"v1/workspace"_s).size(), 1);
        // The change set was never pushed after the failed upload.
        QVERIFY(cloud.backend.requests(u"PATCH"_s, u"v1/workspace"_s).isEmpty());
        // One PUT: the upload is not retried.
        QCOMPARE(cloud.backend.requests(u"PUT"_s, u"v1/files/*"_s).size(), 1);
    }

    void aFailedPushPutsTheClaimsBack_data()
    {
        QTest::addColumn<int>("operation");
        QTest::newRow("saveClaim") << 0;
        QTest::newRow("withdrawClaim") << 1;
        QTest::newRow("deleteClaims") << 2;
    }

    void aFailedPushPutsTheClaimsBack()
    {
        QFETCH(int, operation);
        CloudSession cloud;
        QVERIFY(cloud.signIn());
        // The claim is first saved successfully, so the later withdraw and delete have something
        // to act on.
        const Claim claim = cloud.submission();
        QVERIFY(run(cloud.store->saveClaim(claim)));
        const QList<Claim> before = cloud.store->claims();
        // The backend revision after the good save; a failed push must leave it unchanged.
        const qint64 revision = cloud.backend.revision();

        // Every later PATCH gets a 500 whose JSON carries a message field.
        cloud.backend.fail(u"PATCH"_s, u"v1/workspace"_s, FakeReply(500, R"({"message":"坏了"})"));
        bool result = true;
        if (operation == 0)
            result = run(cloud.store->saveClaim(cloud.submission()));
        if (operation == 1)
            result = run(cloud.store->withdrawClaim(claim.id));
        if (operation == 2)
            result = run(cloud.store->deleteClaims({claim.id}));
        QVERIFY(!result);
        QCOMPARE(cloud.store->claims(), before);
        // The message field of the error body becomes the user-visible text as it is.
        QCOMPARE(cloud.store->persistenceError(), std::optional(u"坏了"_s));
        QCOMPARE(cloud.backend.revision(), revision);
        // The saving flag is cleared after the failure, as for a failed local write.
        QVERIFY(!cloud.store->isSaving());
    }

    void aSecondOperationWhileAPushRunsIsRefusedAndUndone()
    {
        CloudSession cloud;
        QVERIFY(cloud.signIn());
        // Holds the first push open long enough for the second call to arrive while it runs.
        cloud.backend.delay(u"PATCH"_s, u"v1/workspace"_s, 300ms);
        const Claim first = cloud.submission();
        const Claim second = cloud.submission();
        // Not awaited yet: the task runs far enough to put first in the store and start the push.
        auto pending = cloud.store->saveClaim(first);
        // The first claim is visible at once, before the backend replies.
        QCOMPARE(Fixtures::claimIDs(cloud.store->claims()), QList<QUuid>{first.id});

        // A second operation during the push is refused without touching the claims.
        QVERIFY(!run(cloud.store->saveClaim(second)));
        QCOMPARE(cloud.store->persistenceError(), std::optional(saveInFlightText));
        QCOMPARE(Fixtures::claimIDs(cloud.store->claims()), QList<QUuid>{first.id});

        // The pending save then completes normally, and only first reaches the backend.
        QVERIFY(TestSupport::await(std::move(pending)));
        QCOMPARE(Fixtures::claimIDs(cloud.store->claims()), QList<QUuid>{first.id});
        QCOMPARE(cloud.backendClaimIDs(), QList<QUuid>{first.id});
    }

    void reportCodesComeFromTheLastExportWithoutAReport()
    {
        // claim is stored second, so a code match cannot be mistaken for the first claim.
        Claim claim = submission(m_open.id);
        WorkspaceRecordWriter(store()).setClaims({submission(m_open.id), claim});
        Budget budget = storedBudget(m_open.id);
        ReportExport exported;
        exported.entries = {ReportEntry{claim.id, u"1.4"_s, u"Other"_s}};
        // The budget has no report, so the export's codes are used.
        budget.lastExport = exported;
        QCOMPARE(store().claimMatchingReference(budget, u"1.4"_s)->id, claim.id);
        // The stored budget has neither report nor export, so 1.4 finds nothing, not even as a
        // number.
        QVERIFY(!store().claimMatchingReference(storedBudget(m_open.id), u"1.4"_s));
    }
};

// No widgets are used, so the test runs without a GUI application.
QTEST_GUILESS_MAIN(TestStoreClaims)
#include "tst_StoreClaims.moc"
