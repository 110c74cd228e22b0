/*
 * Runs colours through a 4×5 matrix, either as doubles or as packed pixels; the packed form
 * unpacks, calls the double form and rounds.
 */
#include "platform/display/ColorMatrixFilter.h"

#include <algorithm>
#include <cmath>

namespace platform {

ColorMatrixFilter::ColorMatrixFilter()
    : _matrix{1, 0, 0, 0, 0,  //
              0, 1, 0, 0, 0,  //
              0, 0, 1, 0, 0,  //
              0, 0, 0, 1, 0} {}

ColorMatrixFilter ColorMatrixFilter::greyscale(double weight) {
    double w = weight;
    return ColorMatrixFilter({w, w, w, 0, 0,  //
                              w, w, w, 0, 0,  //
                              w, w, w, 0, 0,  //
                              0, 0, 0, 1, 0});
}

std::array<double, 4> ColorMatrixFilter::apply(double r, double g, double b, double a) const {
    std::array<double, 4> out{};
    for (int row = 0; row < 4; ++row) {
        const double* m = &_matrix[row * 5];
        // Clamped only after the whole sum, so large terms of opposite sign can cancel first.
        out[row] = std::clamp(m[0] * r + m[1] * g + m[2] * b + m[3] * a + m[4], 0.0, 255.0);
    }
    return out;
}

uint32_t ColorMatrixFilter::applyArgb(uint32_t argb) const {
    auto c = apply((argb >> 16) & 0xFF, (argb >> 8) & 0xFF, argb & 0xFF, argb >> 24);
    // Values are already within 0-255, so each rounded result fits its byte. With greyscale(0.33),
    // 0xFF646464 gives 0.33 × 300 = 99 per colour, hence 0xFF636363.
    auto byte = [](double v) { return static_cast<uint32_t>(std::lround(v)); };
    return byte(c[3]) << 24 | byte(c[0]) << 16 | byte(c[1]) << 8 | byte(c[2]);
}

}  // namespace platform
