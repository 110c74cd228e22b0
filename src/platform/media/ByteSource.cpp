/*
 * Gives sound readers one way to read, seek and tell over either an open file or a block of
 * memory. The descriptor decides which: with _fd at 0 or above, calls go to the system, which
 * keeps the position; with -1 they work on _bytes and _position.
 */
#include "platform/media/ByteSource.h"

#include "platform/fs/FileSystem.h"
#include "platform/media/SoundReader.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

namespace platform {

ByteSource ByteSource::file(const std::string& path) {
    ByteSource source;
    try {
        source._fd = FileSystem::openRegularFile(path);
    } catch (const FileError& error) {
        // Turned into the sound code's own error, so that callers have one type to catch.
        throw SoundDecodeError("cannot open '" + path + "': " + error.reason());
    }
    return source;
}

ByteSource ByteSource::memory(std::span<const uint8_t> bytes) {
    ByteSource source;
    source._bytes = bytes;
    return source;
}

// The other source's descriptor becomes -1, so its destructor does not close the file now owned
// here.
ByteSource::ByteSource(ByteSource&& other) noexcept
    : _fd(std::exchange(other._fd, -1)), _bytes(other._bytes), _position(other._position) {}

ByteSource& ByteSource::operator=(ByteSource&& other) noexcept {
    // Without this test, moving a source onto itself would close its own file.
    if (this != &other) {
        if (_fd >= 0) ::close(_fd);
        _fd = std::exchange(other._fd, -1);
        _bytes = other._bytes;
        _position = other._position;
    }
    return *this;
}

ByteSource::~ByteSource() {
    if (_fd >= 0) ::close(_fd);
}

size_t ByteSource::read(void* out, size_t size) {
    if (_fd < 0) {
        // seek may leave the position past the end, so it is capped before the subtraction. With
        // 10 bytes, position 8 leaves 2 and position 15 leaves 0, which reads as the end.
        const size_t left = _bytes.size() - static_cast<size_t>(std::min<int64_t>(_position, _bytes.size()));
        const size_t n = std::min(size, left);
        if (n == 0) return 0;
        std::memcpy(out, _bytes.data() + _position, n);
        _position += static_cast<int64_t>(n);
        return n;
    }
    for (;;) {
        const ssize_t got = ::read(_fd, out, size);
        if (got >= 0) return static_cast<size_t>(got);
        if (errno != EINTR) throw SoundDecodeError(std::string("cannot read the file: ") + std::strerror(errno));
    }
}

bool ByteSource::seek(int64_t offset, int whence) {
    if (_fd >= 0) return ::lseek(_fd, static_cast<off_t>(offset), whence) >= 0;
    int64_t base = 0;
    if (whence == SEEK_CUR) base = _position;
    if (whence == SEEK_END) base = static_cast<int64_t>(_bytes.size());
    // With base 10, an offset of -10 goes to the start and -11 is refused. A place past the end is
    // accepted, as lseek does for files.
    if (offset < -base) return false;
    _position = base + offset;
    return true;
}

int64_t ByteSource::tell() const { return _fd >= 0 ? static_cast<int64_t>(::lseek(_fd, 0, SEEK_CUR)) : _position; }

}  // namespace platform
