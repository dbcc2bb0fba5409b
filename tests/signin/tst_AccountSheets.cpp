/*
 * Drives the profile sheet and the account security sheet through Qt Test against a fake backend,
 * checking their field cleaning, their validation messages, saving, password change, account
 * deletion and sign-out. Before each test function or data row, init makes a new FakeBackend
 * holding alice and bob. signIn then opens a signed-in workspace and keeps its client and store in
 * members, and cleanup drops all three. Sheets made by a test are held by Owned or QPointer,
 * because they delete themselves on closing and the tests detect that as the pointer turning null.
 * One keychain entry, m_memory, is shared by all tests and is forgotten only once, after the last
 * one.
 */
#include "app/AppTestSupport.h"
#include "app/ContentView.h"
#include "cloud/CloudAPI.h"
#include "model/Formatters.h"
#include "session/AccountSession.h"
#include "session/LoginMemory.h"
#include "signin/AccountSecuritySheet.h"
#include "signin/ProfileSheet.h"
#include "store/WorkspaceRecordWriter.h"
#include "store/WorkspaceStore.h"
#include "support/FakeBackend.h"
#include "support/SignedInWorkspace.h"
#include "support/TestSupport.h"
#include "ui/Animation.h"
#include "ui/AppButton.h"
#include "ui/DestructiveConfirmationSheet.h"
#include "ui/FormField.h"
#include "ui/Panel.h"
#include "ui/PrefixedTextField.h"
#include "ui/ProfileFields.h"
#include "ui/SheetActionBar.h"
#include "ui/UiTestSupport.h"

#include <QMessageBox>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {
// Pastes `text` over the whole field, as a user would.
void paste(QLineEdit *edit, const QString &text)
{
    // Selecting first makes insert replace the whole text rather than add to it, so pasting an
    // empty string leaves the field empty.
    edit->selectAll();
    edit->insert(text);
}

// QVERIFY inside a helper returns only from the helper: the test is marked failed, but the caller
// goes on to its next line.
void clickButton(AppButton *button)
{
    QVERIFY(button);
    // Checking enabled first makes a button the sheet has disabled fail here, instead of the press
    // being taken as done.
    QVERIFY(button->isEnabled());
    button->click();
}

// A sheet made by the test: sheets delete themselves when they close, so the
// test holds it by a guarded pointer and deletes what is left at the end.
template <typename Sheet> struct Owned {
    // The guarded pointer turns null once the sheet deletes itself, which is how tests wait for a
    // sheet to close with QTRY_VERIFY(!sheet.get()).
    QPointer<Sheet> sheet;
    explicit Owned(Sheet *made)
        : sheet(made)
    {
    }
    // Deleting a null pointer does nothing, so a sheet that already closed itself is not deleted
    // twice.
    ~Owned() { delete sheet.data(); }
    // Copying is refused so that no two owners can delete the same sheet.
    Owned(const Owned &) = delete;
    Owned &operator=(const Owned &) = delete;
    Sheet *operator->() const { return sheet.data(); }
    Sheet *get() const { return sheet.data(); }
};

// Lays the sheet out, then saves a picture of it.
void shot(QWidget *sheet, const QString &name)
{
    // The window must be exposed and posted work run before layout and grabbing, or the picture
    // could show a sheet not yet laid out.
    QVERIFY(QTest::qWaitForWindowExposed(sheet));
    QVERIFY(TestSupport::waitForPostedWork());
    UiTest::layOut();
    UiTest::saveShot(UiTest::grab(sheet), name);
}

QString message(const std::optional<QString> &text)
{
    return text.value_or(u"<none>"_s);
}
} // namespace

class TestAccountSheets : public QObject {
    Q_OBJECT

    std::unique_ptr<FakeBackend> m_backend;
    // Shared with the store that signIn opens; kept so a test can check that the client still
    // holds a token after a password change.
    std::shared_ptr<CloudAPI> m_api;
    std::unique_ptr<WorkspaceStore> m_store;
    // A keychain item of these tests' own, never the app's.
    LoginMemory m_memory{u"Vestrano-tests.account-sheets"_s};

