/*
 * Tells PNG from JPEG by the leading bytes, never by the file name, and hands the data to the
 * matching codec for either the full pixels or just the size. File access goes through the file
 * system layer, whose errors are turned into CodecError, so callers handle a single kind of
 * failure with the file named in it.
 */
#include "platform/codec/ImageCodec.h"

#include "platform/codec/CodecError.h"
#include "platform/codec/JpegCodec.h"
#include "platform/codec/PngCodec.h"
#include "platform/fs/FileSystem.h"

#include <cstring>
#include <filesystem>
#include <string>

namespace platform {

namespace {

constexpr uint8_t PNG_SIGNATURE[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
// Three bytes suffice: the start-of-image marker and the 0xFF that opens the next marker, whose
// second byte differs between files.
constexpr uint8_t JPEG_SIGNATURE[] = {0xFF, 0xD8, 0xFF};

template <size_t N>
bool startsWith(std::span<const uint8_t> bytes, const uint8_t (&signature)[N]) {
    // The length is tested first so that memcmp does not read past a short or empty input, which
    // then matches no signature.
    return bytes.size() >= N && std::memcmp(bytes.data(), signature, N) == 0;
}

}  // namespace

ImageCodec::Format ImageCodec::sniff(std::span<const uint8_t> bytes) {
    if (startsWith(bytes, PNG_SIGNATURE)) return Format::Png;
    if (startsWith(bytes, JPEG_SIGNATURE)) return Format::Jpeg;
    return Format::Unknown;
}

std::shared_ptr<PixelData> ImageCodec::decodeAny(std::span<const uint8_t> bytes, std::string_view name) {
    switch (sniff(bytes)) {
        case Format::Png: return PngCodec::decode(bytes.data(), bytes.size(), name);
        case Format::Jpeg: return JpegCodec::decode(bytes.data(), bytes.size(), name);
        case Format::Unknown: break;
    }
    throw CodecError::about(
        name, bytes.empty() ? "empty file, not a picture" : "not a PNG or JPEG picture (unknown signature)");
}

ImageCodec::Header ImageCodec::readHeader(std::span<const uint8_t> bytes, std::string_view name) {
    Header header;
    header.format = sniff(bytes);
    switch (header.format) {
        case Format::Png:
            // The codec fills in width and height through the references; no pixels are decoded
            // for this.
            PngCodec::readSize(bytes.data(), bytes.size(), name, header.width, header.height);
            return header;
        case Format::Jpeg:
            JpegCodec::readSize(bytes.data(), bytes.size(), name, header.width, header.height);
            return header;
        case Format::Unknown: break;
    }
    throw CodecError::about(
        name, bytes.empty() ? "empty file, not a picture" : "not a PNG or JPEG picture (unknown signature)");
}

std::shared_ptr<PixelData> ImageCodec::decodeFile(const std::string& path) {
    std::vector<uint8_t> bytes = readFile(path);
    return decodeAny(bytes, path);
}

std::vector<uint8_t> ImageCodec::readFile(const std::string& path, size_t maxBytes) {
    try {
        return FileSystem::readFile(path, maxBytes);
    } catch (const FileError& e) {
        // A missing a.png gives "a.png: cannot open: " and the reason; a failure at any step other
        // than opening says "cannot read".
        throw CodecError::about(
            path, std::string(e.step() == FileError::Step::Open ? "cannot open" : "cannot read") + ": " + e.reason());
    }
}

void ImageCodec::writeFile(const std::string& path, std::span<const uint8_t> bytes) {
    const std::string fileName = std::filesystem::path(path).filename().string();
    // Rejected before anything is written: "out/" has an empty file name, and "." and ".." name
    // directories, so none of them can be the target of the final rename.
    if (fileName.empty() || fileName == "." || fileName == "..")
        throw CodecError::about(path, "cannot write: not a file name");
    try {
        FileSystem::writeFileAtomic(path, bytes);
    } catch (const FileError& e) {
        // Creating and replacing get their own wording because they point at the directory or the
        // existing target; every other step is reported as a failed write.
        const char* what = e.step() == FileError::Step::Create    ? "cannot create file"
                           : e.step() == FileError::Step::Replace ? "cannot replace file"
                                                                  : "cannot write";
        throw CodecError::about(path, std::string(what) + ": " + e.reason());
    }
}

}  // namespace platform
