#pragma once

#include "model/Budget.h"
#include "model/BudgetGroup.h"
#include "model/Claim.h"
#include "model/Json.h"
#include "model/MemberGroup.h"
#include "model/PayeeProfile.h"
#include "model/WorkspaceSnapshot.h"

#include <QByteArray>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QSet>
#include <QStringList>

#include <optional>

// Canonical JSON: a record's JSON with every "data" and "avatarData" member
// removed at every depth, keys sorted, no whitespace. Two versions of a record
// are equal exactly when these texts are equal byte for byte, so file bytes
// never count as a change and never travel in a change set. The one JSON
// writer (Json::write) produces it; a number that is not finite cannot be
// written and fails.

// False for exactly "data" and "avatarData".
[[nodiscard]] bool keepsJSONKey(QStringView key);
[[nodiscard]] Expected<QJsonValue, JsonError> strippingBinaryKeys(const QJsonValue &value);
[[nodiscard]] Expected<QByteArray, JsonError> canonicalJSON(const QJsonObject &object);

// Written straight from the record's fields: decimals keep all their digits.
template <Json::StreamableRecord T>
[[nodiscard]] Expected<QByteArray, JsonError> canonicalJSON(const T &record)
{
    auto text = Json::canonicalText(record);
    if (!text)
        return JsonError{QString(),
                         QStringLiteral("a number that is not finite cannot be written")};
    return std::move(*text);
}

// Whether two versions of a record have the same canonical text. Records that
// are equal as values have; only those that differ are written out to decide.
template <typename T>
[[nodiscard]] Expected<bool, JsonError> canonicallyEqual(const T &a, const T &b)
{
    if (a == b)
        return true;
    const auto left = canonicalJSON(a);
    if (!left)
        return left.error();
    const auto right = canonicalJSON(b);
    if (!right)
        return right.error();
    return *left == *right;
}

// The changes of one collection: records to insert or replace, whole, and the
// upper-case ids of records to delete.
template <typename T> struct CloudDelta {
    QList<T> upsert;
    QStringList deleteIDs;

    [[nodiscard]] bool isEmpty() const { return upsert.isEmpty() && deleteIDs.isEmpty(); }
    [[nodiscard]] QJsonObject toJson() const
    {
        QJsonObject object;
        object.insert(QLatin1StringView("upsert"), Json::array(upsert));
        object.insert(QLatin1StringView("delete"), QJsonArray::fromStringList(deleteIDs));
        return object;
    }
    void writeFields(Json::TextSink &sink) const
    {
        sink.put(QLatin1StringView("delete"), deleteIDs);
        sink.put(QLatin1StringView("upsert"), upsert);
    }
};

// The body of a workspace push.
struct CloudChanges {
    // The baseline revision the changes were computed against.
    qint64 revision = 0;
    // Only when the profile changed.
    std::optional<PayeeProfile> profile;
    CloudDelta<Budget> budgets;
    CloudDelta<Claim> claims;
    CloudDelta<BudgetGroup> groups;
    CloudDelta<MemberGroup> memberGroups;

    [[nodiscard]] bool collectionsAreEmpty() const
    {
        return budgets.isEmpty() && claims.isEmpty() && groups.isEmpty() && memberGroups.isEmpty();
    }
    [[nodiscard]] QJsonObject toJson() const;
    void writeFields(Json::TextSink &sink) const;
};

// The first record of `records` with each id, by position.
template <typename T> [[nodiscard]] QHash<QUuid, qsizetype> firstIndexByID(const QList<T> &records)
{
    QHash<QUuid, qsizetype> index;
    index.reserve(records.size());
    for (qsizetype i = 0; i < records.size(); ++i) {
        if (!index.contains(records.at(i).id))
            index.insert(records.at(i).id, i);
    }
    return index;
}

// The positions in `current` of the records that are new against `baseline`
// (no baseline record has their id) or whose canonical text differs from the
// first baseline record with their id, in `current`'s order.
template <typename T>
[[nodiscard]] Expected<QList<qsizetype>, JsonError> changedPositions(const QList<T> &baseline,
                                                                     const QList<T> &current)
{
    const QHash<QUuid, qsizetype> baselineIndex = firstIndexByID(baseline);
    QList<qsizetype> changed;
    for (qsizetype i = 0; i < current.size(); ++i) {
        const T &record = current.at(i);
        const auto found = baselineIndex.constFind(record.id);
        if (found == baselineIndex.constEnd()) {
            changed.append(i);
            continue;
        }
        const auto equal = canonicallyEqual(baseline.at(*found), record);
        if (!equal)
            return equal.error();
        if (!*equal)
            changed.append(i);
    }
    return changed;
}

