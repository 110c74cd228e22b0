// A rectangle of pixels: premultiplied ARGB32 in the layout of a cairo image surface, so the
// renderer draws into it and composites from it without conversion.
//
// Each pixel is one native-endian uint32_t 0xAARRGGBB whose colour channels are already
// multiplied by alpha; rows are `stride()` bytes apart with no padding. The per-pixel API speaks
// unpremultiplied 0xAARRGGBB and converts. `version()` lets a cache (a renderer's surface, a
// texture upload) tell whether the pixels changed since it last looked.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace platform {

struct Rect;

class PixelData {
public:
    // The largest width or height accepted; 16384 × 16384 × 4 bytes is already 1 GiB.
    static constexpr int MAX_SIZE = 16384;

    // A new picture filled with `argb` (unpremultiplied 0xAARRGGBB; transparent black by
    // default). Throws std::invalid_argument for a negative size or one above MAX_SIZE.
    static std::shared_ptr<PixelData> make(int width, int height, uint32_t argb = 0);

    PixelData(const PixelData&) = delete;
    PixelData& operator=(const PixelData&) = delete;

    int width() const { return _width; }
    int height() const { return _height; }
    int stride() const { return _width * 4; }
    bool empty() const { return _width == 0 || _height == 0; }

    // Raw premultiplied pixels, row after row. Whoever writes through data() calls
    // markChanged() afterwards.
    uint32_t* data() { return _pixels.data(); }
    const uint32_t* data() const { return _pixels.data(); }

    // The pixel at (x, y) unpremultiplied; 0 outside the picture.
    uint32_t getPixel(int x, int y) const;
    // Stores unpremultiplied `argb` at (x, y); a point outside the picture changes nothing.
    void setPixel(int x, int y, uint32_t argb);
    void fill(uint32_t argb);
    // Whether every pixel holds the same value (an empty picture has none to differ).
    bool alike() const;
    // Replaces (does not blend) the pixels whose centres lie in `rect`, clipped to the picture.
    void fillRect(const Rect& rect, uint32_t argb);

    uint64_t version() const { return _version; }
    void markChanged() { ++_version; }

    std::shared_ptr<PixelData> copy() const;

    // Conversions between unpremultiplied and premultiplied 0xAARRGGBB.
    static uint32_t premultiply(uint32_t argb);
    static uint32_t unpremultiply(uint32_t premultiplied);

private:
    struct Token {};

public:
    PixelData(Token, int width, int height, uint32_t premultiplied);

private:
    int _width;
    int _height;
    std::vector<uint32_t> _pixels;
    uint64_t _version = 0;
};

}  // namespace platform
