/*
 * Builds signed-in sessions against the fake backend. signedInClient makes a CloudAPI holding a
 * token the backend issued. openSignedInWorkspace loads the workspace through that client and
 * attaches it to a new store. applyToTeamOf has one user create an invitation that new accounts
 * then use to apply to that user's team. Each await runs the event loop until its request is
 * answered.
 */
#include "support/SignedInWorkspace.h"

#include "model/Date.h"
#include "model/TeamMutation.h"
#include "support/FakeBackend.h"
#include "support/TestSupport.h"

#include <QJsonObject>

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
    // On a failed load the result keeps its client but its store stays null, which callers must
    // check.
    if (!first)
        return result;
    // No file path is given here, unlike the local store that LocalWorkspaceFile opens over its
    // file.
    result.store = std::make_unique<WorkspaceStore>(std::nullopt, true);
    result.store->attachCloud(result.api, *first);
    // Clearing only after attachCloud means the requests made while attaching are forgotten too,
    // so a test's log starts with its own steps.
    if (requests == SignInRequests::clear)
        backend.clearRequests();
    return result;
}

bool applyToTeamOf(FakeBackend &backend, const QString &administrator,
                   const QList<Applicant> &applicants)
{
    const auto invitation = await(
        signedInClient(backend, administrator)
            ->createInvitation(Date::fromSecondsSince1970(Clock::now().secondsSince1970() + 86400),
                               5, std::nullopt));
    if (!invitation)
        return false;
    for (const Applicant &person : applicants) {
        QJsonObject names;
        if (!person.firstName.isEmpty())
            names.insert(QStringLiteral("firstName"), person.firstName);
        if (!person.lastName.isEmpty())
            names.insert(QStringLiteral("lastName"), person.lastName);
        backend.addUser(person.username,
                        QStringLiteral("pw-") + person.username + QStringLiteral("-1"), names);
        const auto applicant = signedInClient(backend, person.username);
        // Each new account leaves its current team before applying. A refused step returns at
        // once, and the applicants before it stay applied.
        if (!await(applicant->mutateTeam(QStringLiteral("leave"), TeamMutation{})))
            return false;
        TeamMutation apply;
        apply.code = invitation->code;
        if (!await(applicant->mutateTeam(QStringLiteral("apply"), apply)))
            return false;
    }
    return true;
}

} // namespace TestSupport
