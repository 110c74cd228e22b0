// Whole-file decoding of a sound already in memory, whatever its format (SoundReader tells MP3
// from Ogg Vorbis and Opus by the first bytes), into a buffer of exactly the sound's size in the
// mixer's format. For a file that must be known to play from start to end, such as the story
// check's look at every sound.
#pragma once

#include "platform/media/SoundBuffer.h"

#include <atomic>
#include <cstdint>
#include <span>

namespace platform {

class SoundDecoder {
public:
    SoundDecoder() = delete;

    // Decodes every frame of `bytes`. Throws SoundDecodeError for data of no known format, for
    // a decoder error, for a sound longer than Mp3Decoder::MAX_DURATION_MS, and when `cancelled`
    // becomes true (checked between chunks).
    static SoundBufferPtr decode(std::span<const uint8_t> bytes, const std::atomic<bool>* cancelled = nullptr);
};

}  // namespace platform
