// The picture decoders (JPEG and PNG, by what the bytes look like).
#include "platform/codec/CodecError.h"
#include "platform/codec/ImageCodec.h"

#include <cstddef>
#include <cstdint>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    try {
        platform::ImageCodec::decodeAny(std::span<const uint8_t>(data, size), "fuzz");
    } catch (const platform::CodecError&) {
    }
    return 0;
}
