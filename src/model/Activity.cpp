/*
 * Reads and writes backend activity-feed items and their caps as JSON. fromJson mixes strict
 * readers for the fields that must be right with the lenient helpers below, which turn a missing
 * or ill-typed value into an empty field instead of a failure. The "from" and "to" keys are read
 * three ways: as a cap, as a date and, for claim.allowance items, as an amount. fromJson then
 * clears the reading that does not apply, and writeFields puts back the one field that remains
 * set.
 */
#include "model/Activity.h"

using namespace Qt::StringLiterals;

namespace {

// Compared with the kind text to decide whether numeric "from"/"to" values are amounts rather than
// dates.
const auto claimAllowanceKind = "claim.allowance"_L1;

// Lenient readers: a missing, null or unreadable value is no value.
std::optional<QUuid> lenientUuid(const JsonReader &reader, QLatin1StringView key)
{
    return reader.value(key).toUuid();
}

std::optional<QString> lenientString(const JsonReader &reader, QLatin1StringView key)
{
    const Json::Value value = reader.value(key);
    return value.isString() ? std::optional(value.toString()) : std::nullopt;
}

std::optional<Decimal> lenientDecimal(const JsonReader &reader, QLatin1StringView key)
{
    return JsonReader::toDecimal(reader.value(key));
}

std::optional<Date> lenientDate(const JsonReader &reader, QLatin1StringView key)
{
    return JsonReader::toDate(reader.value(key));
}

std::optional<ActivityLimit> lenientLimit(const JsonReader &reader, QLatin1StringView key)
{
    const Json::Value value = reader.value(key);
    // Only a JSON object is tried as a cap. A decode failure inside it is swallowed, so a
    // malformed cap drops just this field and the activity still reads.
    if (!value.isObject())
        return std::nullopt;
    try {
        return ActivityLimit::fromJson(JsonReader(value));
    } catch (const JsonDecodeError &) {
        return std::nullopt;
    }
}

} // namespace

ActivityLimit ActivityLimit::fromJson(const JsonReader &reader)
{
    return ActivityLimit{
        .amount = reader.optDecimal("amount"_L1),
        .unlimited = reader.boolean("unlimited"_L1),
    };
}

template <typename Sink> void ActivityLimit::writeFields(Sink &sink) const
{
    sink.put("amount"_L1, amount);
    sink.put("unlimited"_L1, unlimited);
}
// Explicit instantiations keep the template body in this file while both sinks can still call it.
template void ActivityLimit::writeFields(Json::ObjectSink &) const;
template void ActivityLimit::writeFields(Json::TextSink &) const;

QJsonObject ActivityLimit::toJson() const
{
    return Json::toObject(*this);
}

Activity Activity::fromJson(const JsonReader &reader)
{
    // The designated initializers must follow the struct's declaration order. fromAmount and
    // toAmount start empty and are filled only for claim.allowance below.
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
    // A number under "from"/"to" also reads as a date, so for this kind the dates are cleared and
    // the same values are kept as amounts. For example,
    // {"kind":"claim.allowance","from":120,"to":80} ends with fromAmount 120, toAmount 80 and no
    // dates.
    if (activity.kind == claimAllowanceKind) {
        activity.fromAmount = lenientDecimal(reader, "from"_L1);
        activity.toAmount = lenientDecimal(reader, "to"_L1);
        activity.fromDate.reset();
        activity.toDate.reset();
    }
    return activity;
}

template <typename Sink> void Activity::writeFields(Sink &sink) const
{
    // Keys are put in alphabetical order.
    sink.put("actorID"_L1, actorID);
    sink.put("admin"_L1, admin);
    sink.put("amount"_L1, amount);
    sink.put("budgetID"_L1, budgetID);
    sink.put("budgetName"_L1, budgetName);
    sink.put("category"_L1, category);
    sink.put("changes"_L1, changes);
    sink.put("claimID"_L1, claimID);
    sink.put("claimTitle"_L1, claimTitle);
    sink.put("createdAt"_L1, createdAt);
    sink.put("deadline"_L1, deadline);
    // One key, three fields: the cap wins, then the amount, then the date, so at most one reading
    // of "from" is written.
    if (fromLimit)
        sink.put("from"_L1, *fromLimit);
    else if (fromAmount)
        sink.put("from"_L1, *fromAmount);
    else
        sink.put("from"_L1, fromDate);
    sink.put("groupID"_L1, groupID);
    sink.put("groupName"_L1, groupName);
    sink.put("id"_L1, id);
    sink.put("kind"_L1, kind);
    sink.put("limit"_L1, limit);
    sink.put("memberGroupName"_L1, memberGroupName);
    sink.put("teamID"_L1, teamID);
    sink.put("teamName"_L1, teamName);
    if (toLimit)
        sink.put("to"_L1, *toLimit);
    else if (toAmount)
        sink.put("to"_L1, *toAmount);
    else
        sink.put("to"_L1, toDate);
}
template void Activity::writeFields(Json::ObjectSink &) const;
template void Activity::writeFields(Json::TextSink &) const;

QJsonObject Activity::toJson() const
{
    return Json::toObject(*this);
}
