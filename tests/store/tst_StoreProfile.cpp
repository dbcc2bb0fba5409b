/*
 * Tests how WorkspaceStore edits the user's profile and member groups, on a guest store backed by
 * a temporary workspace file and on signed-in stores talking to a FakeBackend. Before each test,
 * init opens a fresh store with alice as the profile and bob as the only member, and empties every
 * other collection. Setup writes records directly through WorkspaceRecordWriter, while the
 * behaviour under test goes through the store's async methods, which wait runs to completion. Each
 * failure case checks the false result, the expected persistence error text, and that the profile,
 * claims, caps and username owners are left as they were.
 */
#include "cloud/CloudAPI.h"
#include "session/LocalAccountService.h"
#include "store/WorkspaceRecordWriter.h"
#include "store/WorkspaceStore.h"
#include "support/FakeBackend.h"
#include "support/LocalWorkspace.h"
#include "support/SignedInWorkspace.h"
#include "support/TestSupport.h"
#include "support/WorkspaceFixtures.h"

#include <QBuffer>
#include <QCoroTask>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// These texts are compared verbatim with persistenceError, so they must match the store's messages
// character for character.
const QString usernameTakenText = u"此用户名已被使用，请选择其他用户名。"_s;
const QString usernameInCapsText = u"此用户名已出现在其他成员额度中，请选择其他用户名。"_s;
const QString accountsUnavailableText = u"无法读取或保存本机账号，请检查文件权限和存储空间。"_s;
const QString accountUpdateFailedText = u"无法更新账号资料。"_s;

// Blocks until the coroutine finishes, so the result and side effects of each store call can be
// checked on the very next line.
bool wait(QCoro::Task<bool> task)
{
    return QCoro::waitFor(std::move(task));
}

// Builds an entry for LocalAccountService.save. The tests read back only the profile, so the
// credential fields are fixed and never checked.
LocalAccount localAccount(const PayeeProfile &profile)
{
    LocalAccount account;
    account.profile = profile;
    account.salt = "salt";
    account.passwordHash = QByteArray(32, 'h');
    account.rounds = 1;
    return account;
}

// A small picture as the avatar editor makes one: a JPEG well under 64 KB.
QByteArray avatarJpeg()
{
    // x runs from 0 to 159, so red spans 40 to 199, green 90 to 169 and blue 200 down to 121.
    // Every channel stays within 0 to 255, and each pixel differs from its neighbours.
    QImage image(160, 160, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgb(40 + x, 90 + y / 2, 200 - x / 2));
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(80);
    // qFatal stops the whole run, because the avatar test has nothing to send without an encoded
    // image.
    if (!writer.write(image))
        qFatal("could not write the avatar fixture");
    return buffer.data();
}

// The amount is fixed at 5 and never checked. The tests only look at the username, which a rename
// must rewrite.
MemberLimit cap(const QString &username)
{
    MemberLimit limit;
    limit.username = username;
    limit.amount = Decimal(5);
    return limit;
}

} // namespace

class TestStoreProfile : public QObject {
    Q_OBJECT

    std::unique_ptr<TestSupport::LocalWorkspaceFile> m_file;
    // Recreated in init and reset in cleanup, so no records carry over from one test to the next.
    // The store is destroyed before init replaces the file it uses.
    std::unique_ptr<WorkspaceStore> m_store;
    PayeeProfile m_me;
    PayeeProfile m_other;

    // administratorIDs is left unset, so the tests see how saveMemberGroup fills it or checks it.
    MemberGroup groupOwnedBy(const QUuid &owner, QList<QUuid> members)
    {
        MemberGroup group;
        group.name = u"Lab"_s;
        group.ownerID = owner;
        group.memberIDs = std::move(members);
        return group;
    }

private slots:
    void init()
    {
        m_file = std::make_unique<TestSupport::LocalWorkspaceFile>();
        QVERIFY(m_file->isValid());
        m_store = m_file->openGuestStore();
        m_me = Fixtures::person(u"alice"_s);
        m_other = Fixtures::person(u"bob"_s);
        // These writes skip updateProfile's checks. The baseline has no budgets, groups, claims,
        // member groups or username owners, so every test adds only the records it needs.
        WorkspaceRecordWriter(*m_store).setProfile(m_me);
        WorkspaceRecordWriter(*m_store).setMembers({m_other});
        WorkspaceRecordWriter(*m_store).setBudgets({});
        WorkspaceRecordWriter(*m_store).setGroups({});
        WorkspaceRecordWriter(*m_store).setClaims({});
        WorkspaceRecordWriter(*m_store).setMemberGroups({});
        WorkspaceRecordWriter(*m_store).setUsernameOwners({});
    }
    void cleanup() { m_store.reset(); }

