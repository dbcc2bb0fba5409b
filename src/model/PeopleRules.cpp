/*
 * Derives views of people: a display name, and a group's administrators and full membership.
 */
#include "model/PeopleRules.h"

#include <QStringList>

QString fullName(const PayeeProfile &profile)
{
    QStringList parts;
    // Empty parts are dropped, so a profile with only the last name "chan" gives "Chan", not "
    // Chan".
    for (const QString &name : {profile.firstName, profile.lastName}) {
        QString part = PayeeProfile::capitalizedName(name);
        if (!part.isEmpty())
            parts.append(std::move(part));
    }
    return parts.join(QLatin1Char(' '));
}

QList<QUuid> effectiveAdministratorIDs(const MemberGroup &group)
{
    if (group.administratorIDs)
        return *group.administratorIDs;
    // Without a stored administrator list, the owner alone counts as administrator.
    return {group.ownerID};
}

QSet<QUuid> allMemberIDs(const MemberGroup &group)
{
    // The set drops duplicates, so an administrator who is also a member appears once.
    QSet<QUuid> ids(group.memberIDs.cbegin(), group.memberIDs.cend());
    for (const QUuid &id : effectiveAdministratorIDs(group))
        ids.insert(id);
    return ids;
}
