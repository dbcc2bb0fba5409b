/*
 * Changes the user's own profile, creates, edits and deletes member groups, and lists the member
 * groups the user may see. Every changing operation first waits for pending saves, then validates
 * against the current lists, builds the new lists as copies and hands them to changeAndSave. A
 * profile rename also rewrites the username in claims and in budget and group member limits, so
 * all of those lists are saved together with the profile. Member-group changes are allowed only
 * for the group's effective administrators, or for the owner when a group is new.
 */
#include "model/ClaimValidation.h"
#include "model/PeopleRules.h"
#include "store/AccountService.h"
#include "store/RecordLookups.h"
#include "store/WorkspaceStore.h"

#include <QSet>

using namespace Qt::StringLiterals;

namespace {

const QString usernameTakenText = u"此用户名已被使用，请选择其他用户名。"_s;
const QString usernameInCapsText = u"此用户名已出现在其他成员额度中，请选择其他用户名。"_s;
const QString accountUpdateFailedText = u"无法更新账号资料。"_s;

// In first-seen order, without repeats.
QList<QUuid> withoutRepeats(const QList<QUuid> &ids)
{
    // Example: a, b, a, c gives a, b, c.
    QList<QUuid> result;
    for (const QUuid &id : ids)
        if (!result.contains(id))
            result.append(id);
    return result;
}

} // namespace

QCoro::Task<bool> WorkspaceStore::updateProfile(PayeeProfile profile)
{
    if (!co_await waitForSaves())
        co_return false;

    // The username and email are normalised before any check, so " Alice " is compared and stored
    // as "alice".
    profile.username = profile.username.trimmed().toLower();
    profile.firstName = PayeeProfile::capitalizedName(profile.firstName.toLower()).trimmed();
    profile.lastName = PayeeProfile::capitalizedName(profile.lastName.toLower()).trimmed();
    if (profile.email)
        profile.email = profile.email->trimmed().toLower();
    if (!isComplete(profile, m_isGuest))
        co_return false;
    // Only the signed-in account's own profile can be changed here.
    if (profile.accountID != m_profile.accountID)
        co_return false;
    // With no username owners recorded, uniqueness is not checked.
    if (!m_usernameOwners.isEmpty()) {
        const auto owner = m_usernameOwners.constFind(profile.username);
        if (owner != m_usernameOwners.cend() && *owner != profile.accountID) {
            setPersistenceError(usernameTakenText);
            co_return false;
        }
    }
    const QString oldName = m_profile.username;
    const QString newName = profile.username;
    const bool renamed = newName != oldName;
    // Member limits are matched by username, and a rename moves every limit of the old name onto
    // the new one. An existing limit under the new name would therefore end up beside the renamed
    // ones.
    if (renamed) {
        bool inCaps = false;
        for (const Budget &budget : m_budgets)
            for (const MemberLimit &limit : budget.memberLimits)
                inCaps = inCaps || limit.username == newName;
        for (const BudgetGroup &group : m_groups)
            for (const MemberLimit &limit : group.memberLimits)
                inCaps = inCaps || limit.username == newName;
        if (inCaps) {
            setPersistenceError(usernameInCapsText);
            co_return false;
        }
    }

    // The account service is written before the store changes. If that write fails, the store's
    // lists are left untouched.
    if (m_accountService) {
        // Held for the call: the store may let go of its service meanwhile.
        const std::shared_ptr<AccountService> service = m_accountService;
        QPointer<WorkspaceStore> self(this);
        auto writing = service->updateProfile(profile);
        const LocalAccountResult<Success> written = co_await std::move(writing);
        if (!self)
            co_return false;
        if (!written) {
            const auto *refusal = std::get_if<AccountError>(&written.error());
            setPersistenceError(refusal ? accountErrorMessage(*refusal) : accountUpdateFailedText);
            co_return false;
        }
    }

    // Named even without a rename: putting back an unchanged list is harmless.
    const RecordLists lists = RecordList::profile | RecordList::usernameOwners |
                              RecordList::claims | RecordList::budgets | RecordList::groups;
    co_return co_await changeAndSave(lists, [&] {
        // The new name is added and the old one is not removed, so after a rename both names map
        // to this account.
        QMap<QString, QUuid> owners = m_usernameOwners;
        owners.insert(newName, profile.accountID);
        setProfile(std::move(profile));
        setUsernameOwners(std::move(owners));
        // The rename is done inside the same change as the profile, so the claims, budgets and
        // groups are saved in one step with it.
        if (renamed) {
            QList<Claim> claims = m_claims;
            for (Claim &claim : claims)
                if (claim.payee.username == oldName)
                    claim.payee.username = newName;
            QList<Budget> budgets = m_budgets;
            for (Budget &budget : budgets)
                for (MemberLimit &limit : budget.memberLimits)
                    if (limit.username == oldName)
                        limit.username = newName;
            QList<BudgetGroup> groups = m_groups;
            for (BudgetGroup &group : groups)
                for (MemberLimit &limit : group.memberLimits)
                    if (limit.username == oldName)
                        limit.username = newName;
            setClaims(std::move(claims));
            setBudgets(std::move(budgets));
            setGroups(std::move(groups));
        }
    });
}

