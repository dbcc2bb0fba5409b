#include "model/ReviewRecord.h"

using namespace Qt::StringLiterals;

ReviewRecord ReviewRecord::fromJson(const JsonReader &reader) {
    return ReviewRecord{
        .id = reader.uuid("id"_L1),
        .claimID = reader.uuid("claimID"_L1),
        .claimantID = reader.uuid("claimantID"_L1),
        .reviewerID = reader.uuid("reviewerID"_L1),
        .reviewedAt = reader.date("reviewedAt"_L1),
        .decision = readClaimStatus(reader, "decision"_L1),
        .note = reader.string("note"_L1),
        .claim = reader.record<Claim>("claim"_L1, Claim::fromJson),
        .budgetName = reader.string("budgetName"_L1),
        .groupName = reader.optString("groupName"_L1),
        .ownApproved = reader.decimal("ownApproved"_L1),
        .ownLimit = reader.optDecimal("ownLimit"_L1),
        .ownUnlimited = reader.boolean("ownUnlimited"_L1),
        .groupApproved = reader.optDecimal("groupApproved"_L1),
        .groupLimit = reader.optDecimal("groupLimit"_L1),
    };
}

QJsonObject ReviewRecord::toJson() const {
    QJsonObject object;
    Json::put(object, "id"_L1, id);
    Json::put(object, "claimID"_L1, claimID);
    Json::put(object, "claimantID"_L1, claimantID);
    Json::put(object, "reviewerID"_L1, reviewerID);
    Json::put(object, "reviewedAt"_L1, reviewedAt);
    Json::put(object, "decision"_L1, claimStatusText(decision));
    Json::put(object, "note"_L1, note);
    Json::put(object, "claim"_L1, claim);
    Json::put(object, "budgetName"_L1, budgetName);
    Json::put(object, "groupName"_L1, groupName);
    Json::put(object, "ownApproved"_L1, ownApproved);
    Json::put(object, "ownLimit"_L1, ownLimit);
    Json::put(object, "ownUnlimited"_L1, ownUnlimited);
    Json::put(object, "groupApproved"_L1, groupApproved);
    Json::put(object, "groupLimit"_L1, groupLimit);
    return object;
}
