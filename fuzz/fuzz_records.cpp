// Feeds arbitrary bytes to the workspace snapshot and activity decoders (and
// the other records that arrive beside them). Whatever decodes must write
// the same bytes through the streaming writer as through QJsonObject, and
// must read back to the same record and the same text again.

#include "model/Activity.h"
#include "model/ReviewRecord.h"
#include "model/WorkspaceSnapshot.h"
#include "store/CloudTeam.h"

#include <QCoreApplication>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

[[noreturn]] void failure(const char *what, const QByteArray &a, const QByteArray &b = {})
{
    std::fprintf(stderr, "%s\n--- first\n%s\n--- second\n%s\n", what, a.constData(), b.constData());
    std::abort();
}

template <typename T> void check(const QJsonObject &object)
{
    const auto record = decodeJsonObject<T>(object, T::fromJson);
    if (!record)
        return;
    const QByteArray streamed = Json::write(*record);
    const QByteArray throughObject = Json::write(record->toJson());
    if (streamed != throughObject)
        failure("the two writers differ", streamed, throughObject);

    const auto again = decodeJson<T>(streamed, T::fromJson);
    if (!again)
        failure("the written text does not read back", streamed, again.error().text().toUtf8());
    if (!(*again == *record))
        failure("the written text reads back as another record", streamed, Json::write(*again));
    if (Json::write(*again) != streamed)
        failure("writing is not stable", streamed, Json::write(*again));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const auto object = Json::parseObject(
        QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size)));
    if (!object)
        return 0;
    check<WorkspaceSnapshot>(*object);
    check<Activity>(*object);
    check<ReviewRecord>(*object);
    check<CloudTeam>(*object);
    return 0;
}
