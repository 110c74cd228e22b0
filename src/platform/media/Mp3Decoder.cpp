#include "platform/media/Mp3Decoder.h"

#include <mpg123.h>

#include <memory>
#include <vector>

namespace platform {

namespace {

struct HandleDeleter {
    void operator()(mpg123_handle* handle) const { mpg123_delete(handle); }
};
using Handle = std::unique_ptr<mpg123_handle, HandleDeleter>;

SoundDecodeError failure(const std::string& what, mpg123_handle* handle, int code) {
    const char* reason = code == MPG123_ERR && handle ? mpg123_strerror(handle) : mpg123_plain_strerror(code);
    return SoundDecodeError(what + ": " + reason);
}

}  // namespace

SoundBufferPtr Mp3Decoder::decode(std::span<const uint8_t> bytes, const std::atomic<bool>* cancelled) {
    int code = MPG123_OK;
    Handle handle(mpg123_new(nullptr, &code));
    if (!handle) throw failure("MP3 decoder could not start", nullptr, code);
    mpg123_handle* mh = handle.get();
    // Problems come back as errors; the library must not print them itself.
    mpg123_param(mh, MPG123_ADD_FLAGS, MPG123_QUIET, 0);
    mpg123_format_none(mh);
    code = mpg123_format(mh, SoundBuffer::SAMPLE_RATE, MPG123_STEREO, MPG123_ENC_SIGNED_16);
    if (code != MPG123_OK) throw failure("MP3 decoder refused 44.1 kHz stereo output", mh, code);
    code = mpg123_open_feed(mh);
    if (code != MPG123_OK) throw failure("MP3 decoder could not open its input", mh, code);
    if (!bytes.empty()) {
        code = mpg123_feed(mh, bytes.data(), bytes.size());
        if (code != MPG123_OK) throw failure("MP3 decoder could not take the file", mh, code);
    }

    const size_t maxSamples = SoundBuffer::msToFrames(MAX_DURATION_MS) * SoundBuffer::CHANNELS;
    std::vector<int16_t> samples;
    int16_t chunk[32 * 1024];
    for (;;) {
        if (cancelled && cancelled->load(std::memory_order_relaxed)) throw SoundDecodeError("decoding cancelled");
        size_t got = 0;
        code = mpg123_read(mh, chunk, sizeof chunk, &got);
        if (got > 0) {
            samples.insert(samples.end(), chunk, chunk + got / sizeof(int16_t));
            if (samples.size() > maxSamples)
                throw SoundDecodeError("sound is longer than " + std::to_string(int(MAX_DURATION_MS / 60000)) +
                                       " minutes");
        }
        if (code == MPG123_OK || code == MPG123_NEW_FORMAT) continue;
        // The whole file was fed at once, so asking for more input means its end.
        if (code == MPG123_NEED_MORE || code == MPG123_DONE) break;
        throw failure("MP3 decoding failed", mh, code);
    }
    if (samples.empty()) throw SoundDecodeError("not an MP3 file (no MPEG audio frames found)");
    // A frame cut off at the end of the file can leave half a stereo pair.
    samples.resize(samples.size() - samples.size() % SoundBuffer::CHANNELS);
    // The vector grew by doubling; the sound keeps only what it holds.
    samples.shrink_to_fit();
    return std::make_shared<const SoundBuffer>(std::move(samples));
}

}  // namespace platform
