// The invitation sheet's checks, texts and request, against the fake backend.

#include "cloud/CloudAPI.h"
#include "people/TeamInvitationSheet.h"
#include "store/WorkspaceStore.h"
#include "support/FakeBackend.h"
#include "support/SignedInWorkspace.h"
#include "support/TestSupport.h"
#include "ui/Animation.h"
#include "ui/AppButton.h"
#include "ui/AppCalendarPanel.h"
#include "ui/AppDatePicker.h"
#include "ui/Appearance.h"
#include "ui/FormField.h"
#include "ui/Palette.h"
#include "ui/UiTestSupport.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QJsonObject>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {
// Tests the team invitation sheet and its free helpers: invitationInputError's checks on the
// maximum-uses text, the deadline's lead and the presence of a client; the expiry, preset and
// share texts; and the sheet's generate-then-copy flow against a fake backend. The pure checks
// need no window. The sheet tests build a backend with one user, a signed-in workspace and a shown
// stage, either directly through startSession or on first use through openSheet. cleanup tears
// these down in reverse order and restores the clock and appearance. Requests the sheet sent are
// read back from the fake backend by method and path, and their JSON bodies are compared field by
// field.
constexpr double day = 86400;

// Fixed invitation for the share-text checks, with a known code and expiry and 20 uses.
CloudInvitation sampleInvitation()
{
    CloudInvitation invitation;
    invitation.code = u"Q4TW-8N3D"_s;
    invitation.expiresAt = 1740825000; // 10:30 UTC on 1 March 2025
    invitation.maxUses = 20;
    return invitation;
}
} // namespace

class TestTeamInvitations : public QObject {
    Q_OBJECT

    std::unique_ptr<FakeBackend> m_backend;
    // Holds the signed-in store and API; cleanup empties it after the window and before the
    // backend it talks to.
    TestSupport::SignedInWorkspace m_session;
    // Created last in startSession, so openSheet takes its absence to mean no session has been
    // opened yet.
    std::unique_ptr<UiTest::Stage> m_window;

    // Only the sheet's tests need a backend; the checks and texts are pure.
    void startSession()
    {
        m_backend = std::make_unique<FakeBackend>();
        m_backend->addUser(u"alice"_s, u"pw-alice-1"_s); // the team's administrator
        // QVERIFY returns from this void helper when no store came back, which leaves m_window
        // null.
        m_session = TestSupport::openSignedInWorkspace(*m_backend, u"alice"_s,
                                                       TestSupport::SignInRequests::clear);
        QVERIFY(m_session.store);
        m_window = std::make_unique<UiTest::Stage>();
        m_window->resize(900, 800);
        m_window->showActive();
    }

    // Without groupID the sheet invites to the whole team; with one it invites to that group of
    // the team. withClient false passes a null API, standing for a signed-out guest.
    TeamInvitationSheet *openSheet(std::optional<QUuid> groupID, bool withClient = true)
    {
        if (!m_window)
            startSession();
        TeamInvitationArguments arguments;
        arguments.api = withClient ? m_session.api : nullptr;
        arguments.groupID = groupID;
        // With a group, the group is the target and teamName names its team; without one the team
        // itself is the target and teamName stays unset. generatesAndCopies expects its copied
        // text built from "Test Team" and "Design" accordingly.
        arguments.targetName = groupID ? u"Design"_s : u"Test Team"_s;
        if (groupID)
            arguments.teamName = u"Test Team"_s;
        auto *sheet = TeamInvitationSheet::present(std::move(arguments), m_window.get());
        // QVERIFY can only return from a void function, so it sits in a lambda and this helper
        // still returns the sheet when the check fails.
        [sheet] {
            QVERIFY(QTest::qWaitForWindowExposed(sheet));
        }();
        return sheet;
    }

private slots:
    // Sheets then show without animated transitions.
    void initTestCase() { Animations::setReducedMotion(true); }

    // Runs after every test; the window goes before the session and the session before the
    // backend.
    void cleanup()
    {
        Clock::setNow(std::nullopt);
        Appearance::setOverride(std::nullopt);
        m_window.reset();
        m_session = {};
        m_backend.reset();
    }

