// Shakes one display object: on every tick of its timer the target jumps to a random offset of
// up to the amplitude on each axis around its resting place (the origin), and after the last tick
// it is put back there. Offsets are always taken from the origin, so a shake never drifts.
//
// The target is held weakly (the play screen owns its shaker and is its target). After the last
// jump the manager dispatches SHAKE_COMPLETE, with the target still at its last offset, and then
// puts it back.
#pragma once

#include "platform/display/DisplayNode.h"
#include "platform/events/EventDispatcher.h"
#include "platform/time/Timer.h"

#include <memory>

namespace engine {

class ShakeManager : public platform::EventDispatcher {
public:
    static constexpr const char* SHAKE_COMPLETE = "shakeComplete";

    explicit ShakeManager(platform::DisplayNodePtr target = nullptr);
    ~ShakeManager() override;

    // The object shaken; null when none was given or it is gone.
    platform::DisplayNodePtr target() const { return _target.lock(); }
    void setTarget(const platform::DisplayNodePtr& target) { _target = target; }

    // Puts the target back at the origin when a shake is running, takes the target's position as
    // the new origin, then jumps `repeatCount` times (cut to an integer; 0: without end), one
    // jump every `delay` ms, by up to `value` pixels. Without a target it does nothing. A
    // non-finite `value`, a non-finite or negative `delay`, and a `repeatCount` outside
    // [0, 2147483647] throw std::invalid_argument before anything changes.
    void startShake(double value = 100, double delay = 20, double repeatCount = 2);
    // Puts the target at the origin; a running shake jumps again on its next tick.
    void endShake();

    double amplitude() const { return _amplitude; }
    double originX() const { return _originX; }
    double originY() const { return _originY; }
    bool shaking() const { return _timer->running(); }

private:
    void onTick();
    void onComplete();

    std::weak_ptr<platform::DisplayNode> _target;
    double _originX = 0;
    double _originY = 0;
    double _amplitude = 5;
    std::shared_ptr<platform::Timer> _timer;
    // Expires with the manager, so the completion can tell that a listener destroyed it.
    std::shared_ptr<int> _lifetime = std::make_shared<int>(0);
};

using ShakeManagerPtr = std::shared_ptr<ShakeManager>;

}  // namespace engine
