// A colour-matrix filter: a 4×5 matrix, row-major, applied to every unpremultiplied pixel:
//   R' = m[0]·R + m[1]·G + m[2]·B + m[3]·A + m[4]   (and rows G', B', A' likewise)
// with channels and offsets in 0-255 and each result clamped to 0-255.
#pragma once

#include <array>
#include <cstdint>

namespace platform {

class ColorMatrixFilter {
public:
    using Matrix = std::array<double, 20>;

    ColorMatrixFilter();  // the identity
    explicit ColorMatrixFilter(const Matrix& m) : _matrix(m) {}

    // R' = G' = B' = w·(R + G + B) with A' = A, the usual grey of a disabled control when w = 0.33.
    static ColorMatrixFilter greyscale(double weight = 0.33);

    const Matrix& matrix() const { return _matrix; }
    void setMatrix(const Matrix& m) { _matrix = m; }

    std::array<double, 4> apply(double r, double g, double b, double a) const;
    // The same on an unpremultiplied 0xAARRGGBB pixel.
    uint32_t applyArgb(uint32_t argb) const;

private:
    Matrix _matrix;
};

}  // namespace platform
