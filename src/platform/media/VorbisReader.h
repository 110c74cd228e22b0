// Reads Ogg Vorbis (libvorbisfile) in the mixer's format: other rates are converted on the way
// (ResampledReader), mono is heard on both sides, and more channels are folded into two by
// their places in the Vorbis channel order, the centre on both sides and the low-frequency
// channel left out. Seeking is exact to the sample.
#pragma once

#include "platform/media/ByteSource.h"
#include "platform/media/ResampledReader.h"

#include <memory>

namespace platform {

class VorbisReader : public ResampledReader {
public:
    // Opens the Vorbis stream `source` holds and measures it, unless `knownFrames` (not 0) gives
    // its length at 44.1 kHz. Throws SoundDecodeError for data that is not Ogg Vorbis, for a
    // stream that cannot seek or whose parts change their rate.
    explicit VorbisReader(ByteSource source, size_t knownFrames = 0);
    ~VorbisReader() override;
    VorbisReader(const VorbisReader&) = delete;
    VorbisReader& operator=(const VorbisReader&) = delete;

protected:
    void seekSource(uint64_t frame) override;
    size_t readSource(int16_t* out, size_t frames) override;

private:
    struct File;
    // The decoder reads through a pointer to the source, so both stay where they are made.
    std::unique_ptr<ByteSource> _source;
    std::unique_ptr<File> _file;
    long _rate = 0;
};

}  // namespace platform