QCoro::Task<bool> WorkspaceStore::saveMemberGroup(MemberGroup group)
{
    if (!co_await waitForSaves())
        co_return false;

    const QUuid me = m_profile.accountID;
    const qsizetype index = RecordLookups::indexOfMemberGroup(m_memberGroups, group.id);
    QList<QUuid> administrators;
    if (index >= 0) {
        const MemberGroup &stored = m_memberGroups[index];
        // Editing needs the caller to be among the stored group's effective administrators. The
        // stored owner is kept whatever the request says.
        const QList<QUuid> storedAdmins = effectiveAdministratorIDs(stored);
        if (!storedAdmins.contains(me))
            co_return false;
        group.ownerID = stored.ownerID;
        // An administrator list in the request is used as given. Without one, the stored
        // administrators are kept, with repeats removed.
        administrators =
            group.administratorIDs ? *group.administratorIDs : withoutRepeats(storedAdmins);
    } else {
        // A new group must be owned by the caller, who is then added as both administrator and
        // member.
        if (group.ownerID != me)
            co_return false;
        administrators = effectiveAdministratorIDs(group);
        administrators.append(me);
        administrators = withoutRepeats(administrators);
        group.memberIDs.append(me);
        group.memberIDs = withoutRepeats(group.memberIDs);
    }

    const QString name = group.name.trimmed();
    // The group must have a non-empty trimmed name and at least one administrator, and each
    // administrator must also be a member.
    if (name.isEmpty() || administrators.isEmpty())
        co_return false;
    for (const QUuid &admin : administrators)
        if (!group.memberIDs.contains(admin))
            co_return false;
    const QSet<QUuid> members(group.memberIDs.cbegin(), group.memberIDs.cend());
    // A set smaller than the list means some member ID appears twice.
    if (members.size() != group.memberIDs.size())
        co_return false;
    QSet<QUuid> people;
    // Members must be known people: the member list plus the user's own profile.
    for (const PayeeProfile &person : allProfiles())
        people.insert(person.accountID);
    for (const QUuid &member : group.memberIDs)
        if (!people.contains(member))
            co_return false;

    group.name = name;
    group.administratorIDs = administrators;
    QList<MemberGroup> groups = m_memberGroups;
    if (index >= 0)
        groups[index] = std::move(group);
    else
        groups.append(std::move(group));
    co_return co_await changeAndSave(RecordList::memberGroups,
                                     [&] { setMemberGroups(std::move(groups)); });
}

QCoro::Task<bool> WorkspaceStore::deleteMemberGroup(QUuid groupID)
{
    if (!co_await waitForSaves())
        co_return false;
    const MemberGroup *found = RecordLookups::find(m_memberGroups, groupID);
    // Deletion, like editing, is limited to the group's effective administrators. An unknown ID
    // fails without setting an error.
    if (!found || !effectiveAdministratorIDs(*found).contains(m_profile.accountID))
        co_return false;
    QList<MemberGroup> groups = m_memberGroups;
    groups.removeIf([&groupID](const MemberGroup &group) { return group.id == groupID; });
    co_return co_await changeAndSave(RecordList::memberGroups,
                                     [&] { setMemberGroups(std::move(groups)); });
}

QList<MemberGroup> WorkspaceStore::visibleMemberGroups() const
{
    // A guest or a team manager sees every group. Anyone else sees only the groups that count them
    // among all their members.
    const bool seesAll = m_isGuest || (m_team && m_team->canManage);
    QList<MemberGroup> result;
    for (const MemberGroup &group : m_memberGroups)
        if (seesAll || allMemberIDs(group).contains(m_profile.accountID))
            result.append(group);
    sortMemberGroupsByName(result);
    return result;
}
