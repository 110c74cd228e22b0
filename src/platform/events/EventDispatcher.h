// Listener registration and event delivery.
//
// A dispatch visits a path computed when it starts: the target's ancestors from the root down
// (capturing phase, capture listeners only), the target itself (listeners registered without
// capture) and, for a bubbling event, the ancestors from the parent up (bubbling phase, listeners
// registered without capture). Ancestors come from eventParent(); a plain dispatcher has none, so
// it only has the target phase; display nodes answer their parent.
//
// On each node listeners run by priority, higher first, and in registration order within one
// priority. A listener removed during a delivery is not called afterwards; one added during a
// delivery on the node being visited waits for the next event. Each node is held by a strong
// reference while its listeners run, and a node of the path that has been destroyed meanwhile is
// skipped.
#pragma once

#include "platform/core/Object.h"
#include "platform/events/Event.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace platform {

// Identifies one registration; unique in the program, never 0.
using ListenerId = uint64_t;

class EventDispatcher : public Object {
public:
    using Listener = std::function<void(Event&)>;

    EventDispatcher() = default;
    ~EventDispatcher() override = default;
    EventDispatcher(const EventDispatcher&) = delete;
    EventDispatcher& operator=(const EventDispatcher&) = delete;

    // Registers `listener` for events of `type`. The same function may be registered several
    // times; each registration has its own id. Throws std::invalid_argument for an empty listener.
    ListenerId addEventListener(const std::string& type, Listener listener, bool useCapture = false, int priority = 0);
    // The same, tied to `owner`'s lifetime: once the owner is gone the listener is dropped and
    // never called, and the owner is kept alive while the listener runs. Use it when the listener
    // captures a pointer to an object that may die before this dispatcher.
    ListenerId addEventListener(const std::string& type, Listener listener, std::weak_ptr<void> owner,
                                bool useCapture = false, int priority = 0);

    // Unknown ids are ignored.
    void removeEventListener(const std::string& type, ListenerId id);
    void removeEventListener(ListenerId id);
    void removeAllEventListeners();

    // Whether a live listener for `type` is registered here (in either phase).
    bool hasEventListener(const std::string& type) const;
    // Whether this dispatcher or one of its ancestors has a listener for `type`.
    bool willTrigger(const std::string& type) const;

    // Delivers `event` with this dispatcher as its target and returns !isDefaultPrevented(). An
    // event already delivered once is delivered as its clone(). Throws std::invalid_argument for a
    // null event. An exception thrown by a listener ends the delivery and reaches the caller.
    bool dispatchEvent(std::shared_ptr<Event> event);

    // The next dispatcher on the way to the root, or null. Display nodes answer their parent.
    virtual EventDispatcher* eventParent() const { return nullptr; }

    const ClassInfo& classInfo() const override { return staticClassInfo(); }
    static const ClassInfo& staticClassInfo();

private:
    struct Entry {
        ListenerId id;
        Listener listener;
        bool useCapture;
        int priority;
        bool hasOwner;
        std::weak_ptr<void> owner;
        bool removed = false;
    };
    using EntryList = std::vector<std::shared_ptr<Entry>>;

    ListenerId add(const std::string& type, std::shared_ptr<Entry> entry);
    EntryList* listFor(const std::string& type);
    const EntryList* listFor(const std::string& type) const;
    // Runs this node's capture (or non-capture) listeners, until immediate propagation stops.
    void deliverHere(Event& event, bool capture);

    std::vector<std::pair<std::string, EntryList>> _listeners;
};

}  // namespace platform
