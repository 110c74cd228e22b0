// Whole-file MP3 decoding (libmpg123) from bytes in memory, into a buffer of exactly the sound's
// size, in the mixer's format: stereo 16-bit PCM at 44.1 kHz.
// libmpg123 converts other rates and mono on the way (its format is forced), and drops the
// encoder's delay and padding when the file carries a gapless tag, so loops meet cleanly.
#pragma once

#include "platform/media/SoundBuffer.h"
#include "platform/media/SoundReader.h"

#include <atomic>
#include <cstdint>
#include <span>
#include <string>

namespace platform {

class Mp3Decoder {
public:
    // Sounds longer than this are refused rather than decoded: the whole sound is kept in memory
    // (about 10 MB a minute).
    static constexpr double MAX_DURATION_MS = 20 * 60 * 1000.0;

    Mp3Decoder() = delete;

    // Decodes every frame of `bytes`. Throws SoundDecodeError for data without MPEG audio, for a
    // decoder error, for a sound longer than MAX_DURATION_MS, and when `cancelled` becomes true
    // (checked between chunks, so a library that goes away need not wait for a long track).
    static SoundBufferPtr decode(std::span<const uint8_t> bytes, const std::atomic<bool>* cancelled = nullptr);
};

}  // namespace platform
