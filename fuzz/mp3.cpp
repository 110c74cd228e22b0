// The MP3 decoder.
#include "platform/media/Mp3Decoder.h"

#include <cstddef>
#include <cstdint>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    try {
        // SoundDecodeError is the normal refusal of bad bytes; another exception type escapes and
        // counts as a crash.
        platform::Mp3Decoder::decode(std::span<const uint8_t>(data, size));
    } catch (const platform::SoundDecodeError&) {
    }
    return 0;
}
