/*
 * Applies a multiplier and an offset to each channel and merges two such adjustments into one, so
 * that nested nodes need a single pass.
 */
#include "platform/display/ColorTransform.h"

#include <algorithm>
#include <cmath>

namespace platform {

namespace {

double clampChannel(double v) { return std::clamp(v, 0.0, 255.0); }

uint32_t toByte(double v) { return static_cast<uint32_t>(std::lround(clampChannel(v))); }

}  // namespace

ColorTransform ColorTransform::concat(const ColorTransform& inner) const {
    ColorTransform r;
    r.redMultiplier = redMultiplier * inner.redMultiplier;
    r.greenMultiplier = greenMultiplier * inner.greenMultiplier;
    r.blueMultiplier = blueMultiplier * inner.blueMultiplier;
    r.alphaMultiplier = alphaMultiplier * inner.alphaMultiplier;
    // Outer of inner is m1·(m2·c + o2) + o1, so the inner offset is scaled by the outer
    // multiplier. With outer 0.5 and 10, inner 2 and 20, the result is multiplier 1 and offset 20:
    // 50 becomes 70, as in two steps. Values between the two steps are not clamped.
    r.redOffset = redMultiplier * inner.redOffset + redOffset;
    r.greenOffset = greenMultiplier * inner.greenOffset + greenOffset;
    r.blueOffset = blueMultiplier * inner.blueOffset + blueOffset;
    r.alphaOffset = alphaMultiplier * inner.alphaOffset + alphaOffset;
    return r;
}

std::array<double, 4> ColorTransform::apply(double r, double g, double b, double a) const {
    return {clampChannel(r * redMultiplier + redOffset), clampChannel(g * greenMultiplier + greenOffset),
            clampChannel(b * blueMultiplier + blueOffset), clampChannel(a * alphaMultiplier + alphaOffset)};
}

uint32_t ColorTransform::applyArgb(uint32_t argb) const {
    auto c = apply((argb >> 16) & 0xFF, (argb >> 8) & 0xFF, argb & 0xFF, argb >> 24);
    return toByte(c[3]) << 24 | toByte(c[0]) << 16 | toByte(c[1]) << 8 | toByte(c[2]);
}

// An exact comparison: a multiplier of 0.9999 does not count as the identity.
bool ColorTransform::isIdentity() const { return *this == ColorTransform{}; }

}  // namespace platform
