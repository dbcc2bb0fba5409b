/*
 * Reads a budget from JSON and writes it back out. Required keys are read with the plain reader
 * calls and optional ones with the opt variants. The nested report and lastExport are optional
 * records, parsed by BatchReport::fromJson and ReportExport::fromJson. Member limits and payouts
 * are lists parsed by their own fromJson. writeFields passes every field to the sink in
 * alphabetical key order, and toJson hands the whole budget to Json::toObject.
 */
#include "model/Budget.h"

using namespace Qt::StringLiterals;

Budget Budget::fromJson(const JsonReader &reader)
{
    // id, name, earliestDocumentDate, deadline and the two id lists are read as required.
    // Everything read with an opt call stays absent when its key is missing.
    return Budget{
        .id = reader.uuid("id"_L1),
        .name = reader.string("name"_L1),
        .total = reader.optDecimal("total"_L1),
        .earliestDocumentDate = reader.date("earliestDocumentDate"_L1),
        .deadline = reader.date("deadline"_L1),
        .endedEarlyAt = reader.optDate("endedEarlyAt"_L1),
        .memberLimits = reader.list<MemberLimit>("memberLimits"_L1, MemberLimit::fromJson),
        .archived = reader.optBoolean("archived"_L1),
        .payouts = reader.list<Payout>("payouts"_L1, Payout::fromJson),
        .fundingReceivedAmount = reader.optDecimal("fundingReceivedAmount"_L1),
        .fundingReceivedAt = reader.optDate("fundingReceivedAt"_L1),
        .transferredToPayoutAt = reader.optDate("transferredToPayoutAt"_L1),
        .reportedAmount = reader.optDecimal("reportedAmount"_L1),
        .report = reader.optRecord<BatchReport>("report"_L1, BatchReport::fromJson),
        .lastExport = reader.optRecord<ReportExport>("lastExport"_L1, ReportExport::fromJson),
        .creatorID = reader.optUuid("creatorID"_L1),
        .administratorIDs = reader.uuidList("administratorIDs"_L1),
        .memberIDs = reader.uuidList("memberIDs"_L1),
    };
}

// Alphabetical key order. The optional fields are handed to the sink as optionals.
template <typename Sink> void Budget::writeFields(Sink &sink) const
{
    sink.put("administratorIDs"_L1, administratorIDs);
    sink.put("archived"_L1, archived);
    sink.put("creatorID"_L1, creatorID);
    sink.put("deadline"_L1, deadline);
    sink.put("earliestDocumentDate"_L1, earliestDocumentDate);
    sink.put("endedEarlyAt"_L1, endedEarlyAt);
    sink.put("fundingReceivedAmount"_L1, fundingReceivedAmount);
    sink.put("fundingReceivedAt"_L1, fundingReceivedAt);
    sink.put("id"_L1, id);
    sink.put("lastExport"_L1, lastExport);
    sink.put("memberIDs"_L1, memberIDs);
    sink.put("memberLimits"_L1, memberLimits);
    sink.put("name"_L1, name);
    sink.put("payouts"_L1, payouts);
    sink.put("report"_L1, report);
    sink.put("reportedAmount"_L1, reportedAmount);
    sink.put("total"_L1, total);
    sink.put("transferredToPayoutAt"_L1, transferredToPayoutAt);
}
template void Budget::writeFields(Json::ObjectSink &) const;
template void Budget::writeFields(Json::TextSink &) const;

QJsonObject Budget::toJson() const
{
    return Json::toObject(*this);
}
