// Encodes a canvas as JPEG or PNG.
#pragma once

#include <cstdint>
#include <vector>

namespace tools {

class Canvas;

class ImageFile {
public:
    // Baseline JPEG, 4:2:0; the alpha channel is dropped, so the canvas should be opaque.
    static std::vector<std::uint8_t> encodeJpeg(const Canvas& canvas, int quality);
    // 8-bit RGBA PNG with straight (not premultiplied) alpha.
    static std::vector<std::uint8_t> encodePng(const Canvas& canvas);
};

}  // namespace tools
