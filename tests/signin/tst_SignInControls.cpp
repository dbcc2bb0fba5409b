// The pieces of the sign-in form, each on its own stage: the captcha control,
// the e-mail proof against the fake backend, the payee fields and the restore
// sheet.

#include "session/AccountSession.h"
#include "signin/CaptchaField.h"
#include "signin/LabelledButton.h"
#include "signin/RegistrationEmailVerification.h"
#include "signin/RegistrationPayeeFields.h"
#include "signin/RestoreAccountSheet.h"
#include "store/WorkspaceStore.h"
#include "support/FakeBackend.h"
#include "support/TestSupport.h"
#include "ui/AvatarEditor.h"
#include "ui/InteractiveSurface.h"
#include "ui/PrefixedTextField.h"
#include "ui/ProfileFields.h"
#include "ui/UiTestSupport.h"

#include <QApplication>
#include <QBuffer>
#include <QSignalSpy>
#include <QVBoxLayout>

using UiTest::findVisibleByAccessibleName;
using namespace std::chrono_literals;

namespace {
// Hosts one control under test with 24-pixel margins and a trailing stretch, so the control keeps
// its natural height at the top. Adding the control to the layout reparents it to this stage, so
// controls created with new and no parent are deleted when the stage-allocated Window goes out of
// scope.
struct Window : UiTest::Stage {
    explicit Window(QWidget *content, QSize size = QSize(520, 200))
    {
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(24, 24, 24, 24);
        layout->addWidget(content);
        layout->addStretch(1);
        resize(size);
    }
};

// Builds a real PNG (a light background with fixed bold text) and returns it as plain base64
// without a data-URL prefix, so the captcha field gets a picture that decodes.
QString pngBase64(QSize size = QSize(120, 40))
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(QColor(235, 240, 250));
    QPainter painter(&image);
    painter.setPen(QColor(40, 60, 120));
    painter.setFont(uiFont(22, QFont::Bold));
    painter.drawText(image.rect(), Qt::AlignCenter, QStringLiteral("7K3Q9X"));
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return QString::fromLatin1(bytes.toBase64());
}

// Wraps an image string in a challenge with id "c1", so each test only varies the picture.
CaptchaChallenge challenge(const QString &image)
{
    return CaptchaChallenge{QStringLiteral("c1"), image, 4102444800.0};
}

// Mimics a paste: focus, select everything, then insert the whole text in one edit, so the field
// filters a single replacement rather than one key at a time as keyClicks does.
void paste(QLineEdit *field, const QString &text)
{
    field->setFocus();
    field->selectAll();
    field->insert(text);
}

// Clears the name, number, phone and username texts so typed input is the only content; other
// members keep their default-constructed values.
PayeeProfile blankProfile()
{
    PayeeProfile profile;
    profile.firstName.clear();
    profile.lastName.clear();
    profile.studentNumber.clear();
    profile.phone.clear();
    profile.username.clear();
    return profile;
}

// Body of a fake email-status reply; only the verified flag differs.
QByteArray emailStatus(bool verified)
{
    return verified ? QByteArray(R"({"verified":true})") : QByteArray(R"({"verified":false})");
}
} // namespace

class TestSignInControls : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<FakeBackend> m_backend;
    std::unique_ptr<AccountSession> m_session;

