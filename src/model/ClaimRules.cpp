/*
 * Answers questions about a claim from its status, amounts, history and budget, and changes
 * nothing. countsAllowedAmount feeds effectiveHKDAmount, which in turn feeds isCapped and
 * amountSummaryText, so changing that set of statuses changes all three. modificationBlocker and
 * returnBlocker first check the claim's status and the budget pointer. They then share the
 * batch-level checks in batchBlocker.
 */
#include "model/ClaimRules.h"

#include "model/BudgetRules.h"
#include "model/Formatters.h"

#include <QStringView>

#include <array>

bool isEditable(ClaimStatus status)
{
    return status == ClaimStatus::draft || status == ClaimStatus::changesRequested;
}

bool canWithdraw(ClaimStatus status)
{
    return status == ClaimStatus::submitted || status == ClaimStatus::changesRequested;
}

bool countsAllowedAmount(ClaimStatus status)
{
    return status == ClaimStatus::submitted || status == ClaimStatus::changesRequested ||
           status == ClaimStatus::approved;
}

QString defaultClaimCategory()
{
    return QStringLiteral("AI tools");
}

Decimal effectiveHKDAmount(const Claim &claim)
{
    // A claim in one of those statuses that has no allowedAmount falls back to the HKD value, so
    // it reads as uncapped unless a total flag is set.
    if (countsAllowedAmount(claim.status) && claim.allowedAmount)
        return *claim.allowedAmount;
    return claim.hkdAmount();
}

bool isCapped(const Claim &claim)
{
    // Either total flag alone makes the claim capped, even when the effective amount equals the
    // HKD value; an absent flag counts as false.
    return effectiveHKDAmount(claim) < claim.hkdAmount() || claim.overBudgetTotal.value_or(false) ||
           claim.overGroupTotal.value_or(false);
}

namespace {
// The batch-level blockers shared by modifying and sending back.
std::optional<QString> batchBlocker(const Budget &budget)
{
    // The payout transfer is checked before reporting, so when both hold, the message asks the
    // user to undo the transfer first.
    if (isTransferredToPayout(budget))
        return QStringLiteral("本批已转入待发放，请先在“上报管理”中撤销转入待发放。");
    if (budget.report && budget.report->state == BatchReport::State::reported)
        return QStringLiteral("本批已上报，请先在“上报管理”中点“上级要求修改”。");
    return std::nullopt;
}
} // namespace

std::optional<QString> modificationBlocker(const Claim &claim, const Budget *budget)
{
    // A null budget gets the same message as a wrong status, so batchBlocker is never reached with
    // a null pointer.
    if (!budget || !countsAllowedAmount(claim.status))
        return QStringLiteral("只能修改已提交的报销单。");
    return batchBlocker(*budget);
}

std::optional<QString> returnBlocker(const Claim &claim, const Budget *budget)
{
    // Only approved passes here, a narrower set than modificationBlocker allows; a null budget
    // again stops before the dereference.
    if (!budget || claim.status != ClaimStatus::approved)
        return QStringLiteral("只能退回已通过的报销单。");
    return batchBlocker(*budget);
}

QString resolvedCategory(const Claim &claim)
{
    if (!claim.category)
        return defaultClaimCategory();
    // A category of only spaces, such as "   ", trims to empty and resolves to the default,
    // exactly as a missing one does.
    const QString trimmed = claim.category->trimmed();
    return trimmed.isEmpty() ? defaultClaimCategory() : trimmed;
}

std::optional<Date> lastSubmittedAt(const Claim &claim)
{
    static const std::array<QStringView, 3> submissionActions{u"提交申请", u"提交报销单",
                                                              u"补件后重新提交"};
    if (claim.history) {
        const QList<ClaimEvent> &history = *claim.history;
        // Walks the list from its end, so the last-listed event with any of the three submission
        // actions wins; an absent history, or one with no such event, falls through to
        // submittedAt.
        for (auto it = history.crbegin(); it != history.crend(); ++it) {
            for (QStringView action : submissionActions) {
                if (it->action == action)
                    return it->date;
            }
        }
    }
    return claim.submittedAt;
}

QString amountSummaryText(const Claim &claim)
{
    return QStringLiteral("提交 ") + formatHKD(claim.hkdAmount()) + QStringLiteral(" → 核定 ") +
           formatHKD(effectiveHKDAmount(claim));
}

QString categoryTitle(const ClaimAttachment &attachment)
{
    const QString &category = attachment.category;
    if (category == u"Receipt")
        return QStringLiteral("收据");
    if (category == u"Credit Card Statement")
        return QStringLiteral("信用卡账单");
    if (category == u"Exchange Rate Evidence")
        return QStringLiteral("汇率证明");
    if (category == u"Other")
        return QStringLiteral("其他");
    return category;
}

bool passesUsername(const Claim &claim, const std::optional<QString> &username)
{
    // Only the argument is trimmed and lower-cased; the stored payee username is compared as it
    // stands, so a stored "Alice" never matches.
    return !username || claim.payee.username == username->trimmed().toLower();
}
