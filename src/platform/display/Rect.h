// An axis-aligned rectangle: top-left corner and size. A rectangle whose width or height is not
// positive (or is NaN) is empty; it contains no point and adds nothing to a union.
#pragma once

#include "platform/display/Point.h"

namespace platform {

struct Rect {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;

    double left() const { return x; }
    double top() const { return y; }
    double right() const { return x + width; }
    double bottom() const { return y + height; }

    bool isEmpty() const { return !(width > 0 && height > 0); }
    // Half-open: the left and top edges are inside, the right and bottom edges are not.
    bool contains(double px, double py) const;
    bool contains(Point p) const { return contains(p.x, p.y); }
    bool intersects(const Rect& other) const;
    // The smallest rectangle holding both; an empty operand is ignored, two empty ones give {}.
    Rect unionWith(const Rect& other) const;
    // The rectangle with a non-negative width and height covering the same area.
    Rect normalized() const;
    // Grown by `d` on every side.
    Rect inflated(double d) const { return {x - d, y - d, width + 2 * d, height + 2 * d}; }

    bool operator==(const Rect&) const = default;
};

}  // namespace platform
