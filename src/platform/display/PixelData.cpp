/*
 * Stores pixels premultiplied and converts at the edges: colours given to make(), setPixel(),
 * fill() and fillRect() go through premultiply(), and getPixel() reverses it. The round trip is
 * lossy at low alpha, since 8-bit channels are rounded after scaling. The methods that change
 * existing pixels call markChanged(), so version() moves on; calls that are clipped away entirely
 * leave it alone.
 */
#include "platform/display/PixelData.h"

#include "platform/display/Rect.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

namespace platform {

namespace {

// Adding 127 before dividing by 255 rounds to nearest: channel 128 at alpha 128 gives (16384 +
// 127) / 255 = 64. The division binds tighter than the shift.
uint32_t scaleChannel(uint32_t argb, int shift, uint32_t alpha) {
    return (((argb >> shift) & 0xFF) * alpha + 127) / 255 << shift;
}

// Needs a non-zero alpha, which unpremultiply() ensures by returning early. Channel 64 at alpha
// 128 gives (16320 + 64) / 128 = 128.
uint32_t unscaleChannel(uint32_t premultiplied, int shift, uint32_t alpha) {
    uint32_t c = (((premultiplied >> shift) & 0xFF) * 255 + alpha / 2) / alpha;
    // A channel written through data() may exceed its alpha; the clamp keeps the result from
    // spilling into the neighbouring channel.
    return std::min<uint32_t>(c, 255) << shift;
}

// Rounds an edge to the pixel grid: a pixel is covered when its centre lies inside.
int edge(double coordinate, int limit) {
    double rounded = std::round(coordinate);
    if (!(rounded > 0)) return 0;  // NaN lands here too
    // Limiting before the cast keeps huge or infinite coordinates out of the int conversion.
    if (rounded > limit) return limit;
    return static_cast<int>(rounded);
}

}  // namespace

PixelData::PixelData(Token, int width, int height, uint32_t premultiplied)
    : _width(width),
      _height(height),
      _pixels(static_cast<size_t>(width) * static_cast<size_t>(height), premultiplied) {}

std::shared_ptr<PixelData> PixelData::make(int width, int height, uint32_t argb) {
    if (width < 0 || height < 0 || width > MAX_SIZE || height > MAX_SIZE)
        throw std::invalid_argument("PixelData::make: size " + std::to_string(width) + "x" + std::to_string(height) +
                                    " is outside 0.." + std::to_string(MAX_SIZE));
    return std::make_shared<PixelData>(Token{}, width, height, premultiply(argb));
}

uint32_t PixelData::premultiply(uint32_t argb) {
    uint32_t alpha = argb >> 24;
    if (alpha == 255) return argb;
    if (alpha == 0) return 0;
    return alpha << 24 | scaleChannel(argb, 16, alpha) | scaleChannel(argb, 8, alpha) | scaleChannel(argb, 0, alpha);
}

uint32_t PixelData::unpremultiply(uint32_t premultiplied) {
    uint32_t alpha = premultiplied >> 24;
    if (alpha == 255) return premultiplied;
    if (alpha == 0) return 0;
    return alpha << 24 | unscaleChannel(premultiplied, 16, alpha) | unscaleChannel(premultiplied, 8, alpha) |
           unscaleChannel(premultiplied, 0, alpha);
}

uint32_t PixelData::getPixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= _width || y >= _height) return 0;
    return unpremultiply(_pixels[static_cast<size_t>(y) * _width + x]);
}

void PixelData::setPixel(int x, int y, uint32_t argb) {
    if (x < 0 || y < 0 || x >= _width || y >= _height) return;
    _pixels[static_cast<size_t>(y) * _width + x] = premultiply(argb);
    markChanged();
}

void PixelData::fill(uint32_t argb) {
    std::fill(_pixels.begin(), _pixels.end(), premultiply(argb));
    markChanged();
}

bool PixelData::alike() const {
    return std::all_of(_pixels.begin(), _pixels.end(),
                       [first = _pixels.empty() ? 0 : _pixels[0]](uint32_t p) { return p == first; });
}

void PixelData::fillRect(const Rect& rect, uint32_t argb) {
    int left = edge(rect.x, _width);
    int right = edge(rect.x + rect.width, _width);
    int top = edge(rect.y, _height);
    int bottom = edge(rect.y + rect.height, _height);
    if (left >= right || top >= bottom) return;
    uint32_t value = premultiply(argb);
    for (int y = top; y < bottom; ++y) {
        uint32_t* row = &_pixels[static_cast<size_t>(y) * _width];
        std::fill(row + left, row + right, value);
    }
    markChanged();
}

// The copy's version starts again at 0, so versions are comparable only within one object.
std::shared_ptr<PixelData> PixelData::copy() const {
    auto result = std::make_shared<PixelData>(Token{}, 0, 0, 0);
    result->_width = _width;
    result->_height = _height;
    result->_pixels = _pixels;
    return result;
}

}  // namespace platform
