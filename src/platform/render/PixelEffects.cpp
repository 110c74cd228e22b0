#include "platform/render/PixelEffects.h"

#include "platform/display/ColorMatrixFilter.h"
#include "platform/display/ColorTransform.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace platform {

namespace {

// The per-pixel loops below run over whole offscreen groups every frame, so the conversions are
// written out here where they inline, instead of calling PixelData's.

inline uint32_t channel(uint32_t p, int shift) { return p >> shift & 0xFF; }

// Divides by `alpha`, so callers must skip zero first. Adding half the divisor rounds to nearest:
// channel 64 at alpha 128 gives (16320 + 64) / 128 = 128. The cap at 255 matters when a channel
// exceeds its alpha, since a larger value would spill into the neighbouring channel's bits.
inline uint32_t unpremultiplied(uint32_t p, uint32_t alpha) {
    if (alpha == 255) return p;
    auto scale = [alpha](uint32_t c) { return std::min<uint32_t>((c * 255 + alpha / 2) / alpha, 255); };
    return alpha << 24 | scale(channel(p, 16)) << 16 | scale(channel(p, 8)) << 8 | scale(channel(p, 0));
}

inline uint32_t premultiplied(uint32_t argb) {
    uint32_t alpha = argb >> 24;
    if (alpha == 255) return argb;
    if (alpha == 0) return 0;
    auto scale = [alpha](uint32_t c) { return (c * alpha + 127) / 255; };
    return alpha << 24 | scale(channel(argb, 16)) << 16 | scale(channel(argb, 8)) << 8 | scale(channel(argb, 0));
}

// The stride counts bytes, so the offset is added to a byte pointer before casting back.
inline uint32_t* rowAt(uint32_t* pixels, int y, int stride) {
    return reinterpret_cast<uint32_t*>(reinterpret_cast<uint8_t*>(pixels) + static_cast<size_t>(y) * stride);
}

uint8_t toByte(double v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0, 255.0))); }

bool withinUnit(double m) { return m >= 0 && m <= 1; }

const uint32_t* rowAt(const uint32_t* pixels, int y, int stride) {
    return reinterpret_cast<const uint32_t*>(reinterpret_cast<const uint8_t*>(pixels) +
                                             static_cast<size_t>(y) * stride);
}

// Four pixels, and the same 16 bytes as eight 16-bit lanes, for loops that the compiler turns
// into vector instructions on any target.
using Pixels4 = uint32_t __attribute__((vector_size(16)));
using Lanes8 = uint16_t __attribute__((vector_size(16)));

// x · a / 255 in each lane (x, a ≤ 255), rounded as the compositor rounds it.
inline Lanes8 scaled(Lanes8 x, uint16_t a) {
    const Lanes8 t = x * a + 0x80;
    return (t + (t >> 8)) >> 8;
}

// The channels of a pixel two by two: blue and red, then green and alpha, each in 16 bits.
inline Pixels4 over(Pixels4 p, Pixels4 colourBr, Pixels4 colourGa, uint16_t inverse) {
    const auto br = reinterpret_cast<Pixels4>(scaled(reinterpret_cast<Lanes8>(p & 0x00FF00FF), inverse));
    const auto ga = reinterpret_cast<Pixels4>(scaled(reinterpret_cast<Lanes8>(p >> 8 & 0x00FF00FF), inverse));
    // No channel carries: a premultiplied colour channel is at most the alpha it is scaled against.
    return (br + colourBr) | (ga + colourGa) << 8;
}

inline uint32_t over(uint32_t p, uint32_t colour, uint32_t inverse) {
    uint32_t br = (p & 0xFF00FF) * inverse + 0x800080;
    br = (br + (br >> 8 & 0xFF00FF)) >> 8 & 0xFF00FF;
    uint32_t ga = (p >> 8 & 0xFF00FF) * inverse + 0x800080;
    ga = (ga + (ga >> 8 & 0xFF00FF)) & 0xFF00FF00;
    return (br | ga) + colour;
}

}  // namespace

