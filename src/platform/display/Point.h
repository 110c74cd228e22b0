// A point in some coordinate space of the display tree.
#pragma once

namespace platform {

struct Point {
    double x = 0;
    double y = 0;

    bool operator==(const Point&) const = default;
};

}  // namespace platform
