/*
 * Works out, from the store's claims and budgets, what the member's claim pages show. That covers
 * the tab titles and which statuses each tab holds, the claims waiting for their owner, and the
 * home's group cards and budget sections with their allowance sums. It also covers one budget's
 * claims with tab counts and folded search text. Each `of` makes one pass over store.claims(),
 * collecting per-budget sums or dated pointers, then sorts or splits them into lists of copies.
 * The home data and a single group card share the helpers splitWaiting, groupCard and section, so
 * both count amounts the same way.
 */
#include "claims/MyClaimsData.h"

#include "budgets/BudgetDrafts.h"
#include "model/BudgetRules.h"
#include "model/ClaimRules.h"
#include "model/TextSearch.h"
#include "store/WorkspaceStore.h"

#include <algorithm>

using namespace Qt::StringLiterals;

QString myClaimsTabTitle(MyClaimsTab tab)
{
    // Each tab has its own title; the empty string after the switch is reached only for a value
    // outside the enum.
    switch (tab) {
    case MyClaimsTab::all:
        return u"全部"_s;
    case MyClaimsTab::inProgress:
        return u"审核中"_s;
    case MyClaimsTab::approved:
        return u"已通过"_s;
    case MyClaimsTab::rejected:
        return u"未通过"_s;
    }
    return {};
}

std::optional<MyClaimsTab> myClaimsTabFromText(const QString &text)
{
    // Compares exactly, so a label with a count appended, as tabLabel builds it, matches no tab
    // and gives nullopt.
    for (const MyClaimsTab tab : allMyClaimsTabs) {
        if (myClaimsTabTitle(tab) == text)
            return tab;
    }
    return std::nullopt;
}

bool myClaimsTabHolds(MyClaimsTab tab, ClaimStatus status)
{
    // A status none of the cases name, such as a draft, is held only by the all tab.
    switch (tab) {
    case MyClaimsTab::all:
        return true;
    case MyClaimsTab::inProgress:
        return status == ClaimStatus::submitted || status == ClaimStatus::changesRequested;
    case MyClaimsTab::approved:
        return status == ClaimStatus::approved;
    case MyClaimsTab::rejected:
        return status == ClaimStatus::rejected;
    }
    return false;
}

Date claimActivityDate(const Claim &claim)
{
    // A history that is present but empty counts as none, so the submission date is tried next.
    if (claim.history && !claim.history->isEmpty())
        return claim.history->constLast().date;
    if (claim.submittedAt)
        return *claim.submittedAt;
    return claim.documentDate;
}

namespace {

using DatedClaim = std::pair<Date, const Claim *>;

bool waitsForOwner(const Claim &claim)
{
    // These two statuses are the ones the needs-action lists show; every other status is left out.
    return claim.status == ClaimStatus::changesRequested || claim.status == ClaimStatus::draft;
}

// Sorts the claims latest first (ties keep their order) and copies each
// once into its list.
NeedsActionLists splitWaiting(QList<DatedClaim> &waiting)
{
    // Descending by date, so later activity comes first; stable_sort keeps the incoming order
    // among equal dates.
    std::stable_sort(waiting.begin(), waiting.end(),
                     [](const DatedClaim &a, const DatedClaim &b) { return a.first > b.first; });
    // Counting first lets both lists reserve their exact sizes before any claim is copied.
    qsizetype sentBack = 0;
    for (const DatedClaim &entry : std::as_const(waiting))
        sentBack += entry.second->status == ClaimStatus::changesRequested ? 1 : 0;
    NeedsActionLists lists;
    lists.sentBack.reserve(sentBack);
    lists.drafts.reserve(waiting.size() - sentBack);
    // Whatever is not sent back lands in drafts, which holds only because callers pass claims that
    // waitsForOwner accepted.
    for (const DatedClaim &entry : std::as_const(waiting)) {
        if (entry.second->status == ClaimStatus::changesRequested)
            lists.sentBack.append(*entry.second);
        else
            lists.drafts.append(*entry.second);
    }
    return lists;
}

} // namespace

NeedsActionLists needsActionLists(const QList<Claim> &claims)
{
    // Only two statuses show, so the others are left out before sorting; a
    // stable sort keeps the relative order of the rest all the same.
    QList<DatedClaim> waiting;
    for (const Claim &claim : claims) {
        if (waitsForOwner(claim))
            waiting.append({claimActivityDate(claim), &claim});
    }
    return splitWaiting(waiting);
}

QString sentBackNote(const Claim &claim)
{
    return u"审核意见："_s + (claim.reviewNote.isEmpty() ? u"请补充材料"_s : claim.reviewNote);
}

namespace {

// The member's approved and committed amounts per budget, as the store's
// allowance queries count them for that username.
struct MemberSums {
    // Keyed by budget id; a budget with no counted claim has no entry.
    QHash<QUuid, Decimal> approved;
    QHash<QUuid, Decimal> committed;

