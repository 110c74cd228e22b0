/*
 * Defers named method calls on objects until the stage renders or ticks. _pending records what is
 * still wanted and with which arguments, while _queue keeps only the order, so a slot without a
 * matching entry is skipped. callLater fills both and arms the stage listeners; the first event to
 * fire goes through flush and renderAll to runSlot, which removes the entry and calls the method.
 * Running or clearing a request early touches _pending alone and leaves its slot behind.
 */
#include "ui/managers/RenderManager.h"

#include "platform/events/Event.h"

#include <functional>
#include <stdexcept>
#include <utility>

namespace ui {

// The Key overload forwards here through a view, so an owned key and a borrowed one with the same
// contents hash alike; lookups that avoid a string copy depend on this.
size_t RenderManager::KeyHash::operator()(const KeyView& k) const {
    const size_t a = std::hash<const void*>{}(k.target);
    const size_t b = std::hash<std::string_view>{}(k.operation);
    return a ^ (b + 0x9e3779b97f4a7c15ULL + (a << 6) + (a >> 2));
}

RenderManager::RenderManager(const std::shared_ptr<platform::Stage>& stage) : _stage(stage) {
    if (!stage) throw std::invalid_argument("RenderManager: a stage is required");
}

RenderManager::~RenderManager() { disarm(); }

void RenderManager::callLater(platform::Object& target, std::string_view operation, platform::ValueList args) {
    std::weak_ptr<platform::Object> weak = target.weak_from_this();
    if (weak.expired()) {
        throw std::invalid_argument("RenderManager::callLater: the target of \"" + std::string(operation) +
                                    "\" is not owned by a std::shared_ptr");
    }
    // findLive also drops the entry of a dead object at this address, so it cannot block a new
    // object's request.
    if (findLive({&target, operation}) != _pending.end()) return;
    if (!target.classInfo().method(operation)) {
        throw std::invalid_argument("RenderManager::callLater: " + target.classInfo().qualifiedName() +
                                    " has no operation \"" + std::string(operation) + "\"");
    }
    Key key{&target, std::string(operation)};
    _pending.emplace(key, Pending{weak, std::move(args)});
    _queue.push_back(Slot{std::move(key), std::move(weak)});
    arm();
}

void RenderManager::exeCallLater(platform::Object& target, std::string_view operation) {
    auto it = findLive({&target, operation});
    if (it == _pending.end()) return;
    platform::ValueList args = std::move(it->second.args);
    // The name is copied out because erasing the entry destroys its key; erasing before the call
    // lets the operation request itself again.
    std::string name = it->first.operation;
    _pending.erase(it);
    target.call(name, args);
}

void RenderManager::clearCallLater(const platform::Object& target, std::string_view operation) {
    auto it = findLive({&target, operation});
    if (it != _pending.end()) _pending.erase(it);
}

bool RenderManager::isPending(const platform::Object& target, std::string_view operation) const {
    // Being const, this cannot use findLive, so it tests for a dead target itself and leaves the
    // entry in place.
    auto it = _pending.find(KeyView{&target, operation});
    return it != _pending.end() && !it->second.target.expired();
}

RenderManager::PendingMap::iterator RenderManager::findLive(KeyView key) {
    auto it = _pending.find(key);
    if (it != _pending.end() && it->second.target.expired()) {
        _pending.erase(it);
        return _pending.end();
    }
    return it;
}

void RenderManager::renderAll() {
    int rounds = 1;
    // A round covers the slots present at its start: with 3 queued and the first adding 1, round
    // one runs 3 and round two runs 1.
    size_t leftInRound = _queue.size();
    while (!_queue.empty()) {
        if (leftInRound == 0) {
            if (++rounds > MAX_ROUNDS_PER_FLUSH) break;
            leftInRound = _queue.size();
        }
        Slot slot = std::move(_queue.front());
        _queue.pop_front();
        --leftInRound;
        runSlot(slot);
    }
}

void RenderManager::runSlot(const Slot& slot) {
    auto it = findLive({slot.key.target, slot.key.operation});
    if (it == _pending.end()) return;
    std::shared_ptr<platform::Object> target = it->second.target.lock();
    // The entry belongs to another object than the one that left this slot (the slot's object
    // died and a new one took its address); the new object's own slot comes later.
    if (target != slot.target.lock()) return;
    platform::ValueList args = std::move(it->second.args);
    _pending.erase(it);
    target->call(slot.key.operation, args);
}

void RenderManager::arm() {
    auto stage = _stage.lock();
    if (!stage) return;
    if (!_armed) {
        _renderListener =
            platform::ScopedListener(stage, platform::Event::RENDER, [this](platform::Event&) { flush(); });
        _frameListener =
            platform::ScopedListener(stage, platform::Event::ENTER_FRAME, [this](platform::Event&) { flush(); });
        _armed = true;
    }
    stage->invalidate();
}

void RenderManager::disarm() {
    if (!_armed) return;
    _armed = false;
    _renderListener.reset();
    _frameListener.reset();
}

void RenderManager::flush() {
    // Disarming first clears _armed, so requests made during the run, and the arm calls below,
    // attach fresh listeners.
    disarm();
    try {
        renderAll();
    } catch (...) {
        // What the failing operation left behind must still run: keep the queue armed.
        if (!_queue.empty()) arm();
        // Rethrowing skips the completion event.
        throw;
    }
    // Slots left by the round limit wait for the next flush.
    if (!_queue.empty()) arm();
    if (auto stage = _stage.lock()) {
        stage->dispatchEvent(std::make_shared<platform::Event>(RENDER_COMPLETED));
    }
}

}  // namespace ui
