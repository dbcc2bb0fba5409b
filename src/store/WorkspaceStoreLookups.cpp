/*
 * Orders people and member groups by name, merges the member list and the user's own profile into
 * one profile per username, and adds up what is committed against a budget or a budget group.
 * Sorting runs through one helper that computes each name's collation key once and sorts stably.
 * The totals read the backend's per-budget figures when a cloud is attached and no username filter
 * is given, and otherwise sum the local claims whose status counts against the allowance.
 * canManageTeam grants management to any guest workspace, and otherwise defers to the team's own
 * flag.
 */
#include "store/WorkspaceStore.h"

#include "model/ClaimRules.h"
#include "model/PeopleRules.h"
#include "store/RecordLookups.h"

#include <QCollator>
#include <QCollatorSortKey>

#include <algorithm>

namespace {

// Names are ordered the way a file browser orders them: letter case
// ignored, runs of digits compared by value, in the collation of the UI
// locale (Simplified Chinese, China).
QCollator nameCollator()
{
    QCollator collator(QLocale(QLocale::Chinese, QLocale::SimplifiedChineseScript, QLocale::China));
    collator.setNumericMode(true);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    return collator;
}

// Sorts (key, original position) pairs rather than the items themselves, so each name is collated
// only once and items move only once. For example, "b2", "B10" and "a" come out as "a", "b2",
// "B10": case is ignored and 2 is less than 10. Names that compare equal keep their input order.
template <typename T, typename Name> void stableSortByName(QList<T> &items, Name name)
{
    // An empty or one-item list is left as it is, and no collator is built.
    if (items.size() < 2)
        return;
    const QCollator collator = nameCollator();
    std::vector<std::pair<QCollatorSortKey, qsizetype>> keys;
    keys.reserve(items.size());
    for (qsizetype i = 0; i < items.size(); ++i)
        keys.emplace_back(collator.sortKey(name(items.at(i))), i);
    std::stable_sort(keys.begin(), keys.end(),
                     [](const auto &a, const auto &b) { return a.first.compare(b.first) < 0; });
    QList<T> sorted;
    sorted.reserve(items.size());
    for (const auto &key : keys)
        sorted.append(std::move(items[key.second]));
    // The moved-from originals are discarded here, so the list is never left half moved.
    items = std::move(sorted);
}

} // namespace

void WorkspaceStore::sortProfilesByName(QList<PayeeProfile> &profiles)
{
    stableSortByName(profiles, [](const PayeeProfile &p) { return fullName(p); });
}

void WorkspaceStore::sortMemberGroupsByName(QList<MemberGroup> &groups)
{
    stableSortByName(groups, [](const MemberGroup &g) { return g.name; });
}

QList<PayeeProfile> WorkspaceStore::allProfiles() const
{
    // Keyed by username, first appearance fixing the position, a later
    // entry replacing the value.
    QList<PayeeProfile> profiles;
    QHash<QString, qsizetype> positions;
    // Example: members alice and bob, and an own profile named alice, give two entries, with
    // alice's slot holding the own profile.
    auto put = [&](const PayeeProfile &person) {
        const auto found = positions.constFind(person.username);
        if (found != positions.cend()) {
            profiles[*found] = person;
        } else {
            positions.insert(person.username, profiles.size());
            profiles.append(person);
        }
    };
    for (const PayeeProfile &member : m_members)
        put(member);
    put(m_profile);
    sortProfilesByName(profiles);
    return profiles;
}

QHash<QUuid, PayeeProfile> WorkspaceStore::profilesByAccount() const
{
    // As the list is made: one profile per username, a later entry
    // replacing an earlier one, the user's own profile last.
    QHash<QString, const PayeeProfile *> byName;
    byName.reserve(m_members.size() + 1);
    for (const PayeeProfile &member : m_members)
        byName.insert(member.username, &member);
    byName.insert(m_profile.username, &m_profile);

    QHash<QUuid, PayeeProfile> profiles;
    profiles.reserve(byName.size());
    bool shared = false;
    // Walks the usernames in hash order, so a clash found here cannot decide the winner. It only
    // detects that two usernames map to one account ID.
    for (const PayeeProfile *person : std::as_const(byName)) {
        if (profiles.contains(person->accountID)) {
            shared = true;
            break;
        }
        profiles.insert(person->accountID, *person);
    }
    if (!shared)
        return profiles;
    // Usernames sharing an account id: the list's order by name decides.
    profiles.clear();
    // In the name-sorted list, the first profile of each account ID is kept.
    for (const PayeeProfile &person : allProfiles()) {
        if (!profiles.contains(person.accountID))
            profiles.insert(person.accountID, person);
    }
    return profiles;
}

Decimal WorkspaceStore::committedTotal(const QUuid &budgetID,
                                       const std::optional<QUuid> &excludingClaimID,
                                       const std::optional<QString> &username) const
{
    // A username filter needs per-person sums, which only the local claims can give. A budget with
    // no backend figure also falls through to the local sum below.
    if (hasCloud() && !username) {
        const auto backend = m_committedTotals.constFind(budgetID);
        if (backend != m_committedTotals.cend()) {
            Decimal total = *backend;
            // Example: a backend total of 500 and an excluded claim of 120 that counts toward the
            // allowance give 380. An excluded ID that matches no counted claim of this budget
            // leaves the total unchanged.
            if (excludingClaimID) {
                for (const Claim &claim : m_claims) {
                    if (claim.id == *excludingClaimID && claim.budgetID == budgetID &&
                        countsAllowedAmount(claim.status)) {
                        total -= effectiveHKDAmount(claim);
                        break;
                    }
                }
            }
            return total;
        }
    }
    Decimal total;
    for (const Claim &claim : m_claims) {
        if (claim.budgetID != budgetID || (excludingClaimID && claim.id == *excludingClaimID) ||
            !countsAllowedAmount(claim.status) || !passesUsername(claim, username))
            continue;
        total += effectiveHKDAmount(claim);
    }
    return total;
}

std::optional<BudgetGroup> WorkspaceStore::groupContainingBudget(const QUuid &budgetID) const
{
    if (const BudgetGroup *group = RecordLookups::groupContainingBudget(m_groups, budgetID))
        return *group;
    return std::nullopt;
}

Decimal WorkspaceStore::groupCommittedTotal(const BudgetGroup &group,
                                            const std::optional<QString> &username,
                                            const std::optional<QUuid> &excludingClaimID) const
{
    Decimal total;
    if (hasCloud() && !username) {
        // Each budget goes through committedTotal on its own, so a budget lacking a backend figure
        // still gets its local sum.
        for (const QUuid &budgetID : group.budgetIDs)
            total += committedTotal(budgetID, excludingClaimID, std::nullopt);
        return total;
    }
    for (const Claim &claim : m_claims) {
        if (!group.budgetIDs.contains(claim.budgetID) ||
            (excludingClaimID && claim.id == *excludingClaimID) ||
            !countsAllowedAmount(claim.status) || !passesUsername(claim, username))
            continue;
        total += effectiveHKDAmount(claim);
    }
    return total;
}

bool WorkspaceStore::canManageTeam() const
{
    if (m_isGuest)
        return true;
    return m_team && m_team->canManage;
}
