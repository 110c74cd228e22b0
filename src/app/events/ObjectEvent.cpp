/*
 * Copies and prints the toolkit's value-carrying record.
 */
#include "app/events/ObjectEvent.h"

#include "app/events/EventFormat.h"

#include <utility>

namespace app {

ObjectEvent::ObjectEvent(std::string type, platform::Value data, bool bubbles, bool cancelable)
    : ValueEvent(std::move(type), std::move(data), bubbles, cancelable) {}

std::shared_ptr<platform::Event> ObjectEvent::clone() const {
    return std::make_shared<ObjectEvent>(type(), data(), bubbles(), cancelable());
}

// The class name is fixed, so a subclass that inherits this, such as ZuvelUIEvent, prints as
// ObjectEvent.
std::string ObjectEvent::toString() const { return EventFormat::record("ObjectEvent", *this, data(), false); }

}  // namespace app
