// Feeds arbitrary bytes to the workspace snapshot and activity decoders (and
// the other records that arrive beside them). Whatever decodes must write
// the same bytes through the streaming writer as through QJsonObject, and
// must read back to the same record and the same text again.

#include "model/Activity.h"
#include "model/CloudTeam.h"
#include "model/ReviewRecord.h"
#include "model/WorkspaceSnapshot.h"

#include "RoundTrip.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const auto object = Json::parseObject(FuzzCheck::bytes(data, size));
    if (!object)
        return 0;
    FuzzCheck::check<WorkspaceSnapshot>(*object);
    FuzzCheck::check<Activity>(*object);
    FuzzCheck::check<ReviewRecord>(*object);
    FuzzCheck::check<CloudTeam>(*object);
    return 0;
}
