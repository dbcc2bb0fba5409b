/*
 * Tests the sign-in rules as plain functions, with no window shown. It covers the text filters
 * applied while typing, the per-field error maps, the submit decision that combines those errors
 * with the captcha and e-mail proof, the JSON a RegistrationRequest produces, captcha picture
 * decoding, the restore sheet's day counts and sentences, and the e-mail button's title and
 * enabled state. Each data-driven slot has a _data twin that adds columns and rows, and QFETCH
 * reads them back by name. Fixtures come from the builders in the anonymous namespace, and most
 * rows start from validRegistration and change one thing, so each expected error map names only
 * that change.
 */
#include "model/Formatters.h"
#include "signin/AuthenticationForm.h"
#include "signin/CaptchaField.h"
#include "signin/RegistrationEmailVerification.h"
#include "signin/RegistrationPayeeFields.h"
#include "signin/RestoreAccountSheet.h"

#include <QBuffer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

// QTest columns can only carry types known to the meta-type system, so the form and the e-mail
// state are declared here.
Q_DECLARE_METATYPE(AuthenticationForm)
Q_DECLARE_METATYPE(EmailVerification)
using AuthErrors = QMap<AuthField, QString>;
Q_DECLARE_METATYPE(AuthErrors)

namespace {
// Only these five text fields are cleared; fpsName and email keep whatever PayeeProfile starts
// with. With username left out, payeeErrorsLeaveTheUsernameToTheForm expects exactly six errors.
PayeeProfile emptyProfile()
{
    PayeeProfile profile;
    profile.firstName.clear();
    profile.lastName.clear();
    profile.studentNumber.clear();
    profile.phone.clear();
    profile.username.clear();
    return profile;
}

// Built on emptyProfile, so username stays cleared; registrationBody sets it by hand.
PayeeProfile completeProfile()
{
    PayeeProfile profile = emptyProfile();
    profile.firstName = QStringLiteral("Mei");
    profile.lastName = QStringLiteral("Wong");
    profile.studentNumber = QStringLiteral("3035123456");
    profile.phone = QStringLiteral("91234567");
    profile.fpsName = QStringLiteral("WONG MEI");
    profile.email = QStringLiteral("mei@example.com");
    return profile;
}

// A registration that passes every rule.
AuthenticationForm validRegistration()
{
    // registering is set, so the registration-only rules (confirmation, invite code, payee
    // profile, e-mail proof) apply to every row derived from this form.
    AuthenticationForm form;
    form.registering = true;
    form.username = QStringLiteral("mei.wong");
    form.password = QStringLiteral("s3cret-pass");
    // The confirmation copies the password, so a row can break the match by changing either side
    // alone.
    form.confirmation = form.password;
    // isTeamLeader is not set, so this form is a team member and must carry an invite code rather
    // than a team name.
    form.inviteCode = QStringLiteral("Q4TW-8N3D");
    form.captchaAnswer = QStringLiteral("7K3Q9X");
    form.profile = completeProfile();
    return form;
}

// Produces a real, decodable 4×2 PNG in base64; the captchaPicture rows are built by damaging or
// wrapping this string.
QString pngBase64()
{
    QImage image(4, 2, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return QString::fromLatin1(bytes.toBase64());
}

// 2030-01-01 00:00 UTC.
constexpr double due = 1893456000;
} // namespace

// Each private slot is one test; a slot ending in _data supplies the rows for the slot of the same
// name.
class TestAuthenticationRules : public QObject {
    Q_OBJECT

private slots:
    // Each row gives a filter kind, the raw text typed or pasted, and the text the field must
    // keep.
    void typedTexts_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("kept");
        QTest::newRow("username blanks and capitals") << "username"
                                                      << " Team.Lead_01 "
                                                      << "team.lead_01";
        QTest::newRow("username loses CJK") << "username"
                                            << "陈mei。wong"
                                            << "meiwong";
        // Invite codes are only upper-cased and stripped of CJK; the "keeps blanks" row shows that
        // surrounding spaces survive.
        QTest::newRow("invite code upper-cased") << "invite"
                                                 << "qx12-ab"
                                                 << "QX12-AB";
        QTest::newRow("invite code loses CJK") << "invite"
                                               << "邀请qx12"
                                               << "QX12";
        QTest::newRow("invite code keeps blanks") << "invite"
                                                  << " ab "
                                                  << " AB ";
        QTest::newRow("name recased") << "name"
                                      << "mARY ann"
                                      << "Mary Ann";
        // Names keep only Latin letters and are recased word by word, so an all-Chinese name
        // leaves nothing.
        QTest::newRow("Chinese name") << "name"
                                      << "陈大文"
                                      << "";
        QTest::newRow("mixed name") << "name"
                                    << "陈tai MAN"
                                    << "Tai Man";
        QTest::newRow("phone punctuation") << "phone"
                                           << "9123-45 67"
                                           << "91234567";
        QTest::newRow("ninth digit dropped") << "phone"
                                             << "912345678"
                                             << "91234567";
        // The +852 prefix is dropped before the eight-digit limit applies: "+852 9123 4567"
        // becomes 85291234567, then 91234567.
        QTest::newRow("pasted with country code") << "phone"
                                                  << "+852 9123 4567"
                                                  << "91234567";
        QTest::newRow("country code without plus") << "phone"
                                                   << "85291234567"
                                                   << "91234567";
        // An eight-digit number that merely starts with 852 is left alone, so the prefix is
        // stripped only when there are more than eight digits.
        QTest::newRow("eight digits starting 852") << "phone"
                                                   << "85212345"
                                                   << "85212345";
        // Blanks and hyphens are removed first, then the answer is cut to six characters:
        // "ab12CD34" becomes "ab12CD".
        QTest::newRow("captcha blank and hyphen") << "captcha"
                                                  << "ab 12-CD34"
                                                  << "ab12CD";
        QTest::newRow("captcha keeps case") << "captcha"
                                            << "aBc123"
                                            << "aBc123";
        // Full-width letters and digits are refused even though they look like ASCII.
        QTest::newRow("captcha full-width") << "captcha"
                                            << "ＡＢＣ１２３"
                                            << "";
        QTest::newRow("captcha Chinese then digit") << "captcha"
                                                    << "验证7"
                                                    << "7";
        // Both the e and its combining accent are dropped, leaving only x.
        QTest::newRow("captcha combining mark") << "captcha"
                                                << "e\u0301x"
                                                << "x";
        QTest::newRow("captcha line break") << "captcha"
                                            << "a\r\nb"
                                            << "ab";
        QTest::newRow("captcha seventh dropped") << "captcha"
                                                 << "abcdef7"
                                                 << "abcdef";
        // Every kind of white space is removed, including U+3000 ideographic space, U+2003 em
        // space, tab and newline, even inside the address.
        QTest::newRow("e-mail white space") << "email"
                                            << "\u3000 mei @exa\tmple.com\n\u2003"
                                            << "mei@example.com";
    }

