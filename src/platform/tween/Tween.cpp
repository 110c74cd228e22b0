/*
 * Moves a node's x, y and alpha from start to end values along an easing curve, with one channel
 * per property. make() attaches the engine to the current loop, builds the tween with that loop's
 * time and hands it to the engine, which calls step() on its frames. step() waits out the delay,
 * reads the start values if that is still due, then writes interpolated values and at last the
 * exact end values. Once _active is false the engine drops the tween.
 */
#include "platform/tween/Tween.h"

#include "platform/time/EventLoop.h"
#include "platform/tween/TweenEngine.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace platform {

namespace {

// Frame times and start times are computed along different paths (k * 1000 / 60 against
// now + delay), so an end that should fall on a frame may miss it by a rounding error.
constexpr double TIME_TOLERANCE_MS = 1e-6;

double nonNegativeSeconds(double seconds) { return std::isnan(seconds) || seconds < 0 ? 0 : seconds; }

}  // namespace

std::shared_ptr<Tween> Tween::to(std::shared_ptr<DisplayNode> target, double durationSec, TweenVars vars) {
    return make(Kind::To, std::move(target), durationSec, std::move(vars));
}

std::shared_ptr<Tween> Tween::from(std::shared_ptr<DisplayNode> target, double durationSec, TweenVars vars) {
    return make(Kind::From, std::move(target), durationSec, std::move(vars));
}

void Tween::killTweensOf(const DisplayNode* target) { TweenEngine::instance().killTweensOf(target); }

std::shared_ptr<Tween> Tween::make(Kind kind, std::shared_ptr<DisplayNode> target, double durationSec, TweenVars vars) {
    if (!target) throw std::invalid_argument("Tween: the target is null");
    EventLoop& loop = EventLoop::current();
    TweenEngine& engine = TweenEngine::instance();
    // Comes before add(), because attaching to a different loop empties the engine's list.
    engine.attach(loop);
    auto tween = std::make_shared<Tween>(Key{}, kind, target, loop.now(), durationSec, std::move(vars));
    engine.add(tween);
    return tween;
}

Tween::Tween(Key, Kind kind, const std::shared_ptr<DisplayNode>& target, double nowMs, double durationSec,
             TweenVars vars)
    : _target(target),
      _startMs(nowMs + nonNegativeSeconds(vars.delay) * 1000),
      _durationMs(nonNegativeSeconds(durationSec) * 1000),
      _ease(vars.ease ? std::move(vars.ease) : Easing::Function(Easing::quadOut)),
      _onComplete(std::move(vars.onComplete)) {
    const std::array<std::optional<double>, PROPERTY_COUNT> given{vars.x, vars.y, vars.alpha};
    for (int p = 0; p < PROPERTY_COUNT; ++p) {
        if (!given[p]) continue;
        Channel& channel = _channels[p];
        channel.used = true;
        if (kind == Kind::From) {
            channel.start = *given[p];
            // Read before the write below replaces it: with alpha at 1 and 0 given, the tween runs
            // from 0 back to 1.
            channel.end = read(*target, Property(p));
            write(*target, Property(p), channel.start);
        } else {
            channel.end = *given[p];
        }
    }
    // A from-tween's start values are fixed at the call; a to-tween starts from the values that it
    // finds when its motion begins, which is now when it has no delay.
    if (kind == Kind::From)
        _begun = true;
    else if (_startMs <= nowMs)
        begin(*target);
}

void Tween::kill() {
    if (!_active) return;
    // The engine steps a copy of its list, so this flag, not the removal, keeps a tween killed
    // during a frame from being stepped later in it.
    _active = false;
    TweenEngine::instance().remove(this);
}

double Tween::read(const DisplayNode& node, Property p) {
    switch (p) {
        case X: return node.x();
        case Y: return node.y();
        case ALPHA: return node.alpha();
        case PROPERTY_COUNT: break;
    }
    throw std::logic_error("Tween: unknown property");
}

void Tween::write(DisplayNode& node, Property p, double value) {
    switch (p) {
        case X: node.setX(value); return;
        case Y: node.setY(value); return;
        case ALPHA: node.setAlpha(value); return;
        case PROPERTY_COUNT: break;
    }
    throw std::logic_error("Tween: unknown property");
}

void Tween::begin(const DisplayNode& node) {
    for (int p = 0; p < PROPERTY_COUNT; ++p)
        if (_channels[p].used) _channels[p].start = read(node, Property(p));
    _begun = true;
}

void Tween::step(double nowMs) {
    std::shared_ptr<DisplayNode> target = _target.lock();
    if (!target) {
        _active = false;
        return;
    }
    if (nowMs < _startMs - TIME_TOLERANCE_MS) return;
    if (!_begun) begin(*target);

    // Tested before the division further down, so a duration of 0 ends here and never becomes a
    // divisor.
    if (nowMs >= _startMs + _durationMs - TIME_TOLERANCE_MS) {
        for (int p = 0; p < PROPERTY_COUNT; ++p)
            if (_channels[p].used) write(*target, Property(p), _channels[p].end);
        // Cleared before the action runs, so active() is already false inside it and a kill() from
        // there does nothing.
        _active = false;
        if (_onComplete) {
            auto done = std::move(_onComplete);
            done();
        }
        return;
    }
    // A frame may fall within the tolerance before the start, and max() turns that into progress
    // 0. Halfway through a move from 10 to 30, quadOut gives 0.75 and the value is 25.
    const double eased = _ease(std::max(0.0, (nowMs - _startMs) / _durationMs));
    for (int p = 0; p < PROPERTY_COUNT; ++p) {
        const Channel& c = _channels[p];
        if (c.used) write(*target, Property(p), c.start + (c.end - c.start) * eased);
    }
}

}  // namespace platform
