/*
 * Changes team membership and answers questions about the team and its administrators.
 * performTeamAction sends the mutation to the cloud when there is a cloud API and applies the
 * reply. Locally, it sets the name or administrators directly, or, for "remove", first refuses any
 * removal that would leave the current account, the team, a budget or a member group without an
 * administrator. A local removal then strips the removed users from members, budget and group
 * member lists, administrator lists and per-member limits, and saves through changeAndSave so the
 * lists return if the save fails. The read-only helpers prefer the cloud team's data over the
 * local name and administrator set.
 */
#include "cloud/CloudAPI.h"
#include "model/PeopleRules.h"
#include "store/WorkspaceStore.h"

using namespace Qt::StringLiterals;

namespace {

// Returned by sendTeamMutation while another save is still running.
const QString busyText = u"正在保存其他更改，请稍后重试。"_s;
// Used when a removal names nobody, names the current account or would leave the team with no
// administrator.
const QString keepAdministratorText = u"请保留当前账号及至少一名管理员。"_s;

} // namespace

QCoro::Task<bool> WorkspaceStore::performTeamAction(QString action, TeamMutation mutation)
{
    QPointer<WorkspaceStore> self(this);
    if (!co_await waitForSaves())
        co_return false;

    // Holding its own copy of the shared pointer keeps the API object alive across the await, even
    // if m_cloudAPI is replaced meanwhile.
    if (const std::shared_ptr<CloudAPI> api = m_cloudAPI) {
        const std::optional<QString> failure =
            co_await sendTeamMutation(api, std::move(action), std::move(mutation));
        if (!self)
            co_return false;
        if (failure) {
            setPersistenceError(*failure);
            co_return false;
        }
        co_return true;
    }

    // Locally, any action other than "remove" only sets the name and administrators given, applies
    // at once without a save and returns true even when the mutation has neither.
    if (action != u"remove"_s) {
        ChangeBatch batch(*this);
        if (mutation.name)
            setLocalTeamName(*mutation.name);
        if (mutation.administratorIDs)
            setLocalTeamAdmins(QSet<QUuid>(mutation.administratorIDs->cbegin(),
                                           mutation.administratorIDs->cend()));
        co_return true;
    }

    QSet<QUuid> removed;
    // A list of user ids takes precedence over a single id when both are given.
    if (mutation.userIDs)
        removed = QSet<QUuid>(mutation.userIDs->cbegin(), mutation.userIDs->cend());
    else if (mutation.userID)
        removed.insert(*mutation.userID);
    // For example, with administrators {A, B}, removing B leaves {A}, while removing both leaves
    // nothing and is refused.
    const QSet<QUuid> remainingAdmins = teamAdministratorIDs() - removed;
    if (removed.isEmpty() || removed.contains(m_profile.accountID) || remainingAdmins.isEmpty()) {
        setPersistenceError(keepAdministratorText);
        co_return false;
    }
    // A budget blocks the removal only when every one of its administrators is removed. For
    // example, removing B and C from a budget run by {B, C} is refused, but removing only B is
    // allowed.
    for (const Budget &budget : m_budgets) {
        bool touched = false;
        bool remains = false;
        for (const QUuid &admin : budget.administratorIDs) {
            if (removed.contains(admin))
                touched = true;
            else
                remains = true;
        }
        if (touched && !remains) {
            setPersistenceError(u"请先交接预算“"_s + budget.name + u"”的管理员。"_s);
            co_return false;
        }
    }
    for (const MemberGroup &group : m_memberGroups) {
        bool remains = false;
        for (const QUuid &admin : effectiveAdministratorIDs(group))
            remains = remains || !removed.contains(admin);
        if (!remains) {
            setPersistenceError(u"请先交接成员组“"_s + group.name + u"”的管理员。"_s);
            co_return false;
        }
    }

    // Limits are keyed by username, so names are collected from the profiles of the removed
    // accounts.
    QSet<QString> names;
    for (const PayeeProfile &person : allProfiles())
        if (removed.contains(person.accountID))
            names.insert(person.username);
    auto isRemoved = [&removed](const QUuid &id) {
        return removed.contains(id);
    };
    auto capGone = [&names](const MemberLimit &limit) {
        return names.contains(limit.username);
    };

    QList<PayeeProfile> members = m_members;
    members.removeIf([&removed](const PayeeProfile &p) { return removed.contains(p.accountID); });
    QList<Budget> budgets = m_budgets;
    for (Budget &budget : budgets) {
        budget.memberIDs.removeIf(isRemoved);
        budget.administratorIDs.removeIf(isRemoved);
        budget.memberLimits.removeIf(capGone);
        // The creator role passes to the first administrator left, or is cleared when there is
        // none.
        if (budget.creatorID && removed.contains(*budget.creatorID)) {
            if (budget.administratorIDs.isEmpty())
                budget.creatorID.reset();
            else
                budget.creatorID = budget.administratorIDs.first();
        }
    }
    QList<MemberGroup> memberGroups = m_memberGroups;
    for (MemberGroup &group : memberGroups) {
        group.memberIDs.removeIf(isRemoved);
        QList<QUuid> admins = effectiveAdministratorIDs(group);
        admins.removeIf(isRemoved);
        // The effective administrators are written back as the explicit list, minus the removed
        // users.
        group.administratorIDs = admins;
        if (removed.contains(group.ownerID) && !admins.isEmpty())
            group.ownerID = admins.first();
    }
    QList<BudgetGroup> groups = m_groups;
    for (BudgetGroup &group : groups)
        group.memberLimits.removeIf(capGone);
    // These are the lists changeAndSave puts back if the save fails.
    const RecordLists lists = RecordList::members | RecordList::localTeamAdmins |
                              RecordList::budgets | RecordList::memberGroups | RecordList::groups;
    co_return co_await changeAndSave(lists, [&] {
        setMembers(std::move(members));
        setLocalTeamAdmins(remainingAdmins);
        setBudgets(std::move(budgets));
        setMemberGroups(std::move(memberGroups));
        setGroups(std::move(groups));
    });
}

