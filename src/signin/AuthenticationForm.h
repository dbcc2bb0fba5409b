#pragma once

#include "model/ClaimValidation.h"
#include "model/PayeeProfile.h"
#include "session/RegistrationRequest.h"

#include <QByteArray>
#include <QMap>
#include <QString>

#include <optional>

// The rules of the sign-in and registration form, apart from its widgets:
// what typing does to each text, which message each field carries, and what
// a submission does.

// The keys of the form's own messages, in the order they are checked.
enum class AuthField { username, teamName, inviteCode, password, confirmation, captcha };

// The proof of the e-mail address: nothing mailed yet (or the address changed
// since), a link mailed, or the link opened. `ticket` names the mailing.
struct EmailVerification {
    enum class State { idle, sent, verified };

    State state = State::idle;
    QString ticket;

    [[nodiscard]] static EmailVerification idle() { return {}; }
    [[nodiscard]] static EmailVerification sent(QString ticket)
    {
        return {State::sent, std::move(ticket)};
    }
    [[nodiscard]] static EmailVerification verified(QString ticket)
    {
        return {State::verified, std::move(ticket)};
    }

    [[nodiscard]] bool isIdle() const { return state == State::idle; }
    [[nodiscard]] bool isSent() const { return state == State::sent; }
    [[nodiscard]] bool isVerified() const { return state == State::verified; }

    // Same case, and for sent and verified the same ticket.
    friend bool operator==(const EmailVerification &a, const EmailVerification &b)
    {
        return a.state == b.state && (a.state == State::idle || a.ticket == b.ticket);
    }
};

// What the form's rules read.
struct AuthenticationForm {
    bool registering = false;
    QString username;
    QString password;
    QString confirmation;
    QString inviteCode;
    bool isTeamLeader = false;
    QString teamName;
    QString captchaAnswer;
    // The availability check's answer; nothing while unasked, asking or failed.
    std::optional<bool> usernameAvailable;
    PayeeProfile profile;
};

namespace AuthenticationText {
inline const QString usernameTaken = QStringLiteral("此用户名已被使用。");
inline const QString usernameMissing = QStringLiteral("请填写用户名。");
inline const QString usernameMalformed =
    QStringLiteral("用户名须为 3–30 个字符，只用英文字母、数字、句点和下划线。");
inline const QString passwordMissing = QStringLiteral("请填写密码。");
inline const QString passwordShort = QStringLiteral("密码至少 8 个字符。");
inline const QString teamNameMissing = QStringLiteral("请填写团队名称。");
inline const QString inviteCodeMissing = QStringLiteral("请填写团队邀请码。");
inline const QString confirmationMissing = QStringLiteral("请再次输入密码。");
inline const QString confirmationMismatch = QStringLiteral("两次输入的密码不一致。");
inline const QString captchaMissing = QStringLiteral("请填写 6 位图片验证码。");
// The submission's own wording, without spaces round the digit.
inline const QString captchaNotLoaded = QStringLiteral("请填写6位图片验证码。");
inline const QString emailNotOpened = QStringLiteral("请先打开验证邮件里的链接，完成邮箱验证。");
inline const QString emailNotSent = QStringLiteral("请先发送验证邮件并完成邮箱验证。");
inline const QString forgetFailed = QStringLiteral("无法移除已记住的密码，请重试。");
// "还有 <n> 项需要填写或修改，已用红色标出。"
[[nodiscard]] QString problemSummary(int count);
// The account exists but its workspace could not be read: the user signs in.
[[nodiscard]] QString accountCreatedSignIn(const QString &reason);
} // namespace AuthenticationText

// Typed into the username field: CJK characters dropped, trimmed, lower-cased.
[[nodiscard]] QString normalizedUsernameInput(const QString &text);
// Typed into the invitation-code field: CJK characters dropped, upper-cased;
// not trimmed.
[[nodiscard]] QString normalizedInviteCode(const QString &text);

// One message per faulty field of the form's own rules.
[[nodiscard]] QMap<AuthField, QString> authenticationFieldErrors(const AuthenticationForm &form);
// In registration, the profile's messages with the trimmed, lower-cased
// username written in, e-mail required, the username entry left out (the
// form's own rule covers it). Empty in login mode.
[[nodiscard]] QMap<PayeeProfileField, QString> payeeFieldErrors(const AuthenticationForm &form);

// What a press of the submit button leads to.
struct SubmissionDecision {
    enum class Action { refuse, login, registration };
    Action action = Action::refuse;
    // The text for the error label; empty when a request starts.
    QString message;
};

// The gate of a submission, given whether a captcha challenge is loaded and
// the e-mail proof. The field messages themselves show through the form.
[[nodiscard]] SubmissionDecision submissionDecision(const AuthenticationForm &form,
                                                    bool captchaLoaded,
                                                    const EmailVerification &email);