    // QHash::value gives a default-constructed Decimal for a missing id, so budgets with no claims
    // read as zero.
    [[nodiscard]] Decimal approvedIn(const QUuid &id) const { return approved.value(id); }
    [[nodiscard]] Decimal committedIn(const QUuid &id) const { return committed.value(id); }
};

Decimal positivePart(const Decimal &value)
{
    // Clamps at zero so committed minus approved never shows a negative waiting amount.
    return value > Decimal() ? value : Decimal();
}

AllowanceFigures ownFigures(const Budget &budget, const QString &member, const MemberSums &sums)
{
    AllowanceFigures figures;
    figures.ownApproved = sums.approvedIn(budget.id);
    figures.ownLimited = !isUnlimited(budget, member);
    figures.ownLimit = memberLimit(budget, member);
    // For example, committed 500 and approved 300 give 200 waiting, while committed 300 and
    // approved 300 give 0.
    figures.ownWaiting = positivePart(sums.committedIn(budget.id) - figures.ownApproved);
    return figures;
}

MyGroupCard groupCard(const BudgetGroup &group, QList<Budget> batches, const QString &member,
                      const MemberSums &sums)
{
    MyGroupCard card;
    card.group = group;
    BudgetDrafts::sortBudgetsByDeadline(batches);
    // A cap on the group itself wins. Otherwise the limit is the sum of the member's batch limits,
    // and one unlimited or uncapped batch leaves the card without a limit. For example, batches
    // capped at 1000 and 500 give 1500; add an unlimited batch and limit stays empty. With no
    // group cap and no batches, there is no limit either.
    if (const std::optional<Decimal> cap = memberLimit(group, member)) {
        card.limit = cap;
    } else if (!batches.isEmpty()) {
        Decimal total;
        bool limited = true;
        for (const Budget &batch : std::as_const(batches)) {
            const std::optional<Decimal> limit =
                isUnlimited(batch, member) ? std::nullopt : memberLimit(batch, member);
            if (!limit) {
                limited = false;
                break;
            }
            total += *limit;
        }
        if (limited)
            card.limit = total;
    }
    // The whole group counts, also budgets that are not on this card.
    const QSet<QUuid> ids(group.budgetIDs.cbegin(), group.budgetIDs.cend());
    Decimal committed;
    for (const QUuid &id : ids) {
        card.used += sums.approvedIn(id);
        committed += sums.committedIn(id);
    }
    card.waiting = positivePart(committed - card.used);
    // Only batches where the member has a cap get a bar; the tile builder shows a progress detail
    // only for ids found here.
    for (const Budget &batch : std::as_const(batches)) {
        if (isUnlimited(batch, member))
            continue;
        const std::optional<Decimal> limit = memberLimit(batch, member);
        if (!limit)
            continue;
        const Decimal used = sums.approvedIn(batch.id);
        card.bars.insert(batch.id, {used, *limit, positivePart(sums.committedIn(batch.id) - used)});
    }
    card.batches = std::move(batches);
    return card;
}

MyBudgetSection section(const WorkspaceStore &store, const QList<Budget> &budgets,
                        const QString &member, const MemberSums &sums)
{
    MyBudgetSection result;
    // No budgets gives an empty section with no groups scanned.
    if (budgets.isEmpty())
        return result;
    QSet<QUuid> ids;
    for (const Budget &budget : budgets)
        ids.insert(budget.id);
    QSet<QUuid> grouped;
    // Each store group holding at least one of these budgets becomes a card. Every id the group
    // lists is then marked grouped, so a budget in two groups appears on both cards and never
    // among the ungrouped budgets.
    for (const BudgetGroup &group : store.groups()) {
        QList<Budget> batches;
        for (const Budget &budget : budgets) {
            if (group.budgetIDs.contains(budget.id))
                batches.append(budget);
        }
        if (batches.isEmpty())
            continue;
        for (const QUuid &id : group.budgetIDs)
            grouped.insert(id);
        result.groups.append(groupCard(group, std::move(batches), member, sums));
    }
    for (const Budget &budget : budgets) {
        if (grouped.contains(budget.id))
            continue;
        // budgets and figures are appended together, so index i of one always pairs with index i
        // of the other.
        result.budgets.append(budget);
        result.figures.append(ownFigures(budget, member, sums));
    }
    return result;
}

} // namespace

MyGroupCard MyGroupCard::of(const WorkspaceStore &store, const BudgetGroup &group,
                            QList<Budget> batches, const QString &username)
{
    // Sums only this group's budgets and only claims whose payee equals the trimmed, lower-cased
    // name. The name as given still goes to groupCard for the limit lookups.
    const QString counted = username.trimmed().toLower();
    MemberSums sums;
    for (const Claim &claim : store.claims()) {
        if (claim.payee.username != counted || !group.budgetIDs.contains(claim.budgetID))
            continue;
        // A claim can add to both sums; groupCard takes waiting as their clamped difference.
        if (claim.status == ClaimStatus::approved)
            sums.approved[claim.budgetID] += effectiveHKDAmount(claim);
        if (countsAllowedAmount(claim.status))
            sums.committed[claim.budgetID] += effectiveHKDAmount(claim);
    }
    return groupCard(group, std::move(batches), username, sums);
}