    // Any kind not matched above falls through to the e-mail stripper, so "email" is handled by
    // the else branch.
    void typedTexts()
    {
        QFETCH(QString, kind);
        QFETCH(QString, typed);
        QFETCH(QString, kept);
        QString result;
        if (kind == "username")
            result = normalizedUsernameInput(typed);
        else if (kind == "invite")
            result = normalizedInviteCode(typed);
        else if (kind == "name")
            result = RegistrationPayeeFields::normalizeEnglishName(typed);
        else if (kind == "phone")
            result = RegistrationPayeeFields::filterPhone(typed);
        else if (kind == "captcha")
            result = CaptchaField::filterAnswer(typed);
        else
            result = RegistrationEmailField::stripWhitespace(typed);
        QCOMPARE(result, kept);
    }

    // An expected map names only the fields in error, and an empty map means the form passes.
    void fieldErrors_data()
    {
        QTest::addColumn<AuthenticationForm>("form");
        QTest::addColumn<AuthErrors>("expected");

        // A default form is a login, so only username, password and captcha are checked.
        AuthenticationForm empty;
        QTest::newRow("empty login") << empty
                                     << AuthErrors{{AuthField::username, "请填写用户名。"},
                                                   {AuthField::password, "请填写密码。"},
                                                   {AuthField::captcha, "请填写 6 位图片验证码。"}};

        // A two-letter name breaks the 3–30 rule, any password is accepted at login, and a
        // five-character answer fails. usernameAvailable = false is ignored because the taken-name
        // message belongs to registration.
        AuthenticationForm login;
        login.username = "ab";
        login.password = "x";
        login.captchaAnswer = "abc12";
        login.usernameAvailable = false;
        QTest::newRow("login: short name, any password, five-letter answer")
            << login
            << AuthErrors{{AuthField::username,
                           "用户名须为 3–30 个字符，只用英文字母、数字、句点和下划线。"},
                          {AuthField::captcha, "请填写 6 位图片验证码。"}};

        QTest::newRow("valid registration") << validRegistration() << AuthErrors{};

        AuthenticationForm taken = validRegistration();
        taken.usernameAvailable = false;
        QTest::newRow("taken name")
            << taken << AuthErrors{{AuthField::username, "此用户名已被使用。"}};

        // An unknown availability, such as from a failed check, blocks nothing.
        AuthenticationForm unknown = validRegistration();
        unknown.usernameAvailable = std::nullopt;
        QTest::newRow("availability unknown") << unknown << AuthErrors{};

        // The confirmation still matches, so the short password is the only error.
        AuthenticationForm shortPassword = validRegistration();
        shortPassword.password = "1234567";
        shortPassword.confirmation = "1234567";
        QTest::newRow("seven characters")
            << shortPassword << AuthErrors{{AuthField::password, "密码至少 8 个字符。"}};

        AuthenticationForm mismatch = validRegistration();
        mismatch.confirmation = "something else";
        QTest::newRow("mismatch") << mismatch
                                  << AuthErrors{
                                         {AuthField::confirmation, "两次输入的密码不一致。"}};

        // An empty confirmation gets its own message rather than the mismatch one.
        AuthenticationForm noConfirmation = validRegistration();
        noConfirmation.confirmation.clear();
        QTest::newRow("no confirmation")
            << noConfirmation << AuthErrors{{AuthField::confirmation, "请再次输入密码。"}};

        // A team name of only blanks and a newline counts as missing.
        AuthenticationForm leader = validRegistration();
        leader.isTeamLeader = true;
        leader.teamName = "  \n";
        QTest::newRow("leader without team name")
            << leader << AuthErrors{{AuthField::teamName, "请填写团队名称。"}};

        // A single space counts as no invite code.
        AuthenticationForm member = validRegistration();
        member.inviteCode = " ";
        QTest::newRow("member without code")
            << member << AuthErrors{{AuthField::inviteCode, "请填写团队邀请码。"}};
    }

