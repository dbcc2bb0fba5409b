/*
 * Keeps the report and payout state of a budget batch and answers the sums and names that report
 * screens show. Budget edits go through updateBudget: it waits for earlier saves, checks that the
 * user administers the budget, runs a change callback on a copy of the budget list and saves it
 * with changeAndSave, which puts the old list back if the save fails. markReturnedChange is handed
 * to updateBudget as such a callback, while transferToPayout must first pass
 * BatchTransfer::refusal against the current batch. payoutDue counts approved claims of a
 * transferred batch, and payoutReceived counts the payouts already recorded on it.
 */
#include "model/BudgetRules.h"
#include "model/ClaimRules.h"
#include "store/BatchTransfer.h"
#include "store/RecordLookups.h"
#include "store/WorkspaceStore.h"

using namespace Qt::StringLiterals;

namespace {

// Shown when undoTransferToPayout finds that the batch already has at least one payout.
const QString undoWithPayoutsText = u"本批已有发放记录，不能撤销转入待发放。"_s;

} // namespace

// Returns false when an earlier save fails, the id is unknown or the user does not administer the
// budget, and otherwise returns the result of the save.
QCoro::Task<bool> WorkspaceStore::updateBudget(QUuid budgetID, std::function<void(Budget &)> change)
{
    if (!co_await waitForSaves())
        co_return false;
    const qsizetype index = RecordLookups::indexOfBudget(m_budgets, budgetID);
    if (index < 0 || !administers(m_budgets[index]))
        co_return false;
    // The change edits a copy, and m_budgets is replaced only inside changeAndSave's callback, so
    // changeAndSave can still keep the lists as they were before.
    QList<Budget> budgets = m_budgets;
    change(budgets[index]);
    co_return co_await changeAndSave(RecordList::budgets, [&] { setBudgets(std::move(budgets)); });
}

void WorkspaceStore::recordExportChange(Budget &budget, const QUuid &exporterID,
                                        const QList<ReportEntry> &entries)
{
    // Replaces any earlier export; markReportedChange copies these entries into the next report
    // version.
    budget.lastExport =
        ReportExport{.exportedAt = Clock::now(), .exportedBy = exporterID, .entries = entries};
}

void WorkspaceStore::markReportedChange(Budget &budget, const QUuid &reporterID)
{
    // Versions are numbered by position, so a report with two versions gets version 3. The report
    // itself is rebuilt, which drops any earlier return time, returner and note.
    QList<ReportVersion> versions =
        budget.report ? budget.report->versions : QList<ReportVersion>{};
    ReportVersion version;
    version.number = versions.size() + 1;
    version.reportedAt = Clock::now();
    version.reportedBy = reporterID;
    // With no export yet, the version keeps its default entries.
    if (budget.lastExport)
        version.entries = budget.lastExport->entries;
    versions.append(std::move(version));
    BatchReport report;
    report.state = BatchReport::State::reported;
    report.versions = std::move(versions);
    budget.report = std::move(report);
}

void WorkspaceStore::markReturnedChange(Budget &budget, const QUuid &returnedBy,
                                        const QString &note)
{
    // A batch that was never reported is left unchanged, but updateBudget still saves it.
    if (!budget.report)
        return;
    budget.report->state = BatchReport::State::returned;
    budget.report->returnedAt = Clock::now();
    budget.report->returnedBy = returnedBy;
    // A note that is empty after the caller trims it clears any note from an earlier return rather
    // than storing empty text.
    if (note.isEmpty())
        budget.report->returnNote.reset();
    else
        budget.report->returnNote = note;
}

QCoro::Task<bool> WorkspaceStore::markBatchReturned(QUuid budgetID, QString note)
{
    const QUuid accountID = m_profile.accountID;
    const QString trimmed = note.trimmed();
    // The account and the trimmed note are captured by value because the callback runs only after
    // updateBudget has awaited earlier saves.
    std::function<void(Budget &)> change = [accountID, trimmed](Budget &budget) {
        markReturnedChange(budget, accountID, trimmed);
    };
    const bool result = co_await updateBudget(budgetID, std::move(change));
    co_return result;
}

QCoro::Task<bool> WorkspaceStore::transferToPayout(QUuid budgetID, Decimal reportedAmount)
{
    if (!co_await waitForSaves())
        co_return false;
    // Checked against the batch as it is now: a refresh may have returned
    // it, or brought claims back to review, since the screen offered it.
    if (const std::optional<QString> refusal = BatchTransfer::refusal(*this, budgetID)) {
        setPersistenceError(*refusal);
        co_return false;
    }
    std::function<void(Budget &)> change = [reportedAmount](Budget &budget) {
        budget.transferredToPayoutAt = Clock::now();
        budget.reportedAmount = reportedAmount;
    };
    const bool result = co_await updateBudget(budgetID, std::move(change));
    co_return result;
}

QCoro::Task<bool> WorkspaceStore::undoTransferToPayout(QUuid budgetID)
{
    if (!co_await waitForSaves())
        co_return false;
    const qsizetype index = RecordLookups::indexOfBudget(m_budgets, budgetID);
    // This repeats updateBudget's checks because the payouts must be read from the current list
    // before anything changes.
    if (index < 0 || !administers(m_budgets[index]))
        co_return false;
    // A paid batch stays in payout, whatever a stale screen offers.
    if (!m_budgets[index].payouts.isEmpty()) {
        setPersistenceError(undoWithPayoutsText);
        co_return false;
    }
    QList<Budget> budgets = m_budgets;
    // Both fields are cleared together, so the batch looks untransferred again. The report is left
    // as it was.
    budgets[index].transferredToPayoutAt.reset();
    budgets[index].reportedAmount.reset();
    co_return co_await changeAndSave(RecordList::budgets, [&] { setBudgets(std::move(budgets)); });
}

