// The create-team, join-team and dissolve-team sheets over a signed-in cloud
// workspace served by the fake backend.

#include "cloud/CloudAPI.h"
#include "signin/DissolveTeamSheet.h"
#include "signin/TeamAccountActionSheet.h"
#include "store/WorkspaceStore.h"
#include "support/FakeBackend.h"
#include "support/SignedInWorkspace.h"
#include "support/TestSupport.h"
#include "ui/Animation.h"
#include "ui/FormField.h"
#include "ui/ProfileFields.h"
#include "ui/SheetActionBar.h"
#include "ui/UiTestSupport.h"

#include <QJsonObject>

using UiTest::findVisibleByAccessibleName;
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {
const QString teamName = u"Test Team"_s; // the fake backend's first team

// The team actions the backend received, as "action" → bodies.
QList<QJsonObject> teamRequests(const FakeBackend &backend, const QString &action)
{
    // Collects the JSON body of each recorded POST to v1/team/<action>, in the order requests()
    // returns them; for "apply" the path is v1/team/apply.
    QList<QJsonObject> bodies;
    for (const RecordedRequest &request : backend.requests(u"POST"_s, u"v1/team/"_s + action))
        bodies.append(request.json());
    return bodies;
}

// Counts every recorded request, of any method, whose path starts with v1/team/, so a test can
// show that a sheet sent nothing at all to the team endpoints.
qsizetype allTeamRequests(const FakeBackend &backend)
{
    qsizetype count = 0;
    for (const RecordedRequest &request : backend.requests())
        count += request.path.startsWith(u"v1/team/"_s) ? 1 : 0;
    return count;
}
} // namespace

// Each test gets a fresh fake backend from init, signs a user in with signIn, then drives a sheet
// shown over m_window; cleanup tears the pieces down again.
class TestTeamSheets : public QObject {
    Q_OBJECT

    std::unique_ptr<FakeBackend> m_backend;
    // Held for the length of a test; cleanup releases it after the store and before the backend.
    std::shared_ptr<CloudAPI> m_api;
    std::unique_ptr<WorkspaceStore> m_store;
    // Parent of each action sheet opened by openActionSheet, sized 800 by 600 in signIn.
    std::unique_ptr<UiTest::Stage> m_window;

    // Signs `username` in and opens the workspace as the session does.
    void signIn(const QString &username)
    {
        auto signedIn = TestSupport::openSignedInWorkspace(*m_backend, username,
                                                           TestSupport::SignInRequests::clear);
        m_api = signedIn.api;
        m_store = std::move(signedIn.store);
        QVERIFY(m_store);
        // A new stage per sign-in gives each test an exposed, active parent window for the modal
        // sheets.
        m_window = std::make_unique<UiTest::Stage>();
        m_window->resize(800, 600);
        m_window->showActive();
    }

    // Opens a sheet for action as a child of the stage and waits until it is exposed. QVERIFY can
    // only return from a function returning void, so it sits in a lambda invoked on the spot; a
    // failed wait is recorded there, yet the sheet is still returned.
    TeamAccountActionSheet *openActionSheet(TeamAccountAction action)
    {
        auto *sheet = new TeamAccountActionSheet(m_store.get(), action, m_window.get());
        sheet->open();
        [sheet] {
            QVERIFY(QTest::qWaitForWindowExposed(sheet));
        }();
        return sheet;
    }

    // An invitation code to a second team that alice runs.
    QString invitationCode()
    {
        // A second signed-in client for alice makes the team and the invitation outside bob's
        // session.
        const std::shared_ptr<CloudAPI> alice = TestSupport::signedInClient(*m_backend, u"alice"_s);
        TeamMutation create;
        create.name = u"Second Lab"_s;
        if (!TestSupport::await(alice->mutateTeam(u"create"_s, create)))
            return {};
        // The invitation expires 86400 seconds, one day, after Clock::now().
        const auto invitation = TestSupport::await(alice->createInvitation(
            Date::fromSecondsSince1970(Clock::now().secondsSince1970() + 86400), 5, std::nullopt));
        // Forgets alice's requests so the team-request counts in the tests see only what the sheet
        // sends.
        m_backend->clearRequests();
        // An empty string on any failure; callers check it with QVERIFY before using it.
        return invitation ? invitation->code : QString();
    }

    static void press(TeamAccountActionSheet *sheet)
    {
        // Clicks the footer's confirm button, the path a user takes, rather than calling submit
        // directly.
        QTest::mouseClick(sheet->footer()->confirmButton(), Qt::LeftButton);
    }

private slots:
    // Turned on once for the whole run, before any sheet is shown.
    void initTestCase() { Animations::setReducedMotion(true); }

