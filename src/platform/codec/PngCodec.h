// PNG decoding and encoding (libspng) to and from premultiplied ARGB32 pixel data.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class PixelData;

class PngCodec {
public:
    PngCodec() = delete;

    // Any PNG colour type and bit depth, with tRNS transparency applied; 16-bit channels are
    // reduced to 8. `name` only labels errors. Throws CodecError for data that is not a PNG,
    // is truncated or corrupt, or is larger than PixelData::MAX_SIZE.
    static std::shared_ptr<PixelData> decode(const uint8_t* data, size_t size, std::string_view name = {});
    static std::shared_ptr<PixelData> decodeFile(const std::string& path);
    // The picture's size from its header alone; throws CodecError as decode() does.
    static void readSize(const uint8_t* data, size_t size, std::string_view name, int& width, int& height);

    // An 8-bit RGBA PNG of the unpremultiplied pixels. Throws CodecError for an empty picture,
    // which PNG cannot hold.
    static std::vector<uint8_t> encode(const PixelData& pixels);
    // Encodes, then replaces `path` through ImageCodec::writeFile.
    static void encodeFile(const PixelData& pixels, const std::string& path);
};

}  // namespace platform
