// What a tween animates and how: the end values (or, for a from-tween, the start values) of the
// properties it moves, the wait before it starts, its easing and its completion action.
#pragma once

#include "platform/tween/Easing.h"

#include <functional>
#include <optional>

namespace platform {

// Every member has an initializer, so designated initializers ({.x = 10, .delay = 0.5}) may
// leave any of them out without a warning.
struct TweenVars {
    std::optional<double> x{};
    std::optional<double> y{};
    std::optional<double> alpha{};
    // Seconds between the call and the start of the motion.
    double delay = 0;
    Easing::Function ease = Easing::quadOut;
    // Runs on the frame on which the tween ends, after its final values are set; not when the
    // tween is killed or its target is destroyed.
    std::function<void()> onComplete{};
};

}  // namespace platform