void PixelEffects::applyColorTransform(uint32_t* pixels, int width, int height, int stride, const ColorTransform& ct) {
    // Each channel depends on itself alone, so four 256-entry tables replace the arithmetic.
    uint8_t red[256], green[256], blue[256], alpha[256];

    // A multiplier above 1 or an offset could need clamping on the straight colour, which
    // premultiplied values cannot reproduce, so those take the general path. A NaN multiplier
    // fails the range test too.
    bool scalesOnly = ct.redOffset == 0 && ct.greenOffset == 0 && ct.blueOffset == 0 && ct.alphaOffset == 0 &&
                      withinUnit(ct.redMultiplier) && withinUnit(ct.greenMultiplier) && withinUnit(ct.blueMultiplier) &&
                      withinUnit(ct.alphaMultiplier);
    if (scalesOnly) {
        // Without offsets or clamping, c·m premultiplied by a·am is the premultiplied value
        // times m·am: the tables work on premultiplied pixels directly, with no division.
        for (int v = 0; v < 256; ++v) {
            red[v] = toByte(v * ct.redMultiplier * ct.alphaMultiplier);
            green[v] = toByte(v * ct.greenMultiplier * ct.alphaMultiplier);
            blue[v] = toByte(v * ct.blueMultiplier * ct.alphaMultiplier);
            alpha[v] = toByte(v * ct.alphaMultiplier);
        }
        for (int y = 0; y < height; ++y) {
            uint32_t* row = rowAt(pixels, y, stride);
            for (int x = 0; x < width; ++x) {
                uint32_t p = row[x];
                // Zero maps to zero in all four tables, so this skip only saves work.
                if (p == 0) continue;
                row[x] = uint32_t(alpha[p >> 24]) << 24 | uint32_t(red[channel(p, 16)]) << 16 |
                         uint32_t(green[channel(p, 8)]) << 8 | blue[channel(p, 0)];
            }
        }
        return;
    }

    for (int v = 0; v < 256; ++v) {
        auto out = ct.apply(v, v, v, v);
        // Offsets and large multipliers can push results outside 0 to 255; the tables hold them
        // already clamped and rounded.
        red[v] = toByte(out[0]);
        green[v] = toByte(out[1]);
        blue[v] = toByte(out[2]);
        alpha[v] = toByte(out[3]);
    }
    for (int y = 0; y < height; ++y) {
        uint32_t* row = rowAt(pixels, y, stride);
        for (int x = 0; x < width; ++x) {
            uint32_t a = row[x] >> 24;
            // Avoids the division by zero, and keeps a positive alpha offset from making empty
            // pixels visible.
            if (a == 0) continue;
            uint32_t argb = unpremultiplied(row[x], a);
            row[x] = premultiplied(uint32_t(alpha[a]) << 24 | uint32_t(red[channel(argb, 16)]) << 16 |
                                   uint32_t(green[channel(argb, 8)]) << 8 | blue[channel(argb, 0)]);
        }
    }
}

// No tables here: the filter receives the whole straight colour at once, so its result is computed
// afresh for each pixel.
void PixelEffects::applyFilter(uint32_t* pixels, int width, int height, int stride, const ColorMatrixFilter& filter) {
    for (int y = 0; y < height; ++y) {
        uint32_t* row = rowAt(pixels, y, stride);
        for (int x = 0; x < width; ++x) {
            uint32_t a = row[x] >> 24;
            if (a == 0) continue;
            row[x] = premultiplied(filter.applyArgb(unpremultiplied(row[x], a)));
        }
    }
}

void PixelEffects::compositeOver(uint32_t colour, const uint32_t* from, uint32_t* to, int width, int height,
                                 int stride) {
    const uint16_t inverse = static_cast<uint16_t>(255 - (colour >> 24));
    const Pixels4 colourBr = Pixels4{} + (colour & 0x00FF00FF);
    const Pixels4 colourGa = Pixels4{} + (colour >> 8 & 0x00FF00FF);
    for (int y = 0; y < height; ++y) {
        const uint32_t* source = rowAt(from, y, stride);
        uint32_t* target = rowAt(to, y, stride);
        int x = 0;
        for (; x + 4 <= width; x += 4) {
            Pixels4 p;
            std::memcpy(&p, source + x, sizeof p);
            p = over(p, colourBr, colourGa, inverse);
            std::memcpy(target + x, &p, sizeof p);
        }
        for (; x < width; ++x) target[x] = over(source[x], colour, inverse);
    }
}

}  // namespace platform
