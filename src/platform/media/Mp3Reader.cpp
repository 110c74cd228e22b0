/*
 * Streams an MP3 from disk through one libmpg123 handle, which the constructor sets up, points at
 * an open file and measures. After that, seek and read work on the same handle; it holds the
 * current position, so a read goes on where the last read or seek left off. Lengths and positions
 * count stereo frames at the output rate. Decoder errors surface as SoundDecodeError.
 */
#include "platform/media/Mp3Reader.h"

#include "platform/fs/FileSystem.h"
#include "platform/media/Mp3Decoder.h"
#include "platform/media/SoundBuffer.h"

#include <mpg123.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace platform {

namespace {

// MPG123_ERR only says that something went wrong, and the handle keeps the detail; other codes
// have a fixed text of their own.
SoundDecodeError failure(const std::string& what, mpg123_handle* handle, int code) {
    const char* reason = code == MPG123_ERR && handle ? mpg123_strerror(handle) : mpg123_plain_strerror(code);
    return SoundDecodeError(what + ": " + reason);
}

constexpr size_t BYTES_PER_FRAME = SoundBuffer::CHANNELS * sizeof(int16_t);

}  // namespace

void Mp3Reader::HandleDeleter::operator()(mpg123_handle_struct* handle) const {
    mpg123_close(handle);
    mpg123_delete(handle);
}

Mp3Reader::Mp3Reader(const std::string& path, size_t knownFrames) {
    int code = MPG123_OK;
    _handle.reset(mpg123_new(nullptr, &code));
    mpg123_handle* mh = _handle.get();
    if (!mh) throw failure("MP3 decoder could not start", nullptr, code);
    mpg123_param(mh, MPG123_ADD_FLAGS, MPG123_QUIET, 0);
    // A new handle accepts many output formats. Clearing them and allowing just one forces the
    // conversion, so read can count on 4 bytes a frame.
    mpg123_format_none(mh);
    code = mpg123_format(mh, SoundBuffer::SAMPLE_RATE, MPG123_STEREO, MPG123_ENC_SIGNED_16);
    if (code != MPG123_OK) throw failure("MP3 decoder refused 44.1 kHz stereo output", mh, code);
    try {
        _file.fd = FileSystem::openRegularFile(path);
    } catch (const FileError& error) {
        throw SoundDecodeError("cannot open '" + path + "': " + error.reason());
    }
    // mpg123 does not close a descriptor it was handed, so _file stays its owner and also closes
    // it when a later step throws.
    code = mpg123_open_fd(mh, _file.fd);
    if (code != MPG123_OK) throw failure("MP3 decoder could not open the file", mh, code);
    // This way out skips the format check below too, so a file without MPEG audio is not noticed
    // here.
    if (knownFrames > 0) {
        _frames = knownFrames;
        return;
    }
    long rate = 0;
    int channels = 0;
    int encoding = 0;
    code = mpg123_getformat(mh, &rate, &channels, &encoding);
    if (code != MPG123_OK && code != MPG123_NEW_FORMAT) {
        if (code == MPG123_NEED_MORE || code == MPG123_DONE)
            throw SoundDecodeError("not an MP3 file (no MPEG audio frames found)");
        throw failure("MP3 decoding failed", mh, code);
    }
    long accurate = 0;
    double unused = 0;
    mpg123_getstate(mh, MPG123_ACCURATE, &accurate, &unused);
    if (!accurate) {
        // Without an Info tag the length is a guess from the file's size; count the frames.
        code = mpg123_scan(mh);
        if (code != MPG123_OK) throw failure("MP3 decoder could not measure the sound", mh, code);
    }
    const off_t length = mpg123_length(mh);
    if (length <= 0) throw SoundDecodeError("not an MP3 file (no MPEG audio frames found)");
    _frames = static_cast<size_t>(length);
}

Mp3Reader::~Mp3Reader() = default;

Mp3Reader::File::~File() {
    if (fd >= 0) ::close(fd);
}

void Mp3Reader::seek(size_t frame) {
    mpg123_handle* mh = _handle.get();
    const off_t target = static_cast<off_t>(std::min(frame, _frames));
    const off_t reached = mpg123_seek(mh, target, SEEK_SET);
    if (reached < 0) throw failure("MP3 seek failed", mh, static_cast<int>(reached));
}

size_t Mp3Reader::read(int16_t* out, size_t frames) {
    mpg123_handle* mh = _handle.get();
    size_t written = 0;
    while (written < frames) {
        size_t got = 0;
        const int code =
            mpg123_read(mh, out + written * SoundBuffer::CHANNELS, (frames - written) * BYTES_PER_FRAME, &got);
        written += got / BYTES_PER_FRAME;
        if (code == MPG123_DONE) break;
        if (code == MPG123_OK || code == MPG123_NEW_FORMAT) {
            // Success without any bytes could repeat for ever, so it ends the read; a new format
            // may be announced with no bytes, and then the loop goes on.
            if (got == 0 && code == MPG123_OK) break;
            continue;
        }
        throw failure("MP3 decoding failed", mh, code);
    }
    return written;
}

}  // namespace platform
