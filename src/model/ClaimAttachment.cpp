#include "model/ClaimAttachment.h"

using namespace Qt::StringLiterals;

ClaimAttachment ClaimAttachment::fromJson(const JsonReader &reader) {
    QUuid id = reader.uuid("id"_L1);
    QString name = reader.string("name"_L1);
    QString category = reader.string("category"_L1);
    QByteArray data = reader.optBytes("data"_L1).value_or(QByteArray());
    std::optional<qint64> byteCount = reader.optInteger("byteCount"_L1);
    if (!byteCount && !data.isEmpty())
        byteCount = data.size();
    return ClaimAttachment{
        .id = id,
        .name = std::move(name),
        .category = std::move(category),
        .data = std::move(data),
        .byteCount = byteCount,
        .storageKey = reader.optString("storageKey"_L1),
    };
}

QJsonObject ClaimAttachment::toJson() const {
    QJsonObject object;
    Json::put(object, "id"_L1, id);
    Json::put(object, "name"_L1, name);
    Json::put(object, "category"_L1, category);
    Json::put(object, "data"_L1, data);
    Json::put(object, "byteCount"_L1, byteCount);
    Json::put(object, "storageKey"_L1, storageKey);
    return object;
}