    void fieldErrors()
    {
        QFETCH(AuthenticationForm, form);
        QFETCH(AuthErrors, expected);
        QCOMPARE(authenticationFieldErrors(form), expected);
    }

    // The payee rules leave the username to authenticationFieldErrors, and they apply only while
    // registering: switching to login empties the map.
    void payeeErrorsLeaveTheUsernameToTheForm()
    {
        AuthenticationForm form = validRegistration();
        form.username = "x";
        form.profile = emptyProfile();
        const auto errors = payeeFieldErrors(form);
        QVERIFY(!errors.contains(PayeeProfileField::username));
        QCOMPARE(errors.value(PayeeProfileField::email), QStringLiteral("请填写邮箱。"));
        QCOMPARE(errors.size(), 6);
        form.registering = false;
        QVERIFY(payeeFieldErrors(form).isEmpty());
    }

    // The action is stored as int so the column needs no meta-type for the enum; submission casts
    // it back the same way.
    void submission_data()
    {
        QTest::addColumn<AuthenticationForm>("form");
        QTest::addColumn<bool>("captchaLoaded");
        QTest::addColumn<EmailVerification>("email");
        QTest::addColumn<int>("action");
        QTest::addColumn<QString>("message");
        using Action = SubmissionDecision::Action;

        // With more than one problem the message gives a count instead of any single field's text.
        QTest::newRow("empty login counts three")
            << AuthenticationForm{} << true << EmailVerification::idle() << int(Action::refuse)
            << "还有 3 项需要填写或修改，已用红色标出。";

        // A single payee problem shows its own message in place of the count.
        AuthenticationForm onePayee = validRegistration();
        onePayee.profile.fpsName.clear();
        QTest::newRow("one payee problem shows its message")
            << onePayee << true << EmailVerification::verified("t") << int(Action::refuse)
            << "请填写 FPS 收款姓名。";

        // Form errors and payee errors are summed into one count.
        AuthenticationForm mixed = validRegistration();
        mixed.profile.fpsName.clear();
        mixed.password.clear();
        QTest::newRow("form and payee problems add up")
            << mixed << true << EmailVerification::verified("t") << int(Action::refuse)
            << "还有 3 项需要填写或修改，已用红色标出。";

        // Every field of this login passes, so the refusal in the first row comes only from
        // captchaLoaded being false.
        AuthenticationForm login;
        login.username = "mei";
        login.password = "x";
        login.captchaAnswer = "abcdef";
        QTest::newRow("no picture loaded") << login << false << EmailVerification::idle()
                                           << int(Action::refuse) << "请填写6位图片验证码。";
        QTest::newRow("login starts")
            << login << true << EmailVerification::idle() << int(Action::login) << "";

        // Only a verified address lets a registration proceed: idle and sent each refuse with a
        // message of their own.
        QTest::newRow("mail not sent") << validRegistration() << true << EmailVerification::idle()
                                       << int(Action::refuse) << "请先发送验证邮件并完成邮箱验证。";
        QTest::newRow("link not opened")
            << validRegistration() << true << EmailVerification::sent("t") << int(Action::refuse)
            << "请先打开验证邮件里的链接，完成邮箱验证。";
        QTest::newRow("registration starts")
            << validRegistration() << true << EmailVerification::verified("t")
            << int(Action::registration) << "";
    }

