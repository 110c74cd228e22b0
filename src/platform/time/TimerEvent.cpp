/*
 * Builds timer notifications on the Event base, so that a clone carries over the type and both
 * flags.
 */
#include "platform/time/TimerEvent.h"

namespace platform {

TimerEvent::TimerEvent(std::string type, bool bubbles, bool cancelable) : Event(std::move(type), bubbles, cancelable) {}

std::shared_ptr<Event> TimerEvent::clone() const {
    return std::make_shared<TimerEvent>(type(), bubbles(), cancelable());
}

std::string TimerEvent::toString() const { return formatStart("TimerEvent") + "]"; }

}  // namespace platform
