#include "model/Activity.h"

using namespace Qt::StringLiterals;

namespace {

const auto claimAllowanceKind = "claim.allowance"_L1;

// Lenient readers: a missing, null or unreadable value is no value.
std::optional<QUuid> lenientUuid(const JsonReader &reader, QLatin1StringView key) {
    const QJsonValue value = reader.object().value(key);
    return value.isString() ? Json::parseUuid(value.toString()) : std::nullopt;
}

std::optional<QString> lenientString(const JsonReader &reader, QLatin1StringView key) {
    const QJsonValue value = reader.object().value(key);
    return value.isString() ? std::optional(value.toString()) : std::nullopt;
}

std::optional<Decimal> lenientDecimal(const JsonReader &reader, QLatin1StringView key) {
    return JsonReader::toDecimal(reader.object().value(key));
}

std::optional<Date> lenientDate(const JsonReader &reader, QLatin1StringView key) {
    return JsonReader::toDate(reader.object().value(key));
}

std::optional<ActivityLimit> lenientLimit(const JsonReader &reader, QLatin1StringView key) {
    const QJsonValue value = reader.object().value(key);
    if (!value.isObject())
        return std::nullopt;
    auto limit = decodeJsonObject<ActivityLimit>(value.toObject(), ActivityLimit::fromJson);
    return limit ? std::optional(*limit) : std::nullopt;
}

} // namespace

ActivityLimit ActivityLimit::fromJson(const JsonReader &reader) {
    return ActivityLimit{
        .amount = reader.optDecimal("amount"_L1),
        .unlimited = reader.boolean("unlimited"_L1),
    };
}

QJsonObject ActivityLimit::toJson() const {
    QJsonObject object;
    Json::put(object, "amount"_L1, amount);
    Json::put(object, "unlimited"_L1, unlimited);
    return object;
}

Activity Activity::fromJson(const JsonReader &reader) {
    Activity activity{
        .id = reader.uuid("id"_L1),
        .teamID = reader.optString("teamID"_L1),
        .actorID = lenientUuid(reader, "actorID"_L1),
        .kind = reader.string("kind"_L1),
        .createdAt = reader.number("createdAt"_L1),
        .teamName = reader.optString("teamName"_L1),
        .budgetID = lenientUuid(reader, "budgetID"_L1),
        .budgetName = reader.optString("budgetName"_L1),
        .groupID = lenientUuid(reader, "groupID"_L1),
        .groupName = reader.optString("groupName"_L1),
        .memberGroupName = reader.optString("memberGroupName"_L1),
        .amount = lenientDecimal(reader, "amount"_L1),
        .admin = reader.optBoolean("admin"_L1),
        .limit = lenientLimit(reader, "limit"_L1),
        .fromLimit = lenientLimit(reader, "from"_L1),
        .toLimit = lenientLimit(reader, "to"_L1),
        .fromDate = lenientDate(reader, "from"_L1),
        .toDate = lenientDate(reader, "to"_L1),
        .deadline = lenientDate(reader, "deadline"_L1),
        .claimID = lenientUuid(reader, "claimID"_L1),
        .claimTitle = lenientString(reader, "claimTitle"_L1),
        .fromAmount = std::nullopt,
        .toAmount = std::nullopt,
        .category = lenientString(reader, "category"_L1),
        .changes = lenientString(reader, "changes"_L1),
    };
    if (activity.kind == claimAllowanceKind) {
        activity.fromAmount = lenientDecimal(reader, "from"_L1);
        activity.toAmount = lenientDecimal(reader, "to"_L1);
        activity.fromDate.reset();
        activity.toDate.reset();
    }
    return activity;
}

QJsonObject Activity::toJson() const {
    QJsonObject object;
    Json::put(object, "id"_L1, id);
    Json::put(object, "teamID"_L1, teamID);
    Json::put(object, "actorID"_L1, actorID);
    Json::put(object, "kind"_L1, kind);
    Json::put(object, "createdAt"_L1, createdAt);
    Json::put(object, "teamName"_L1, teamName);
    Json::put(object, "budgetID"_L1, budgetID);
    Json::put(object, "budgetName"_L1, budgetName);
    Json::put(object, "groupID"_L1, groupID);
    Json::put(object, "groupName"_L1, groupName);
    Json::put(object, "memberGroupName"_L1, memberGroupName);
    Json::put(object, "amount"_L1, amount);
    Json::put(object, "admin"_L1, admin);
    Json::put(object, "limit"_L1, limit);
    if (fromLimit)
        Json::put(object, "from"_L1, *fromLimit);
    else if (fromAmount)
        Json::put(object, "from"_L1, *fromAmount);
    else
        Json::put(object, "from"_L1, fromDate);
    if (toLimit)
        Json::put(object, "to"_L1, *toLimit);
    else if (toAmount)
        Json::put(object, "to"_L1, *toAmount);
    else
        Json::put(object, "to"_L1, toDate);
    Json::put(object, "deadline"_L1, deadline);
    Json::put(object, "claimID"_L1, claimID);
    Json::put(object, "claimTitle"_L1, claimTitle);
    Json::put(object, "category"_L1, category);
    Json::put(object, "changes"_L1, changes);
    return object;
}
