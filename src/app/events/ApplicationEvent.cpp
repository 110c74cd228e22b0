/*
 * Passes its value on to DataEvent and puts its own class name in the text form. Without this
 * clone, a copy would be a plain DataEvent.
 */
#include "app/events/ApplicationEvent.h"

#include "app/events/EventFormat.h"

#include <utility>

namespace app {

ApplicationEvent::ApplicationEvent(std::string type, platform::Value data, bool bubbles, bool cancelable)
    : DataEvent(std::move(type), std::move(data), bubbles, cancelable) {}

std::shared_ptr<platform::Event> ApplicationEvent::clone() const {
    return std::make_shared<ApplicationEvent>(type(), data(), bubbles(), cancelable());
}

std::string ApplicationEvent::toString() const { return EventFormat::record("ApplicationEvent", *this, data(), false); }

}  // namespace app