    // The opened store is moved into m_store; if it is null, QVERIFY fails the test and returns
    // from signIn only.
    void signIn(const QString &username)
    {
        auto signedIn = TestSupport::openSignedInWorkspace(*m_backend, username,
                                                           TestSupport::SignInRequests::clear);
        m_api = signedIn.api;
        m_store = std::move(signedIn.store);
        QVERIFY(m_store);
    }

    // Remembers a password for alice, so that forgetting it shows.
    void rememberAlice()
    {
        // Loading straight back checks that the keychain really holds the password, so a later
        // empty load shows that it was forgotten and not just never saved.
        const auto saved = TestSupport::await(m_memory.save(u"alice"_s, u"pw-alice-1"_s, true));
        QVERIFY(saved);
        QCOMPARE(TestSupport::await(m_memory.load()).password, u"pw-alice-1"_s);
    }

    // Opens the security sheet of a profile sheet and returns it.
    AccountSecuritySheet *openSecurity(ProfileSheet &profile, ProfileSheet::SecurityAction action)
    {
        // The security sheet is read back right after the action is set, so it is expected to
        // exist at once, not after posted events.
        profile.setSecurityAction(action);
        return profile.securitySheet();
    }

private slots:
    // Set once for the whole run, before any sheet is made, so showing and closing sheets are not
    // held up by animation.
    void initTestCase() { Animations::setReducedMotion(true); }

    void init()
    {
        // Each test function and each data row starts with a new backend; bob exists so that
        // choosing "bob" as alice's username is refused as taken.
        m_backend = std::make_unique<FakeBackend>();
        m_backend->addUser(u"alice"_s, u"pw-alice-1"_s, {{u"email"_s, u"alice@example.com"_s}});
        m_backend->addUser(u"bob"_s, u"pw-bob-1"_s, {{u"email"_s, u"bob@example.com"_s}});
    }

    // Released in the reverse order of their making: the store first, then the client, then the
    // backend.
    void cleanup()
    {
        m_store.reset();
        m_api.reset();
        m_backend.reset();
    }

    // The keychain entry stays between test functions and is cleared only here; the result of
    // forgetting is deliberately ignored.
    void cleanupTestCase() { (void)TestSupport::await(m_memory.forget()); }

    // --- Profile sheet ---

    void typedTextIsCleanedAtOnce()
    {
        // A guest store needs no sign-in, so the sheet is built with no backend at all.
        auto store = AppTest::guestStore();
        Owned<ProfileSheet> sheet(new ProfileSheet(store.get(), {}, m_memory));

        // Traced from the expectations: "  Ab中c D " becomes "abc d", with the outer spaces
        // trimmed, letters lowered, the non-ASCII character dropped and the inner space kept.
        paste(sheet->usernameInput()->lineEdit(), u"  Ab中c D "_s);
        QCOMPARE(sheet->profile().username, u"abc d"_s);
        paste(sheet->firstNameField()->textField(), u"tai man"_s);
        QCOMPARE(sheet->profile().firstName, u"Tai Man"_s);
        // The hyphen is removed and nine digits come out as eight, "91234567", so the phone is cut
        // to eight digits.
        paste(sheet->phoneInput()->lineEdit(), u"9123-45678"_s);
        QCOMPARE(sheet->profile().phone, u"91234567"_s);
        paste(sheet->fpsNameField()->textField(), u"chan tai man"_s);
        QCOMPARE(sheet->profile().fpsName, u"CHAN TAI MAN"_s);

        // No message before the first save; then the inner space is flagged.
        QVERIFY(!sheet->fieldError(PayeeProfileField::username));
        sheet->save();
        QVERIFY(sheet->fieldError(PayeeProfileField::username));
        // With a single problem, the sheet's own error is that field's message and not a count.
        QCOMPARE(sheet->error(), *sheet->fieldError(PayeeProfileField::username));
        // Failed validation sends nothing, so the sheet never becomes busy.
        QVERIFY(!sheet->isBusy());
    }

