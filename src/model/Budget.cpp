#include "model/Budget.h"

using namespace Qt::StringLiterals;

Budget Budget::fromJson(const JsonReader &reader) {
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

QJsonObject Budget::toJson() const {
    QJsonObject object;
    Json::put(object, "id"_L1, id);
    Json::put(object, "name"_L1, name);
    Json::put(object, "total"_L1, total);
    Json::put(object, "earliestDocumentDate"_L1, earliestDocumentDate);
    Json::put(object, "deadline"_L1, deadline);
    Json::put(object, "endedEarlyAt"_L1, endedEarlyAt);
    Json::put(object, "memberLimits"_L1, memberLimits);
    Json::put(object, "archived"_L1, archived);
    Json::put(object, "payouts"_L1, payouts);
    Json::put(object, "fundingReceivedAmount"_L1, fundingReceivedAmount);
    Json::put(object, "fundingReceivedAt"_L1, fundingReceivedAt);
    Json::put(object, "transferredToPayoutAt"_L1, transferredToPayoutAt);
    Json::put(object, "reportedAmount"_L1, reportedAmount);
    Json::put(object, "report"_L1, report);
    Json::put(object, "lastExport"_L1, lastExport);
    Json::put(object, "creatorID"_L1, creatorID);
    Json::put(object, "administratorIDs"_L1, administratorIDs);
    Json::put(object, "memberIDs"_L1, memberIDs);
    return object;
}
