// Feeds arbitrary bytes to the activity decoder, alone and as the list a
// workspace reply carries. Whatever decodes must write and read back alike.

#include "model/Activity.h"

#include "RoundTrip.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const auto object = Json::parseObject(FuzzCheck::bytes(data, size));
    if (!object)
        return 0;
    FuzzCheck::check<Activity>(*object);
    FuzzCheck::check<ActivityLimit>(*object);
    return 0;
}