    void init()
    {
        // A new backend per test, so recorded requests and teams never carry over between tests.
        m_backend = std::make_unique<FakeBackend>();
        m_backend->addUser(u"alice"_s, u"pw-alice-1"_s); // the team's administrator
        m_backend->addUser(u"bob"_s, u"pw-bob-1"_s);
    }

    void cleanup()
    {
        // Released in order of dependency: the stage, which parents the sheets that were given a
        // raw store pointer, goes first, then the store, the API client and last the backend.
        m_window.reset();
        m_store.reset();
        m_api.reset();
        m_backend.reset();
    }

    void showsTheTextsOfItsAction_data()
    {
        QTest::addColumn<TeamAccountAction>("action");
        QTest::addColumn<QString>("fieldTitle");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("example");
        QTest::addColumn<QString>("shot");
        // The create row expects a null example, which the check below also gets when the sheet
        // has no example label at all.
        QTest::newRow("create") << TeamAccountAction::create << u"团队名称"_s << u"创建团队"_s
                                << QString() << u"team-create"_s;
        QTest::newRow("apply") << TeamAccountAction::apply << u"邀请码"_s << u"提交申请"_s
                               << u"例如 Q4TW-8N3D"_s << u"team-apply"_s;
    }
    void showsTheTextsOfItsAction()
    {
        QFETCH(TeamAccountAction, action);
        QFETCH(QString, fieldTitle);
        QFETCH(QString, button);
        QFETCH(QString, example);
        QFETCH(QString, shot);
        signIn(u"bob"_s);
        TeamAccountActionSheet *sheet = openActionSheet(action);
        QCOMPARE(sheet->windowModality(), Qt::WindowModal);
        // The sheet keeps a fixed width of 600 inside the 800-wide stage.
        QCOMPARE(sheet->width(), 600);
        QCOMPARE(sheet->field()->title(), fieldTitle);
        QVERIFY(sheet->field()->isRequired());
        QVERIFY(findVisibleByAccessibleName<UniformTextField>(sheet, fieldTitle));
        QVERIFY(findVisibleByAccessibleName<AppButton>(sheet, button));
        QCOMPARE(sheet->exampleLabel() ? sheet->exampleLabel()->text() : QString(), example);
        // The hint is never cut: the sheet is as tall as its wrapped lines.
        QVERIFY(sheet->hintLabel()->height() >=
                sheet->hintLabel()->heightForWidth(sheet->hintLabel()->width()));
        // Saves a screenshot under the row's shot name.
        UiTest::saveShot(UiTest::grab(sheet), shot);
    }

    void blankTextSendsNothing_data()
    {
        QTest::addColumn<TeamAccountAction>("action");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message");
        QTest::newRow("create, nothing")
            << TeamAccountAction::create << QString() << u"请填写团队名称。"_s;
        // Spaces alone, and below spaces with a tab, count as blank: the text is trimmed before
        // the required check.
        QTest::newRow("create, only spaces")
            << TeamAccountAction::create << u"   "_s << u"请填写团队名称。"_s;
        QTest::newRow("apply, only spaces")
            << TeamAccountAction::apply << u" \t "_s << u"请填写邀请码。"_s;
    }
    void blankTextSendsNothing()
    {
        QFETCH(TeamAccountAction, action);
        QFETCH(QString, typed);
        QFETCH(QString, message);
        signIn(u"bob"_s);
        // A QPointer becomes null once the sheet is deleted, which is how the cancel below is seen
        // to close it.
        QPointer<TeamAccountActionSheet> sheet = openActionSheet(action);
        // No field message before the first press.
        sheet->field()->setText(typed);
        // Setting the text from code does not validate it; messages appear only after a press.
        QCOMPARE(sheet->fieldError(), std::optional<QString>());
        QCOMPARE(sheet->field()->error(), std::optional<QString>());

        press(sheet);
        // One press puts the same message on the field, the footer and the sheet, and starts no
        // request.
        QCOMPARE(sheet->field()->error(), std::optional(message));
        QCOMPARE(sheet->footer()->error(), message);
        QCOMPARE(sheet->error(), message);
        QVERIFY(!sheet->isBusy());
        QVERIFY(sheet->isVisible());
        // Typing takes the field's message away.
        QTest::keyClicks(sheet->field()->textField(), u"x"_s);
        QCOMPARE(sheet->field()->error(), std::optional<QString>());

        // Cancelled, it goes without a word to the backend.
        QTest::mouseClick(sheet->footer()->cancelButton(), Qt::LeftButton);
        // Spins the event loop until the sheet has been deleted.
        QTRY_VERIFY(!sheet);
        // Neither the refused press nor the cancel reached any v1/team/ path.
        QCOMPARE(allTeamRequests(*m_backend), 0);
    }

