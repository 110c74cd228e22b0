// The toolkit's deferred-work queue.
//
// A request names an operation of an object: the pair (object, operation name), where the name is
// a method of the object's reflection table. Requests coalesce: while an operation is pending,
// asking for it again changes nothing, so the first request's arguments and place in the order
// stand. The queue runs at the stage's next "render" pass or "enterFrame" tick, whichever comes
// first, and then sends a plain "renderCompleted" event from the stage.
//
// Targets are held weakly: an operation of an object that died before the flush is skipped.
// Operations requested while the queue runs are appended and run in the same flush, round after
// round; a flush stops after MAX_ROUNDS_PER_FLUSH rounds and leaves what is left for the next
// one, so an operation that keeps requesting itself slows the program down instead of hanging it.
#pragma once

#include "platform/core/Object.h"
#include "platform/core/Value.h"
#include "platform/display/Stage.h"
#include "platform/events/EventDispatcher.h"
#include "platform/events/ScopedListener.h"

#include <cstddef>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

namespace ui {

class RenderManager {
public:
    static constexpr const char* RENDER_COMPLETED = "renderCompleted";
    // A legitimate cascade needs one round per level of nesting that lays itself out again
    // (a parent's resize asks each child for a new layout, and so on down the tree).
    static constexpr int MAX_ROUNDS_PER_FLUSH = 1000;

    // The queue flushes on `stage`'s render pass and frame tick. It holds the stage weakly.
    explicit RenderManager(const std::shared_ptr<platform::Stage>& stage);
    ~RenderManager();
    RenderManager(const RenderManager&) = delete;
    RenderManager& operator=(const RenderManager&) = delete;

    // Queues `operation` of `target` with `args`, unless it is pending already, and arms the
    // queue. Throws std::invalid_argument when the target is not owned by a std::shared_ptr or
    // its class has no method of that name.
    void callLater(platform::Object& target, std::string_view operation, platform::ValueList args = {});
    // Runs a pending operation now with its recorded arguments; nothing when it is not pending.
    void exeCallLater(platform::Object& target, std::string_view operation);
    // Drops a pending operation; nothing when it is not pending.
    void clearCallLater(const platform::Object& target, std::string_view operation);
    bool isPending(const platform::Object& target, std::string_view operation) const;
    // The number of recorded requests; those of objects that died are dropped by the next flush.
    size_t pendingCount() const { return _pending.size(); }
    // Whether the queue waits for the next render pass or tick.
    bool armed() const { return _armed; }

    // Runs the queue now: every slot in order, including those appended meanwhile, up to
    // MAX_ROUNDS_PER_FLUSH rounds. It neither disarms the queue nor sends "renderCompleted".
    void renderAll();

private:
    struct KeyView {
        const platform::Object* target;
        std::string_view operation;
    };
    struct Key {
        const platform::Object* target;
        std::string operation;
    };
    struct KeyHash {
        using is_transparent = void;
        size_t operator()(const KeyView& k) const;
        size_t operator()(const Key& k) const { return (*this)(KeyView{k.target, k.operation}); }
    };
    struct KeyEqual {
        using is_transparent = void;
        static KeyView view(const KeyView& k) { return k; }
        static KeyView view(const Key& k) { return {k.target, k.operation}; }
        template <class A, class B>
        bool operator()(const A& a, const B& b) const {
            KeyView x = view(a), y = view(b);
            return x.target == y.target && x.operation == y.operation;
        }
    };
    struct Pending {
        std::weak_ptr<platform::Object> target;
        platform::ValueList args;
    };
    // One place in the order. It keeps the target's identity, so that a slot left by an object
    // that died never runs the request of a new object that happens to live at the same address.
    struct Slot {
        Key key;
        std::weak_ptr<platform::Object> target;
    };
    using PendingMap = std::unordered_map<Key, Pending, KeyHash, KeyEqual>;

    // The live pending entry for the key, or end(); an entry whose target died is erased.
    PendingMap::iterator findLive(KeyView key);
    void runSlot(const Slot& slot);
    void arm();
    void disarm();
    // The render pass or tick: disarm, run the queue, then "renderCompleted".
    void flush();

    std::weak_ptr<platform::Stage> _stage;
    std::deque<Slot> _queue;
    PendingMap _pending;
    bool _armed = false;
    platform::ScopedListener _renderListener;
    platform::ScopedListener _frameListener;
};

}  // namespace ui
