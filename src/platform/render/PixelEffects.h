// Colour effects applied in place to premultiplied ARGB32 pixels: the renderer runs them on the
// offscreen group of a node that has a colour transform or filters.
//
// Both work on unpremultiplied colour, as their definitions say. Pixels that are fully
// transparent stay so: an effect changes what a node draws, not the empty space around it.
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
};

}  // namespace platform
