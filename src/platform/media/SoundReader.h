// Reads a sound file piece by piece in the mixer's format, stereo 16-bit PCM at 44.1 kHz, whatever
// the file holds: MP3, or Ogg with Vorbis or Opus inside. open() tells the format by the file's
// first bytes, not by its name, so a misnamed file still plays or fails for what it is.
//
// One thread at a time.
#pragma once

#include "platform/media/SoundBuffer.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>

namespace platform {

// Why a sound did not decode; the message is the problem alone, without the file's name.
class SoundDecodeError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class SoundReader {
public:
    enum class Format { Mp3, Vorbis, Opus };

    virtual ~SoundReader() = default;

    // Opens the file `path` and measures the sound; `knownFrames` (when not 0) is a length
    // measured before, trusted as it is. Throws SoundDecodeError when the file cannot be opened
    // or holds no sound of a known format.
    static std::unique_ptr<SoundReader> open(const std::string& path, size_t knownFrames = 0);
    // The format that bytes beginning so are read as; anything not Ogg is taken for MP3, whose
    // decoder finds its frames behind tags and junk.
    static Format formatOf(std::span<const uint8_t> head);

    // The sound's length in frames (left and right pairs).
    virtual size_t frames() const = 0;
    // Moves to frame `frame` (clamped to the length); the next read starts there.
    virtual void seek(size_t frame) = 0;
    // Writes up to `frames` frames into `out` (2 × frames values) and gives how many it wrote;
    // 0 at the end of the sound. Throws SoundDecodeError for damage the decoder cannot pass.
    virtual size_t read(int16_t* out, size_t frames) = 0;

    // Reads from here to the end into a buffer of exactly the sound's size. Throws
    // SoundDecodeError as read() does, when nothing is left to read, and when `cancelled` becomes
    // true (checked between chunks, so one who goes away need not wait for a long track).
    SoundBufferPtr readAll(const std::atomic<bool>* cancelled = nullptr);
};

}  // namespace platform
