#include "cloud/CloudAPI.h"
#include "model/DetachedTask.h"
#include "store/WorkspaceStore.h"

using namespace Qt::StringLiterals;

QCoro::Task<bool> WorkspaceStore::saveToCloud(QPointer<WorkspaceStore> self)
{
    // The client outlives this store when a rejected token ends the session
    // mid-push; it is held here for the length of the call.
    const std::shared_ptr<CloudAPI> api = m_cloudAPI;
    auto pushed = co_await api->push(snapshot());
    if (!self)
        co_return false;
    if (!pushed) {
        finishSave(false, pushed.error().description());
        refreshIfCutOff(pushed.error(), api);
        co_return false;
    }
    apply(std::move(*pushed));
    finishSave(true, std::nullopt);
    co_return true;
}

void WorkspaceStore::refreshIfCutOff(const CloudError &error, const std::shared_ptr<CloudAPI> &api)
{
    // The backend may have acted on a request whose exchange broke off (or
    // whose reply could not be read): the store fetches what it holds now
    // rather than at the next poll.
    const CloudFailure *failure = error.failure();
    if (failure && failure->interrupted && !api->isInvalidated() && api == m_cloudAPI)
        startDetached(this, &WorkspaceStore::refresh);
}

void WorkspaceStore::catchUpWithBaseline()
{
    // A push in steps moves the client's baseline with each step that
    // lands. When a later step fails, the calling operation has put its
    // change back, so the store would show, and the next push would send
    // back, a state the backend has already left: a half-landed rename
    // would be undone at the backend by the next unrelated save.
    if (!m_cloudAPI)
        return;
    const std::optional<CloudEnvelope> &baseline = m_cloudAPI->baseline();
    if (!baseline || (m_teamID == baseline->teamID && m_cloudRevision == baseline->revision))
        return;
    apply(*baseline);
}

void WorkspaceStore::attachCloud(std::shared_ptr<CloudAPI> api, CloudEnvelope envelope)
{
    ChangeBatch batch(*this);
    m_cloudAPI = std::move(api);
    m_didLoad = true;
    setLoadFailed(false);
    setIsLoading(false);
    const std::optional<QString> notice = envelope.notice;
    apply(std::move(envelope));
    if (notice)
        setPersistenceError(notice);
}

QCoro::Task<> WorkspaceStore::refresh()
{
    if (!m_cloudAPI || m_accountDeletionPending || m_isSaving || m_refreshing)
        co_return;
    setRefreshing(true);
    const std::optional<QString> notedTeamID = m_teamID;
    const std::shared_ptr<CloudAPI> api = m_cloudAPI;

    QPointer<WorkspaceStore> self(this);
    auto fetched = co_await api->fetchWorkspace(true);
    if (!self)
        co_return;
    if (!fetched) {
        // A client that signed out has cancelled its requests: not a failure
        // to show.
        if (!api->isInvalidated() && m_teamID == notedTeamID)
            setPersistenceError(fetched.error().description());
    } else if (fetched->has_value()) {
        takeFetched(std::move(**fetched), notedTeamID);
    }
    setRefreshing(false);
}

void WorkspaceStore::takeFetched(CloudEnvelope envelope, const std::optional<QString> &notedTeamID)
{
    // A save that began during the fetch, or a switch of team, makes the
    // reply stale: it is dropped and the client's baseline stays where it
    // is, so the next push is computed against a state this store has seen.
    if (m_isSaving || m_teamID != notedTeamID)
        return;
    // The client keeps the newer of its baseline and this reply. Only a
    // reply it takes is applied, so baseline and store never part.
    const std::optional<CloudEnvelope> &baseline = m_cloudAPI->baseline();
    if (baseline && baseline->teamID == envelope.teamID && envelope.revision < baseline->revision)
        return;
    m_cloudAPI->setBaseline(envelope);
    apply(std::move(envelope));
}

void WorkspaceStore::apply(CloudEnvelope envelope)
{
    if (m_teamID && envelope.teamID == *m_teamID && envelope.revision < m_cloudRevision)
        return;

    ChangeBatch batch(*this);
    setCloudRevision(envelope.revision);
    setTeamID(envelope.teamID);
    setCloudAttachmentsEnabled(envelope.attachmentsEnabled);
    if (envelope.compression)
        setCompression(*envelope.compression);
    if (envelope.reviews)
        setReviews(std::move(*envelope.reviews));
    if (envelope.activities)
        setActivities(std::move(*envelope.activities));
    if (envelope.activitySeenAt)
        setActivitySeenAt(std::max(m_activitySeenAt, *envelope.activitySeenAt));
    if (envelope.dismissedNotifications) {
        QSet<QString> dismissed = m_dismissedNotifications;
        for (const QString &id : std::as_const(*envelope.dismissedNotifications))
            dismissed.insert(id);
        setDismissedNotifications(dismissed);
    }
    if (envelope.readNotifications) {
        QSet<QString> read = m_readNotifications;
        for (const QString &id : std::as_const(*envelope.readNotifications))
            read.insert(id);
        setReadNotifications(read);
    }
    setIsDeveloper(envelope.isDeveloper.value_or(false));
    setCanInviteMembers(envelope.canInviteMembers.value_or(false));
    setTeam(std::move(envelope.team));
    setTeams(std::move(envelope.teams).value_or(QList<CloudTeamSummary>()));

    WorkspaceSnapshot &snapshot = envelope.snapshot;
    setProfile(std::move(snapshot.profile));
    setBudgets(std::move(snapshot.budgets));
    setClaims(std::move(snapshot.claims));
    setGroups(std::move(snapshot.groups).value_or(QList<BudgetGroup>()));
    setMemberGroups(std::move(snapshot.memberGroups).value_or(QList<MemberGroup>()));
    setUsernameOwners(std::move(snapshot.usernameOwners).value_or(QMap<QString, QUuid>()));
    setMembers(std::move(envelope.members));
    setDeletedBudgets({});

    // Keys that are no identifier text are skipped. Should one id come in
    // two letter cases, the key sorting last wins.
    QHash<QUuid, Decimal> totals;
    totals.reserve(envelope.committedTotals.size());
    for (auto it = envelope.committedTotals.cbegin(); it != envelope.committedTotals.cend(); ++it) {
        if (const auto id = Json::parseUuid(it.key()))
            totals.insert(*id, it.value());
    }
    setCommittedTotals(totals);

    bool administers = false;
    for (const Budget &budget : std::as_const(m_budgets)) {
        if (budget.administratorIDs.contains(m_profile.accountID)) {
            administers = true;
            break;
        }
    }
    setIsAdministrator(administers);
}
