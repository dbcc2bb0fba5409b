#include "claims/AccountProfiles.h"

#include "store/WorkspaceStore.h"

QHash<QUuid, PayeeProfile> profilesByAccount(const WorkspaceStore &store)
{
    // As the list is made: one profile per username, a later entry
    // replacing an earlier one, the user's own profile last.
    QHash<QString, const PayeeProfile *> byName;
    byName.reserve(store.members().size() + 1);
    for (const PayeeProfile &member : store.members())
        byName.insert(member.username, &member);
    byName.insert(store.profile().username, &store.profile());

    QHash<QUuid, PayeeProfile> profiles;
    profiles.reserve(byName.size());
    bool shared = false;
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
    for (const PayeeProfile &person : store.allProfiles()) {
        if (!profiles.contains(person.accountID))
            profiles.insert(person.accountID, person);
    }
    return profiles;
}
