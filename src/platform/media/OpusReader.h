// Reads Ogg Opus (libopusfile) in the mixer's format: the decoder gives stereo at 48 kHz,
// folding other channel counts itself, and ResampledReader brings it to 44.1 kHz. The encoder's
// delay at the start is dropped and seeking is exact to the sample, so loops meet cleanly.
#pragma once

#include "platform/media/ByteSource.h"
#include "platform/media/ResampledReader.h"

#include <memory>

struct OggOpusFile;

namespace platform {

class OpusReader : public ResampledReader {
public:
    // Opens the Opus stream `source` holds and measures it, unless `knownFrames` (not 0) gives
    // its length at 44.1 kHz. Throws SoundDecodeError for data that is not Ogg Opus or a stream
    // that cannot seek.
    explicit OpusReader(ByteSource source, size_t knownFrames = 0);
    ~OpusReader() override;
    OpusReader(const OpusReader&) = delete;
    OpusReader& operator=(const OpusReader&) = delete;

protected:
    void seekSource(uint64_t frame) override;
    size_t readSource(int16_t* out, size_t frames) override;

private:
    struct FileDeleter {
        void operator()(OggOpusFile* file) const;
    };
    // The decoder reads through a pointer to the source, so it is made first and goes last.
    std::unique_ptr<ByteSource> _source;
    std::unique_ptr<OggOpusFile, FileDeleter> _file;
};

}  // namespace platform