// Returns zero until the batch is transferred. For example, approved claims of 100 and 50 plus a
// submitted claim of 30 for the same payee give 150.
Decimal WorkspaceStore::payoutDue(const QUuid &budgetID, const QUuid &payeeID) const
{
    const Budget *budget = RecordLookups::findBudget(m_budgets, budgetID);
    if (!budget || !budget->transferredToPayoutAt)
        return Decimal(0);
    Decimal sum(0);
    for (const Claim &claim : m_claims)
        if (claim.budgetID == budgetID && claim.payee.accountID == payeeID &&
            claim.status == ClaimStatus::approved)
            sum += effectiveHKDAmount(claim);
    return sum;
}

// Unlike payoutDue, this does not depend on the transfer state, so every recorded payout to the
// payee counts.
Decimal WorkspaceStore::payoutReceived(const QUuid &budgetID, const QUuid &payeeID) const
{
    const Budget *budget = RecordLookups::findBudget(m_budgets, budgetID);
    if (!budget)
        return Decimal(0);
    Decimal sum(0);
    for (const Payout &payout : budget->payouts)
        if (payout.payeeID == payeeID)
            sum += payout.amount;
    return sum;
}

// Live budgets are searched first, then deleted ones, and a fixed placeholder name is the last
// resort.
QString WorkspaceStore::budgetName(const QUuid &budgetID) const
{
    if (const Budget *budget = RecordLookups::findBudget(m_budgets, budgetID))
        return budget->name;
    if (const Budget *budget = RecordLookups::findBudget(m_deletedBudgets, budgetID))
        return budget->name;
    return u"已删除预算"_s;
}

// When a group contains the budget, reports show the group's name instead of the batch's name.
QString WorkspaceStore::reportBudgetName(const QUuid &budgetID) const
{
    if (const auto group = groupContainingBudget(budgetID))
        return group->name;
    return budgetName(budgetID);
}

// The checks run in order and the first one that fails supplies the message. An unknown or
// unadministered budget gets no refusal from here.
std::optional<QString> BatchTransfer::refusal(const WorkspaceStore &store, const QUuid &budgetID)
{
    const Budget *budget = RecordLookups::findBudget(store.budgets(), budgetID);
    if (!budget || !store.administers(*budget))
        return std::nullopt;
    if (budget->transferredToPayoutAt)
        return u"本批已转入待发放。"_s;
    if (!budget->report)
        return u"本批还没有上报，不能转入待发放。"_s;
    if (budget->report->state == BatchReport::State::returned)
        return u"上级已要求修改本批，重新上报后才能转入待发放。"_s;
    // An effective end that is still in the future means the batch is still collecting claims.
    if (effectiveEnd(*budget) > Clock::now())
        return u"预算还在收集中，截止或提前结束后才能转入待发放。"_s;
    const QSet<QUuid> batch{budgetID};
    // Only claims that managedClaims counts for this user are included.
    const qsizetype review = store.managedClaims(batch, {ClaimStatus::submitted}).size();
    const qsizetype changes = store.managedClaims(batch, {ClaimStatus::changesRequested}).size();
    // For example, 2 claims under review and 1 awaiting documents produce one message that names
    // both counts.
    if (review + changes > 0) {
        QStringList parts;
        if (review > 0)
            parts.append(QString::number(review) + u" 张待审核"_s);
        if (changes > 0)
            parts.append(QString::number(changes) + u" 张待补件"_s);
        return u"还有 "_s + parts.join(u"、"_s) + u"，全部处理完才能转入待发放。"_s;
    }
    // At least one approved claim is needed before anything can be paid out.
    if (store.managedClaims(batch, {ClaimStatus::approved}).isEmpty())
        return u"本批没有已通过的报销单，不能转入待发放。"_s;
    return std::nullopt;
}

std::optional<Claim> BatchTransfer::claimMatchingReference(const WorkspaceStore &store,
                                                           const Budget &budget,
                                                           const QString &text)
{
    // Report codes name claims of this batch; a claim number may name a
    // claim of another batch first, so those are looked for here.
    const std::optional<Claim> found = store.claimMatchingReference(budget, text);
    // A match in this batch, or no match at all, is returned unchanged.
    if (!found || found->budgetID == budget.id)
        return found;
    // The text is trimmed and upper-cased and the prefix is stripped, so " vr-0012 " becomes
    // "0012" before claim numbers are compared.
    QString reference = text.trimmed().toUpper();
    // "VR-" is tested before "VR" so that the hyphen is removed as well.
    if (reference.startsWith("VR-"_L1))
        reference.remove(0, 3);
    else if (reference.startsWith("VR"_L1))
        reference.remove(0, 2);
    for (const Claim &claim : store.claims())
        if (claim.budgetID == budget.id && WorkspaceStore::claimNumberMatches(claim, reference))
            return claim;
    return std::nullopt;
}