    void guestSheetHasNoSecurityAndOptionalFields()
    {
        auto store = AppTest::guestStore();
        PayeeProfile profile = store->profile();
        // Resetting the optional makes the address absent, which is kept apart from an empty
        // string in the next test.
        profile.email.reset();
        WorkspaceRecordWriter(*store).setProfile(profile);
        // A non-empty sign-out callback is what gives the footer its leading button; compare the
        // empty callback a few tests below.
        Owned<ProfileSheet> sheet(new ProfileSheet(
            store.get(), [] {}, m_memory));
        QVERIFY(!sheet->securityPanel());
        QVERIFY(!sheet->lastNameField()->isRequired());
        QVERIFY(!sheet->emailField()->isRequired());
        QVERIFY(sheet->footer()->leadingButton());

        paste(sheet->lastNameField()->textField(), QString());
        sheet->save();
        QVERIFY(!sheet->fieldError(PayeeProfileField::lastName));
        QVERIFY(!sheet->fieldError(PayeeProfileField::email));
        // The sheet closes by deleting itself, after which QTRY_VERIFY sees the guarded pointer as
        // null.
        QTRY_VERIFY(!sheet.get());
        QVERIFY(store->profile().lastName.isEmpty());
        // An address never touched stays absent.
        QCOMPARE(store->profile().email, std::nullopt);
    }

    void guestEmailTypedAndDeletedIsSavedEmpty()
    {
        auto store = AppTest::guestStore();
        PayeeProfile profile = store->profile();
        profile.email.reset();
        WorkspaceRecordWriter(*store).setProfile(profile);
        Owned<ProfileSheet> sheet(new ProfileSheet(store.get(), {}, m_memory));
        paste(sheet->emailField()->textField(), u"a@b.example"_s);
        paste(sheet->emailField()->textField(), QString());
        sheet->save();
        // Typing an address and then deleting it saves an empty string, not an absent value,
        // unlike a field never touched.
        QTRY_COMPARE(store->profile().email, std::optional<QString>(QString()));
    }

    void severalProblemsAreCountedAndFollowEdits()
    {
        signIn(u"alice"_s);
        Owned<ProfileSheet> sheet(new ProfileSheet(m_store.get(), {}, m_memory));
        sheet->show();
        QVERIFY(sheet->securityPanel());
        QVERIFY(!sheet->footer()->leadingButton()); // no sign-out without an action
        paste(sheet->emailField()->textField(), QString());
        paste(sheet->phoneInput()->lineEdit(), u"123"_s);
        paste(sheet->fpsNameField()->textField(), QString());
        sheet->save();
        // Three problems: the emptied email, the three-digit phone and the emptied payment name,
        // while the username and names stay valid.
        QCOMPARE(sheet->error(), u"还有 3 项需要填写或修改，已用红色标出。"_s);
        QCOMPARE(sheet->emailField()->error(), std::optional(u"请填写邮箱。"_s));
        QVERIFY(sheet->phoneField()->error());
        QVERIFY(sheet->fpsNameField()->error());
        shot(sheet.get(), u"profile-sheet-errors"_s);

        // Fixing two updates their messages at once; the footer waits.
        paste(sheet->phoneInput()->lineEdit(), u"91234567"_s);
        paste(sheet->fpsNameField()->textField(), u"CHAN"_s);
        QVERIFY(!sheet->phoneField()->error());
        QVERIFY(!sheet->fpsNameField()->error());
        QVERIFY(sheet->emailField()->error());
        // Field messages follow each edit, but the footer keeps the count of three until the next
        // save.
        QCOMPARE(sheet->error(), u"还有 3 项需要填写或修改，已用红色标出。"_s);
        sheet->save();
        // After the second save only the email is wrong, so its own message replaces the count.
        QCOMPARE(sheet->error(), u"请填写邮箱。"_s);
        // An invalid form never reaches the backend: no PATCH is recorded.
        QVERIFY(m_backend->requests(u"PATCH"_s, u"v1/workspace"_s).isEmpty());
    }