    void submission()
    {
        QFETCH(AuthenticationForm, form);
        QFETCH(bool, captchaLoaded);
        QFETCH(EmailVerification, email);
        QFETCH(int, action);
        QFETCH(QString, message);
        const SubmissionDecision decision = submissionDecision(form, captchaLoaded, email);
        QCOMPARE(int(decision.action), action);
        QCOMPARE(decision.message, message);
    }

    // The request carries untrimmed and padded values to show which fields toJson trims (only the
    // invite code) and which it sends as typed (password, team name).
    void registrationBody()
    {
        RegistrationRequest request;
        request.profile = completeProfile();
        request.profile.username = "mei.wong";
        request.profile.avatarData = QByteArray("jpeg");
        request.profile.avatarStorageKey = QStringLiteral("avatars/old");
        request.password = " pass word ";
        request.inviteCode = " Q4TW-8N3D\n";
        request.teamName = " Lab ";
        request.captchaID = "c1";
        request.captchaAnswer = "aBc123";
        request.emailNotifications = false;
        request.emailTicket = "ticket-1";
        const QByteArray json = request.toJson();
        // The body must be compact JSON on one line.
        QVERIFY(!json.contains('\n'));
        const QJsonObject body = QJsonDocument::fromJson(json).object();
        QStringList keys = body.keys();
        keys.sort();
        QCOMPARE(keys, QStringList({"captcha", "emailNotifications", "emailTicket", "inviteCode",
                                    "isTeamLeader", "password", "profile", "teamName"}));
        QCOMPARE(body.value("password").toString(), QStringLiteral(" pass word "));
        QCOMPARE(body.value("inviteCode").toString(), QStringLiteral("Q4TW-8N3D"));
        QCOMPARE(body.value("teamName").toString(), QStringLiteral(" Lab "));
        // The default of true means this check fails if the key is absent, so the key must be
        // present and false.
        QCOMPARE(body.value("isTeamLeader").toBool(true), false);
        QCOMPARE(body.value("emailNotifications").toBool(true), false);
        QCOMPARE(body.value("emailTicket").toString(), QStringLiteral("ticket-1"));
        QCOMPARE(body.value("captcha").toObject(),
                 QJsonObject({{"id", "c1"}, {"answer", "aBc123"}}));
        const QJsonObject profile = body.value("profile").toObject();
        // Avatar bytes and the storage key are never part of the registration profile.
        QVERIFY(!profile.contains("avatarData"));
        QVERIFY(!profile.contains("avatarStorageKey"));
        QCOMPARE(profile.value("username").toString(), QStringLiteral("mei.wong"));
        // The account ID is sent as an upper-case UUID without braces.
        QCOMPARE(profile.value("accountID").toString(),
                 request.profile.accountID.toString(QUuid::WithoutBraces).toUpper());
    }

    // Only plain base64 decodes. A newline inside the string, a data URL prefix, bytes that are
    // not an image, and an empty string all give no picture.
    void captchaPicture_data()
    {
        QTest::addColumn<QString>("base64");
        QTest::addColumn<bool>("decodes");
        const QString png = pngBase64();
        QTest::newRow("PNG") << png << true;
        QTest::newRow("line break inside") << png.left(8) + "\n" + png.mid(8) << false;
        QTest::newRow("data URL") << "data:image/png;base64," + png << false;
        QTest::newRow("not a picture")
            << QString::fromLatin1(QByteArray("hello").toBase64()) << false;
        QTest::newRow("empty") << QString() << false;
    }

    void captchaPicture()
    {
        QFETCH(QString, base64);
        QFETCH(bool, decodes);
        QCOMPARE(CaptchaField::decodePicture(base64).has_value(), decodes);
    }

    // The days are seconds divided by 86400 and rounded up, never below zero: 86401 gives 2,
    // 129600 (36 hours) gives 2, and 0 or negative gives 0.
    void daysLeft_data()
    {
        QTest::addColumn<double>("secondsLeft");
        QTest::addColumn<int>("days");
        QTest::newRow("one second") << 1.0 << 1;
        QTest::newRow("exactly a day") << 86400.0 << 1;
        QTest::newRow("a day and a second") << 86401.0 << 2;
        QTest::newRow("36 hours") << 129600.0 << 2;
        QTest::newRow("due now") << 0.0 << 0;
        QTest::newRow("past") << -5000.0 << 0;
    }

