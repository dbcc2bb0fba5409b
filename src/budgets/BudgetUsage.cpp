/*
 * Adds up approved and waiting HKD amounts per budget in one pass over the store's claims, and
 * records where each budget's claims sit in that list. current keeps one shared result per store
 * in a child object found by name. claimsChanged drops that result, and the next call counts
 * again. claimsIn uses the recorded places only while the store still hands out the same list
 * data; otherwise it scans every claim.
 */
#include "budgets/BudgetUsage.h"

#include "model/ClaimRules.h"
#include "store/WorkspaceStore.h"

#include <algorithm>

namespace {

// Adds the claim to the figures it counts in, if any.
void count(BudgetUsage::Figures &figures, const Claim &claim)
{
    // Approved claims add to approved; submitted and changes-requested claims add to waiting; any
    // other status adds nothing.
    if (claim.status == ClaimStatus::approved)
        figures.approved += effectiveHKDAmount(claim);
    else if (claim.status == ClaimStatus::submitted ||
             claim.status == ClaimStatus::changesRequested)
        figures.waiting += effectiveHKDAmount(claim);
}

bool counts(const Claim &claim)
{
    return claim.status == ClaimStatus::approved || claim.status == ClaimStatus::submitted ||
           claim.status == ClaimStatus::changesRequested;
}

// The store's current figures, dropped when its claims change.
class BudgetUsageCache : public QObject {
public:
    explicit BudgetUsageCache(WorkspaceStore *store)
        : QObject(store)
    {
        setObjectName(objectNameOfCache());
        // Only the cache's pointer is dropped, so pages still holding the old shared figures keep
        // valid data.
        connect(store, &WorkspaceStore::claimsChanged, this, [this] { figures.reset(); });
    }

    static QString objectNameOfCache() { return QStringLiteral("BudgetUsageCache"); }

    std::shared_ptr<const BudgetUsage> figures;
};

} // namespace

std::shared_ptr<const BudgetUsage> BudgetUsage::current(WorkspaceStore &store)
{
    // Looked up among the store's direct children by object name. The cache is a child of the
    // store, so each store has its own and it is destroyed with the store.
    auto *cache = static_cast<BudgetUsageCache *>(store.findChild<QObject *>(
        BudgetUsageCache::objectNameOfCache(), Qt::FindDirectChildrenOnly));
    if (!cache)
        cache = new BudgetUsageCache(&store);
    if (!cache->figures)
        cache->figures = std::make_shared<const BudgetUsage>(store);
    return cache->figures;
}

BudgetUsage::BudgetUsage(const WorkspaceStore &store)
{
    const QList<Claim> &claims = store.claims();
    // This copy shares data with the store's list, and that sharing is what claimsIn checks.
    m_counted = claims;
    for (qsizetype i = 0; i < claims.size(); ++i) {
        const Claim &claim = claims.at(i);
        // Every claim gets a place, whatever its status, so claimsIn also returns claims that add
        // to no figure.
        m_places[claim.budgetID].append(i);
        if (counts(claim))
            count(m_budgets[claim.budgetID], claim);
    }
}

QList<const Claim *> BudgetUsage::claimsIn(const WorkspaceStore &store,
                                           const QSet<QUuid> &budgetIDs) const
{
    const QList<Claim> &claims = store.claims();
    QList<const Claim *> result;
    // The list counted is still the store's while they share their data:
    // any change replaces or detaches it.
    if (claims.isSharedWith(m_counted)) {
        QList<qsizetype> places;
        for (const QUuid &id : budgetIDs)
            places.append(m_places.value(id));
        // Places from several budgets are merged and sorted to follow the store's order: places
        // {4, 9} and {2} give claims 2, 4 and 9.
        std::sort(places.begin(), places.end());
        result.reserve(places.size());
        for (const qsizetype place : std::as_const(places))
            result.append(&claims.at(place));
        return result;
    }
    // A list changed since it was counted: looked through whole.
    for (const Claim &claim : claims)
        if (budgetIDs.contains(claim.budgetID))
            result.append(&claim);
    return result;
}

BudgetUsage::Figures BudgetUsage::of(const QUuid &budgetID) const
{
    // A budget with no counted claims gives zero figures.
    return m_budgets.value(budgetID);
}

BudgetUsage::Figures BudgetUsage::of(const QSet<QUuid> &budgetIDs) const
{
    Figures sum;
    for (const QUuid &id : budgetIDs) {
        const auto found = m_budgets.constFind(id);
        if (found == m_budgets.cend())
            continue;
        sum.approved += found->approved;
        sum.waiting += found->waiting;
    }
    return sum;
}