    void cloudSaveReachesTheBackendAndCloses()
    {
        signIn(u"alice"_s);
        Owned<ProfileSheet> sheet(new ProfileSheet(
            m_store.get(), [] {}, m_memory));
        sheet->show();
        shot(sheet.get(), u"profile-sheet"_s);
        paste(sheet->firstNameField()->textField(), u"alice mary"_s);
        sheet->save();
        // While the request runs the sheet is busy and its scroll area disabled, so the fields
        // cannot change under the save.
        QVERIFY(sheet->isBusy());
        QVERIFY(!sheet->scrollArea()->isEnabled());
        QTRY_VERIFY(!sheet.get());
        QCOMPARE(m_store->profile().firstName, u"Alice Mary"_s);
        QCOMPARE(m_backend->profile(u"alice"_s).value(u"firstName"_s).toString(), u"Alice Mary"_s);
    }

    void refusedSaveKeepsTheSheetWithTheReason_data()
    {
        // Each row makes the save fail in one way and gives the message the sheet must show.
        QTest::addColumn<bool>("backendFails");
        QTest::addColumn<QString>("expected");
        QTest::newRow("username of another account")
            << false << u"此用户名已被使用，请选择其他用户名。"_s;
        QTest::newRow("backend refuses") << true << u"资料暂时无法保存。"_s;
    }

    void refusedSaveKeepsTheSheetWithTheReason()
    {
        QFETCH(bool, backendFails);
        QFETCH(QString, expected);
        signIn(u"alice"_s);
        Owned<ProfileSheet> sheet(new ProfileSheet(m_store.get(), {}, m_memory));
        sheet->show();
        if (backendFails) {
            // The backend replies 400 to the next PATCH, and the sheet is expected to show the
            // reply's message text as its error.
            m_backend->fail(u"PATCH"_s, u"v1/workspace"_s,
                            FakeReply(400, R"({"message":"资料暂时无法保存。"})"));
            paste(sheet->firstNameField()->textField(), u"Alicia"_s);
        } else {
            paste(sheet->usernameInput()->lineEdit(), u"bob"_s);
        }
        sheet->save();
        QTRY_VERIFY(!sheet->isBusy());
        QVERIFY(sheet->isVisible());
        QCOMPARE(sheet->error(), expected);
        QVERIFY(sheet->scrollArea()->isEnabled());
        // A refused save leaves the stored profile unchanged.
        QCOMPARE(m_store->profile().username, u"alice"_s);
    }

    void signOutClosesThenSignsOut()
    {
        auto store = AppTest::guestStore();
        // Starts true, so the check below also fails if the callback never runs.
        bool sheetOpenAtSignOut = true;
        QPointer<ProfileSheet> sheet;
        sheet = new ProfileSheet(
            store.get(), [&] { sheetOpenAtSignOut = sheet->isVisible(); }, m_memory);
        sheet->show();
        clickButton(sheet->footer()->leadingButton());
        QVERIFY(!sheetOpenAtSignOut);
        QTRY_VERIFY(!sheet);
    }

    void windowShowsAndClosesTheSheet()
    {
        auto store = AppTest::guestStore();
        ContentView view(store.get(), {});
        view.show();
        // Setting the navigation flag makes the view create and show the sheet; cancelling clears
        // the flag and the sheet deletes itself.
        view.store()->navigation().setShowingProfile(true);
        QVERIFY(view.profileSheet());
        QVERIFY(view.profileSheet()->isVisible());
        clickButton(view.profileSheet()->footer()->cancelButton());
        QVERIFY(!view.store()->navigation().showingProfile());
        QTRY_VERIFY(!view.profileSheet());

        // A change of team closes it too.
        view.store()->navigation().setShowingProfile(true);
        QPointer<ProfileSheet> shown = view.profileSheet();
        // Changing the team ID through the writer clears the flag as well, and the sheet then goes
        // away.
        WorkspaceRecordWriter(*store).setTeamID(u"another-team"_s);
        QVERIFY(!view.store()->navigation().showingProfile());
        QTRY_VERIFY(!shown);
    }

