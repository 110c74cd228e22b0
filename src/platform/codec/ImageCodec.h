// Picture files by content: picks the PNG or JPEG codec from the first bytes, and the file
// reading and writing that both codecs share.
#pragma once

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

    ImageCodec() = delete;

    // The format whose signature `bytes` start with.
    static Format sniff(std::span<const uint8_t> bytes);

    // Decodes a PNG or a JPEG, chosen by signature. `name` (a path or an asset key) only labels
    // errors. Throws CodecError for any other content and for broken pictures.
    static std::shared_ptr<PixelData> decodeAny(std::span<const uint8_t> bytes, std::string_view name = {});
    static std::shared_ptr<PixelData> decodeFile(const std::string& path);

    // The whole file; throws CodecError naming the file when it cannot be read.
    static std::vector<uint8_t> readFile(const std::string& path);
    // Writes `bytes` to a new file in the same directory, flushes it to disk and renames it over
    // `path`, so that `path` holds either its old content or all of the new one. On failure the
    // temporary file is removed and CodecError names `path` and the cause.
    static void writeFile(const std::string& path, std::span<const uint8_t> bytes);
};

}  // namespace platform
