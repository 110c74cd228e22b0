// Where a container reader takes its bytes from: a file, read through its descriptor as the
// sound plays, or bytes in memory that the caller keeps alive. Both read, seek and tell alike, so
// one set of decoder callbacks serves files on disk and files already read.
//
// Movable, not copyable; a file source closes its descriptor when it goes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace platform {

class ByteSource {
public:
    // Opens `path` for reading; throws SoundDecodeError when it cannot.
    static ByteSource file(const std::string& path);
    // Reads `bytes`, which must outlive the source.
    static ByteSource memory(std::span<const uint8_t> bytes);

    ByteSource(ByteSource&& other) noexcept;
    ByteSource& operator=(ByteSource&& other) noexcept;
    ByteSource(const ByteSource&) = delete;
    ByteSource& operator=(const ByteSource&) = delete;
    ~ByteSource();

    // Copies up to `size` bytes into `out` and gives how many; 0 at the end. Throws
    // SoundDecodeError when the file cannot be read.
    size_t read(void* out, size_t size);
    // Moves as lseek does (`whence` is SEEK_SET, SEEK_CUR or SEEK_END); false for a place before
    // the start or a failed seek, which leaves the position as it was.
    bool seek(int64_t offset, int whence);
    int64_t tell() const;

private:
    ByteSource() = default;

    int _fd = -1;
    std::span<const uint8_t> _bytes;
    int64_t _position = 0;  // of a memory source
};

}  // namespace platform
