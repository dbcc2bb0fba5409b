#include "cloud/CloudChanges.h"

#include <QJsonArray>

#include <cmath>

using namespace Qt::StringLiterals;

bool keepsJSONKey(QStringView key)
{
    return key != u"data"_s && key != u"avatarData"_s;
}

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
