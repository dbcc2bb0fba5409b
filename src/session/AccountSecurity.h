#pragma once

#include "model/Date.h"

#include <QPointer>
#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

class LoginMemory;
class WorkspaceStore;

// The account changes of a signed-in user, over the open workspace's client:
// a new password, or the deletion of the account. After a success the
// password remembered on this computer is forgotten.
namespace AccountSecurity {

struct Outcome {
    // The failure's text; absent on success.
    std::optional<QString> error;
    // When a requested deletion takes effect.
    std::optional<Date> deletionDue;
    // False when the remembered password could not be forgotten.
    bool credentialsForgotten = true;
};

// `memory` must outlive the request; the workspace may go while it runs.
QCoro::Task<Outcome> changePassword(QPointer<WorkspaceStore> store, LoginMemory &memory,
                                    QString currentPassword, QString newPassword);
// A success marks the workspace's account as pending deletion.
QCoro::Task<Outcome> deleteAccount(QPointer<WorkspaceStore> store, LoginMemory &memory,
                                   QString password, QString confirmation);

} // namespace AccountSecurity
