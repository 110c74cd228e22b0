/*
 * Sums wheel movements into whole notches and, after endTurn(), swallows the rest of that turn.
 */
#include "engine/utils/WheelTurn.h"

#include <cmath>

namespace engine {

int WheelTurn::turn(double deltaY, double nowMs) {
    if (!std::isfinite(deltaY) || deltaY == 0) return 0;
    const int direction = deltaY > 0 ? 1 : -1;
    const bool rested = !_moved || nowMs - _lastMs > REST_MS;
    _moved = true;
    _lastMs = nowMs;
    _direction = direction;
    // Cleared before the test below, so the movement that starts a new turn already counts.
    if (rested || direction != _ignoring) _ignoring = 0;
    if (_ignoring != 0) return 0;
    // A turn the other way starts adding up again.
    if ((deltaY > 0) != (_travel > 0)) _travel = 0;
    _travel += deltaY;
    if (std::abs(_travel) < 1) return 0;
    // Three moves of 0.4 reach 1.2 and give one notch; the remaining 0.2 is dropped, not carried
    // over.
    const int notches = static_cast<int>(std::abs(_travel));
    _travel = 0;
    return direction * notches;
}

void WheelTurn::endTurn() {
    _ignoring = _direction;
    _travel = 0;
}

}  // namespace engine
