// Picture files by content: picks the PNG or JPEG codec from the first bytes, and the file
// reading and writing that both codecs share.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class PixelData;

class ImageCodec {
public:
    enum class Format { Unknown, Png, Jpeg };

    // What a picture file says of itself before any pixel is decoded.
    struct Header {
        Format format = Format::Unknown;
        int width = 0;
        int height = 0;
        // The bytes its pixels take once decoded (4 a pixel).
        uint64_t decodedBytes() const { return uint64_t(width) * uint64_t(height) * 4; }
    };

    ImageCodec() = delete;

    // The format whose signature `bytes` start with.
    static Format sniff(std::span<const uint8_t> bytes);

    // Decodes a PNG or a JPEG, chosen by signature. `name` (a path or an asset key) only labels
    // errors. Throws CodecError for any other content and for broken pictures.
    static std::shared_ptr<PixelData> decodeAny(std::span<const uint8_t> bytes, std::string_view name = {});
    static std::shared_ptr<PixelData> decodeFile(const std::string& path);
    // The format and size of a PNG or JPEG, from as much of the file as `bytes` holds (the start
    // is enough when the size comes early, as it does in most files). Throws CodecError as
    // decodeAny does, and for a picture larger than PixelData::MAX_SIZE on a side.
    static Header readHeader(std::span<const uint8_t> bytes, std::string_view name = {});

    // The whole file, or its first `maxBytes`; throws CodecError naming the file when it cannot
    // be read.
    static std::vector<uint8_t> readFile(const std::string& path, size_t maxBytes = SIZE_MAX);
    // Writes `bytes` to a new file in the same directory, flushes it to disk and renames it over
    // `path`, so that `path` holds either its old content or all of the new one. On failure the
    // temporary file is removed and CodecError names `path` and the cause.
    static void writeFile(const std::string& path, std::span<const uint8_t> bytes);
};

}  // namespace platform
