#pragma once

#include "cloud/CloudAPI.h"
#include "store/WorkspaceStore.h"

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

} // namespace TestSupport
