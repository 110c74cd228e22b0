// Reads an MP3 file piece by piece (libmpg123) in the mixer's format, stereo 16-bit PCM at
// 44.1 kHz, as Mp3Decoder does for a whole file: the same conversion of other rates and mono,
// the same dropping of the encoder's delay and padding. The file stays on disk and is read as
// the sound is; only the decoder's own buffers are held.
//
// One thread at a time.
#pragma once

#include "platform/media/SoundReader.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

struct mpg123_handle_struct;

namespace platform {

class Mp3Reader : public SoundReader {
public:
    // Opens `path` and measures the sound: from its Info tag when it has one, else by a pass
    // over its frame headers; `knownFrames` (when not 0) is a length measured before, trusted as
    // it is. Throws SoundDecodeError when the file cannot be opened or holds no MPEG audio.
    explicit Mp3Reader(const std::string& path, size_t knownFrames = 0);
    ~Mp3Reader() override;
    Mp3Reader(const Mp3Reader&) = delete;
    Mp3Reader& operator=(const Mp3Reader&) = delete;

    // The sound's length in frames (left and right pairs).
    size_t frames() const override { return _frames; }
    // Moves to frame `frame` (clamped to the length); the next read starts there.
    void seek(size_t frame) override;
    // Writes up to `frames` frames into `out` (2 × frames values) and gives how many it wrote;
    // 0 at the end of the sound. Throws SoundDecodeError for damage the decoder cannot pass.
    size_t read(int16_t* out, size_t frames) override;

private:
    struct HandleDeleter {
        void operator()(mpg123_handle_struct* handle) const;
    };
    // Declared before the decoder that reads it, so it is closed after the decoder is gone.
    struct File {
        int fd = -1;
        ~File();
    } _file;
    std::unique_ptr<mpg123_handle_struct, HandleDeleter> _handle;
    size_t _frames = 0;
};

}  // namespace platform
