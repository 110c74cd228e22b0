/*
 * Feeds libvorbisfile from a ByteSource through C callbacks and turns its float output into
 * interleaved 16-bit stereo. The constructor opens the stream, checks it and passes its rate and
 * length to setSource(). From then on seekSource() and readSource() share the one position inside
 * the decoder, so a read goes on where the last seek or read stopped. Negative library codes leave
 * as SoundDecodeError with a text from problem(), except a gap in the data, which reading passes
 * over.
 */
#include "platform/media/VorbisReader.h"

#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>

namespace platform {

struct VorbisReader::File {
    OggVorbis_File vf{};
    // Set once ov_open_callbacks has succeeded, so ov_clear runs only on a decoder that was really
    // opened, also when a later check in the constructor throws.
    bool open = false;
    ~File() {
        if (open) ov_clear(&vf);
    }
};

namespace {

size_t readBytes(void* out, size_t size, size_t count, void* source) {
    try {
        // The library expects fread's result, whole items and not bytes: 10 bytes read with a size
        // of 4 give 2. The max keeps a size of 0 from dividing by zero.
        return static_cast<ByteSource*>(source)->read(out, size * count) / std::max<size_t>(size, 1);
    } catch (const SoundDecodeError&) {
        // The decoder sees a short read and reports the damage as its own error.
        return 0;
    }
}
int seekBytes(void* source, ogg_int64_t offset, int whence) {
    return static_cast<ByteSource*>(source)->seek(offset, whence) ? 0 : -1;
}
long tellBytes(void* source) { return static_cast<long>(static_cast<ByteSource*>(source)->tell()); }

std::string problem(int code) {
    switch (code) {
        case OV_ENOTVORBIS: return "not an Ogg Vorbis file (no Vorbis stream found)";
        case OV_EBADHEADER: return "the Vorbis header is damaged";
        case OV_EVERSION: return "the Vorbis version is not supported";
        case OV_EREAD: return "the file could not be read";
        case OV_ENOSEEK: return "the stream cannot seek";
        case OV_EBADLINK: return "a part of the stream is damaged";
        default: return "Vorbis decoding failed (error " + std::to_string(code) + ")";
    }
}

// Where each channel is heard, left and right, by the Vorbis order for 1 to 8 channels.
struct Place {
    float left, right;
};
// About the square root of one half, so the centre's power, split over two sides, adds up to that
// of one full channel.
constexpr float CENTRE = 0.7071f;
constexpr Place M{1, 1}, L{1, 0}, R{0, 1}, C{CENTRE, CENTRE}, LFE{0, 0};
// Row n holds the layout for n + 1 channels.
const std::array<std::array<Place, 8>, 8> PLACES{{
    {M},
    {L, R},
    {L, C, R},
    {L, R, L, R},
    {L, C, R, L, R},
    {L, C, R, L, R, LFE},
    {L, C, R, L, R, C, LFE},
    {L, C, R, L, R, L, R, LFE},
}};

// Clamping comes first, so the result fits 16 bits: 1.0 gives 32767, and -1.0 or anything below
// gives -32767.
int16_t sample(float value) { return static_cast<int16_t>(std::lround(std::clamp(value, -1.0f, 1.0f) * 32767.0f)); }

}  // namespace

VorbisReader::VorbisReader(ByteSource source, size_t knownFrames)
    : _source(std::make_unique<ByteSource>(std::move(source))), _file(std::make_unique<File>()) {
    // There is no close callback, because _source owns the bytes and outlives the decoder.
    const ov_callbacks callbacks{readBytes, seekBytes, nullptr, tellBytes};
    const int code = ov_open_callbacks(_source.get(), &_file->vf, nullptr, 0, callbacks);
    if (code < 0) throw SoundDecodeError(problem(code));
    _file->open = true;
    if (!ov_seekable(&_file->vf)) throw SoundDecodeError(problem(OV_ENOSEEK));
    const vorbis_info* info = ov_info(&_file->vf, -1);
    if (!info) throw SoundDecodeError(problem(OV_EBADHEADER));
    _rate = info->rate;
    // A chained file may change its format from link to link. One rate is passed on for the whole
    // stream, so the links must agree on it; their channel counts may differ.
    for (long link = 0; link < ov_streams(&_file->vf); ++link) {
        const vorbis_info* part = ov_info(&_file->vf, static_cast<int>(link));
        if (!part || part->rate != _rate) throw SoundDecodeError("the parts of the stream differ in sample rate");
    }
    const ogg_int64_t total = ov_pcm_total(&_file->vf, -1);
    if (total < 0) throw SoundDecodeError(problem(static_cast<int>(total)));
    setSource(_rate, static_cast<uint64_t>(total), knownFrames);
}

VorbisReader::~VorbisReader() = default;

void VorbisReader::seekSource(uint64_t frame) {
    const ogg_int64_t total = ov_pcm_total(&_file->vf, -1);
    // libvorbisfile refuses a position past the end, so such a frame lands on the end.
    const int code = ov_pcm_seek(&_file->vf, std::min<ogg_int64_t>(static_cast<ogg_int64_t>(frame), total));
    if (code < 0) throw SoundDecodeError("Vorbis seek failed: " + problem(code));
}

size_t VorbisReader::readSource(int16_t* out, size_t frames) {
    size_t written = 0;
    while (written < frames) {
        float** pcm = nullptr;
        int link = 0;
        // One call often gives fewer frames than asked for, hence the loop; the request is capped
        // because the parameter is an int.
        const long got =
            ov_read_float(&_file->vf, &pcm, static_cast<int>(std::min<size_t>(frames - written, INT_MAX)), &link);
        if (got == 0) break;
        if (got == OV_HOLE) continue;  // a gap in the data; decoding goes on after it
        if (got < 0) throw SoundDecodeError("Vorbis decoding failed: " + problem(static_cast<int>(got)));
        const vorbis_info* info = ov_info(&_file->vf, link);
        const int channels = info ? std::clamp(info->channels, 1, 8) : 1;
        const auto& places = PLACES[static_cast<size_t>(channels - 1)];
        // With six channels each side weighs 1 + 0.7071 + 1 = 2.7071, so all of them at full scale
        // still come out as 1.0.
        float leftWeight = 0, rightWeight = 0;
        for (int c = 0; c < channels; ++c) {
            leftWeight += places[c].left;
            rightWeight += places[c].right;
        }
        for (long i = 0; i < got; ++i) {
            float left = 0, right = 0;
            for (int c = 0; c < channels; ++c) {
                left += pcm[c][i] * places[c].left;
                right += pcm[c][i] * places[c].right;
            }
            // Weights above one would clip what several channels play at once.
            out[(written + i) * 2] = sample(left / std::max(leftWeight, 1.0f));
            out[(written + i) * 2 + 1] = sample(right / std::max(rightWeight, 1.0f));
        }
        written += static_cast<size_t>(got);
    }
    return written;
}

}  // namespace platform
