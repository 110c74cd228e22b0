/*
 * Keeps one listener list per event type, sorted on insertion, and delivers an event along a path
 * of nodes collected before the first listener runs. dispatchEvent() walks that path and hands
 * each stop to deliverHere(), which runs a snapshot of the node's entries. List and snapshot share
 * the entries, so the removed flag set by a removal reaches a delivery already under way. Only the
 * id counter is atomic; the lists have no lock.
 */
#include "platform/events/EventDispatcher.h"

#include <algorithm>
#include <atomic>
#include <stdexcept>

namespace platform {

namespace {

// Starts at 1 so that 0 can stand for "no registration", as ScopedListener uses it.
std::atomic<ListenerId> nextListenerId{1};

// One node of a dispatch path. A node that is owned by a shared_ptr is visited only while it is
// still alive, and held for the length of its listeners; one that is not (a dispatcher on the
// stack) is its owner's responsibility.
struct PathNode {
    EventDispatcher* raw;
    std::weak_ptr<Object> weak;
    // Recorded at construction, because an expired weak pointer alone cannot tell a node that
    // never had a shared owner from one destroyed since.
    bool owned;

    explicit PathNode(EventDispatcher* d) : raw(d), weak(d->weak_from_this()), owned(!weak.expired()) {}
};

}  // namespace

const ClassInfo& EventDispatcher::staticClassInfo() {
    // The lambda runs on the first call only, so the class is registered once.
    static const ClassInfo& info = []() -> const ClassInfo& {
        static ClassInfo i("platform.events::EventDispatcher", &Object::staticClassInfo());
        i.method<EventDispatcher>("hasEventListener", 1, 1, [](EventDispatcher& d, const ValueList& args) {
            return Value(d.hasEventListener(args[0].toString()));
        });
        i.method<EventDispatcher>("willTrigger", 1, 1, [](EventDispatcher& d, const ValueList& args) {
            return Value(d.willTrigger(args[0].toString()));
        });
        ClassRegistry::instance().add(i);
        return i;
    }();
    return info;
}

ListenerId EventDispatcher::addEventListener(const std::string& type, Listener listener, bool useCapture,
                                             int priority) {
    if (!listener) throw std::invalid_argument("addEventListener(\"" + type + "\"): the listener is empty");
    // The id 0 is a placeholder that add() replaces.
    return add(type, std::make_shared<Entry>(Entry{0, std::move(listener), useCapture, priority, false, {}}));
}

ListenerId EventDispatcher::addEventListener(const std::string& type, Listener listener, std::weak_ptr<void> owner,
                                             bool useCapture, int priority) {
    if (!listener) throw std::invalid_argument("addEventListener(\"" + type + "\"): the listener is empty");
    // hasOwner is true even if the owner is empty or already gone; such a listener never runs.
    return add(type,
               std::make_shared<Entry>(Entry{0, std::move(listener), useCapture, priority, true, std::move(owner)}));
}

ListenerId EventDispatcher::add(const std::string& type, std::shared_ptr<Entry> entry) {
    entry->id = nextListenerId++;
    EntryList* list = listFor(type);
    if (!list) {
        _listeners.emplace_back(type, EntryList{});
        list = &_listeners.back().second;
    }
    // After every entry of the same or a higher priority: higher first, then registration order.
    auto at = std::find_if(list->begin(), list->end(),
                           [&](const std::shared_ptr<Entry>& e) { return e->priority < entry->priority; });
    // Read before the move below, which leaves entry null.
    ListenerId id = entry->id;
    list->insert(at, std::move(entry));
    return id;
}

// The result points into _listeners, so adding a type or erasing one can invalidate it.
EventDispatcher::EntryList* EventDispatcher::listFor(const std::string& type) {
    for (auto& [t, list] : _listeners) {
        if (t == type) return &list;
    }
    return nullptr;
}

const EventDispatcher::EntryList* EventDispatcher::listFor(const std::string& type) const {
    for (const auto& [t, list] : _listeners) {
        if (t == type) return &list;
    }
    return nullptr;
}

void EventDispatcher::removeEventListener(const std::string& type, ListenerId id) {
    for (auto it = _listeners.begin(); it != _listeners.end(); ++it) {
        if (it->first != type) continue;
        EntryList& list = it->second;
        for (auto e = list.begin(); e != list.end(); ++e) {
            if ((*e)->id == id) {
                // A delivery in progress holds a snapshot of the entries; the flag keeps it from
                // calling this one.
                (*e)->removed = true;
                list.erase(e);
                // This destroys the vector that list refers to and invalidates the iterators, so
                // the method returns at once.
                if (list.empty()) _listeners.erase(it);
                return;
            }
        }
        return;
    }
}

// Ids are unique across types, so the first match is the only one. The loops must end after the
// removal, which may erase from the vectors they walk.
void EventDispatcher::removeEventListener(ListenerId id) {
    for (const auto& [type, list] : _listeners) {
        for (const auto& e : list) {
            if (e->id == id) {
                std::string t = type;  // the entry's list may go away
                removeEventListener(t, id);
                return;
            }
        }
    }
}

void EventDispatcher::removeAllEventListeners() {
    for (auto& [type, list] : _listeners) {
        // Clearing the lists alone would not stop a running delivery, whose snapshot still holds
        // these entries.
        for (auto& e : list) e->removed = true;
    }
    _listeners.clear();
}

bool EventDispatcher::hasEventListener(const std::string& type) const {
    const EntryList* list = listFor(type);
    if (!list) return false;
    // Entries with a dead owner stay listed until a delivery sweeps them, so a non-empty list is
    // not enough.
    return std::any_of(list->begin(), list->end(),
                       [](const std::shared_ptr<Entry>& e) { return !e->hasOwner || !e->owner.expired(); });
}

// Phase and bubbling are not considered: a non-capture listener on an ancestor counts even if the
// event will not bubble that far.
bool EventDispatcher::willTrigger(const std::string& type) const {
    for (const EventDispatcher* d = this; d; d = d->eventParent()) {
        if (d->hasEventListener(type)) return true;
    }
    return false;
}

void EventDispatcher::deliverHere(Event& event, bool capture) {
    const EntryList* list = listFor(event.type());
    if (!list) return;
    // Listeners added while these run are not in the snapshot, so they wait for the next event.
    EntryList snapshot;
    // The list pointer is not used after this copy, since a listener may add or remove entries and
    // move the storage.
    snapshot.reserve(list->size());
    for (const auto& e : *list) {
        if (e->useCapture == capture) snapshot.push_back(e);
    }
    bool ownerGone = false;
    for (const auto& e : snapshot) {
        if (e->removed) continue;
        std::shared_ptr<void> ownerGuard;
        if (e->hasOwner) {
            ownerGuard = e->owner.lock();
            if (!ownerGuard) {
                ownerGone = true;
                continue;
            }
        }
        e->listener(event);
        if (event.isImmediatePropagationStopped()) break;
    }
    // Erasing works on the live list while the loop walks the snapshot, so the iteration stays
    // valid. When a listener throws, this sweep is skipped and the dead entries wait for a later
    // delivery.
    if (ownerGone) {
        for (const auto& e : snapshot) {
            if (!e->removed && e->hasOwner && e->owner.expired()) removeEventListener(event.type(), e->id);
        }
    }
}

bool EventDispatcher::dispatchEvent(std::shared_ptr<Event> event) {
    if (!event) throw std::invalid_argument("dispatchEvent: the event is null");
    // Also covers a listener forwarding the event it is handling: the inner dispatch works on a
    // copy, so the outer one keeps its phase and target. The caller's original object does not
    // show what happened to the copy; only the return value does.
    if (event->_delivered) {
        std::shared_ptr<Event> copy = event->clone();
        if (!copy) throw std::logic_error("dispatchEvent: clone() of " + event->toString() + " gave null");
        copy->resetDelivery();
        event = std::move(copy);
    }
    event->_delivered = true;
    event->_target = this;

    // The path is fixed now: changes to the tree made by listeners do not add or move stops.
    PathNode self(this);
    std::vector<PathNode> ancestors;  // parent first
    for (EventDispatcher* p = eventParent(); p; p = p->eventParent()) ancestors.emplace_back(p);

    // The destructor runs on normal and early returns and when a listener throws. Target and flags
    // are left alone, so isDefaultPrevented() can still be read afterwards.
    struct Finish {
        Event& e;
        ~Finish() {
            e._eventPhase = Event::NONE;
            e._currentTarget = nullptr;
        }
    } finish{*event};

    // Returns false once propagation has stopped.
    auto visit = [&](PathNode& node, int phase, bool capture) {
        std::shared_ptr<Object> guard;
        if (node.owned) {
            guard = node.weak.lock();
            if (!guard) return true;  // destroyed by an earlier listener
        }
        event->_eventPhase = phase;
        event->_currentTarget = node.raw;
        node.raw->deliverHere(*event, capture);
        // Checked only after deliverHere() returns, which lets the node's remaining listeners run
        // after stopPropagation().
        return !event->_propagationStopped;
    };

    // With a button in a panel on a stage, ancestors is [panel, stage]: this reverse walk visits
    // stage then panel, the target phase visits the button, and bubbling visits panel then stage.
    for (auto it = ancestors.rbegin(); it != ancestors.rend(); ++it) {
        if (!visit(*it, Event::CAPTURING_PHASE, true)) return !event->_defaultPrevented;
    }
    // Only non-capture listeners run here, so a capture listener on the target itself is not
    // called.
    if (!visit(self, Event::AT_TARGET, false)) return !event->_defaultPrevented;
    if (event->_bubbles) {
        for (auto& node : ancestors) {
            if (!visit(node, Event::BUBBLING_PHASE, false)) break;
        }
    }
    return !event->_defaultPrevented;
}

}  // namespace platform
