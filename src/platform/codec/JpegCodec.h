// JPEG decoding and encoding (libturbojpeg) to and from premultiplied ARGB32 pixel data.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class PixelData;

class JpegCodec {
public:
    static constexpr int DEFAULT_QUALITY = 80;

    JpegCodec() = delete;

    // An opaque picture. Any warning of the decoder (a truncated file, corrupt entropy data) is
    // an error too, so a damaged file never shows as a partly grey picture. `name` only labels
    // errors. Throws CodecError.
    static std::shared_ptr<PixelData> decode(const uint8_t* data, size_t size, std::string_view name = {});
    static std::shared_ptr<PixelData> decodeFile(const std::string& path);
    // The picture's size from its header alone (the markers up to the frame header); throws
    // CodecError as decode() does.
    static void readSize(const uint8_t* data, size_t size, std::string_view name, int& width, int& height);

    // Baseline JPEG with 4:2:0 chroma. JPEG has no alpha: translucent pixels come out as if
    // composited over black. `quality` runs from 1 to 100 (std::invalid_argument otherwise);
    // an empty picture throws CodecError.
    static std::vector<uint8_t> encode(const PixelData& pixels, int quality = DEFAULT_QUALITY);
    static void encodeFile(const PixelData& pixels, const std::string& path, int quality = DEFAULT_QUALITY);
};

}  // namespace platform
