/*
 * Set arithmetic on account ids behind the people picker. From a PickerSetup it derives the ids
 * bulk actions leave alone and the opening selection, filters people and groups by the search
 * text, and builds the candidate sets that group and "全选" controls act on. tick and toggled turn a
 * candidate set and the current selection into a check-box look and a new selection, and
 * toggledPerson does the same for one row. counts, summary and confirm then compare the selection
 * with setup.existing to give the footer text and the list handed to the host.
 */
#include "people/PeopleSelection.h"

#include "model/PeopleRules.h"
#include "model/TextSearch.h"

using namespace Qt::StringLiterals;

namespace PeopleSelection {

// Example: while editing with existing {a,b} and protected {a}, a bulk press may untick b but
// never a; while adding, neither a nor b is touched.
QSet<QUuid> excluded(const PickerSetup &setup)
{
    return setup.editsExisting ? setup.protectedIDs : setup.existing;
}

QSet<QUuid> initialSelection(const PickerSetup &setup)
{
    // While adding, nothing starts ticked: existing people are shown as joined through joined()
    // instead of being selected.
    if (!setup.editsExisting)
        return {};
    // The union ticks protected people from the start even when they are not in existing.
    return setup.existing | setup.protectedIDs;
}

bool matches(const QString &text, const QString &search)
{
    return foldedContains(text, search);
}

namespace {
bool personMatches(const PayeeProfile &person, const QString &search)
{
    // A person matches on either the full name or the username.
    return matches(fullName(person), search) || matches(person.username, search);
}
} // namespace

QList<PayeeProfile> filterPeople(const QList<PayeeProfile> &people, const QString &search)
{
    // An empty search returns the list unchanged.
    if (search.isEmpty())
        return people;
    QList<PayeeProfile> kept;
    for (const PayeeProfile &person : people)
        if (personMatches(person, search))
            kept.append(person);
    return kept;
}

QList<MemberGroup> filterGroups(const QList<MemberGroup> &groups, const QList<PayeeProfile> &people,
                                const QString &search)
{
    if (search.isEmpty())
        return groups;
    // Each person is matched once, not once per group.
    QSet<QUuid> matching;
    for (const PayeeProfile &person : people)
        if (personMatches(person, search))
            matching.insert(person.accountID);
    QList<MemberGroup> kept;
    // Group membership is tested against allMemberIDs, the same set allGroupsCandidates uses,
    // while groupPeople reads only memberIDs.
    for (const MemberGroup &group : groups)
        if (matches(group.name, search) || allMemberIDs(group).intersects(matching))
            kept.append(group);
    return kept;
}

QList<PayeeProfile> groupPeople(const MemberGroup &group, const QList<PayeeProfile> &people)
{
    // memberIDs is made into a set for quick lookups. The result follows `people` order and drops
    // listed ids that `people` does not hold.
    const QSet<QUuid> listed(group.memberIDs.cbegin(), group.memberIDs.cend());
    QList<PayeeProfile> found;
    for (const PayeeProfile &person : people)
        if (listed.contains(person.accountID))
            found.append(person);
    return found;
}

QSet<QUuid> groupCandidates(const MemberGroup &group, const QList<PayeeProfile> &people,
                            const QSet<QUuid> &excludedIDs)
{
    QSet<QUuid> ids;
    for (const PayeeProfile &person : groupPeople(group, people))
        ids.insert(person.accountID);
    // Example: members {a,b,c}, people holding a and b, excludedIDs {b}: the result is {a}.
    return ids - excludedIDs;
}

QSet<QUuid> allGroupsCandidates(const QList<MemberGroup> &groups, const QList<PayeeProfile> &people,
                                const QSet<QUuid> &excludedIDs)
{
    QSet<QUuid> members;
    for (const MemberGroup &group : groups)
        members |= allMemberIDs(group);
    QSet<QUuid> ids;
    for (const PayeeProfile &person : people)
        if (members.contains(person.accountID))
            ids.insert(person.accountID);
    // Members of every group are pooled first, so a person in several groups counts once; ids that
    // `people` does not hold are dropped.
    return ids - excludedIDs;
}

QSet<QUuid> peopleCandidates(const QList<PayeeProfile> &people, const QSet<QUuid> &excludedIDs)
{
    QSet<QUuid> ids;
    for (const PayeeProfile &person : people)
        ids.insert(person.accountID);
    return ids - excludedIDs;
}

SelectionTick tick(const QSet<QUuid> &candidates, const QSet<QUuid> &selected)
{
    // No candidates reads as empty, whatever is selected.
    if (candidates.isEmpty())
        return SelectionTick::empty;
    // QSet::contains with a set is a subset test. Example: candidates {a,b} with selected {a}
    // gives mixed, with {a,b,c} ticked.
    if (selected.contains(candidates))
        return SelectionTick::ticked;
    return candidates.intersects(selected) ? SelectionTick::mixed : SelectionTick::empty;
}

QSet<QUuid> toggled(const QSet<QUuid> &candidates, QSet<QUuid> selected)
{
    // With no candidates, the union below returns the selection unchanged.
    if (!candidates.isEmpty() && selected.contains(candidates))
        return selected - candidates;
    return selected | candidates;
}

bool joined(const PickerSetup &setup, const QUuid &id)
{
    return setup.protectedIDs.contains(id) || (!setup.editsExisting && setup.existing.contains(id));
}

QSet<QUuid> toggledPerson(const PickerSetup &setup, const QUuid &id, QSet<QUuid> selected)
{
    // A protected id is never inserted or removed here.
    if (setup.protectedIDs.contains(id))
        return selected;
    if (selected.contains(id))
        selected.remove(id);
    else
        selected.insert(id);
    return selected;
}

Counts counts(const PickerSetup &setup, const QSet<QUuid> &selected)
{
    // Example: existing {a,b}, selected {b,c}: added 1 (c), removed 1 (a).
    return {(selected - setup.existing).size(), (setup.existing - selected).size()};
}

QString summary(const PickerSetup &setup, const QSet<QUuid> &selected)
{
    const Counts c = counts(setup, selected);
    if (setup.editsExisting)
        return u"将新增 %1 人，移除 %2 人"_s.arg(c.added).arg(c.removed);
    return u"将新增 %1 人"_s.arg(c.added);
}

Confirmation confirm(const PickerSetup &setup, const QList<PayeeProfile> &people,
                     const QSet<QUuid> &selected)
{
    Confirmation result;
    // Walking `people` rather than `selected` keeps `people` order and drops selected ids that the
    // workspace does not hold.
    for (const PayeeProfile &person : people) {
        if (!selected.contains(person.accountID))
            continue;
        // While adding, people already in the list are skipped, so only newcomers go back.
        if (!setup.editsExisting && setup.existing.contains(person.accountID))
            continue;
        result.chosen.append(person);
    }
    // Only adding needs a newcomer; while editing, an empty result is allowed unless the required
    // check below fails.
    if (!setup.editsExisting && result.chosen.isEmpty()) {
        result.error = nobodyNewMessage;
        result.chosen.clear();
        return result;
    }
    // The requirement is tested against the selection, not `chosen`. A ticked required id
    // satisfies it even when `people` does not hold it.
    if (!setup.requiredSelectionIDs.isEmpty() && !setup.requiredSelectionIDs.intersects(selected)) {
        result.error = keepAdministratorMessage;
        // On this error the host gets nobody.
        result.chosen.clear();
    }
    return result;
}

} // namespace PeopleSelection
