// Steps every running tween on each frame of the event loop, through one frame handler.
//
// The engine attaches itself to the current loop when the first tween is made. A host that wants
// tween values to be in place before its other frame work (the stage's frame and render pass)
// attaches the engine first. Tweens made on a loop that has since been replaced are dropped: they
// were timed by the old loop's clock.
#pragma once

#include "platform/time/EventLoop.h"

#include <cstddef>
#include <memory>
#include <vector>

namespace platform {

class DisplayNode;
class Tween;

class TweenEngine {
public:
    static TweenEngine& instance();

    ~TweenEngine();
    TweenEngine(const TweenEngine&) = delete;
    TweenEngine& operator=(const TweenEngine&) = delete;

    // Registers the engine's frame handler with `loop`, leaving any earlier loop; does nothing
    // when already attached to it.
    void attach(EventLoop& loop);
    // Tweens still running on the attached loop.
    std::size_t activeCount() const { return _tweens.size(); }

private:
    friend class Tween;

    TweenEngine() = default;
    void add(std::shared_ptr<Tween> tween);
    void remove(const Tween* tween);
    void killTweensOf(const DisplayNode* target);
    void onFrame();

    std::vector<std::shared_ptr<Tween>> _tweens;
    std::weak_ptr<EventLoop> _loop;
    EventLoop::FrameHandlerId _frameHandler = 0;
};

}  // namespace platform