    // Rows give the maximum-uses text, the deadline's distance from now in seconds, whether a
    // client exists, and the expected error, empty for none. By these rows a maximum passes as
    // plain digits with an optional plus, from 1 to 1000, and a lead passes from 60 seconds to 365
    // days inclusive.
    void inputChecks_data()
    {
        QTest::addColumn<QString>("maximum");
        QTest::addColumn<double>("lead");
        QTest::addColumn<bool>("client");
        QTest::addColumn<QString>("error");

        const QString maximumError = InvitationText::maximumMessage;
        const QString deadlineError = InvitationText::deadlineMessage;
        QTest::newRow("one") << u"1"_s << 7 * day << true << QString();
        QTest::newRow("a thousand") << u"1000"_s << 7 * day << true << QString();
        QTest::newRow("plus sign") << u"+5"_s << 7 * day << true << QString();
        QTest::newRow("zero") << u"0"_s << 7 * day << true << maximumError;
        QTest::newRow("1001") << u"1001"_s << 7 * day << true << maximumError;
        QTest::newRow("empty") << u""_s << 7 * day << true << maximumError;
        QTest::newRow("leading blank") << u" 20"_s << 7 * day << true << maximumError;
        QTest::newRow("with unit") << u"20 人"_s << 7 * day << true << maximumError;
        QTest::newRow("negative") << u"-5"_s << 7 * day << true << maximumError;
        // A number too large for 64 bits must be rejected rather than wrapped back into range.
        QTest::newRow("beyond 64 bits")
            << u"99999999999999999999"_s << 7 * day << true << maximumError;
        QTest::newRow("exactly a minute") << u"20"_s << 60.0 << true << QString();
        QTest::newRow("a second short") << u"20"_s << 59.0 << true << deadlineError;
        QTest::newRow("exactly 365 days") << u"20"_s << 365 * day << true << QString();
        QTest::newRow("a second beyond") << u"20"_s << 365 * day + 1 << true << deadlineError;
        // Valid inputs with no client yield the sign-in message.
        QTest::newRow("no client") << u"20"_s << 7 * day << false << InvitationText::signInMessage;
        // The input checks run before the client check, so a bad maximum is reported even when
        // signed out.
        QTest::newRow("inputs before client") << u"0"_s << 7 * day << false << maximumError;
    }
    void inputChecks()
    {
        QFETCH(QString, maximum);
        QFETCH(double, lead);
        QFETCH(bool, client);
        QFETCH(QString, error);
        // The deadline is this instant plus the row's lead; value_or maps "no error" to the empty
        // string the rows expect.
        const Date now = Date::fromSecondsSince1970(1740825000);
        QCOMPARE(
            invitationInputError(maximum, now.addingSeconds(lead), now, client).value_or(QString()),
            error);
    }

    void texts()
    {
        QCOMPARE(invitationExpiryText(1740825000), u"2025-03-01 18:30"_s);
        QStringList presets;
        // The expected list holds four day counts followed by the custom entry's title.
        for (int days : invitationValidityPresets)
            presets << invitationPresetTitle(days);
        QCOMPARE(presets, (QStringList{u"1 天"_s, u"3 天"_s, u"7 天"_s, u"30 天"_s, u"自定义"_s}));

        // With no group the text names only the team; the group variant below adds a group line
        // and ends with a different sentence.
        const QString team = invitationShareText(u"Lab"_s, std::nullopt, sampleInvitation());
        QCOMPARE(team, u"邀请你加入 Vestrano\n团队：Lab\n邀请码：Q4TW-8N3D\n"
                       u"有效至：2025-03-01 18:30\n最多申请人数：20 人\n\n"
                       u"注册时填写邀请码；已有账号可在「人员管理」中点击「输入邀请码」申请加入。"
                       u"管理员审核通过后即可加入团队。"_s);
        const QString group = invitationShareText(u"Lab"_s, u"Design"_s, sampleInvitation());
        QVERIFY(group.contains(u"\n成员组：Design\n"_s));
        QVERIFY(group.endsWith(u"即可加入团队及上述成员组。"_s));
    }

