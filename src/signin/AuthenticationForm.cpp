/*
 * Turns the form's state into field messages and a submission decision, with no widgets involved.
 * authenticationFieldErrors applies the form's own rules, and payeeFieldErrors adds the profile's
 * rules in registration only. submissionDecision counts both kinds of message, then checks the
 * captcha and the e-mail proof, to choose between refusing, logging in and registering. The two
 * normalizers are the input filters of the username and invitation-code fields.
 */
#include "signin/AuthenticationForm.h"

#include "model/Formatters.h"
#include "model/Json.h"
#include "ui/ProfileFields.h"

#include <QJsonObject>
#include <QLocale>

namespace {
QString trimmedLower(const QString &text)
{
    return text.trimmed().toLower();
}
} // namespace

// The count is written as a plain decimal; submissionDecision uses this only for two or more
// problems.
QString AuthenticationText::problemSummary(int count)
{
    return QStringLiteral("还有 ") + QString::number(count) +
           QStringLiteral(" 项需要填写或修改，已用红色标出。");
}

QString AuthenticationText::accountCreatedSignIn(const QString &reason)
{
    return QStringLiteral("账号已创建，但暂时无法读取云端数据：") + reason +
           QStringLiteral(" 请直接登录。");
}

QString normalizedUsernameInput(const QString &text)
{
    // CJK characters go before the trim, so spaces left at either end once they are gone are
    // trimmed too.
    return trimmedLower(removingCJKCharacters(text));
}

QString normalizedInviteCode(const QString &text)
{
    // The C locale upper-cases the same way whatever the user's locale is.
    return QLocale::c().toUpper(removingCJKCharacters(text));
}

QMap<AuthField, QString> authenticationFieldErrors(const AuthenticationForm &form)
{
    QMap<AuthField, QString> errors;
    if (isValidUsername(form.username)) {
        // A valid name fails only in registration and only on an explicit false answer; an unasked
        // or failed check passes.
        if (form.registering && form.usernameAvailable == false)
            errors.insert(AuthField::username, AuthenticationText::usernameTaken);
    } else {
        errors.insert(AuthField::username, form.username.isEmpty()
                                               ? AuthenticationText::usernameMissing
                                               : AuthenticationText::usernameMalformed);
    }

    if (form.password.isEmpty())
        errors.insert(AuthField::password, AuthenticationText::passwordMissing);
    else if (form.registering && characterCount(form.password) < 8)
        errors.insert(AuthField::password, AuthenticationText::passwordShort);

    if (form.registering) {
        // Exactly one of team name and invitation code is required, chosen by the leader box.
        if (form.isTeamLeader) {
            if (form.teamName.trimmed().isEmpty())
                errors.insert(AuthField::teamName, AuthenticationText::teamNameMissing);
        } else if (form.inviteCode.trimmed().isEmpty()) {
            errors.insert(AuthField::inviteCode, AuthenticationText::inviteCodeMissing);
        }
        // With both passwords empty only the password message appears, since the confirmation then
        // equals the password.
        if (form.confirmation != form.password)
            errors.insert(AuthField::confirmation, form.confirmation.isEmpty()
                                                       ? AuthenticationText::confirmationMissing
                                                       : AuthenticationText::confirmationMismatch);
    }

    // Both modes need exactly six characters; five or seven give the same message.
    if (characterCount(form.captchaAnswer) != 6)
        errors.insert(AuthField::captcha, AuthenticationText::captchaMissing);
    return errors;
}

QMap<PayeeProfileField, QString> payeeFieldErrors(const AuthenticationForm &form)
{
    if (!form.registering)
        return {};
    PayeeProfile profile = form.profile;
    profile.username = trimmedLower(form.username);
    // The username message is removed because the form's own rule already covers that field.
    QMap<PayeeProfileField, QString> errors = validationErrors(profile, false, true);
    errors.remove(PayeeProfileField::username);
    return errors;
}

SubmissionDecision submissionDecision(const AuthenticationForm &form, bool captchaLoaded,
                                      const EmailVerification &email)
{
    using Action = SubmissionDecision::Action;
    const QMap<AuthField, QString> own = authenticationFieldErrors(form);
    const QMap<PayeeProfileField, QString> payee = payeeFieldErrors(form);
    // Example: a missing username plus one profile problem gives 2, so the summary; a single
    // problem shows its own message, from the form's map when that holds it.
    const int count = int(own.size() + payee.size());
    if (count == 1)
        return {Action::refuse, own.isEmpty() ? payee.first() : own.first()};
    if (count > 1)
        return {Action::refuse, AuthenticationText::problemSummary(count)};
    // A missing challenge is reported only once every field is in order.
    if (!captchaLoaded)
        return {Action::refuse, AuthenticationText::captchaNotLoaded};
    if (!form.registering)
        return {Action::login, {}};
    // The e-mail proof is the last gate, in registration only; an idle proof falls through to
    // emailNotSent.
    switch (email.state) {
    case EmailVerification::State::verified:
        return {Action::registration, {}};
    case EmailVerification::State::sent:
        return {Action::refuse, AuthenticationText::emailNotOpened};
    case EmailVerification::State::idle:
        break;
    }
    return {Action::refuse, AuthenticationText::emailNotSent};
}
