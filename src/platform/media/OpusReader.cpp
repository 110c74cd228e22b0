/*
 * Feeds libopusfile from a ByteSource through C callbacks and supplies the base class with 48 kHz
 * stereo. The constructor opens the stream, checks that it can seek and gives its length to
 * setSource; from then on ResampledReader's seek and read call seekSource and readSource. Library
 * error codes end as SoundDecodeError.
 */
#include "platform/media/OpusReader.h"

#include <opus/opusfile.h>

#include <algorithm>
#include <climits>

namespace platform {

namespace {

// Opus always decodes at this rate.
constexpr long OPUS_RATE = 48000;

// An exception must not unwind through the C library, so it becomes -1 here, which libopusfile
// takes as a read error.
int readBytes(void* source, unsigned char* out, int size) {
    try {
        return static_cast<int>(static_cast<ByteSource*>(source)->read(out, static_cast<size_t>(size)));
    } catch (const SoundDecodeError&) {
        return -1;
    }
}
int seekBytes(void* source, opus_int64 offset, int whence) {
    return static_cast<ByteSource*>(source)->seek(offset, whence) ? 0 : -1;
}
opus_int64 tellBytes(void* source) { return static_cast<ByteSource*>(source)->tell(); }

std::string problem(int code) {
    switch (code) {
        case OP_ENOTFORMAT: return "not an Ogg Opus file (no Opus stream found)";
        case OP_EBADHEADER: return "the Opus header is damaged";
        case OP_EVERSION: return "the Opus version is not supported";
        case OP_EIMPL: return "the Opus channel layout is not supported";
        case OP_EREAD: return "the file could not be read";
        case OP_ENOSEEK: return "the stream cannot seek";
        case OP_EBADLINK: return "a part of the stream is damaged";
        case OP_EBADPACKET: return "a packet is damaged";
        case OP_EBADTIMESTAMP: return "the stream's timestamps are damaged";
        default: return "Opus decoding failed (error " + std::to_string(code) + ")";
    }
}

}  // namespace

void OpusReader::FileDeleter::operator()(OggOpusFile* file) const { op_free(file); }

OpusReader::OpusReader(ByteSource source, size_t knownFrames)
    : _source(std::make_unique<ByteSource>(std::move(source))) {
    // The close callback is null because _source owns the ByteSource; op_free has nothing to
    // release there.
    static const OpusFileCallbacks callbacks{readBytes, seekBytes, tellBytes, nullptr};
    int code = 0;
    _file.reset(op_open_callbacks(_source.get(), &callbacks, nullptr, 0, &code));
    if (!_file) throw SoundDecodeError(problem(code));
    if (!op_seekable(_file.get())) throw SoundDecodeError(problem(OP_ENOSEEK));
    // -1 asks for the whole stream, with all its chained links added up.
    const ogg_int64_t total = op_pcm_total(_file.get(), -1);
    if (total < 0) throw SoundDecodeError(problem(static_cast<int>(total)));
    setSource(OPUS_RATE, static_cast<uint64_t>(total), knownFrames);
}

OpusReader::~OpusReader() = default;

void OpusReader::seekSource(uint64_t frame) {
    const ogg_int64_t total = op_pcm_total(_file.get(), -1);
    // A length measured before may reach past the real end, and libopusfile refuses a target
    // beyond the total, so the target is clamped.
    const int code = op_pcm_seek(_file.get(), std::min<ogg_int64_t>(static_cast<ogg_int64_t>(frame), total));
    if (code < 0) throw SoundDecodeError("Opus seek failed: " + problem(code));
}

size_t OpusReader::readSource(int16_t* out, size_t frames) {
    size_t written = 0;
    while (written < frames) {
        // The room is counted in single values but the result in frames: for 100 missing frames
        // the call is offered 200 values and gives at most 100. It may give fewer, hence the loop.
        const size_t room = std::min<size_t>((frames - written) * 2, INT_MAX);
        const int got = op_read_stereo(_file.get(), out + written * 2, static_cast<int>(room));
        if (got == 0) break;
        if (got == OP_HOLE) continue;  // a gap in the data; decoding goes on after it
        if (got < 0) throw SoundDecodeError("Opus decoding failed: " + problem(got));
        written += static_cast<size_t>(got);
    }
    return written;
}

}  // namespace platform