    // Pressing at once sends the defaults: 20 people, seven days from when
    // the sheet opened, in whole seconds.
    void generatesAndCopies()
    {
        // Opening the session here, before pinning, means the clock is pinned only around the
        // sheet itself.
        startSession();
        TestSupport::PinnedClock clock;
        // With the clock pinned, this is the instant the sheet sees when it opens.
        const double opened = Clock::now().secondsSince1970();
        const QUuid groupID = QUuid::createUuid();
        TeamInvitationSheet *sheet = openSheet(groupID);
        QCOMPARE(sheet->primaryButton()->text(), u"生成邀请码"_s);
        // Thirty seconds pass before the press, yet expiresAt is still opened plus seven days: the
        // default deadline is fixed when the sheet opens, not when the button is pressed.
        clock.advance(std::chrono::seconds(30));
        QTest::mouseClick(sheet->primaryButton(), Qt::LeftButton);
        // The request is asynchronous; QTRY_VERIFY spins the event loop until the reply is
        // decoded.
        QTRY_VERIFY(sheet->invitation().has_value());
        const auto requests = m_backend->requests(u"POST"_s, u"v1/team/invite"_s);
        QCOMPARE(requests.size(), 1);
        const QJsonObject body = requests.first().json();
        QCOMPARE(body.value(u"maxUses"_s).toInteger(), 20);
        // The qint64 cast drops any fraction, matching the whole seconds sent.
        QCOMPARE(body.value(u"expiresAt"_s).toInteger(), qint64(opened + 7 * day));
        // The group is sent as an uppercase UUID without braces.
        QCOMPARE(body.value(u"groupID"_s).toString(),
                 groupID.toString(QUuid::WithoutBraces).toUpper());
        // Once an invitation exists the buttons switch to close and copy.
        QCOMPARE(sheet->cancelButton()->text(), u"关闭"_s);
        QCOMPARE(sheet->primaryButton()->text(), u"复制邀请信息"_s);

        // The second press copies the share text built from the issued invitation instead of
        // sending another request.
        QTest::mouseClick(sheet->primaryButton(), Qt::LeftButton);
        QVERIFY(sheet->isCopied());
        QCOMPARE(sheet->primaryButton()->text(), u"已复制"_s);
        const QString copied = QGuiApplication::clipboard()->text();
        QCOMPARE(copied, invitationShareText(u"Test Team"_s, u"Design"_s, *sheet->invitation()));
        // Screenshots are saved only when a shots folder is configured.
        if (!TestSupport::shotsFolder().isEmpty())
            UiTest::saveShot(UiTest::grab(sheet), u"People-invitation-issued"_s);
    }

    // A preset fixes its deadline when tapped; "自定义" keeps it.
    void presetsFixTheDeadlineWhenTapped()
    {
        startSession();
        TestSupport::PinnedClock clock;
        TeamInvitationSheet *sheet = openSheet(std::nullopt);
        if (!TestSupport::shotsFolder().isEmpty())
            UiTest::saveShot(UiTest::grab(sheet), u"People-invitation-form"_s);
        const double tapped = Clock::now().secondsSince1970();
        // Index 1 sets the deadline one day from the pinned instant.
        sheet->choosePreset(1);
        QCOMPARE(sheet->deadline().secondsSince1970(), tapped + day);
        clock.advance(std::chrono::hours(23));
        // Twenty-three hours later, index 0 leaves the deadline at tapped plus one day and shows
        // the date picker to edit it.
        sheet->choosePreset(0);
        QCOMPARE(sheet->deadline().secondsSince1970(), tapped + day);
        QVERIFY(sheet->deadlinePicker()->isVisibleTo(sheet));
        sheet->generateAction();
        QTRY_VERIFY(sheet->invitation().has_value());
        const QJsonObject body = m_backend->requests(u"POST"_s, u"v1/team/invite"_s).first().json();
        QCOMPARE(body.value(u"expiresAt"_s).toInteger(), qint64(tapped + day));
        // A whole-team invitation sends groupID as JSON null.
        QVERIFY(body.value(u"groupID"_s).isNull());
    }

