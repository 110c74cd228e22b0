// Colour effects applied in place to premultiplied ARGB32 pixels: the renderer runs them on the
// offscreen group of a node that has a colour transform or filters.
//
// Both work on unpremultiplied colour, as their definitions say. Pixels that are fully
// transparent stay so: an effect changes what a node draws, not the empty space around it.
//
// One plain composite sits beside them: an even colour laid over a picture into another, in one
// pass, for a translucent layer that covers the whole frame.
#pragma once

#include <cstdint>

namespace platform {

class ColorMatrixFilter;
struct ColorTransform;

class PixelEffects {
public:
    PixelEffects() = delete;

    // `stride` in bytes.
    static void applyColorTransform(uint32_t* pixels, int width, int height, int stride, const ColorTransform& ct);
    static void applyFilter(uint32_t* pixels, int width, int height, int stride, const ColorMatrixFilter& filter);

    // Each pixel of `to` becomes `colour` (premultiplied, each colour channel at most its alpha)
    // composited over the same pixel of `from`: colour + from × (255 − alpha of colour) / 255 in
    // every channel, rounded as cairo's compositor rounds it. Both rectangles are `width` ×
    // `height` with rows `stride` bytes apart.
    static void compositeOver(uint32_t colour, const uint32_t* from, uint32_t* to, int width, int height, int stride);
};

}  // namespace platform