MyClaimsHomeData MyClaimsHomeData::of(const WorkspaceStore &store)
{
    const PayeeProfile &profile = store.profile();
    const QString &member = profile.username;
    // The allowance queries compare with the trimmed, lower-cased name; the
    // lists of "my claims" with the name exactly as the profile has it.
    const QString counted = member.trimmed().toLower();

    MyClaimsHomeData data;
    MemberSums sums;
    QList<DatedClaim> mine;
    // One pass both lists waiting claims, matched on the exact profile name, and sums amounts,
    // matched on the counted name. A payee stored with other case or spaces is summed but not
    // listed.
    for (const Claim &claim : store.claims()) {
        const QString &payee = claim.payee.username;
        if (payee == member && waitsForOwner(claim))
            mine.append({claimActivityDate(claim), &claim});
        if (payee != counted)
            continue;
        if (claim.status == ClaimStatus::approved)
            sums.approved[claim.budgetID] += effectiveHKDAmount(claim);
        if (countsAllowedAmount(claim.status))
            sums.committed[claim.budgetID] += effectiveHKDAmount(claim);
    }
    data.needsAction = splitWaiting(mine);

    QList<Budget> current;
    QList<Budget> archived;
    for (const Budget &budget : store.budgets()) {
        // Only budgets whose member list holds the profile's account; a missing archived flag
        // counts as current.
        if (!budget.memberIDs.contains(profile.accountID))
            continue;
        if (budget.archived.value_or(false))
            archived.append(budget);
        else
            current.append(budget);
    }
    data.hasBudgets = !current.isEmpty() || !archived.isEmpty();
    data.archivedCount = int(archived.size());
    // Both sections use sums over all of the member's claims, so a group card's totals include its
    // budgets from the other section too.
    data.current = section(store, current, member, sums);
    data.archived = section(store, archived, member, sums);
    return data;
}

MyBudgetClaimsData MyBudgetClaimsData::of(const WorkspaceStore &store, const QUuid &budgetID)
{
    const QString &member = store.profile().username;
    QList<std::pair<Date, const Claim *>> found;
    for (const Claim &claim : store.claims()) {
        // Matches the payee on the exact profile name. Sorts by submission date, falling back to
        // the document date; unlike claimActivityDate, history is not used.
        if (claim.budgetID == budgetID && claim.payee.username == member)
            found.append({claim.submittedAt.value_or(claim.documentDate), &claim});
    }
    std::stable_sort(found.begin(), found.end(),
                     [](const auto &a, const auto &b) { return a.first > b.first; });
    MyBudgetClaimsData data;
    data.claims.reserve(found.size());
    data.folded.reserve(found.size());
    for (const auto &[date, claim] : std::as_const(found)) {
        data.claims.append(*claim);
        // folded keeps the same index as claims, so visible can test claim i against folded entry
        // i.
        data.folded.append(
            {foldedForSearch(claim->title), foldedForSearch(resolvedCategory(*claim))});
        // Each claim adds one to every tab holding its status, so the all tab's count equals the
        // number of claims.
        for (size_t i = 0; i < allMyClaimsTabs.size(); ++i) {
            if (myClaimsTabHolds(allMyClaimsTabs[i], claim->status))
                ++data.tabCounts[i];
        }
    }
    return data;
}

QString MyBudgetClaimsData::tabLabel(MyClaimsTab tab) const
{
    // Indexes by the enum's value, which follows allMyClaimsTabs order. A count of 3 gives the
    // title, a space and 3; zero gives the bare title.
    const int count = tabCounts[size_t(tab)];
    const QString title = myClaimsTabTitle(tab);
    return count > 0 ? title + u' ' + QString::number(count) : title;
}

QList<Claim> MyBudgetClaimsData::visible(MyClaimsTab tab, const QString &search) const
{
    // The needle is folded the same way as the stored texts, so both sides compare in one form; an
    // empty search skips folding and filtering.
    const QString needle = search.isEmpty() ? QString() : foldedForSearch(search);
    QList<Claim> result;
    for (qsizetype i = 0; i < claims.size(); ++i) {
        const Claim &claim = claims.at(i);
        if (!myClaimsTabHolds(tab, claim.status))
            continue;
        // A claim stays if either its folded title or its folded category contains the needle.
        if (!search.isEmpty() && !folded.at(i)[0].contains(needle) &&
            !folded.at(i)[1].contains(needle))
            continue;
        result.append(claim);
    }
    return result;
}
