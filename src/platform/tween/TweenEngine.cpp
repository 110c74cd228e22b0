/*
 * Holds the running tweens and steps them from one frame handler on the attached loop.
 * Tween::make() calls attach() and then add(); onFrame() steps a copy of the list and afterwards
 * erases the tweens that became inactive, while a kill erases its entries at once. New tweens go
 * to the end, which keeps the stepping order equal to the order of creation.
 */
#include "platform/tween/TweenEngine.h"

#include "platform/tween/Tween.h"

#include <algorithm>

namespace platform {

TweenEngine& TweenEngine::instance() {
    static TweenEngine engine;
    return engine;
}

TweenEngine::~TweenEngine() {
    if (auto loop = _loop.lock()) loop->removeFrameHandler(_frameHandler);
}

void TweenEngine::attach(EventLoop& loop) {
    std::shared_ptr<EventLoop> attached = _loop.lock();
    if (attached.get() == &loop) return;
    if (attached) attached->removeFrameHandler(_frameHandler);
    // Callers may still hold these tweens, and active() must tell them that no more steps will
    // come.
    for (const auto& tween : _tweens) tween->_active = false;
    _tweens.clear();
    _loop = loop.weakRef();
    _frameHandler = loop.addFrameHandler([this] { onFrame(); }, [this] { return !_tweens.empty(); });
}

void TweenEngine::add(std::shared_ptr<Tween> tween) { _tweens.push_back(std::move(tween)); }

void TweenEngine::remove(const Tween* tween) {
    std::erase_if(_tweens, [tween](const std::shared_ptr<Tween>& t) { return t.get() == tween; });
}

void TweenEngine::killTweensOf(const DisplayNode* target) {
    if (!target) return;
    std::erase_if(_tweens, [target](const std::shared_ptr<Tween>& t) {
        // A destroyed target locks to null and cannot match, as a null argument has already
        // returned; onFrame() clears such tweens out.
        if (t->_target.lock().get() != target) return false;
        t->_active = false;
        return true;
    });
}

void TweenEngine::onFrame() {
    EventLoop& loop = *_loop.lock();
    const double now = loop.now();
    // A copy: completion actions may make, kill or finish tweens. New ones start on the next frame.
    const std::vector<std::shared_ptr<Tween>> running = _tweens;
    for (const auto& tween : running) {
        if (!tween->_active) continue;
        // One failing completion action must not hold up the other tweens of this frame.
        loop.runGuarded([&tween, now] { tween->step(now); });
    }
    std::erase_if(_tweens, [](const std::shared_ptr<Tween>& t) { return !t->_active; });
}

}  // namespace platform