    // --- Account security sheet ---

    void fieldChecks_data()
    {
        QTest::addColumn<QString>("current");
        QTest::addColumn<QString>("next");
        QTest::addColumn<QString>("repeated");
        QTest::addColumn<QString>("currentError");
        QTest::addColumn<QString>("newError");
        QTest::addColumn<QString>("repeatedError");
        // Stands for "no message", matching what the message helper returns for an absent error.
        const QString none = u"<none>"_s;
        const QString range = u"新密码须为 8 至 128 位。"_s;
        // With everything empty, the repeat is not flagged; only the current and new passwords
        // are.
        QTest::newRow("all empty") << ""
                                   << ""
                                   << "" << u"请输入当前密码。"_s << u"请输入新密码。"_s << none;
        // Seven characters fail and eight pass, while 128 pass and 129 fail, so both ends of the
        // range are inclusive.
        QTest::newRow("7 characters") << "x"
                                      << "1234567"
                                      << "1234567" << none << range << none;
        QTest::newRow("8 characters") << "x"
                                      << "12345678"
                                      << "12345678" << none << none << none;
        QTest::newRow("128 characters")
            << "x" << QString(128, u'a') << QString(128, u'a') << none << none << none;
        QTest::newRow("129 characters")
            << "x" << QString(129, u'a') << QString(129, u'a') << none << range << none;
        // Spaces count as characters: eight of them pass the length check.
        QTest::newRow("8 spaces") << "x"
                                  << "        "
                                  << "        " << none << none << none;
        // Eight accented letters made of two scalars each count as eight.
        const QString accented = QString(u"e\u0301"_s).repeated(4);
        // This string has a QString length of 8, yet the row expects the range message, so the
        // check counts its 4 visible letters.
        QTest::newRow("combining marks count once")
            << "x" << accented << accented << none << range << none;
        QTest::newRow("repeat missing") << "x"
                                        << "12345678"
                                        << "" << none << none << u"请再次输入新密码。"_s;
        QTest::newRow("repeat differs")
            << "x"
            << "12345678"
            << "12345679" << none << none << u"两次输入的新密码不一致。"_s;
    }

    void fieldChecks()
    {
        QFETCH(QString, current);
        QFETCH(QString, next);
        QFETCH(QString, repeated);
        QFETCH(QString, currentError);
        QFETCH(QString, newError);
        QFETCH(QString, repeatedError);
        // The password tests pass false here and to the sheet's constructor, and the deletion
        // tests pass true, where there is no new-password field.
        const auto errors = AccountSecuritySheet::checkFields(false, current, next, repeated);
        QCOMPARE(message(errors.currentPassword), currentError);
        QCOMPARE(message(errors.newPassword), newError);
        QCOMPARE(message(errors.repeatedPassword), repeatedError);
    }

    void emptyPasswordFormCountsTwoProblems()
    {
        signIn(u"alice"_s);
        Owned<AccountSecuritySheet> sheet(
            new AccountSecuritySheet(m_store.get(), false, {}, m_memory));
        sheet->show();
        QVERIFY(!sheet->fieldErrors().currentPassword); // nothing before the first press
        clickButton(sheet->footer()->confirmButton());
        // Two problems, as in the "all empty" row: the current and new passwords, with the repeat
        // left unflagged.
        QCOMPARE(sheet->error(), u"还有 2 项需要填写或修改，已用红色标出。"_s);
        QVERIFY(sheet->fieldErrors().currentPassword);
        QVERIFY(!sheet->fieldErrors().repeatedPassword);
        shot(sheet.get(), u"account-security-password"_s);
        // An invalid form sends no password request.
        QVERIFY(m_backend->requests(u"POST"_s, u"v1/auth/password"_s).isEmpty());
    }