    void successSendsTheTrimmedTextAndCloses_data()
    {
        QTest::addColumn<TeamAccountAction>("action");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("sent");
        // Only the ends are trimmed: "  Lab  One  " is sent as "Lab  One", both inner spaces kept.
        QTest::newRow("create keeps inner spaces")
            << TeamAccountAction::create << u"  Lab  One  "_s << u"name"_s << u"Lab  One"_s;
        // The backend reads codes in any case; the sheet sends the code as typed.
        QTest::newRow("apply keeps the code's case")
            << TeamAccountAction::apply << u" {code} "_s << u"code"_s << u"{code}"_s;
    }
    void successSendsTheTrimmedTextAndCloses()
    {
        QFETCH(TeamAccountAction, action);
        QFETCH(QString, typed);
        QFETCH(QString, field);
        QFETCH(QString, sent);
        // Lowercased so the apply row shows the case is kept as typed. The create row has no
        // placeholder, but the code is still made, and checked, for both rows.
        const QString code = invitationCode().toLower();
        QVERIFY(!code.isEmpty());
        // The code is known only at run time, so the row's {code} placeholder is filled here in
        // both the typed and the expected text.
        typed.replace(u"{code}"_s, code);
        sent.replace(u"{code}"_s, code);
        signIn(u"bob"_s);
        QPointer<TeamAccountActionSheet> sheet = openActionSheet(action);
        // Starts at -1 so that a sheet closing without emitting finished fails the comparison
        // below.
        int results = -1;
        connect(sheet, &QDialog::finished, this, [&results](int result) { results = result; });
        sheet->field()->setText(typed);
        press(sheet);
        // Checked right after the press, before the event loop delivers the reply: while busy, the
        // footer and the field are disabled.
        QVERIFY(sheet->isBusy());
        QVERIFY(!sheet->footer()->isEnabled());
        QVERIFY(!sheet->field()->isEnabled());
        QTRY_VERIFY(!sheet);
        QCOMPARE(results, int(QDialog::Accepted));

        // teamAccountActionName supplies the last path segment that teamRequests appends to
        // v1/team/.
        const QList<QJsonObject> bodies = teamRequests(*m_backend, teamAccountActionName(action));
        QCOMPARE(bodies.size(), 1);
        QCOMPARE(bodies.first().value(field).toString(), sent);
        // Only the one field, besides the revision the store adds.
        QStringList keys = bodies.first().keys();
        // revision is removed before comparing, leaving exactly the one field the row names.
        keys.removeAll(u"revision"_s);
        QCOMPARE(keys, QStringList{field});
        // After a create, the store shows the new team's name as it was sent, trimmed.
        if (action == TeamAccountAction::create)
            QCOMPARE(m_store->teamDisplayName(), sent);
    }

    void refusalKeepsTheTextAndAllowsAnotherTry()
    {
        const QString code = invitationCode();
        QVERIFY(!code.isEmpty());
        signIn(u"bob"_s);
        QPointer<TeamAccountActionSheet> sheet = openActionSheet(TeamAccountAction::apply);
        // A code the fake backend does not know, so the apply is refused.
        sheet->field()->setText(u"NOPE-0000"_s);
        press(sheet);
        // Waits for the refused request to finish.
        QTRY_VERIFY(!sheet->isBusy());
        const QString refusal = u"邀请码无效或已过期。"_s;
        // The sheet shows the store's reason and takes it, so the window's
        // alert does not repeat it.
        QCOMPARE(m_store->persistenceError(), std::nullopt);
        QCOMPARE(sheet->error(), refusal);
        QCOMPARE(sheet->footer()->error(), refusal);
        // A backend refusal goes to the sheet and the footer only; the field's own message stays
        // empty.
        QCOMPARE(sheet->field()->error(), std::optional<QString>());
        QCOMPARE(sheet->value(), u"NOPE-0000"_s);
        QVERIFY(sheet->isVisible());
        QVERIFY(sheet->footer()->isEnabled());

        // The earlier failure stays in view while the next request runs.
        m_backend->delay(u"POST"_s, u"v1/team/apply"_s, 300ms);
        sheet->field()->setText(code);
        press(sheet);
        QVERIFY(sheet->isBusy());
        QCOMPARE(sheet->footer()->error(), refusal);
        // Busy, it cannot be dismissed and a second press sends nothing more.
        QTest::keyClick(sheet, Qt::Key_Escape);
        sheet->reject();
        sheet->submit();
        QVERIFY(sheet->isVisible());
        QTRY_VERIFY(!sheet);
        // Two apply bodies: the refused one and the accepted one, none from the attempts made
        // while busy.
        QCOMPARE(teamRequests(*m_backend, u"apply"_s).size(), 2);
    }

