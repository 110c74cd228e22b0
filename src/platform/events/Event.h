// An event object: its type, how it travels (bubbling, cancelable) and where it is on its way
// (phase, target, current target). Dispatchers fill in the delivery state; listeners read it and
// may stop the propagation or prevent the default action.
//
// Events are handed around as std::shared_ptr<Event>; a listener that forwards the event it is
// handling passes e.shared_from_this(). An event that has been delivered once is delivered as its
// clone() when dispatched again, so a derived event class overrides clone() to keep its own class
// and fields.
#pragma once

#include <memory>
#include <string>

namespace platform {

class EventDispatcher;

class Event : public std::enable_shared_from_this<Event> {
public:
    // Phases, as eventPhase() gives them.
    static constexpr int NONE = 0;
    static constexpr int CAPTURING_PHASE = 1;
    static constexpr int AT_TARGET = 2;
    static constexpr int BUBBLING_PHASE = 3;

    // Types the display tree and the stage send.
    static constexpr const char* ADDED = "added";                  // bubbles; target = the node added
    static constexpr const char* REMOVED = "removed";              // bubbles; target = the node removed
    static constexpr const char* ADDED_TO_STAGE = "addedToStage";  // to the node and every descendant
    static constexpr const char* REMOVED_FROM_STAGE = "removedFromStage";
    static constexpr const char* ENTER_FRAME = "enterFrame";
    static constexpr const char* RENDER = "render";
    static constexpr const char* RESIZE = "resize";
    static constexpr const char* ACTIVATE = "activate";
    static constexpr const char* DEACTIVATE = "deactivate";
    static constexpr const char* FULL_SCREEN = "fullScreen";  // the display state changed
    static constexpr const char* ORIENTATION_CHANGE = "orientationChange";
    static constexpr const char* FOCUS_IN = "focusIn";    // bubbles
    static constexpr const char* FOCUS_OUT = "focusOut";  // bubbles

    explicit Event(std::string type, bool bubbles = false, bool cancelable = false);
    virtual ~Event() = default;

    const std::string& type() const { return _type; }
    bool bubbles() const { return _bubbles; }
    bool cancelable() const { return _cancelable; }

    int eventPhase() const { return _eventPhase; }
    // Raw pointers, valid while the event is being delivered.
    EventDispatcher* target() const { return _target; }
    EventDispatcher* currentTarget() const { return _currentTarget; }

    // The listeners of the current node still run; no further node is visited.
    void stopPropagation() { _propagationStopped = true; }
    // No further listener runs, not even on the current node.
    void stopImmediatePropagation() {
        _propagationStopped = true;
        _immediatePropagationStopped = true;
    }
    bool isPropagationStopped() const { return _propagationStopped; }
    bool isImmediatePropagationStopped() const { return _immediatePropagationStopped; }

    // Takes effect only for a cancelable event.
    void preventDefault() {
        if (_cancelable) _defaultPrevented = true;
    }
    bool isDefaultPrevented() const { return _defaultPrevented; }

    // A fresh, undelivered copy of the same class and fields. Derived classes override it.
    virtual std::shared_ptr<Event> clone() const;
    // "[Event type=\"x\" bubbles=false cancelable=false eventPhase=2]"; derived classes add
    // their own fields.
    virtual std::string toString() const;

protected:
    // The common opening of toString(): `[ClassName type="x" bubbles=.. cancelable=.. eventPhase=..`
    // without the closing bracket, for derived classes that append fields.
    std::string formatStart(const std::string& className) const;

private:
    friend class EventDispatcher;

    // Clears what a delivery left behind, so a clone starts as new.
    void resetDelivery();

    std::string _type;
    bool _bubbles;
    bool _cancelable;
    int _eventPhase = NONE;
    EventDispatcher* _target = nullptr;
    EventDispatcher* _currentTarget = nullptr;
    bool _propagationStopped = false;
    bool _immediatePropagationStopped = false;
    bool _defaultPrevented = false;
    bool _delivered = false;
};

using EventPtr = std::shared_ptr<Event>;

}  // namespace platform
