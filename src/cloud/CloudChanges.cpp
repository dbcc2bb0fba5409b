/*
 * Builds the body of a workspace push and replays one onto a snapshot. strippingBinaryKeys and
 * canonicalJSON give the text by which two versions of a record are compared. collectionChanges
 * joins the four collection deltas under one revision and leaves the profile to the caller.
 * withChangesApplied applies such a set to a snapshot, and claimsWithFilesToStore narrows the
 * changed claims to those whose files this user may store, using mayStoreClaimFiles.
 */
#include "cloud/CloudChanges.h"

#include <QJsonArray>

#include <cmath>

using namespace Qt::StringLiterals;

bool keepsJSONKey(QStringView key)
{
    // The match is exact and case-sensitive, so keys such as "Data" or "imageData" are kept.
    return key != u"data"_s && key != u"avatarData"_s;
}

// Arrays keep their order and are stripped element by element. An error's path gains each object
// key on the way up, so an infinite number at {"a": {"b": ...}} is reported with path "a: b: ".
// Array positions add nothing to the path.
Expected<QJsonValue, JsonError> strippingBinaryKeys(const QJsonValue &value)
{
    if (value.isArray()) {
        QJsonArray result;
        const QJsonArray array = value.toArray();
        for (const QJsonValue &element : array) {
            auto stripped = strippingBinaryKeys(element);
            if (!stripped)
                return stripped.error();
            result.append(*stripped);
        }
        return QJsonValue(result);
    }
    if (value.isObject()) {
        QJsonObject result;
        const QJsonObject object = value.toObject();
        for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
            if (!keepsJSONKey(it.key()))
                continue;
            auto stripped = strippingBinaryKeys(it.value());
            if (!stripped)
                return JsonError{it.key() + u": "_s + stripped.error().path,
                                 stripped.error().message};
            result.insert(it.key(), *stripped);
        }
        return QJsonValue(result);
    }
    // The writer would put "null" for these; a record holding one cannot be sent.
    if (value.isDouble() && !std::isfinite(value.toDouble()))
        return JsonError{QString(), u"a number that is not finite cannot be written"_s};
    // Strings, booleans, null and finite numbers pass through unchanged.
    return value;
}

Expected<QByteArray, JsonError> canonicalJSON(const QJsonObject &object)
{
    auto stripped = strippingBinaryKeys(object);
    if (!stripped)
        return stripped.error();
    // QJsonObject keeps its keys sorted, so the one writer gives the canonical text.
    return Json::write(stripped->toObject());
}

QJsonObject CloudChanges::toJson() const
{
    QJsonObject object;
    Json::put(object, "revision"_L1, revision);
    Json::put(object, "profile"_L1, profile);
    object.insert("budgets"_L1, budgets.toJson());
    object.insert("claims"_L1, claims.toJson());
    object.insert("groups"_L1, groups.toJson());
    object.insert("memberGroups"_L1, memberGroups.toJson());
    return object;
}

void CloudChanges::writeFields(Json::TextSink &sink) const
{
    // toJson and writeFields write the same six keys, but writeFields puts them in sorted order,
    // as the canonical text needs. A new field must go in its sorted place here.
    sink.put("budgets"_L1, budgets);
    sink.put("claims"_L1, claims);
    sink.put("groups"_L1, groups);
    sink.put("memberGroups"_L1, memberGroups);
    sink.put("profile"_L1, profile);
    sink.put("revision"_L1, revision);
}

Expected<CloudDelta<Budget>, JsonError> budgetDelta(const QList<Budget> &baseline,
                                                    const QList<Budget> &current)
{
    return collectionDelta(baseline, current);
}

Expected<CloudDelta<Claim>, JsonError> claimDelta(const QList<Claim> &baseline,
                                                  const QList<Claim> &current)
{
    return collectionDelta(baseline, current);
}

Expected<CloudDelta<BudgetGroup>, JsonError> groupDelta(const QList<BudgetGroup> &baseline,
                                                        const QList<BudgetGroup> &current)
{
    return collectionDelta(baseline, current);
}

Expected<CloudDelta<MemberGroup>, JsonError> memberGroupDelta(const QList<MemberGroup> &baseline,
                                                              const QList<MemberGroup> &current)
{
    return collectionDelta(baseline, current);
}