    void passwordChangeForgetsTheRememberedPassword()
    {
        rememberAlice();
        signIn(u"alice"_s);
        Owned<AccountSecuritySheet> sheet(
            new AccountSecuritySheet(m_store.get(), false, {}, m_memory));
        sheet->show();

        // A wrong current password: the backend's text, every field kept.
        paste(sheet->currentPasswordField(), u"wrong"_s);
        paste(sheet->newPasswordField(), u"new-password"_s);
        paste(sheet->repeatedPasswordField(), u"new-password"_s);
        clickButton(sheet->footer()->confirmButton());
        QTRY_VERIFY(!sheet->isBusy());
        QCOMPARE(sheet->error(), u"当前密码不正确。"_s);
        QCOMPARE(sheet->currentPasswordField()->text(), u"wrong"_s);
        QCOMPARE(sheet->newPasswordField()->text(), u"new-password"_s);
        QCOMPARE(TestSupport::await(m_memory.load()).password, u"pw-alice-1"_s);

        paste(sheet->currentPasswordField(), u"pw-alice-1"_s);
        clickButton(sheet->footer()->confirmButton());
        QVERIFY(sheet->isBusy());
        // The old error stays on screen while the new request runs; it changes only when the
        // result comes back.
        QCOMPARE(sheet->error(), u"当前密码不正确。"_s); // kept while the request runs
        QTRY_VERIFY(sheet->resultAlert());
        QCOMPARE(sheet->resultAlert()->windowTitle(), u"密码已更新"_s);
        QCOMPARE(sheet->resultAlert()->message(), u"旧密码已失效。"_s);
        QCOMPARE(m_backend->password(u"alice"_s), u"new-password"_s);
        QVERIFY(sheet->currentPasswordField()->text().isEmpty());
        QVERIFY(sheet->newPasswordField()->text().isEmpty());
        // Success clears the fields and empties the remembered password.
        QVERIFY(TestSupport::await(m_memory.load()).password.isEmpty());

        // The client keeps the new token: the workspace goes on.
        sheet->resultAlert()->buttons().first()->click();
        QTRY_VERIFY(!sheet.get());
        QVERIFY(m_api->token());
        QVERIFY(!m_store->accountDeletionPending());
    }

