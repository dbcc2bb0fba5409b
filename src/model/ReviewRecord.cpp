/*
 * Converts a ReviewRecord to and from JSON. fromJson reads each field through the JsonReader, and
 * writeFields hands every field to a sink under the same keys, so a written record reads back as
 * an equal value.
 */
#include "model/ReviewRecord.h"

using namespace Qt::StringLiterals;

ReviewRecord ReviewRecord::fromJson(const JsonReader &reader)
{
    // The id read here replaces the random default id, so a decoded record keeps its stored
    // identity. Only groupName, ownLimit, groupApproved and groupLimit use optional reads, which
    // match their std::optional fields; the nested claim decodes through Claim::fromJson.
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

// Keys go out in alphabetical order, unlike the member order. decision is written as text through
// claimStatusText, the form readClaimStatus turns back into a ClaimStatus.
template <typename Sink> void ReviewRecord::writeFields(Sink &sink) const
{
    sink.put("budgetName"_L1, budgetName);
    sink.put("claim"_L1, claim);
    sink.put("claimID"_L1, claimID);
    sink.put("claimantID"_L1, claimantID);
    sink.put("decision"_L1, claimStatusText(decision));
    sink.put("groupApproved"_L1, groupApproved);
    sink.put("groupLimit"_L1, groupLimit);
    sink.put("groupName"_L1, groupName);
    sink.put("id"_L1, id);
    sink.put("note"_L1, note);
    sink.put("ownApproved"_L1, ownApproved);
    sink.put("ownLimit"_L1, ownLimit);
    sink.put("ownUnlimited"_L1, ownUnlimited);
    sink.put("reviewedAt"_L1, reviewedAt);
    sink.put("reviewerID"_L1, reviewerID);
}
// The template is defined in this file, so only these two sink types can be used with it
// elsewhere.
template void ReviewRecord::writeFields(Json::ObjectSink &) const;
template void ReviewRecord::writeFields(Json::TextSink &) const;

QJsonObject ReviewRecord::toJson() const
{
    return Json::toObject(*this);
}
