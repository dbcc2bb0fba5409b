/*
 * Changes a signed-in user's password or asks for the account's deletion, through the open
 * workspace's cloud client. Both calls take the client from the store before the first await and
 * hold it, so the request can finish even if the workspace closes. A missing client gives the
 * signed-out outcome. A cloud failure returns its description without touching the remembered
 * login. Only a success forgets the saved password and reports whether that worked.
 */
#include "session/AccountSecurity.h"

#include "cloud/CloudAPI.h"
#include "session/AccountSession.h"
#include "session/LoginMemory.h"
#include "store/WorkspaceStore.h"

namespace AccountSecurity {

namespace {

// The workspace lost its client: the sign-in has ended.
Outcome signedOut()
{
    // Carries the session-expired text with no deletion date; credentialsForgotten stays true
    // because nothing was tried.
    return Outcome{AccountSession::sessionExpiredMessage, std::nullopt, true};
}

// Reduces the memory's answer to a bool; false means the remembered password could not be
// forgotten.
QCoro::Task<bool> forget(LoginMemory &memory)
{
    auto forgetting = memory.forget();
    const auto forgotten = co_await std::move(forgetting);
    co_return bool(forgotten);
}

} // namespace

QCoro::Task<Outcome> changePassword(QPointer<WorkspaceStore> store, LoginMemory &memory,
                                    QString currentPassword, QString newPassword)
{
    // Held here: a password change that asks for a new sign-in ends the
    // workspace while the request runs.
    const std::shared_ptr<CloudAPI> client = store ? store->cloudAPI() : nullptr;
    if (!client)
        co_return signedOut();
    auto changing = client->changePassword(std::move(currentPassword), std::move(newPassword));
    const CloudResult<Success> changed = co_await std::move(changing);
    if (!changed)
        co_return Outcome{changed.error().description(), std::nullopt, true};
    Outcome outcome;
    // error stays empty, which marks the outcome as a success.
    outcome.credentialsForgotten = co_await forget(memory);
    co_return outcome;
}

QCoro::Task<Outcome> deleteAccount(QPointer<WorkspaceStore> store, LoginMemory &memory,
                                   QString password, QString confirmation)
{
    const std::shared_ptr<CloudAPI> client = store ? store->cloudAPI() : nullptr;
    if (!client)
        co_return signedOut();
    auto deleting = client->deleteAccount(std::move(password), std::move(confirmation));
    const CloudResult<Date> due = co_await std::move(deleting);
    if (!due)
        co_return Outcome{due.error().description(), std::nullopt, true};
    // The store may have gone during the await, so it is checked again before it is marked.
    if (store)
        store->setAccountDeletionPending(true);
    Outcome outcome;
    outcome.deletionDue = *due;
    outcome.credentialsForgotten = co_await forget(memory);
    co_return outcome;
}

} // namespace AccountSecurity
