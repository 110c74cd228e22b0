// The mouse wheel turned over a stage point. `deltaY` is how far, in notches: negative turned up
// (away from the player), positive turned down. It bubbles from the node under the pointer, or
// starts at the stage when the pointer is over nothing.
#pragma once

#include "platform/events/Event.h"

namespace platform {

class WheelEvent : public Event {
public:
    static constexpr const char* WHEEL = "wheel";

    WheelEvent(double stageX, double stageY, double deltaY);

    double stageX() const { return _stageX; }
    double stageY() const { return _stageY; }
    double deltaY() const { return _deltaY; }

    std::shared_ptr<Event> clone() const override;
    std::string toString() const override;

private:
    double _stageX;
    double _stageY;
    double _deltaY;
};

}  // namespace platform