    // Expects updateProfile to trim and lowercase the username ("  Alice.W \n" becomes "alice.w"),
    // to trim and title-case the first name, and to trim and lowercase the email.
    void profileIsNormalisedAndRenameCarried()
    {
        Budget budget = Fixtures::budget(u"B"_s);
        budget.memberLimits = {cap(u"alice"_s), cap(u"bob"_s)};
        BudgetGroup group;
        group.memberLimits = {cap(u"alice"_s)};
        WorkspaceRecordWriter(*m_store).setBudgets({budget});
        WorkspaceRecordWriter(*m_store).setGroups({group});
        WorkspaceRecordWriter(*m_store).setClaims(
            {Fixtures::claim(m_me, budget.id, ClaimStatus::draft),
             Fixtures::claim(m_other, budget.id, ClaimStatus::draft)});
        WorkspaceRecordWriter(*m_store).setUsernameOwners(
            {{u"alice"_s, m_me.accountID}, {u"bob"_s, m_other.accountID}});

        PayeeProfile edited = m_me;
        edited.username = u"  Alice.W \n"_s;
        edited.firstName = u"mARY anne "_s;
        edited.email = u" A@B.Example "_s;
        // The rename must reach alice's claim and every cap named alice, in budgets and in groups,
        // while bob's claim stays unchanged.
        QVERIFY(wait(m_store->updateProfile(edited)));
        QCOMPARE(m_store->profile().username, u"alice.w"_s);
        QCOMPARE(m_store->profile().firstName, u"Mary Anne"_s);
        QCOMPARE(m_store->profile().email, std::optional(u"a@b.example"_s));
        QCOMPARE(m_store->claims()[0].payee.username, u"alice.w"_s);
        QCOMPARE(m_store->claims()[1].payee.username, u"bob"_s);
        QCOMPARE(m_store->budgets()[0].memberLimits[0].username, u"alice.w"_s);
        QCOMPARE(m_store->groups()[0].memberLimits[0].username, u"alice.w"_s);
        // The old name stays mapped to alice's account and the new name is added, so
        // usernameOwners ends up with both.
        QCOMPARE(m_store->usernameOwners().value(u"alice"_s), m_me.accountID);
        QCOMPARE(m_store->usernameOwners().value(u"alice.w"_s), m_me.accountID);
    }

    void profileRefusals()
    {
        Budget budget = Fixtures::budget(u"B"_s);
        budget.memberLimits = {cap(u"alice"_s), cap(u"carol"_s)};
        WorkspaceRecordWriter(*m_store).setBudgets({budget});
        WorkspaceRecordWriter(*m_store).setUsernameOwners({{u"bob"_s, m_other.accountID}});

        PayeeProfile edited = m_me;
        edited.username = u"bob"_s;
        // bob is owned by another account in usernameOwners, so the save is refused with the taken
        // text.
        QVERIFY(!wait(m_store->updateProfile(edited)));
        QCOMPARE(m_store->persistenceError(), std::optional(usernameTakenText));
        // Clearing the error after each refusal means the next comparison sees only the newest
        // text.
        m_store->setPersistenceError(std::nullopt);

        edited.username = u"carol"_s;
        // carol has no owner, but a budget cap carries that name, so the save is refused with the
        // caps text.
        QVERIFY(!wait(m_store->updateProfile(edited)));
        QCOMPARE(m_store->persistenceError(), std::optional(usernameInCapsText));
        m_store->setPersistenceError(std::nullopt);

        // The own username passes both tests even though a cap carries it.
        edited.username = u"alice"_s;
        edited.phone = u"98765432"_s;
        QVERIFY(wait(m_store->updateProfile(edited)));

        PayeeProfile someoneElse = m_other;
        // A profile whose account is not the store's own is refused.
        QVERIFY(!wait(m_store->updateProfile(someoneElse)));
        PayeeProfile incomplete = m_me;
        incomplete.firstName.clear();
        QVERIFY(!wait(m_store->updateProfile(incomplete)));
        // The last two refusals leave no persistence error, unlike the username refusals above.
        QVERIFY(!m_store->persistenceError());
        // The phone from the accepted save survives both later refusals.
        QCOMPARE(m_store->profile().phone, u"98765432"_s);
    }

