#pragma once

#include "model/PayeeProfile.h"

#include <QByteArray>
#include <QString>

// The registration body: the profile without its avatar, the password as
// typed, the invitation code trimmed, the team-leader choice, the team name as
// typed, the captcha, the e-mail choice and the e-mail ticket. Compact JSON.
struct RegistrationRequest {
    PayeeProfile profile;
    QString password;
    QString inviteCode;
    bool isTeamLeader = false;
    QString teamName;
    QString captchaID;
    QString captchaAnswer;
    bool emailNotifications = true;
    QString emailTicket;

    [[nodiscard]] QByteArray toJson() const;
};
