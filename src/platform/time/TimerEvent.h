// The notifications of a Timer: "timer" on every tick and "timerComplete" after the last one.
#pragma once

#include "platform/events/Event.h"

namespace platform {

class TimerEvent : public Event {
public:
    static constexpr const char* TIMER = "timer";
    static constexpr const char* TIMER_COMPLETE = "timerComplete";

    explicit TimerEvent(std::string type, bool bubbles = false, bool cancelable = false);

    std::shared_ptr<Event> clone() const override;
    std::string toString() const override;
};

}  // namespace platform
