// To- and from-tweens of a display node's x, y and alpha.
//
// A to-tween moves each given property from the value it has when the motion begins (at the call
// when there is no delay, else when the delay has passed) to the given value. A from-tween sets
// the given values at once, at the call, keeps them through the delay, and moves back to the
// values the properties had before the call.
//
// Tweens are stepped by TweenEngine on the frames of the current event loop and timed by the
// loop's clock, so on a virtual clock the value at any frame is exact. The engine keeps a tween
// running whether or not the caller keeps the returned pointer; it holds the target weakly, and a
// tween whose target is destroyed ends silently. Several tweens may move the same property; on
// each frame they are stepped in the order they were made, so the later one wins.
#pragma once

#include "platform/display/DisplayNode.h"
#include "platform/tween/TweenVars.h"

#include <array>
#include <memory>

namespace platform {

class Tween {
    struct Key {};

public:
    // Durations and delays are in seconds; a negative or NaN one counts as 0, and a tween of
    // duration 0 jumps to its end values on the first frame after its delay. Throws
    // std::invalid_argument for a null target and std::logic_error when no event loop is
    // installed.
    static std::shared_ptr<Tween> to(std::shared_ptr<DisplayNode> target, double durationSec, TweenVars vars);
    static std::shared_ptr<Tween> from(std::shared_ptr<DisplayNode> target, double durationSec, TweenVars vars);
    // Kills every running tween of `target`.
    static void killTweensOf(const DisplayNode* target);

    enum class Kind { To, From };
    // Made through to() and from(); `nowMs` is the loop time of the call.
    Tween(Key, Kind kind, const std::shared_ptr<DisplayNode>& target, double nowMs, double durationSec, TweenVars vars);

    // Stops the tween where it stands; its completion action does not run.
    void kill();
    // False once the tween ended, was killed, or lost its target.
    bool active() const { return _active; }
    // The target, or null once it is destroyed.
    std::shared_ptr<DisplayNode> target() const { return _target.lock(); }

private:
    friend class TweenEngine;

    enum Property { X, Y, ALPHA, PROPERTY_COUNT };
    struct Channel {
        bool used = false;
        double start = 0;
        double end = 0;
    };

    static std::shared_ptr<Tween> make(Kind kind, std::shared_ptr<DisplayNode> target, double durationSec,
                                       TweenVars vars);
    static double read(const DisplayNode& node, Property p);
    static void write(DisplayNode& node, Property p, double value);
    // Takes a to-tween's start values from the target.
    void begin(const DisplayNode& node);
    // Sets the values for the loop time `nowMs`; runs the completion action when the tween ends.
    void step(double nowMs);

    std::weak_ptr<DisplayNode> _target;
    std::array<Channel, PROPERTY_COUNT> _channels;
    double _startMs;
    double _durationMs;
    bool _begun = false;
    bool _active = true;
    Easing::Function _ease;
    std::function<void()> _onComplete;
};

}  // namespace platform
