/*
 * Builds the registration body as compact JSON: a profile without either avatar field, the
 * password and team name as given, the invitation code trimmed, the captcha nested as an object
 * with its id and answer, and the e-mail fields.
 */
#include "session/RegistrationRequest.h"

#include "model/Json.h"

#include <QJsonObject>

QByteArray RegistrationRequest::toJson() const
{
    // The profile is copied into a local, so clearing the avatar fields leaves the request's own
    // profile untouched.
    PayeeProfile sent = profile;
    sent.avatarData.reset();
    sent.avatarStorageKey.reset();
    QJsonObject body;
    body.insert(QStringLiteral("profile"), sent.toJson());
    body.insert(QStringLiteral("password"), password);
    body.insert(QStringLiteral("inviteCode"), inviteCode.trimmed());
    body.insert(QStringLiteral("isTeamLeader"), isTeamLeader);
    body.insert(QStringLiteral("teamName"), teamName);
    body.insert(QStringLiteral("captcha"), QJsonObject{{QStringLiteral("id"), captchaID},
                                                       {QStringLiteral("answer"), captchaAnswer}});
    body.insert(QStringLiteral("emailNotifications"), emailNotifications);
    body.insert(QStringLiteral("emailTicket"), emailTicket);
    return Json::write(body);
}
