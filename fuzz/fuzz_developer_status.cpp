// Feeds arbitrary bytes to the strict decoder of the developer console's
// status. It has no writer: decoding must only never crash.

#include "cloud/DeveloperStatus.h"

#include "RoundTrip.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const auto status =
        decodeJson<DeveloperStatus>(FuzzCheck::bytes(data, size), DeveloperStatus::fromJson);
    (void)status;
    return 0;
}
