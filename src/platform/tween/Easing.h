// Easing curves: each maps the linear progress t in [0, 1] of a tween to its eased progress,
// 0 at t = 0 and 1 at t = 1.
#pragma once

#include <functional>

namespace platform {

class Easing {
public:
    using Function = std::function<double(double t)>;

    Easing() = delete;

    static double linear(double t);
    static double quadIn(double t);
    static double quadOut(double t);
    static double quadInOut(double t);
    static double cubicIn(double t);
    static double cubicOut(double t);
    // 4t³ below one half, 1 − (2 − 2t)³ / 2 from there on.
    static double cubicInOut(double t);
};

}  // namespace platform
