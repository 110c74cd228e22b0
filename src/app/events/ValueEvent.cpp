/*
 * Gives the platform event its type and flags and keeps the value beside them.
 */
#include "app/events/ValueEvent.h"

namespace app {

ValueEvent::ValueEvent(std::string type, platform::Value data, bool bubbles, bool cancelable)
    : platform::Event(std::move(type), bubbles, cancelable), _data(std::move(data)) {}

}  // namespace app