    void alertMessages()
    {
        // With no due date, the password-changed message has the credential warning added; with a
        // due date, the deletion message includes the formatted date.
        QCOMPARE(AccountSecuritySheet::alertMessage(std::nullopt,
                                                    AccountSecuritySheet::credentialWarningText),
                 u"旧密码已失效。本机记住的密码未能清除，下次登录时请更新保存的密码。"_s);
        // Any fixed instant will do here; the expected text formats it with the same
        // formatDateTime.
        const Date due = Date::fromSecondsSince1970(1'800'000'000);
        QCOMPARE(
            AccountSecuritySheet::alertMessage(due, AccountSecuritySheet::credentialWarningText),
            u"账户已停用，将于 "_s + formatDateTime(due) +
                u" 后永久删除。在此之前用原密码重新登录，可以撤销注销。"_s);
    }

    void deletionPhraseMustMatchExactly_data()
    {
        QTest::addColumn<QString>("typed");
        // Each near-miss differs from the phrase by case or by spaces, so the phrase is neither
        // case-folded nor trimmed before comparing.
        QTest::newRow("lower case") << u"i confirm delete account @alice"_s;
        QTest::newRow("space after @") << u"I CONFIRM DELETE ACCOUNT @ alice"_s;
        QTest::newRow("trailing space") << u"I CONFIRM DELETE ACCOUNT @alice "_s;
    }

    void deletionPhraseMustMatchExactly()
    {
        QFETCH(QString, typed);
        signIn(u"alice"_s);
        Owned<AccountSecuritySheet> sheet(
            new AccountSecuritySheet(m_store.get(), true, {}, m_memory));
        // The deletion form has no new-password field.
        QVERIFY(!sheet->newPasswordField());
        paste(sheet->confirmationField()->field(), typed);
        paste(sheet->currentPasswordField(), u"pw-alice-1"_s);
        clickButton(sheet->footer()->confirmButton());
        QCOMPARE(sheet->error(), u"英文确认文字不匹配。"_s);
        QVERIFY(!sheet->isBusy());
        // A mismatched phrase sends no deletion request, whatever the password.
        QVERIFY(m_backend->requests(u"POST"_s, u"v1/auth/delete-account"_s).isEmpty());
    }

    // Wherever the profile sheet was opened, finishing a deletion closes both
    // sheets and ends the session: the client has no token any more.
    void deletionEndsTheSession_data()
    {
        QTest::addColumn<bool>("fromWindow");
        QTest::newRow("opened from the window") << true;
        QTest::newRow("opened from the claim composer") << false;
    }

    void deletionEndsTheSession()
    {
        QFETCH(bool, fromWindow);
        rememberAlice();
        AccountSession session(m_memory);
        {
            // The block ends the local client's scope, so afterwards only the session holds it.
            auto client = TestSupport::signedInClient(*m_backend, u"alice"_s);
            auto first = TestSupport::await(client->loadWorkspace());
            QVERIFY(first);
            session.startCloudSession(client, *first);
        }
        QPointer<WorkspaceStore> store = session.workspace();
        QVERIFY(store);

        int signOuts = 0;
        // Left empty in the composer case, so the profile sheet has no sign-out callback there.
        std::function<void()> signOut;
        if (fromWindow)
            signOut = [&] {
                ++signOuts;
                session.signOut();
            };
        QPointer<ProfileSheet> profile = new ProfileSheet(store, signOut, m_memory);
        profile->show();
        QPointer<AccountSecuritySheet> security =
            openSecurity(*profile, ProfileSheet::SecurityAction::deletion);
        QVERIFY(security);
        QVERIFY(security->isVisible());
        paste(security->confirmationField()->field(), u"I CONFIRM DELETE ACCOUNT @alice"_s);
        paste(security->currentPasswordField(), u"pw-alice-1"_s);
        shot(security, u"account-security-deletion"_s);
        clickButton(security->footer()->confirmButton());
        QTRY_VERIFY(security->resultAlert());
        QVERIFY(m_backend->hasPendingDeletion(u"alice"_s));
        QVERIFY(store->accountDeletionPending());
        QVERIFY(security->resultAlert()->message().startsWith(u"账户已停用，将于 "_s));
        QVERIFY(TestSupport::await(m_memory.load()).password.isEmpty());
        // The session stays until the user has read the alert.
        QCOMPARE(session.workspace(), store.data());

        security->resultAlert()->buttons().first()->click();
        QTRY_VERIFY(!profile);
        QVERIFY(!security);
        // The callback runs only in the window case, yet in both cases the session's workspace is
        // cleared, so the session ends even without the callback.
        QCOMPARE(signOuts, fromWindow ? 1 : 0);
        QTRY_VERIFY(!session.workspace());
        QVERIFY(session.error().isEmpty());
    }

    void securityPanelOpensEitherForm()
    {
        signIn(u"alice"_s);
        Owned<ProfileSheet> sheet(new ProfileSheet(m_store.get(), {}, m_memory));
        sheet->show();
        // The password button is found by its label; if none matches, the pointer stays null and
        // clickButton fails the test.
        const auto buttons = sheet->securityPanel()->findChildren<AppButton *>();
        AppButton *password = nullptr;
        for (AppButton *button : buttons)
            if (button->text() == u"修改密码"_s)
                password = button;
        clickButton(password);
        QCOMPARE(sheet->securityAction(), ProfileSheet::SecurityAction::password);
        QVERIFY(sheet->securitySheet() && !sheet->securitySheet()->isDeleting());
        clickButton(sheet->securitySheet()->footer()->cancelButton());
        // Cancelling the security sheet clears the action but leaves the profile sheet open.
        QVERIFY(!sheet->securityAction());
        QVERIFY(sheet->isVisible());
    }
};

// QTEST_MAIN makes the application and runs each private slot; the moc include is needed because
// the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestAccountSheets)
#include "tst_AccountSheets.moc"
