/*
 * Reads a claim from JSON and writes it back with keys in alphabetical order. Plain reader calls
 * mark the required keys: id, budgetID, title, payee, documentDate, currency, amount, rate,
 * remarks, attachments, status, overAllowance, reviewNote and paidWithAppleGiftCard. Opt calls
 * keep the others absent when missing. Status goes through readClaimStatus on reading and
 * claimStatusText on writing. The payee, attachments and history are parsed by their own fromJson.
 */
#include "model/Claim.h"

using namespace Qt::StringLiterals;

Claim Claim::fromJson(const JsonReader &reader)
{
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

// Keep this alphabetical order when adding a field. Both sinks instantiated below use it.
template <typename Sink> void Claim::writeFields(Sink &sink) const
{
    sink.put("allowanceFrozen"_L1, allowanceFrozen);
    sink.put("allowedAmount"_L1, allowedAmount);
    sink.put("amount"_L1, amount);
    sink.put("attachments"_L1, attachments);
    sink.put("budgetID"_L1, budgetID);
    sink.put("category"_L1, category);
    sink.put("currency"_L1, currency);
    sink.put("documentDate"_L1, documentDate);
    sink.put("groupNameAtSubmission"_L1, groupNameAtSubmission);
    sink.put("history"_L1, history);
    sink.put("id"_L1, id);
    sink.put("overAllowance"_L1, overAllowance);
    sink.put("overBudgetTotal"_L1, overBudgetTotal);
    sink.put("overGroupAllowance"_L1, overGroupAllowance);
    sink.put("overGroupTotal"_L1, overGroupTotal);
    sink.put("paidWithAppleGiftCard"_L1, paidWithAppleGiftCard);
    sink.put("payee"_L1, payee);
    sink.put("rate"_L1, rate);
    sink.put("refNo"_L1, refNo);
    sink.put("remarks"_L1, remarks);
    sink.put("reviewNote"_L1, reviewNote);
    // The status is written as text, the form readClaimStatus reads back.
    sink.put("status"_L1, claimStatusText(status));
    sink.put("submittedAt"_L1, submittedAt);
    sink.put("title"_L1, title);
}
template void Claim::writeFields(Json::ObjectSink &) const;
template void Claim::writeFields(Json::TextSink &) const;

QJsonObject Claim::toJson() const
{
    return Json::toObject(*this);
}