    void daysLeft()
    {
        QFETCH(double, secondsLeft);
        QFETCH(int, days);
        // now is placed secondsLeft before the fixed due time, so each row tests only the
        // difference.
        const Date now = Date::fromSecondsSince1970(due - secondsLeft);
        QCOMPARE(RestoreAccountSheet::daysLeft(due, now), days);
    }

    void restoreTexts()
    {
        // 36 hours before due gives "还剩 2 天"; at due + 1 the days clause disappears from the
        // sentence.
        const Date now = Date::fromSecondsSince1970(due - 129600);
        const QString time = formatDateTime(Date::fromSecondsSince1970(due));
        QCOMPARE(RestoreAccountSheet::deletionSentence(due, now),
                 "将于 " + time + " 后永久删除（还剩 2 天），删除后无法恢复。");
        QCOMPARE(RestoreAccountSheet::deletionSentence(due, Date::fromSecondsSince1970(due + 1)),
                 "将于 " + time + " 后永久删除，删除后无法恢复。");
        // Without a request time the line is just the handle with @.
        QCOMPARE(RestoreAccountSheet::requestLine("mei", std::nullopt), QStringLiteral("@mei"));
        QCOMPARE(RestoreAccountSheet::requestLine("mei", due - 86400),
                 "@mei 于 " + formatDateTime(Date::fromSecondsSince1970(due - 86400)) +
                     " 申请注销");
    }

    // While idle a countdown is ignored, and the button is enabled only for a well-formed address;
    // 250 letters plus "@example.com" (262 characters) is refused as too long.
    void emailButton_data()
    {
        QTest::addColumn<EmailVerification>("value");
        QTest::addColumn<bool>("busy");
        QTest::addColumn<qint64>("resendIn");
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("enabled");
        const QString address = "mei@example.com";
        QTest::newRow("idle") << EmailVerification::idle() << false << qint64(0) << address
                              << "发送验证邮件" << true;
        QTest::newRow("idle while counting") << EmailVerification::idle() << false << qint64(30)
                                             << address << "发送验证邮件" << true;
        QTest::newRow("idle, malformed")
            << EmailVerification::idle() << false << qint64(0) << "mei@"
            << "发送验证邮件" << false;
        QTest::newRow("too long") << EmailVerification::idle() << false << qint64(0)
                                  << QString(250, QChar('a')) + "@example.com"
                                  << "发送验证邮件" << false;
        // Once sent, busy shows the sending title, a positive countdown shows its seconds, and
        // zero or below allows a resend. A verified address disables the button whatever else
        // holds.
        QTest::newRow("sending") << EmailVerification::sent("t") << true << qint64(0) << address
                                 << "正在发送…" << false;
        QTest::newRow("counting") << EmailVerification::sent("t") << false << qint64(42) << address
                                  << "42 秒后重发" << false;
        QTest::newRow("resend") << EmailVerification::sent("t") << false << qint64(0) << address
                                << "重新发送" << true;
        QTest::newRow("resend below zero")
            << EmailVerification::sent("t") << false << qint64(-3) << address << "重新发送" << true;
        QTest::newRow("verified") << EmailVerification::verified("t") << true << qint64(5)
                                  << address << "已验证" << false;
    }

    void emailButton()
    {
        QFETCH(EmailVerification, value);
        QFETCH(bool, busy);
        QFETCH(qint64, resendIn);
        QFETCH(QString, email);
        QFETCH(QString, title);
        QFETCH(bool, enabled);
        QCOMPARE(RegistrationEmailField::buttonTitle(value, busy, resendIn), title);
        QCOMPARE(RegistrationEmailField::isButtonEnabled(value, busy, email, resendIn), enabled);
    }

    // Equality compares both the state and its token, and a default-constructed value equals idle.
    void emailVerificationEquality()
    {
        QCOMPARE(EmailVerification::sent("a"), EmailVerification::sent("a"));
        QVERIFY(!(EmailVerification::sent("a") == EmailVerification::sent("b")));
        QVERIFY(!(EmailVerification::sent("a") == EmailVerification::verified("a")));
        QCOMPARE(EmailVerification::idle(), EmailVerification{});
    }
};

// The moc include is required because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestAuthenticationRules)
#include "tst_AuthenticationRules.moc"
