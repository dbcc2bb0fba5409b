#pragma once

#include "cloud/CloudAPI.h"
#include "store/WorkspaceStore.h"

#include <QList>
#include <QString>

#include <memory>

class FakeBackend;

namespace TestSupport {

// A client of the fake backend and the cloud workspace it opened, as a
// signed-in session holds them.
struct SignedInWorkspace {
    std::shared_ptr<CloudAPI> api;
    // Null when the first workspace load failed.
    std::unique_ptr<WorkspaceStore> store;
};

// Whether the backend forgets the requests made while signing in.
enum class SignInRequests { keep, clear };

// A client of `backend` holding a fresh token for `username`.
[[nodiscard]] std::shared_ptr<CloudAPI> signedInClient(FakeBackend &backend,
                                                       const QString &username);

// Signs `username` in, loads the workspace and attaches it to a new store,
// as the session does after a sign-in. With SignInRequests::clear the
// backend's request log is emptied once the store is attached.
[[nodiscard]] SignedInWorkspace openSignedInWorkspace(FakeBackend &backend, const QString &username,
                                                      SignInRequests requests);

// One who applies to join a team: an account of the backend, with these
// names in its profile where given.
struct Applicant {
    QString username;
    QString firstName;
    QString lastName;
};

// Adds each applicant's account (password "pw-<username>-1"), which leaves
// its team and applies, with an invitation code of `administrator`'s team,
// to join it. False when the backend refuses a step.
[[nodiscard]] bool applyToTeamOf(FakeBackend &backend, const QString &administrator,
                                 const QList<Applicant> &applicants);

} // namespace TestSupport