    void failedSaveRestoresTheRename()
    {
        WorkspaceRecordWriter(*m_store).setClaims(
            {Fixtures::claim(m_me, QUuid::createUuid(), ClaimStatus::draft)});
        // With writes blocked the save fails. The store must then undo the profile, the claim's
        // payee name and the owner entries, which were empty before.
        QVERIFY(m_file->blockWrites());
        PayeeProfile edited = m_me;
        edited.username = u"alice2"_s;
        QVERIFY(!wait(m_store->updateProfile(edited)));
        QCOMPARE(m_store->profile(), m_me);
        QCOMPARE(m_store->claims()[0].payee.username, u"alice"_s);
        QVERIFY(m_store->usernameOwners().isEmpty());
    }

    void anAccountServiceTakesTheProfileFirst_data()
    {
        QTest::addColumn<QString>("username");
        QTest::addColumn<bool>("accountInFile");
        QTest::addColumn<bool>("fileDamaged");
        QTest::addColumn<QString>("error"); // empty: saved
        // Row one: the padded name becomes alice.w and is saved in both places. Row two: bob
        // belongs to the other account. Row three: alice has no entry in the accounts file. Row
        // four: the file cannot be parsed.
        QTest::newRow("written into the accounts") << u" Alice.W "_s << true << false << QString();
        QTest::newRow("username of another account")
            << u"bob"_s << true << false << usernameTakenText;
        QTest::newRow("account not in the file")
            << u"alice.w"_s << false << false << accountsUnavailableText;
        QTest::newRow("file unreadable") << u"alice.w"_s << true << true << accountUpdateFailedText;
    }
    // A store with an account service writes the edited profile through it
    // before it saves, and a refusal there stops the update with its text.
    void anAccountServiceTakesTheProfileFirst()
    {
        QFETCH(QString, username);
        QFETCH(bool, accountInFile);
        QFETCH(bool, fileDamaged);
        QFETCH(QString, error);
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QString path = folder.filePath(u"accounts.json"_s);
        auto service = std::make_shared<LocalAccountService>(path, 1);
        QList<LocalAccount> accounts{localAccount(m_other)};
        // Prepending puts alice first, which the success branch relies on when it reads
        // stored->first().
        if (accountInFile)
            accounts.prepend(localAccount(m_me));
        QVERIFY(TestSupport::await(service->save(accounts)));
        // Truncating the file after the save leaves an incomplete JSON fragment, so the service
        // cannot read the accounts back.
        if (fileDamaged) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write("[{\"profile\":");
        }
        m_store->setAccountService(service);

        PayeeProfile edited = m_me;
        edited.username = username;
        edited.phone = u"98765432"_s;
        const bool saved = wait(m_store->updateProfile(edited));