// Returns the error text, or no value on success or when the store has gone away.
QCoro::Task<std::optional<QString>> WorkspaceStore::sendTeamMutation(std::shared_ptr<CloudAPI> api,
                                                                     QString action,
                                                                     TeamMutation mutation)
{
    if (m_isSaving)
        co_return busyText;
    QPointer<WorkspaceStore> self(this);
    setIsSaving(true);
    // The mutation carries the store's current cloud revision.
    mutation.revision = m_cloudRevision;
    auto reply = co_await api->mutateTeam(std::move(action), std::move(mutation));
    if (!self)
        co_return std::nullopt;
    if (!reply) {
        setIsSaving(false);
        // The error is handed to refreshIfCutOff before its description goes back to the caller.
        refreshIfCutOff(reply.error(), api);
        co_return reply.error().description();
    }
    apply(std::move(*reply));
    setIsSaving(false);
    co_return std::nullopt;
}

// The cloud team's administrators come first, then the local set, and finally the current account
// alone.
QSet<QUuid> WorkspaceStore::teamAdministratorIDs() const
{
    if (m_team)
        return QSet<QUuid>(m_team->administratorIDs.cbegin(), m_team->administratorIDs.cend());
    if (!m_localTeamAdmins.isEmpty())
        return m_localTeamAdmins;
    return {m_profile.accountID};
}

bool WorkspaceStore::hasActiveTeam() const
{
    // Without a cloud API the team always counts as active. With one, membership must be active
    // and the space must not be personal.
    if (!m_cloudAPI)
        return true;
    return m_team && m_team->membershipStatus == u"active"_s &&
           !m_team->isPersonalSpace.value_or(false);
}

QString WorkspaceStore::teamDisplayName() const
{
    if (m_team)
        return m_team->isPersonalSpace.value_or(false) ? u"尚未加入团队"_s : m_team->name;
    return m_localTeamName;
}

QList<JoinApplication> WorkspaceStore::reviewableJoinApplications() const
{
    if (m_cloudAPI && !hasActiveTeam())
        return {};
    if (!m_team)
        return {};
    const QUuid me = m_profile.accountID;
    // Guests and team managers see every pending application. Other users see only applications
    // for a member group they administer, never their own.
    const bool all = m_isGuest || m_team->canManage;
    QList<JoinApplication> result;
    for (const JoinApplication &application : m_team->applications) {
        if (application.status != u"pending"_s || application.userID == me)
            continue;
        bool allowed = all;
        for (const MemberGroup &group : m_memberGroups) {
            if (allowed)
                break;
            allowed = application.groupID && group.id == *application.groupID &&
                      effectiveAdministratorIDs(group).contains(me);
        }
        if (allowed)
            result.append(application);
    }
    return result;
}
