/*
 * Reads and writes a claim attachment. The only derived value is byteCount: when it is missing, it
 * is filled from the data's size.
 */
#include "model/ClaimAttachment.h"

using namespace Qt::StringLiterals;

ClaimAttachment ClaimAttachment::fromJson(const JsonReader &reader)
{
    // Fields are read into locals first so byteCount can be worked out from data before data is
    // moved into the result.
    QUuid id = reader.uuid("id"_L1);
    QString name = reader.string("name"_L1);
    QString category = reader.string("category"_L1);
    QByteArray data = reader.optBytes("data"_L1).value_or(QByteArray());
    std::optional<qint64> byteCount = reader.optInteger("byteCount"_L1);
    // For example, 3 bytes of data with no "byteCount" gives 3. Empty data with no "byteCount"
    // leaves it absent.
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

// Alphabetical key order, with the bytes written under "data".
template <typename Sink> void ClaimAttachment::writeFields(Sink &sink) const
{
    sink.put("byteCount"_L1, byteCount);
    sink.put("category"_L1, category);
    sink.put("data"_L1, data);
    sink.put("id"_L1, id);
    sink.put("name"_L1, name);
    sink.put("storageKey"_L1, storageKey);
}
template void ClaimAttachment::writeFields(Json::ObjectSink &) const;
template void ClaimAttachment::writeFields(Json::TextSink &) const;

QJsonObject ClaimAttachment::toJson() const
{
    return Json::toObject(*this);
}
