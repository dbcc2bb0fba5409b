/*
 * Gathers the claims in a scope into per-member spending, ranks the members, and lays that ranking
 * out as the ring's slices. SpendingSummary::build keeps only counted claims, groups them by
 * normalised username, and has MemberSpending::build sum each group. It then sorts with
 * memberSpendingOrder and gives the first memberColorCount members a palette index. spendingSlices
 * and sliceMemberID walk the slices in the same order, so a value on the amount scale maps back to
 * the member drawn there.
 */
#include "ledger/SpendingSummary.h"

#include "model/ClaimRules.h"
#include "model/PeopleRules.h"

#include <QHash>

#include <algorithm>

// Grouping and colour lookup both use this key, so " Ann" and "ann" count as one member.
QString spendingMemberKey(const QString &username)
{
    return username.trimmed().toLower();
}

std::optional<MemberSpending> MemberSpending::build(const QString &key,
                                                    const QList<const Claim *> &claims)
{
    // A member whose claims sum to zero or less is dropped too, below, so it never gets a row or a
    // slice.
    if (claims.isEmpty())
        return std::nullopt;
    MemberSpending entry;
    for (const Claim *claim : claims) {
        // Every other status is counted as waiting; the summary only passes submitted and
        // changes-requested claims besides approved ones.
        if (claim->status == ClaimStatus::approved)
            entry.approved += effectiveHKDAmount(*claim);
        else
            entry.waiting += effectiveHKDAmount(*claim);
    }
    if (entry.used() <= Decimal(0))
        return std::nullopt;
    entry.id = key;
    // The shown name comes from the first claim of the group, even if later claims spell the payee
    // differently.
    entry.name = fullName(claims.first()->payee);
    return entry;
}

SpendingSummary SpendingSummary::build(const QList<Claim> &claims, const QSet<QUuid> &budgetIDs)
{
    QList<const Claim *> scopeClaims;
    for (const Claim &claim : claims)
        if (budgetIDs.contains(claim.budgetID))
            scopeClaims.append(&claim);
    return build(scopeClaims);
}

SpendingSummary SpendingSummary::build(const QList<const Claim *> &scopeClaims)
{
    SpendingSummary summary;
    QHash<QString, qsizetype> groupIndex;
    QList<QString> keys;
    QList<QList<const Claim *>> groups;
    for (const Claim *counted : scopeClaims) {
        const Claim &claim = *counted;
        // The total sums every counted claim, including claims of members that
        // MemberSpending::build later drops.
        if (claim.status != ClaimStatus::submitted &&
            claim.status != ClaimStatus::changesRequested && claim.status != ClaimStatus::approved)
            continue;
        summary.total += effectiveHKDAmount(claim);
        const QString key = spendingMemberKey(claim.payee.username);
        auto found = groupIndex.constFind(key);
        if (found == groupIndex.cend()) {
            // Groups are kept in first-seen order; the ranking comes only from the sort below.
            found = groupIndex.insert(key, groups.size());
            keys.append(key);
            groups.append(QList<const Claim *>());
        }
        groups[*found].append(&claim);
    }
    for (qsizetype i = 0; i < groups.size(); ++i) {
        if (auto entry = MemberSpending::build(keys.at(i), groups.at(i)))
            summary.members.append(std::move(*entry));
    }
    std::sort(summary.members.begin(), summary.members.end(), memberSpendingOrder);
    // Members past the palette size keep their colorIndex as it was; when it is empty,
    // spendingSlices folds them into the others slices.
    for (qsizetype p = 0; p < summary.members.size() && p < memberColorCount; ++p)
        summary.members[p].colorIndex = int(p);
    return summary;
}

bool memberSpendingOrder(const MemberSpending &a, const MemberSpending &b)
{
    const Decimal usedA = a.used();
    const Decimal usedB = b.used();
    // Larger use ranks first; equal use falls back to the key, so the order is the same on every
    // build.
    if (usedA != usedB)
        return usedA > usedB;
    // Code-point order: compare the UTF-32 forms.
    return a.id.toUcs4() < b.id.toUcs4();
}

QList<SpendingSlice> spendingSlices(const QList<MemberSpending> &members)
{
    QList<SpendingSlice> slices;
    Decimal othersApproved;
    Decimal othersWaiting;
    for (const MemberSpending &member : members) {
        // A coloured member adds its approved slice, then its waiting one; all others come last,
        // in one pair.
        if (member.colorIndex) {
            slices.append({member.id, false, member.approved, member.colorIndex});
            slices.append({member.id, true, member.waiting, member.colorIndex});
        } else {
            othersApproved += member.approved;
            othersWaiting += member.waiting;
        }
    }
    slices.append({othersMemberID, false, othersApproved, std::nullopt});
    slices.append({othersMemberID, true, othersWaiting, std::nullopt});
    // Zero and negative parts are removed, so a member with nothing waiting has a single sector.
    slices.removeIf([](const SpendingSlice &slice) { return !(slice.amount > Decimal(0)); });
    return slices;
}

const std::array<QColor, memberColorCount> &memberColorPalette()
{
    static const std::array<QColor, memberColorCount> colors{
        QColor::fromRgbF(0.30f, 0.48f, 0.70f), QColor::fromRgbF(0.37f, 0.65f, 0.70f),
        QColor::fromRgbF(0.54f, 0.51f, 0.73f), QColor::fromRgbF(0.43f, 0.64f, 0.54f),
        QColor::fromRgbF(0.75f, 0.49f, 0.61f), QColor::fromRgbF(0.59f, 0.66f, 0.76f),
        QColor::fromRgbF(0.36f, 0.56f, 0.59f),
    };
    return colors;
}

const QColor &othersMemberColor()
{
    static const QColor grey = QColor::fromRgbF(0.62f, 0.65f, 0.70f);
    return grey;
}

QColor spendingColor(std::optional<int> colorIndex)
{
    if (!colorIndex)
        return othersMemberColor();
    // Wraps negative indices too: with seven colours, -1 gives ((-1 % 7) + 7) % 7 = 6.
    const int i = ((*colorIndex % memberColorCount) + memberColorCount) % memberColorCount;
    return memberColorPalette().at(size_t(i));
}

QColor memberColor(const QString &username, const QList<MemberSpending> &members)
{
    const QString key = spendingMemberKey(username);
    for (const MemberSpending &member : members) {
        if (member.id == key)
            return spendingColor(member.colorIndex);
    }
    return othersMemberColor();
}

std::optional<QString> sliceMemberID(std::optional<double> value,
                                     const QList<MemberSpending> &members)
{
    // Slices cover consecutive spans of the scale: with amounts 30 and 20, 25 lies in the first,
    // 30 in the second, and 50 or beyond in none.
    if (!value || *value < 0)
        return std::nullopt;
    double sum = 0;
    for (const SpendingSlice &slice : spendingSlices(members)) {
        sum += slice.amount.toDouble();
        if (*value < sum)
            return slice.memberID;
    }
    return std::nullopt;
}
