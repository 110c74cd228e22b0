// The saved game's binary decoder, on bytes that may be damaged anywhere.
#include "platform/core/Amf3.h"
#include "platform/core/CycleCollector.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    try {
        size_t consumed = 0;
        platform::Value decoded = platform::decodeAmf3(data, size, &consumed);
        platform::encodeAmf3(decoded);
        // As the store does with a record it drops.
        platform::CycleCollector::release(decoded);
    } catch (const platform::Amf3Error&) {
    }
    return 0;
}
