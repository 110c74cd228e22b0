// Whole-file decoding of a sound of any format: MP3, Ogg Vorbis (any rate and channel count,
// brought to 44.1 kHz stereo) and Ogg Opus.
#include "platform/media/SoundDecoder.h"
#include "platform/media/SoundReader.h"

#include <cstddef>
#include <cstdint>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    try {
        platform::SoundDecoder::decode(std::span<const uint8_t>(data, size));
    } catch (const platform::SoundDecodeError&) {
    }
    return 0;
}