private slots:
    // Reduced motion is set once for the whole run, before any control is built, so state changes
    // are checked without waiting on animation.
    void initTestCase() { Animations::setReducedMotion(true); }

    // Each test gets a new fake backend and session, so queued replies and recorded requests never
    // carry over between tests.
    void init()
    {
        m_backend = std::make_unique<FakeBackend>();
        // The API URL environment variable points at this test's fake and is set before the
        // session is constructed.
        qputenv("VESTRANO_API_URL", m_backend->baseURL().toString().toUtf8());
        m_session = std::make_unique<AccountSession>();
    }

    void cleanup()
    {
        // Cleanup undoes init: the variable is removed, and the session is released before the
        // backend it was pointed at.
        qunsetenv("VESTRANO_API_URL");
        m_session.reset();
        m_backend.reset();
    }

    // ---- Captcha ----

    void captchaPictureFollowsItsInputs_data()
    {
        // Each row gives whether a challenge is set, whether its image decodes and whether loading
        // is on, then the expected picture state and whether the refresh button is enabled.
        QTest::addColumn<bool>("present");
        QTest::addColumn<bool>("decodes");
        QTest::addColumn<bool>("loading");
        QTest::addColumn<int>("state");
        QTest::addColumn<bool>("enabled");
        using S = CaptchaField::PictureState;
        // A decodable picture is shown even while loading, but refresh is disabled then; for
        // example "picture while loading" expects picture and disabled.
        QTest::newRow("picture") << true << true << false << int(S::picture) << true;
        QTest::newRow("picture while loading") << true << true << true << int(S::picture) << false;
        // Without a usable picture, loading shows progress, and when not loading it offers reload
        // with refresh enabled.
        QTest::newRow("bad picture while loading")
            << true << false << true << int(S::progress) << false;
        QTest::newRow("bad picture") << true << false << false << int(S::reload) << true;
        QTest::newRow("none while loading") << false << false << true << int(S::progress) << false;
        QTest::newRow("none") << false << false << false << int(S::reload) << true;
    }

    void captchaPictureFollowsItsInputs()
    {
        QFETCH(bool, present);
        QFETCH(bool, decodes);
        QFETCH(bool, loading);
        QFETCH(int, state);
        QFETCH(bool, enabled);
        auto *field = new CaptchaField;
        Window window(field);
        if (present)
            field->setChallenge(challenge(decodes ? pngBase64() : "data:image/png;base64,AAAA"));
        field->setLoading(loading);
        window.showActive();
        QCOMPARE(int(field->pictureState()), state);
        // The refresh button is found by its accessible name, so a renamed label fails here before
        // any state check.
        auto *button = findVisibleByAccessibleName<InteractiveSurface>(&window, "刷新图片验证码");
        QVERIFY(button);
        QCOMPARE(button->isEnabled(), enabled);
        // One screenshot is saved per row, named after the row's data tag.
        UiTest::saveShot(UiTest::grab(&window),
                         QStringLiteral("captcha-") + QTest::currentDataTag());
    }

    void captchaRefreshPressCallsOncePerPress()
    {
        auto *field = new CaptchaField;
        Window window(field);
        window.showActive();
        // The spy counts refresh requests; the second click, made while loading, must not add one.
        QSignalSpy refreshes(field, &CaptchaField::refreshRequested);
        auto *button = findVisibleByAccessibleName<InteractiveSurface>(&window, "刷新图片验证码");
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(refreshes.size(), 1);
        field->setLoading(true);
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(refreshes.size(), 1);
    }

    void captchaAnswerIsFilteredAsTyped()
    {
        auto *field = new CaptchaField;
        Window window(field);
        window.showActive();
        QSignalSpy answers(field, &CaptchaField::answerChanged);
        auto *edit = findVisibleByAccessibleName<UniformTextField>(&window, "图片验证码");
        QVERIFY(edit);
        // Typing "ab 12-CD34" leaves "ab12CD": the space and dash are dropped and input stops at
        // six characters, with case kept.
        QTest::keyClicks(edit, "ab 12-CD34");
        QCOMPARE(edit->text(), QStringLiteral("ab12CD"));
        QCOMPARE(answers.last().first().toString(), QStringLiteral("ab12CD"));
        // Pasting "验证码７7" leaves just "7", so the Han characters and the full-width digit are
        // dropped and the paste replaces the earlier answer.
        paste(edit, QStringLiteral("验证码７7"));
        QCOMPARE(field->answer(), QStringLiteral("7"));
    }

    void captchaErrorMarksTheField()
    {
        auto *field = new CaptchaField;
        Window window(field);
        field->setChallenge(challenge(pngBase64()));
        window.showActive();
        auto *edit = findVisibleByAccessibleName<UniformTextField>(&window, "图片验证码");
        QVERIFY(!edit->showsError());
        // setError both marks the text field and shows the message as a separately found visible
        // widget; nullopt clears the mark.
        field->setError(QStringLiteral("请填写 6 位图片验证码。"));
        QVERIFY(edit->showsError());
        QVERIFY(findVisibleByAccessibleName(&window, "请填写 6 位图片验证码。"));
        UiTest::saveShot(UiTest::grab(&window), QStringLiteral("captcha-error"));
        field->setError(std::nullopt);
        QVERIFY(!edit->showsError());
    }

    // ---- E-mail proof ----

    void mailingSendsTheNormalisedAddressAndCountsDown()
    {
        // The first link request gets a ticket "T1" and a 2-second resend wait, so the countdown
        // can be walked in two steps.
        m_backend->fail("POST", "v1/auth/email-link",
                        FakeReply(200, R"({"ticket":"T1","resendAfter":2})"));
        auto *field = new RegistrationEmailField(m_session.get());
        Window window(field);
        window.showActive();
        QSignalSpy values(field, &RegistrationEmailField::valueChanged);
        auto *edit = findVisibleByAccessibleName<UniformTextField>(&window, "邮箱");
        // Spaces are removed as typed but the capitals stay in the box; lowercasing only shows in
        // the request and in sentTo.
        QTest::keyClicks(edit, " Mei.Wong @Example.com ");
        QCOMPARE(edit->text(), QStringLiteral("Mei.Wong@Example.com"));
        LabelledButton *button = field->sendButton();
        QCOMPARE(button->title(), QStringLiteral("发送验证邮件"));
        QVERIFY(button->isEnabled());

        // The pinned clock is created before the click, so the countdown starts from a time the
        // test controls.
        TestSupport::PinnedClock clock;
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(button->title(), QStringLiteral("正在发送…"));
        QVERIFY(!button->isEnabled());
        // valueChanged fires once, for the move to sent; the typing before it did not emit it.
        QTRY_COMPARE(field->value(), EmailVerification::sent("T1"));
        QCOMPARE(values.size(), 1);
        QCOMPARE(field->sentTo(), QStringLiteral("mei.wong@example.com"));
        const auto sent = m_backend->requests("POST", "v1/auth/email-link");
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent.first().json().value("email").toString(),
                 QStringLiteral("mei.wong@example.com"));
        // The link request is sent without an authorization header.
        QVERIFY(!sent.first().hasHeader("authorization"));
        QCOMPARE(button->title(), QStringLiteral("2 秒后重发"));
        QVERIFY(!button->isEnabled());
        QVERIFY(field->banner()->isVisible());
        QCOMPARE(field->bannerText(), QStringLiteral("验证邮件已发送到 mei.wong@example.com"));
        UiTest::saveShot(UiTest::grab(&window), QStringLiteral("email-sent"));

        // Two countdown steps take the title from "2" through "1" to the plain resend label, which
        // enables the button again.
        clock.advance(RegistrationEmailField::metrics().countdownStep);
        QTRY_COMPARE(button->title(), QStringLiteral("1 秒后重发"));
        clock.advance(RegistrationEmailField::metrics().countdownStep);
        QTRY_COMPARE(button->title(), QStringLiteral("重新发送"));
        QVERIFY(button->isEnabled());
    }

    void anotherAddressStartsOverButCapitalsDoNot()
    {
        // The status endpoint always answers unverified here (-1), so polling never moves the
        // value past sent.
        m_backend->fail("POST", "v1/auth/email-status", FakeReply(200, emailStatus(false)), -1);
        auto *field = new RegistrationEmailField(m_session.get());
        Window window(field);
        window.showActive();
        auto *edit = findVisibleByAccessibleName<UniformTextField>(&window, "邮箱");
        QTest::keyClicks(edit, "mei@example.com");
        QTest::mouseClick(field->sendButton(), Qt::LeftButton);
        QTRY_VERIFY(field->value().isSent());
        // Without resendAfter in the reply, the wait is 60 seconds.
        QCOMPARE(field->resendIn(), 60);

        // An address that differs only in case keeps the sent state; a different domain resets to
        // idle and hides the banner.
        edit->setText(QStringLiteral("MEI@Example.COM"));
        QVERIFY(field->value().isSent());
        edit->setText(QStringLiteral("mei@example.org"));
        QCOMPARE(field->value(), EmailVerification::idle());
        QVERIFY(!field->banner()->isVisible());
        QCOMPARE(field->sendButton()->title(), QStringLiteral("发送验证邮件"));
        // The countdown goes on in the background but does not hold the new address back.
        QVERIFY(field->resendIn() > 0);
        QVERIFY(field->sendButton()->isEnabled());
    }

    void pollingNoticesTheOpenedLink()
    {
        // The first check finds the link unopened, the next one opened.
        m_backend->fail("POST", "v1/auth/email-status", FakeReply(200, emailStatus(false)), 1);
        TestSupport::PinnedClock clock;
        const auto interval = RegistrationEmailField::metrics().pollInterval;
        auto *field = new RegistrationEmailField(m_session.get());
        Window window(field);
        window.showActive();
        findVisibleByAccessibleName<UniformTextField>(&window, "邮箱")->setText("mei@example.com");
        QTest::mouseClick(field->sendButton(), Qt::LeftButton);
        QTRY_VERIFY(field->value().isSent());
        const QString ticket = field->value().ticket;
        // No status check is made at send time; the first waits one full poll interval.
        QCOMPARE(m_backend->requests("POST", "v1/auth/email-status").size(), 0);

        clock.advance(interval);
        QTRY_COMPARE(m_backend->requests("POST", "v1/auth/email-status").size(), 1);
        QVERIFY(field->value().isSent());
        // The next check waits one interval after the answer to this one.
        QTRY_VERIFY(
            (clock.advance(interval), field->value() == EmailVerification::verified(ticket)));
        const auto checks = m_backend->requests("POST", "v1/auth/email-status");
        // Status checks carry the ticket from the link reply and the normalised address.
        QCOMPARE(checks.last().json().value("ticket").toString(), ticket);
        QCOMPARE(checks.last().json().value("email").toString(), QStringLiteral("mei@example.com"));
        QCOMPARE(field->sendButton()->title(), QStringLiteral("已验证"));
        QVERIFY(!field->sendButton()->isEnabled());
        QCOMPARE(field->bannerText(), QStringLiteral("邮箱已验证"));
        UiTest::saveShot(UiTest::grab(&window), QStringLiteral("email-verified"));

        // Verified: no more checks, also not when the application comes back.
        const int count = int(checks.size());
        // After verification neither a manual checkStatus nor two more intervals send a request;
        // waitForPostedWork lets any queued work run before counting.
        field->checkStatus();
        clock.advance(interval);
        clock.advance(interval);
        QVERIFY(TestSupport::waitForPostedWork());
        QCOMPARE(m_backend->requests("POST", "v1/auth/email-status").size(), count);
    }

    void becomingActiveChecksAtOnce()
    {
        // Status always answers unverified, so the only request after clearRequests must come from
        // the activation.
        m_backend->fail("POST", "v1/auth/email-status", FakeReply(200, emailStatus(false)), -1);
        auto *field = new RegistrationEmailField(m_session.get());
        Window window(field);
        window.showActive();
        findVisibleByAccessibleName<UniformTextField>(&window, "邮箱")->setText("mei@example.com");
        QTest::mouseClick(field->sendButton(), Qt::LeftButton);
        QTRY_VERIFY(field->value().isSent());
        m_backend->clearRequests();
        // Emitting the application's state change by hand makes the field check at once, without
        // advancing the clock; the 1000 ms timeout is far below the poll interval.
        emit qGuiApp->applicationStateChanged(Qt::ApplicationActive);
        QTRY_COMPARE_WITH_TIMEOUT(m_backend->requests("POST", "v1/auth/email-status").size(), 1,
                                  1000);
    }

    void failuresShowOnTheErrorLine()
    {
        // Without a count, only the first link request gets 429; the second click falls through to
        // the backend's normal success.
        m_backend->fail("POST", "v1/auth/email-link",
                        FakeReply(429, R"({"message":"发送过于频繁，请稍后再试。"})"));
        auto *field = new RegistrationEmailField(m_session.get());
        Window window(field);
        window.showActive();
        findVisibleByAccessibleName<UniformTextField>(&window, "邮箱")->setText("mei@example.com");
        QTest::mouseClick(field->sendButton(), Qt::LeftButton);
        QTRY_VERIFY(!field->isBusy());
        QVERIFY(!field->errorText().isEmpty());
        // A failed send leaves the field idle with no countdown, so the user can press send
        // straight away.
        QCOMPARE(field->value(), EmailVerification::idle());
        QCOMPARE(field->resendIn(), 0);
        QVERIFY(field->sendButton()->isEnabled());
        QVERIFY(findVisibleByAccessibleName(&window, field->errorText()));

        // A failed check shows too, and a later success clears it.
        QTest::mouseClick(field->sendButton(), Qt::LeftButton);
        QTRY_VERIFY(field->value().isSent());
        // The 500 reply is served to one status check only; the following check gets the default
        // verified reply, which also clears the error text.
        m_backend->fail("POST", "v1/auth/email-status", FakeReply(500, R"({"message":"忙"})"));
        field->checkStatus();
        QTRY_VERIFY(!field->errorText().isEmpty());
        field->checkStatus();
        QTRY_VERIFY(field->value().isVerified());
        QVERIFY(field->errorText().isEmpty());
    }

    // ---- Payee fields ----

    void payeeFieldsCleanWhatIsTyped()
    {
        auto *fields = new RegistrationPayeeFields(blankProfile());
        Window window(fields, QSize(520, 560));
        window.showActive();
        QSignalSpy edits(fields, &RegistrationPayeeFields::profileEdited);
        // "mARY ann" becomes "Mary Ann": each word gets an upper-case first letter and lower-case
        // rest.
        QTest::keyClicks(findVisibleByAccessibleName<UniformTextField>(&window, "名（英文）"),
                         "mARY ann");
        // Pasting "陈chan" keeps only the Latin letters, giving "Chan".
        paste(findVisibleByAccessibleName<UniformTextField>(&window, "姓（英文）"), "陈chan");
        auto *phone = findVisibleByAccessibleName<QLineEdit>(&window, "FPS 手机号码");
        QVERIFY(phone);
        // The phone field drops the "+852" country code and the spaces, giving "91234567"; the
        // prefix is shown separately.
        paste(phone, "+852 9123 4567");
        // The FPS name is upper-cased as typed, giving "CHAN MARY".
        QTest::keyClicks(findVisibleByAccessibleName<UniformTextField>(&window, "FPS 收款姓名"),
                         "chan mary");
        const PayeeProfile profile = fields->profile();
        QCOMPARE(profile.firstName, QStringLiteral("Mary Ann"));
        QCOMPARE(profile.lastName, QStringLiteral("Chan"));
        QCOMPARE(profile.phone, QStringLiteral("91234567"));
        QCOMPARE(profile.fpsName, QStringLiteral("CHAN MARY"));
        QVERIFY(!edits.isEmpty());
        // profileEdited carries the whole profile, and its latest value equals what profile()
        // returns.
        QCOMPARE(edits.last().first().value<PayeeProfile>(), profile);
    }

    void payeeNumberKindStartsFromTheProfile_data()
    {
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("kind");
        // The kind starts from the stored number's length: six digits mean staff, ten digits or an
        // empty number mean student.
        QTest::newRow("six digits") << "123456" << MemberNumberField::staffKind;
        QTest::newRow("ten digits") << "3035123456" << MemberNumberField::studentKind;
        QTest::newRow("empty") << "" << MemberNumberField::studentKind;
    }

    void payeeNumberKindStartsFromTheProfile()
    {
        QFETCH(QString, number);
        QFETCH(QString, kind);
        PayeeProfile profile = blankProfile();
        profile.studentNumber = number;
        RegistrationPayeeFields fields(profile);
        QCOMPARE(fields.numberField()->kind(), kind);
    }

    void payeeMessagesShowOnlyTheirOwnKeys()
    {
        auto *fields = new RegistrationPayeeFields(blankProfile());
        Window window(fields, QSize(520, 620));
        window.showActive();
        // Username and email are keys this widget shows no message for, so neither text appears
        // and the phone stays unmarked.
        fields->setErrors({{PayeeProfileField::username, "请填写用户名。"},
                           {PayeeProfileField::email, "请填写邮箱。"}});
        QVERIFY(!fields->phoneInput()->showsError());
        QVERIFY(!findVisibleByAccessibleName(&window, "请填写用户名。"));
        QVERIFY(!findVisibleByAccessibleName(&window, "请填写邮箱。"));

        fields->setErrors({{PayeeProfileField::phone, "请填写 FPS 手机号码。"},
                           {PayeeProfileField::firstName, "请填写英文名。"}});
        // The "+852" prefix sits inside the red surface with the number.
        QVERIFY(fields->phoneInput()->showsError());
        // The prefix label is a child of the phone input, so the error surface covers prefix and
        // number together.
        QCOMPARE(fields->phoneInput()->prefixLabel()->parentWidget(), fields->phoneInput());
        QVERIFY(findVisibleByAccessibleName(&window, "请填写 FPS 手机号码。"));
        QVERIFY(findVisibleByAccessibleName(&window, "请填写英文名。"));
        UiTest::saveShot(UiTest::grab(&window), QStringLiteral("payee-fields-errors"));
    }

    // ---- Restore sheet ----

    void restoreSheetKeysAndTexts()
    {
        UiTest::Stage host;
        host.resize(700, 500);
        host.showActive();
        DeletionPending pending;
        // The deadline is 36 hours ahead and the request six days back, both from Clock::now, so
        // the one-and-a-half days left show as 2.
        pending.deletionDue = Clock::now().secondsSince1970() + 36 * 3600;
        pending.requestedAt = Clock::now().secondsSince1970() - 6 * 86400;
        pending.ticket = QStringLiteral("T");
        auto *sheet = new RestoreAccountSheet(pending, QStringLiteral("mei.wong"), &host);
        QSignalSpy keeps(sheet, &RestoreAccountSheet::keepRequested);
        QSignalSpy restores(sheet, &RestoreAccountSheet::restoreRequested);
        sheet->open();
        QVERIFY(QTest::qWaitForWindowExposed(sheet));
        QVERIFY(sheet->sentenceText().contains(QStringLiteral("（还剩 2 天）")));
        // The accessible text is built from the username and requestedAt formatted as a date and
        // time; requestedAt is optional and is set just above before being dereferenced.
        QVERIFY(findVisibleByAccessibleName(
            sheet, "@mei.wong 于 " +
                       formatDateTime(Date::fromSecondsSince1970(*pending.requestedAt)) +
                       " 申请注销"));
        UiTest::saveShot(UiTest::grab(sheet), QStringLiteral("restore-sheet"));

        // Keys go where the window system sends them: to the focused control,
        // the undo as the sheet opens.
        QApplication::setActiveWindow(sheet);
        QTRY_VERIFY(sheet->isActiveWindow());
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(sheet->restoreButton()));
        // Return on the focused restore button emits restoreRequested once; Escape emits
        // keepRequested instead of closing.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(restores.size(), 1);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QCOMPARE(keeps.size(), 1);
        // The sheet never closes itself: its host closes it.
        QVERIFY(sheet->isVisible());
        // Mouse clicks raise the same two signals, so each count reaches 2.
        QTest::mouseClick(sheet->keepButton(), Qt::LeftButton);
        QCOMPARE(keeps.size(), 2);
        QTest::mouseClick(sheet->restoreButton(), Qt::LeftButton);
        QCOMPARE(restores.size(), 2);
        // The test closes the sheet itself, since the sheet only reports the choice.
        sheet->accept();
    }
};

QTEST_MAIN(TestSignInControls)
#include "tst_SignInControls.moc"