// The delta once the changed positions are known: those records upserted,
// and every baseline record whose id is not in `current` deleted, in
// `baseline`'s order.
template <typename T>
[[nodiscard]] CloudDelta<T> deltaOfChanged(const QList<T> &baseline, const QList<T> &current,
                                           const QList<qsizetype> &changed)
{
    CloudDelta<T> delta;
    delta.upsert.reserve(changed.size());
    for (const qsizetype position : changed)
        delta.upsert.append(current.at(position));
    QSet<QUuid> currentIDs;
    currentIDs.reserve(current.size());
    for (const T &record : current)
        currentIDs.insert(record.id);
    for (const T &record : baseline) {
        if (!currentIDs.contains(record.id))
            delta.deleteIDs.append(Json::uuidText(record.id));
    }
    return delta;
}

// Baseline list B, current list C: every record of C that has no record with
// its id in B, or whose canonical text differs from the first such record of
// B, is upserted in C's order; every record of B whose id is not in C is
// deleted in B's order. Order alone is no change.
template <typename T>
[[nodiscard]] Expected<CloudDelta<T>, JsonError> collectionDelta(const QList<T> &baseline,
                                                                 const QList<T> &current)
{
    const auto changed = changedPositions(baseline, current);
    if (!changed)
        return changed.error();
    return deltaOfChanged(baseline, current, *changed);
}

// `records` with a delta applied: each upserted record replaces the first
// record with its id, or is appended; records whose id is deleted go.
template <typename T>
[[nodiscard]] QList<T> withDeltaApplied(QList<T> records, const CloudDelta<T> &delta)
{
    if (!delta.deleteIDs.isEmpty()) {
        const QSet<QString> deleted(delta.deleteIDs.cbegin(), delta.deleteIDs.cend());
        records.removeIf(
            [&](const T &record) { return deleted.contains(Json::uuidText(record.id)); });
    }
    QHash<QUuid, qsizetype> index = firstIndexByID(records);
    for (const T &record : delta.upsert) {
        const auto found = index.constFind(record.id);
        if (found != index.constEnd()) {
            records[*found] = record;
        } else {
            index.insert(record.id, records.size());
            records.append(record);
        }
    }
    return records;
}

// `base` with the collections' changes applied; the profile stays `base`'s.
[[nodiscard]] WorkspaceSnapshot withChangesApplied(WorkspaceSnapshot base,
                                                   const CloudChanges &changes);

[[nodiscard]] Expected<CloudDelta<Budget>, JsonError> budgetDelta(const QList<Budget> &baseline,
                                                                  const QList<Budget> &current);
[[nodiscard]] Expected<CloudDelta<Claim>, JsonError> claimDelta(const QList<Claim> &baseline,
                                                                const QList<Claim> &current);
[[nodiscard]] Expected<CloudDelta<BudgetGroup>, JsonError>
groupDelta(const QList<BudgetGroup> &baseline, const QList<BudgetGroup> &current);
[[nodiscard]] Expected<CloudDelta<MemberGroup>, JsonError>
memberGroupDelta(const QList<MemberGroup> &baseline, const QList<MemberGroup> &current);

// The changes of the four shared collections from `base` to `snapshot`, with
// no profile; a missing optional list counts as empty. `changedClaims`, when
// given, are the claims' changed positions already known (changedPositions).
[[nodiscard]] Expected<CloudChanges, JsonError>
collectionChanges(const WorkspaceSnapshot &base, const WorkspaceSnapshot &snapshot, qint64 revision,
                  const std::optional<QList<qsizetype>> &changedClaims = std::nullopt);

// Whether this user may store the files of `claim`: their own new, draft or
// sent-back claim saved as draft or submitted; another payee's claim edited
// without a status change while submitted, sent back or approved. `before` is
// the claim in the baseline, if any.
[[nodiscard]] bool mayStoreClaimFiles(const Claim &claim, const Claim *before, const QUuid &userID);

// Of the changed claims of `snapshot` (positions from changedPositions), those
// whose files this user may store, in list order.
[[nodiscard]] QList<qsizetype> claimsWithFilesToStore(const WorkspaceSnapshot &base,
                                                      const WorkspaceSnapshot &snapshot,
                                                      const QList<qsizetype> &changedClaims);
