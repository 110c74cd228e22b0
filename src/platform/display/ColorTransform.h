// A colour adjustment of everything a node draws: each channel c (0-255, unpremultiplied) becomes
// c × multiplier + offset, clamped to 0-255. The default is the identity.
#pragma once

#include <array>
#include <cstdint>

namespace platform {

struct ColorTransform {
    double redMultiplier = 1;
    double greenMultiplier = 1;
    double blueMultiplier = 1;
    double alphaMultiplier = 1;
    double redOffset = 0;
    double greenOffset = 0;
    double blueOffset = 0;
    double alphaOffset = 0;

    // The transform that applies `inner` first and then this one (a parent's transform
    // concatenated with its child's is parent.concat(child)).
    ColorTransform concat(const ColorTransform& inner) const;

    // One unpremultiplied colour through the transform; channels in 0-255.
    std::array<double, 4> apply(double r, double g, double b, double a) const;
    // The same on an unpremultiplied 0xAARRGGBB pixel.
    uint32_t applyArgb(uint32_t argb) const;

    bool isIdentity() const;
    bool operator==(const ColorTransform&) const = default;
};

}  // namespace platform
