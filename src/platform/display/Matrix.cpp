/*
 * Builds and applies affine transforms between coordinate spaces of the display tree. Composed
 * matrices are chained with multiply, undone with invert, and applied to points or whole
 * rectangles. No function changes its operands, so results can be shared freely.
 */
#include "platform/display/Matrix.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace platform {

Matrix Matrix::rotation(double radians) {
    double cs = std::cos(radians);
    double sn = std::sin(radians);
    return {cs, sn, -sn, cs, 0, 0};
}

Matrix Matrix::compose(double scaleX, double scaleY, double rotationDegrees, double x, double y) {
    if (rotationDegrees == 0) return {scaleX, 0, 0, scaleY, x, y};
    double rad = rotationDegrees * std::numbers::pi / 180.0;
    double cs = std::cos(rad);
    double sn = std::sin(rad);
    // Quarter turns come out exact, so bounds of rotated boxes do not pick up 1e-17 slivers.
    if (std::fmod(rotationDegrees, 90.0) == 0) {
        // The computed cosine of 90 degrees is about 6e-17 rather than 0; at quarter turns both
        // values are exactly -1, 0 or 1, so rounding loses nothing.
        cs = std::round(cs);
        sn = std::round(sn);
    }
    return {scaleX * cs, scaleX * sn, -scaleY * sn, scaleY * cs, x, y};
}

Matrix Matrix::multiply(const Matrix& m) const {
    // This matrix also acts on m's translation: scaling(2, 2) times translation(3, 0) has tx = 2 *
    // 3 = 6.
    return {a * m.a + c * m.b, b * m.a + d * m.b,        a * m.c + c * m.d,
            b * m.c + d * m.d, a * m.tx + c * m.ty + tx, b * m.tx + d * m.ty + ty};
}

std::optional<Matrix> Matrix::invert() const {
    double det = a * d - b * c;
    // A determinant that overflowed or became NaN is refused as well, so callers must handle
    // nullopt.
    if (det == 0 || !std::isfinite(det)) return std::nullopt;
    double ia = d / det;
    double ib = -b / det;
    double ic = -c / det;
    double id = a / det;
    return Matrix{ia, ib, ic, id, -(ia * tx + ic * ty), -(ib * tx + id * ty)};
}

Point Matrix::transformPoint(Point p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }

Point Matrix::deltaTransformPoint(Point p) const { return {a * p.x + c * p.y, b * p.x + d * p.y}; }

Rect Matrix::transformRect(const Rect& r) const {
    if (r.isEmpty()) return {};
    // Rotation or a negative scale can make any corner the extreme one, so all four are compared.
    Point p[4] = {transformPoint(r.x, r.y), transformPoint(r.right(), r.y), transformPoint(r.x, r.bottom()),
                  transformPoint(r.right(), r.bottom())};
    double l = p[0].x, t = p[0].y, rr = p[0].x, bb = p[0].y;
    for (const Point& q : p) {
        l = std::min(l, q.x);
        t = std::min(t, q.y);
        rr = std::max(rr, q.x);
        bb = std::max(bb, q.y);
    }
    return {l, t, rr - l, bb - t};
}

}  // namespace platform
