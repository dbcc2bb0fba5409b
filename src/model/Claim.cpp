#include "model/Claim.h"

using namespace Qt::StringLiterals;

Claim Claim::fromJson(const JsonReader &reader) {
    return Claim{
        .id = reader.uuid("id"_L1),
        .budgetID = reader.uuid("budgetID"_L1),
        .title = reader.string("title"_L1),
        .refNo = reader.optString("refNo"_L1),
        .payee = reader.record<PayeeProfile>("payee"_L1, PayeeProfile::fromJson),
        .documentDate = reader.date("documentDate"_L1),
        .currency = reader.string("currency"_L1),
        .amount = reader.decimal("amount"_L1),
        .rate = reader.decimal("rate"_L1),
        .remarks = reader.string("remarks"_L1),
        .attachments = reader.list<ClaimAttachment>("attachments"_L1, ClaimAttachment::fromJson),
        .status = readClaimStatus(reader, "status"_L1),
        .overAllowance = reader.boolean("overAllowance"_L1),
        .overGroupAllowance = reader.optBoolean("overGroupAllowance"_L1),
        .overBudgetTotal = reader.optBoolean("overBudgetTotal"_L1),
        .overGroupTotal = reader.optBoolean("overGroupTotal"_L1),
        .groupNameAtSubmission = reader.optString("groupNameAtSubmission"_L1),
        .reviewNote = reader.string("reviewNote"_L1),
        .history = reader.optList<ClaimEvent>("history"_L1, ClaimEvent::fromJson),
        .paidWithAppleGiftCard = reader.boolean("paidWithAppleGiftCard"_L1),
        .submittedAt = reader.optDate("submittedAt"_L1),
        .allowedAmount = reader.optDecimal("allowedAmount"_L1),
        .allowanceFrozen = reader.optBoolean("allowanceFrozen"_L1),
        .category = reader.optString("category"_L1),
    };
}

QJsonObject Claim::toJson() const {
    QJsonObject object;
    Json::put(object, "id"_L1, id);
    Json::put(object, "budgetID"_L1, budgetID);
    Json::put(object, "title"_L1, title);
    Json::put(object, "refNo"_L1, refNo);
    Json::put(object, "payee"_L1, payee);
    Json::put(object, "documentDate"_L1, documentDate);
    Json::put(object, "currency"_L1, currency);
    Json::put(object, "amount"_L1, amount);
    Json::put(object, "rate"_L1, rate);
    Json::put(object, "remarks"_L1, remarks);
    Json::put(object, "attachments"_L1, attachments);
    Json::put(object, "status"_L1, claimStatusText(status));
    Json::put(object, "overAllowance"_L1, overAllowance);
    Json::put(object, "overGroupAllowance"_L1, overGroupAllowance);
    Json::put(object, "overBudgetTotal"_L1, overBudgetTotal);
    Json::put(object, "overGroupTotal"_L1, overGroupTotal);
    Json::put(object, "groupNameAtSubmission"_L1, groupNameAtSubmission);
    Json::put(object, "reviewNote"_L1, reviewNote);
    Json::put(object, "history"_L1, history);
    Json::put(object, "paidWithAppleGiftCard"_L1, paidWithAppleGiftCard);
    Json::put(object, "submittedAt"_L1, submittedAt);
    Json::put(object, "allowedAmount"_L1, allowedAmount);
    Json::put(object, "allowanceFrozen"_L1, allowanceFrozen);
    Json::put(object, "category"_L1, category);
    return object;
}
