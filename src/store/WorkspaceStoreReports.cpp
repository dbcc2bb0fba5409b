#include "model/BudgetRules.h"
#include "model/ClaimRules.h"
#include "store/RecordLookups.h"
#include "store/WorkspaceStore.h"

using namespace Qt::StringLiterals;

namespace {

const QString undoWithPayoutsText = u"本批已有发放记录，不能撤销转入待发放。"_s;

} // namespace

QCoro::Task<bool> WorkspaceStore::updateBudget(QUuid budgetID, std::function<void(Budget &)> change)
{
    if (!co_await waitForSaves())
        co_return false;
    const qsizetype index = RecordLookups::indexOfBudget(m_budgets, budgetID);
    if (index < 0 || !administers(m_budgets[index]))
        co_return false;
    QList<Budget> budgets = m_budgets;
    change(budgets[index]);
    co_return co_await changeAndSave(RecordList::budgets, [&] { setBudgets(std::move(budgets)); });
}

void WorkspaceStore::recordExportChange(Budget &budget, const QUuid &exporterID,
                                        const QList<ReportEntry> &entries)
{
    budget.lastExport =
        ReportExport{.exportedAt = Clock::now(), .exportedBy = exporterID, .entries = entries};
}

void WorkspaceStore::markReportedChange(Budget &budget, const QUuid &reporterID)
{
    QList<ReportVersion> versions =
        budget.report ? budget.report->versions : QList<ReportVersion>{};
    ReportVersion version;
    version.number = versions.size() + 1;
    version.reportedAt = Clock::now();
    version.reportedBy = reporterID;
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
    if (!budget.report)
        return;
    budget.report->state = BatchReport::State::returned;
    budget.report->returnedAt = Clock::now();
    budget.report->returnedBy = returnedBy;
    if (note.isEmpty())
        budget.report->returnNote.reset();
    else
        budget.report->returnNote = note;
}

QCoro::Task<bool> WorkspaceStore::markBatchReturned(QUuid budgetID, QString note)
{
    const QUuid accountID = m_profile.accountID;
    const QString trimmed = note.trimmed();
    std::function<void(Budget &)> change = [accountID, trimmed](Budget &budget) {
        markReturnedChange(budget, accountID, trimmed);
    };
    const bool result = co_await updateBudget(budgetID, std::move(change));
    co_return result;
}

QCoro::Task<bool> WorkspaceStore::transferToPayout(QUuid budgetID, Decimal reportedAmount)
{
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
    if (index < 0 || !administers(m_budgets[index]))
        co_return false;
    // A paid batch stays in payout, whatever a stale screen offers.
    if (!m_budgets[index].payouts.isEmpty()) {
        setPersistenceError(undoWithPayoutsText);
        co_return false;
    }
    QList<Budget> budgets = m_budgets;
    budgets[index].transferredToPayoutAt.reset();
    budgets[index].reportedAmount.reset();
    co_return co_await changeAndSave(RecordList::budgets, [&] { setBudgets(std::move(budgets)); });
}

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

QString WorkspaceStore::budgetName(const QUuid &budgetID) const
{
    if (const Budget *budget = RecordLookups::findBudget(m_budgets, budgetID))
        return budget->name;
    if (const Budget *budget = RecordLookups::findBudget(m_deletedBudgets, budgetID))
        return budget->name;
    return u"已删除预算"_s;
}

QString WorkspaceStore::reportBudgetName(const QUuid &budgetID) const
{
    if (const auto group = groupContainingBudget(budgetID))
        return group->name;
    return budgetName(budgetID);
}
