#include "platform/codec/ImageCodec.h"

#include "platform/codec/CodecError.h"
#include "platform/codec/JpegCodec.h"
#include "platform/codec/PngCodec.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

constexpr uint8_t PNG_SIGNATURE[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
constexpr uint8_t JPEG_SIGNATURE[] = {0xFF, 0xD8, 0xFF};

template <size_t N>
bool startsWith(std::span<const uint8_t> bytes, const uint8_t (&signature)[N]) {
    return bytes.size() >= N && std::memcmp(bytes.data(), signature, N) == 0;
}

std::string errnoText(const char* action, int error) {
    return std::string(action) + ": " + std::strerror(error);
}

// Closes a descriptor and removes a temporary file unless the write went through.
class TemporaryFile {
public:
    explicit TemporaryFile(std::string path, int fd) : _path(std::move(path)), _fd(fd) {}
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;
    ~TemporaryFile() {
        if (_fd >= 0) ::close(_fd);
        if (!_kept) ::unlink(_path.c_str());
    }
    int fd() const { return _fd; }
    const std::string& path() const { return _path; }
    // close() reports delayed write errors (NFS, quota), so its result matters.
    int close() {
        int result = ::close(_fd);
        _fd = -1;
        return result;
    }
    void keep() { _kept = true; }

private:
    std::string _path;
    int _fd;
    bool _kept = false;
};

// What stands at a path that is not a regular file, for messages.
const char* kindOf(mode_t mode) {
    if (S_ISDIR(mode)) return "a directory";
    if (S_ISLNK(mode)) return "a symbolic link";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
    if (S_ISFIFO(mode)) return "a named pipe";
    if (S_ISSOCK(mode)) return "a socket";
    return "something other than a file";
}

}  // namespace

ImageCodec::Format ImageCodec::sniff(std::span<const uint8_t> bytes) {
    if (startsWith(bytes, PNG_SIGNATURE)) return Format::Png;
    if (startsWith(bytes, JPEG_SIGNATURE)) return Format::Jpeg;
    return Format::Unknown;
}

std::shared_ptr<PixelData> ImageCodec::decodeAny(std::span<const uint8_t> bytes, std::string_view name) {
    switch (sniff(bytes)) {
    case Format::Png:
        return PngCodec::decode(bytes.data(), bytes.size(), name);
    case Format::Jpeg:
        return JpegCodec::decode(bytes.data(), bytes.size(), name);
    case Format::Unknown:
        break;
    }
    throw CodecError::about(name, bytes.empty() ? "empty file, not a picture"
                                                : "not a PNG or JPEG picture (unknown signature)");
}

ImageCodec::Header ImageCodec::readHeader(std::span<const uint8_t> bytes, std::string_view name) {
    Header header;
    header.format = sniff(bytes);
    switch (header.format) {
    case Format::Png:
        PngCodec::readSize(bytes.data(), bytes.size(), name, header.width, header.height);
        return header;
    case Format::Jpeg:
        JpegCodec::readSize(bytes.data(), bytes.size(), name, header.width, header.height);
        return header;
    case Format::Unknown:
        break;
    }
    throw CodecError::about(name, bytes.empty() ? "empty file, not a picture"
                                                : "not a PNG or JPEG picture (unknown signature)");
}

std::shared_ptr<PixelData> ImageCodec::decodeFile(const std::string& path) {
    std::vector<uint8_t> bytes = readFile(path);
    return decodeAny(bytes, path);
}

std::vector<uint8_t> ImageCodec::readFile(const std::string& path, size_t maxBytes) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) throw CodecError::about(path, errnoText("cannot open", errno));
    std::vector<uint8_t> bytes;
    struct stat info {};
    if (::fstat(fd, &info) == 0 && info.st_size > 0)
        bytes.reserve(std::min(static_cast<size_t>(info.st_size), maxBytes));
    uint8_t chunk[65536];
    while (bytes.size() < maxBytes) {
        ssize_t n = ::read(fd, chunk, std::min(sizeof chunk, maxBytes - bytes.size()));
        if (n == 0) break;
        if (n < 0) {
            if (errno == EINTR) continue;
            int error = errno;
            ::close(fd);
            throw CodecError::about(path, errnoText("cannot read", error));
        }
        bytes.insert(bytes.end(), chunk, chunk + n);
    }
    ::close(fd);
    return bytes;
}

void ImageCodec::writeFile(const std::string& path, std::span<const uint8_t> bytes) {
    namespace fs = std::filesystem;
    fs::path target(path);
    std::string fileName = target.filename().string();
    if (fileName.empty() || fileName == "." || fileName == "..")
        throw CodecError::about(path, "cannot write: not a file name");
    fs::path directory = target.parent_path();
    if (directory.empty()) directory = ".";
    // The rename below would put the picture in place of whatever stands at `path`: only a regular
    // file may be replaced, never a device, a link or a directory.
    struct stat existing {};
    const bool replacing = ::lstat(path.c_str(), &existing) == 0;
    if (replacing && !S_ISREG(existing.st_mode))
        throw CodecError::about(path, std::string("cannot write: ") + kindOf(existing.st_mode) +
                                          " is there, not a regular file");

    // A hidden name beside the target: rename() is atomic only within one file system.
    static std::atomic<unsigned> counter{0};
    int fd = -1;
    std::string temporaryPath;
    for (int attempt = 0; fd < 0; ++attempt) {
        temporaryPath = (directory / ("." + fileName + "." + std::to_string(::getpid()) + "-" +
                                      std::to_string(counter++) + ".tmp"))
                            .string();
        fd = ::open(temporaryPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && (errno != EEXIST || attempt > 100))
            throw CodecError::about(path, errnoText("cannot create file", errno));
    }
    TemporaryFile file(temporaryPath, fd);

    const uint8_t* next = bytes.data();
    size_t left = bytes.size();
    while (left > 0) {
        ssize_t n = ::write(file.fd(), next, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            throw CodecError::about(path, errnoText("cannot write", errno));
        }
        next += n;
        left -= static_cast<size_t>(n);
    }
    if (::fsync(file.fd()) != 0) throw CodecError::about(path, errnoText("cannot write", errno));
    if (file.close() != 0) throw CodecError::about(path, errnoText("cannot write", errno));
    // Where nothing stood, nothing that appeared since is replaced either.
    int renamed = replacing ? ::rename(file.path().c_str(), path.c_str())
                            : ::renameat2(AT_FDCWD, file.path().c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE);
    bool linked = false;
    if (renamed != 0 && !replacing && (errno == EINVAL || errno == ENOSYS)) {
        // A file system without no-replace renames: a hard link refuses an existing name as well.
        renamed = ::link(file.path().c_str(), path.c_str());
        linked = renamed == 0;
    }
    if (renamed != 0) throw CodecError::about(path, errnoText("cannot replace file", errno));
    // After a link the temporary name is still there and goes with `file`.
    if (!linked) file.keep();
}

}  // namespace platform
