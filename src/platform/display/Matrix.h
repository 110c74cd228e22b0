// A 2D affine transform. A point (x, y) maps to (a·x + c·y + tx, b·x + d·y + ty).
#pragma once

#include "platform/display/Point.h"
#include "platform/display/Rect.h"

#include <optional>

namespace platform {

struct Matrix {
    double a = 1;
    double b = 0;
    double c = 0;
    double d = 1;
    double tx = 0;
    double ty = 0;

    static Matrix translation(double x, double y) { return {1, 0, 0, 1, x, y}; }
    static Matrix scaling(double sx, double sy) { return {sx, 0, 0, sy, 0, 0}; }
    static Matrix rotation(double radians);
    // Scale, then rotate (degrees), then translate: the local transform of a display node.
    static Matrix compose(double scaleX, double scaleY, double rotationDegrees, double x, double y);

    // this × m: the transform that applies `m` first and then this one. A child's matrix in its
    // parent's parent space is parent.multiply(child).
    Matrix multiply(const Matrix& m) const;
    // The inverse, or nothing for a singular matrix (a zero scale).
    std::optional<Matrix> invert() const;

    Point transformPoint(Point p) const;
    Point transformPoint(double x, double y) const { return transformPoint(Point{x, y}); }
    // Maps only the linear part (no translation), for directions and sizes.
    Point deltaTransformPoint(Point p) const;
    // The bounding box of the four transformed corners; an empty rectangle stays {}.
    Rect transformRect(const Rect& r) const;

    bool isIdentity() const { return a == 1 && b == 0 && c == 0 && d == 1 && tx == 0 && ty == 0; }
    bool operator==(const Matrix&) const = default;
};

}  // namespace platform
