// Feeds arbitrary bytes to the decoder of the backend's workspace replies.
// Whatever decodes must carry a snapshot that writes and reads back alike.

#include "cloud/CloudEnvelope.h"

#include "RoundTrip.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const auto envelope = CloudEnvelope::decode(FuzzCheck::bytes(data, size));
    if (!envelope)
        return 0;
    FuzzCheck::roundTrip(envelope->snapshot);
    if (envelope->team)
        FuzzCheck::roundTrip(*envelope->team);
    if (envelope->activities) {
        for (const Activity &activity : *envelope->activities)
            FuzzCheck::roundTrip(activity);
    }
    return 0;
}
