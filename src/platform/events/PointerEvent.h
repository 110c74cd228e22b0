// Pointer input as the stage delivers it: where it happened on the stage and in the target's own
// coordinates.
//
// PRESS, RELEASE, CLICK, RELEASE_OUTSIDE and MOVE bubble. ENTER and LEAVE do not: each node that
// the pointer enters or leaves (the target under the pointer and its ancestors) receives its own.
#pragma once

#include "platform/events/Event.h"

namespace platform {

class PointerEvent : public Event {
public:
    static constexpr const char* PRESS = "press";
    static constexpr const char* RELEASE = "release";
    static constexpr const char* CLICK = "click";
    static constexpr const char* ENTER = "enter";
    static constexpr const char* LEAVE = "leave";
    static constexpr const char* RELEASE_OUTSIDE = "releaseOutside";
    static constexpr const char* MOVE = "pointerMove";
    // A press and release of the right or the middle button, wherever they were.
    static constexpr const char* RIGHT_CLICK = "rightClick";
    static constexpr const char* MIDDLE_CLICK = "middleClick";

    // `bubbles` defaults to what the type calls for: false for ENTER and LEAVE, true otherwise.
    PointerEvent(std::string type, double stageX, double stageY, double localX, double localY);
    PointerEvent(std::string type, bool bubbles, double stageX, double stageY, double localX, double localY);

    double stageX() const { return _stageX; }
    double stageY() const { return _stageY; }
    double localX() const { return _localX; }
    double localY() const { return _localY; }

    std::shared_ptr<Event> clone() const override;
    std::string toString() const override;

private:
    double _stageX;
    double _stageY;
    double _localX;
    double _localY;
};

}  // namespace platform