    // The chosen validity is marked by its text and border on the selected
    // surface, not filled like a primary button; the others are plain. Both
    // appearances, and the mark follows a press.
    void chosenPresetLook_data()
    {
        // Each row runs the whole check under one forced colour scheme.
        QTest::addColumn<Appearance::Scheme>("scheme");
        QTest::newRow("light") << Appearance::Scheme::light;
        QTest::newRow("dark") << Appearance::Scheme::dark;
    }
    void chosenPresetLook()
    {
        QFETCH(Appearance::Scheme, scheme);
        Appearance::setOverride(scheme);
        // openSheet opens a session here, since this test does not call startSession.
        TeamInvitationSheet *sheet = openSheet(std::nullopt);
        // Finds a preset button by its accessible name and returns null if none matches.
        const auto preset = [sheet](const QString &title) {
            for (auto *button : sheet->findChildren<ValidityPresetButton *>())
                if (button->accessibleName() == title)
                    return button;
            return static_cast<ValidityPresetButton *>(nullptr);
        };
        // QVERIFY here returns only from the lambda, so a missing button fails the test while the
        // caller goes on.
        const auto expectChosen = [](ValidityPresetButton *button, bool chosen) {
            QVERIFY(button);
            QCOMPARE(button->isSelected(), chosen);
            QCOMPARE(bool(UiTest::accessibleStateOf(button).selected), chosen);
            // The chosen button uses the selected surface, while the others keep the plain
            // background.
            QCOMPARE(button->fillColor(),
                     chosen ? Palette::selectedSurface() : Palette::color(PaletteRole::background));
            QCOMPARE(button->borderColor(),
                     chosen ? Palette::tint(PaletteRole::accent, 0.6) : Palette::border());
            QCOMPARE(button->textColor(), chosen ? Palette::accent() : Palette::primaryText());
            QCOMPARE(button->labelFont().weight(), chosen ? QFont::DemiBold : QFont::Normal);
        };
        // Seven days is chosen when the sheet opens.
        expectChosen(preset(u"7 天"_s), true);
        expectChosen(preset(u"1 天"_s), false);
        if (!TestSupport::shotsFolder().isEmpty())
            UiTest::saveShot(UiTest::grab(sheet),
                             u"People-invitation-presets-"_s +
                                 (scheme == Appearance::Scheme::dark ? u"dark"_s : u"light"_s));
        // A real click must move the mark, both in the selection state and in every colour.
        QTest::mouseClick(preset(u"1 天"_s), Qt::LeftButton);
        QCOMPARE(sheet->selectedDays(), 1);
        expectChosen(preset(u"1 天"_s), true);
        expectChosen(preset(u"7 天"_s), false);
    }

    void failuresKeepTheForm()
    {
        TeamInvitationSheet *sheet = openSheet(std::nullopt);
        // A local check fails before anything is sent, so the backend records no request.
        sheet->maximumField()->setText(u"0"_s);
        sheet->generateAction();
        QCOMPARE(sheet->error(), InvitationText::maximumMessage);
        QVERIFY(m_backend->requests(u"POST"_s, u"v1/team/invite"_s).isEmpty());

        sheet->maximumField()->setText(u"5"_s);
        FakeReply refused;
        refused.status = 403;
        refused.body = R"({"message":"无权邀请成员。"})";
        // The canned 403 reply is returned for the next invite request.
        m_backend->fail(u"POST"_s, u"v1/team/invite"_s, refused);
        sheet->generateAction();
        // Waits for the refused request to finish before reading the error.
        QTRY_VERIFY(!sheet->isBusy());
        // The server's message is shown as it came.
        QCOMPARE(sheet->error(), u"无权邀请成员。"_s);
        // The form keeps the typed maximum after a failure.
        QCOMPARE(sheet->maximum(), u"5"_s);
        QVERIFY(!sheet->invitation());

        // A reply without a code does not decode.
        FakeReply noCode;
        noCode.body = R"({"expiresAt":1740825000,"maxUses":5})";
        // Replaces the refusal with a reply whose body has no code.
        m_backend->fail(u"POST"_s, u"v1/team/invite"_s, noCode);
        sheet->generateAction();
        QTRY_VERIFY(!sheet->isBusy());
        // Only the presence of an error is checked, not its wording.
        QVERIFY(!sheet->error().isEmpty());
        QVERIFY(!sheet->invitation());

        // A second sheet on the same window, given a null API; its sign-in error is set at once,
        // with no request to wait for.
        TeamInvitationSheet *guest = openSheet(std::nullopt, false);
        guest->generateAction();
        QCOMPARE(guest->error(), InvitationText::signInMessage);
    }
};

QTEST_MAIN(TestTeamInvitations)
#include "tst_TeamInvitations.moc"
