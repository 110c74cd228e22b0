/*
 * Implements the rectangle tests and combinations, treating empty operands separately so that
 * their position never affects a result.
 */
#include "platform/display/Rect.h"

#include <algorithm>

namespace platform {

bool Rect::contains(double px, double py) const {
    return !isEmpty() && px >= x && px < x + width && py >= y && py < y + height;
}

bool Rect::intersects(const Rect& other) const {
    if (isEmpty() || other.isEmpty()) return false;
    // Strict comparisons mean rectangles that merely share an edge do not intersect.
    return x < other.right() && other.x < right() && y < other.bottom() && other.y < bottom();
}

Rect Rect::unionWith(const Rect& other) const {
    if (isEmpty()) return other.isEmpty() ? Rect{} : other;
    if (other.isEmpty()) return *this;
    double l = std::min(x, other.x);
    double t = std::min(y, other.y);
    double r = std::max(right(), other.right());
    double b = std::max(bottom(), other.bottom());
    return {l, t, r - l, b - t};
}

Rect Rect::normalized() const {
    Rect r = *this;
    if (r.width < 0) {
        // The origin moves before the sign flips: x = 10, width = -4 becomes x = 6, width = 4.
        r.x += r.width;
        r.width = -r.width;
    }
    if (r.height < 0) {
        r.y += r.height;
        r.height = -r.height;
    }
    return r;
}

}  // namespace platform