Expected<CloudChanges, JsonError>
collectionChanges(const WorkspaceSnapshot &base, const WorkspaceSnapshot &snapshot, qint64 revision,
                  const std::optional<QList<qsizetype>> &changedClaims)
{
    // The first collection that fails ends the work, and the later deltas are not computed.
    auto budgets = budgetDelta(base.budgets, snapshot.budgets);
    if (!budgets)
        return budgets.error();
    // With known positions the claims are not compared again. deltaOfChanged cannot fail, so its
    // result is wrapped to match claimDelta's type.
    auto claims = changedClaims ? Expected<CloudDelta<Claim>, JsonError>(
                                      deltaOfChanged(base.claims, snapshot.claims, *changedClaims))
                                : claimDelta(base.claims, snapshot.claims);
    if (!claims)
        return claims.error();
    // For example, a baseline with no groups and a snapshot with three upserts all three and
    // deletes none.
    auto groups = groupDelta(base.groups.value_or(QList<BudgetGroup>()),
                             snapshot.groups.value_or(QList<BudgetGroup>()));
    if (!groups)
        return groups.error();
    auto memberGroups = memberGroupDelta(base.memberGroups.value_or(QList<MemberGroup>()),
                                         snapshot.memberGroups.value_or(QList<MemberGroup>()));
    if (!memberGroups)
        return memberGroups.error();
    // profile stays empty; the caller adds it when the profile changed.
    CloudChanges changes;
    changes.revision = revision;
    changes.budgets = std::move(*budgets);
    changes.claims = std::move(*claims);
    changes.groups = std::move(*groups);
    changes.memberGroups = std::move(*memberGroups);
    return changes;
}

WorkspaceSnapshot withChangesApplied(WorkspaceSnapshot base, const CloudChanges &changes)
{
    base.budgets = withDeltaApplied(std::move(base.budgets), changes.budgets);
    base.claims = withDeltaApplied(std::move(base.claims), changes.claims);
    // Groups and member groups are touched only when their delta holds something. A snapshot
    // without those lists therefore keeps them absent rather than gaining empty ones.
    if (!changes.groups.isEmpty())
        base.groups = withDeltaApplied(base.groups.value_or(QList<BudgetGroup>()), changes.groups);
    if (!changes.memberGroups.isEmpty())
        base.memberGroups = withDeltaApplied(base.memberGroups.value_or(QList<MemberGroup>()),
                                             changes.memberGroups);
    return base;
}

bool mayStoreClaimFiles(const Claim &claim, const Claim *before, const QUuid &userID)
{
    // For the user's own claim: one that was approved in the baseline gives false whatever its
    // status now, while a changesRequested claim saved as submitted gives true.
    if (claim.payee.accountID == userID) {
        const bool fromEditable = !before || before->status == ClaimStatus::draft ||
                                  before->status == ClaimStatus::changesRequested;
        return fromEditable &&
               (claim.status == ClaimStatus::draft || claim.status == ClaimStatus::submitted);
    }
    // Another payee's claim needs a baseline version with the same status. A new claim for someone
    // else, or one whose status changes in this save, gives false.
    return before && before->status == claim.status &&
           (claim.status == ClaimStatus::submitted ||
            claim.status == ClaimStatus::changesRequested || claim.status == ClaimStatus::approved);
}

QList<qsizetype> claimsWithFilesToStore(const WorkspaceSnapshot &base,
                                        const WorkspaceSnapshot &snapshot,
                                        const QList<qsizetype> &changedClaims)
{
    // The first baseline claim with each id is the one used, as in changedPositions.
    const QHash<QUuid, qsizetype> baseIndex = firstIndexByID(base.claims);
    QList<qsizetype> positions;
    for (const qsizetype i : changedClaims) {
        const Claim &claim = snapshot.claims.at(i);
        const auto found = baseIndex.constFind(claim.id);
        const Claim *before = found == baseIndex.constEnd() ? nullptr : &base.claims.at(*found);
        // The user is taken from the snapshot's profile, not from the baseline's.
        if (mayStoreClaimFiles(claim, before, snapshot.profile.accountID))
            positions.append(i);
    }
    return positions;
}
