#include "support/SignedInWorkspace.h"

#include "support/FakeBackend.h"
#include "support/TestSupport.h"

namespace TestSupport {

std::shared_ptr<CloudAPI> signedInClient(FakeBackend &backend, const QString &username)
{
    std::shared_ptr<CloudAPI> api = CloudAPI::create(backend.baseURL());
    api->setToken(backend.issueToken(username));
    return api;
}

SignedInWorkspace openSignedInWorkspace(FakeBackend &backend, const QString &username,
                                        SignInRequests requests)
{
    SignedInWorkspace result;
    result.api = signedInClient(backend, username);
    auto first = await(result.api->loadWorkspace());
    if (!first)
        return result;
    result.store = std::make_unique<WorkspaceStore>(std::nullopt, true);
    result.store->attachCloud(result.api, *first);
    if (requests == SignInRequests::clear)
        backend.clearRequests();
    return result;
}

} // namespace TestSupport
