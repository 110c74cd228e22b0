// A turn of the wheel as the player makes it: notches, and fractions of one from a fine wheel
// that add up to whole ones, each whole notch one input. A turn goes on while the wheel keeps
// moving one way; it ends when the wheel rests REST_MS or turns the other way.
//
// endTurn() lets the rest of the current turn go by: a notch that closed something is followed
// by the rest of the same flick, which must not act on what lies beneath.
#pragma once

namespace engine {

class WheelTurn {
public:
    // A pause longer than this between two movements of the wheel starts a new turn.
    static constexpr double REST_MS = 250;

    // The wheel moved `deltaY` notches (negative up) at `nowMs`: the whole notches to act on now,
    // signed as deltaY; 0 while they add up, or while an ended turn goes on.
    int turn(double deltaY, double nowMs);
    // The rest of the turn in progress, up to its rest or its change of direction, does nothing.
    void endTurn();

private:
    double _travel = 0;
    double _lastMs = 0;
    bool _moved = false;
    int _direction = 0;
    // The direction of the turn that endTurn() let go by; 0 when none.
    int _ignoring = 0;
};

}  // namespace engine