        if (error.isEmpty()) {
            QVERIFY(saved);
            QVERIFY(!m_store->persistenceError());
            QCOMPARE(m_store->profile().username, u"alice.w"_s);
            const auto stored = TestSupport::await(service->profiles());
            QVERIFY(stored);
            // alice's entry is updated in place and bob's stays the same, so there are still two
            // entries.
            QCOMPARE(stored->size(), 2);
            QCOMPARE(stored->first().username, u"alice.w"_s);
            QCOMPARE(stored->first().phone, u"98765432"_s);
            QCOMPARE(stored->last(), m_other);
            const auto file = m_file->savedSnapshot();
            QVERIFY(file);
            QCOMPARE(file->profile.username, u"alice.w"_s);
        } else {
            QVERIFY(!saved);
            QCOMPARE(m_store->persistenceError(), std::optional(error));
            QCOMPARE(m_store->profile(), m_me);
            // Nothing of the refused profile was saved anywhere.
            QVERIFY(!m_file->savedSnapshot());
            // A damaged file cannot be read back, so only the intact cases check that the accounts
            // list still equals what was saved.
            if (!fileDamaged) {
                QList<PayeeProfile> before;
                for (const LocalAccount &account : std::as_const(accounts))
                    before.append(account.profile);
                const auto stored = TestSupport::await(service->profiles());
                QVERIFY(stored);
                QCOMPARE(*stored, before);
            }
        }
    }

    // A new group has its name trimmed, gets its creator appended after the listed members, and
    // has the creator as its only administrator.
    void creatingAGroupAddsTheCreator()
    {
        MemberGroup group = groupOwnedBy(m_me.accountID, {m_other.accountID});
        group.name = u"  Lab  "_s;
        QVERIFY(wait(m_store->saveMemberGroup(group)));
        const MemberGroup &stored = m_store->memberGroups().first();
        QCOMPARE(stored.name, u"Lab"_s);
        QCOMPARE(stored.memberIDs, (QList{m_other.accountID, m_me.accountID}));
        QCOMPARE(stored.administratorIDs, std::optional(QList{m_me.accountID}));

        MemberGroup foreign = groupOwnedBy(m_other.accountID, {m_other.accountID});
        // Refused because the owner is bob, not the user.
        QVERIFY(!wait(m_store->saveMemberGroup(foreign)));
        MemberGroup blank = groupOwnedBy(m_me.accountID, {});
        blank.name = u"   "_s;
        // Refused because the name is blank once trimmed.
        QVERIFY(!wait(m_store->saveMemberGroup(blank)));
        MemberGroup stranger = groupOwnedBy(m_me.accountID, {QUuid::createUuid()});
        // Refused because the random ID is neither alice nor bob.
        QVERIFY(!wait(m_store->saveMemberGroup(stranger)));
        // Only the first, valid group is stored.
        QCOMPARE(m_store->memberGroups().size(), 1);
    }

    void editingKeepsTheOwnerAsAdministrator()
    {
        const MemberGroup stored =
            groupOwnedBy(m_me.accountID, {m_me.accountID, m_other.accountID});
        WorkspaceRecordWriter(*m_store).setMemberGroups({stored});
        // Leaving out the owner, who stands in as administrator, fails.
        MemberGroup edited = stored;
        edited.memberIDs = {m_other.accountID};
        edited.ownerID = m_other.accountID;
        // With no administratorIDs, the owner counts as the administrator, so removing alice from
        // the members is refused.
        QVERIFY(!wait(m_store->saveMemberGroup(edited)));

        edited.administratorIDs = QList{m_other.accountID};
        QVERIFY(wait(m_store->saveMemberGroup(edited)));
        // The edit is accepted, but the stored ownerID stays alice's and the edited ownerID is
        // ignored.
        QCOMPARE(m_store->memberGroups().first().ownerID, m_me.accountID);
        // The user is no longer an administrator of it.
        QVERIFY(!wait(m_store->deleteMemberGroup(stored.id)));
    }

    void deletingAndItsRestore()
    {
        const MemberGroup stored = groupOwnedBy(m_me.accountID, {m_me.accountID});
        WorkspaceRecordWriter(*m_store).setMemberGroups({stored});
        // Deleting an unknown ID fails and changes nothing.
        QVERIFY(!wait(m_store->deleteMemberGroup(QUuid::createUuid())));
        QVERIFY(m_file->blockWrites());
        QVERIFY(!wait(m_store->deleteMemberGroup(stored.id)));
        // A delete whose write fails puts the group back as it was.
        QCOMPARE(m_store->memberGroups(), QList{stored});
        m_file->unblockWrites();
        QVERIFY(wait(m_store->deleteMemberGroup(stored.id)));
        QVERIFY(m_store->memberGroups().isEmpty());
    }

    void visibility()
    {
        MemberGroup mine = groupOwnedBy(m_other.accountID, {m_other.accountID, m_me.accountID});
        mine.name = u"Zeta"_s;
        MemberGroup theirs = groupOwnedBy(m_other.accountID, {m_other.accountID});
        theirs.name = u"Alpha"_s;
        WorkspaceRecordWriter(*m_store).setMemberGroups({mine, theirs});
        // A guest sees every group, sorted by name, so Alpha comes before Zeta even though it was
        // written second.
        QCOMPARE(m_store->visibleMemberGroups(), (QList{theirs, mine}));
        WorkspaceRecordWriter(*m_store).setIsGuest(false);
        // A signed-in user who cannot manage the team sees only the groups that list them as a
        // member.
        QCOMPARE(m_store->visibleMemberGroups(), QList{mine});
        CloudTeam team;
        team.canManage = true;
        WorkspaceRecordWriter(*m_store).setTeam(team);
        // canManage makes both groups visible again.
        QCOMPARE(m_store->visibleMemberGroups().size(), 2);
    }

    void cloudPushFailureRestoresTheProfile()
    {
        FakeBackend backend;
        backend.addUser(u"alice"_s, u"pw-alice-1"_s);
        const auto signedIn = TestSupport::openSignedInWorkspace(backend, u"alice"_s,
                                                                 TestSupport::SignInRequests::keep);
        QVERIFY(signedIn.store);
        WorkspaceStore &store = *signedIn.store;
        const PayeeProfile before = store.profile();

        // Every PATCH to the workspace now gets a 500 reply, so the push of the profile change
        // cannot succeed.
        backend.fail(u"PATCH"_s, u"v1/workspace"_s, FakeReply(500, R"({"message":"坏了"})"));
        PayeeProfile edited = before;
        edited.phone = u"98765432"_s;
        // A profile without a first name would be refused before any request is sent, as
        // profileRefusals shows. A full fixture person with the same username and account is used
        // instead.
        if (edited.firstName.isEmpty())
            edited = Fixtures::person(before.username, before.accountID);
        QVERIFY(!wait(store.updateProfile(edited)));
        QCOMPARE(store.profile(), before);
        QVERIFY(store.persistenceError());
    }

    // A backend may honour a change's request to close the connection
    // without saying so, and close it only once its own work is done: the
    // avatar's upload and the profile's change set each go out once, on a
    // connection of their own, and the save lands whole.
    void aNewAvatarIsSavedThroughABackendThatClosesLate()
    {
        FakeBackend backend;
        backend.addUser(u"alice"_s, u"pw-alice-1"_s);
        const auto signedIn = TestSupport::openSignedInWorkspace(
            backend, u"alice"_s, TestSupport::SignInRequests::clear);
        QVERIFY(signedIn.store);
        WorkspaceStore &store = *signedIn.store;
        backend.setClosesLate(300ms);

        PayeeProfile edited = store.profile();
        if (edited.firstName.isEmpty())
            edited = Fixtures::person(edited.username, edited.accountID);
        const QByteArray avatar = avatarJpeg();
        edited.avatarData = avatar;
        // The save must succeed even though the backend is set to close its connections late.
        QVERIFY(wait(store.updateProfile(edited)));

        QVERIFY(!store.persistenceError());
        // Exactly one upload and one PATCH, so neither request was sent twice.
        QCOMPARE(backend.requests(u"PUT"_s, u"v1/files/avatar"_s).size(), 1);
        QCOMPARE(backend.requests(u"PATCH"_s, u"v1/workspace"_s).size(), 1);
        // The store must adopt the storage key the backend recorded, and its revision must match
        // the backend's.
        const QString key = backend.profile(u"alice"_s).value(u"avatarStorageKey"_s).toString();
        QVERIFY(!key.isEmpty());
        QCOMPARE(backend.files().value(key), avatar);
        QCOMPARE(store.profile().avatarStorageKey, std::optional(key));
        QCOMPARE(store.cloudRevision(), backend.revision());
    }

    // A rename goes out in two steps: the profile alone, then the caps that
    // carry the new name. When only the first lands, the store takes what
    // the backend holds, and a later save of something else must not send
    // the old name back.
    void aRenameThatHalfLandsIsNotUndoneByALaterSave()
    {
        FakeBackend backend;
        const FakeBackend::Account alice = backend.addUser(u"alice"_s, u"pw-alice-1"_s);
        Budget budget = Fixtures::budget(u"Travel"_s);
        budget.memberIDs = {alice.accountID};
        budget.memberLimits = {Fixtures::memberLimit(u"alice"_s, 100)};
        backend.setCollection(u"budgets"_s, Fixtures::jsonArray(QList{budget}));
        const auto signedIn = TestSupport::openSignedInWorkspace(backend, u"alice"_s,
                                                                 TestSupport::SignInRequests::keep);
        QVERIFY(signedIn.store);
        WorkspaceStore &store = *signedIn.store;

        // As the comment above describes, the first PATCH, which carries the profile, lands, and
        // the one after it fails with this 500.
        backend.failAfter(u"PATCH"_s, u"v1/workspace"_s, 1,
                          FakeReply(500, R"({"message":"坏了"})"));
        PayeeProfile renamed = store.profile();
        renamed.username = u"alice2"_s;
        QVERIFY(!wait(store.updateProfile(renamed)));
        // The store reports the message field of the backend's reply as its error.
        QCOMPARE(store.persistenceError(), std::optional(u"坏了"_s));
        // Although the save failed, the store keeps the new name, because the backend already
        // holds it, and its revision follows the backend's.
        QCOMPARE(store.profile().username, u"alice2"_s);
        QCOMPARE(store.cloudRevision(), backend.revision());

        MemberGroup group = groupOwnedBy(alice.accountID, {alice.accountID});
        QVERIFY(wait(store.saveMemberGroup(group)));
        // The PATCH for the group carries no profile, so it does not send the old name back.
        QVERIFY(
            !backend.requests(u"PATCH"_s, u"v1/workspace"_s).last().json().contains(u"profile"_s));
        QCOMPARE(backend.profile(u"alice2"_s).value(u"username"_s).toString(), u"alice2"_s);
        // The backend knows the account only by its new name.
        QVERIFY(backend.profile(u"alice"_s).isEmpty());
        QCOMPARE(store.profile().username, u"alice2"_s);
    }
};

// Runs the tests under a core application without a window system; QImage still works there for
// building the JPEG.
QTEST_GUILESS_MAIN(TestStoreProfile)
#include "tst_StoreProfile.moc"