    void dissolve_data()
    {
        QTest::addColumn<QString>("username");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("error"); // empty: dissolved
        QTest::addColumn<bool>("sent");
        QTest::newRow("exact name") << u"alice"_s << teamName << QString() << true;
        // Only the exact name matches: other case, a trailing space or a missing inner space each
        // fail locally with the mismatch message and send nothing.
        QTest::newRow("other case") << u"alice"_s << u"test team"_s
                                    << DestructiveConfirmationSheet::mismatchMessage << false;
        QTest::newRow("trailing space") << u"alice"_s << teamName + u' '
                                        << DestructiveConfirmationSheet::mismatchMessage << false;
        QTest::newRow("inner space missing")
            << u"alice"_s << u"TestTeam"_s << DestructiveConfirmationSheet::mismatchMessage
            << false;
        // bob types the right name, so the request is sent, and the backend's refusal comes back
        // as the sheet's error.
        QTest::newRow("refused for a member")
            << u"bob"_s << teamName << u"无权解散团队。"_s << true;
    }
    void dissolve()
    {
        QFETCH(QString, username);
        QFETCH(QString, typed);
        QFETCH(QString, error);
        QFETCH(bool, sent);
        signIn(username);
        QCOMPARE(m_store->teamDisplayName(), teamName);
        int completed = 0;
        // present returns the sheet; the callback counts completions, so a success is seen to call
        // it exactly once.
        QPointer<DestructiveConfirmationSheet> sheet = DissolveTeamSheet::present(
            m_store.get(), [&completed] { ++completed; }, m_window.get());
        QVERIFY(QTest::qWaitForWindowExposed(sheet));
        QVERIFY(findVisibleByAccessibleName(sheet, DissolveTeamSheet::message));
        QVERIFY(findVisibleByAccessibleName(sheet, teamName));
        // Only the exact-name row has an empty error, so one screenshot is saved.
        if (error.isEmpty())
            UiTest::saveShot(UiTest::grab(sheet), u"team-dissolve"_s);

        QTest::keyClicks(sheet->confirmationField()->field(), typed);
        AppButton *button =
            findVisibleByAccessibleName<AppButton>(sheet, DissolveTeamSheet::buttonTitle);
        QVERIFY(button);
        QTest::mouseClick(button, Qt::LeftButton);
        if (error.isEmpty()) {
            QTRY_COMPARE(completed, 1);
            QTRY_VERIFY(!sheet);
        } else {
            // For a local mismatch the sheet may never turn busy and this passes at once; for bob
            // it waits for the backend's refusal.
            QTRY_VERIFY(!sheet->isBusy());
            QCOMPARE(sheet->error(), error);
            // The typed confirmation is kept for another try.
            QCOMPARE(sheet->confirmation(), typed);
            QVERIFY(sheet->isVisible());
            QCOMPARE(completed, 0);
        }
        const QList<QJsonObject> bodies = teamRequests(*m_backend, u"dissolve"_s);
        // sent is true for bob as well as for the exact name: a backend refusal still means one
        // request went out.
        QCOMPARE(bodies.size(), sent ? 1 : 0);
        if (sent) {
            QStringList keys = bodies.first().keys();
            keys.removeAll(u"revision"_s);
            QCOMPARE(keys, QStringList{u"confirmation"_s});
            // The confirmation is sent exactly as typed, neither trimmed nor recased.
            QCOMPARE(bodies.first().value(u"confirmation"_s).toString(), typed);
        }
    }

    void dissolveWithoutAStoreFailsQuietly()
    {
        // With a null store, dissolve completes with the failure message instead of succeeding.
        const std::optional<QString> failure =
            TestSupport::await(DissolveTeamSheet::dissolve(nullptr, teamName));
        QCOMPARE(failure, std::optional(DissolveTeamSheet::failureMessage));
    }
};

QTEST_MAIN(TestTeamSheets)
#include "tst_TeamSheets.moc"
