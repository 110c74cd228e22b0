/*
 * Builds, copies and prints a value-carrying event record.
 */
#include "app/events/DataEvent.h"

#include "app/events/EventFormat.h"

#include <utility>

namespace app {

DataEvent::DataEvent(std::string type, platform::Value data, bool bubbles, bool cancelable)
    : ValueEvent(std::move(type), std::move(data), bubbles, cancelable) {}

// Names its own class, so a subclass must override this or its copies become plain DataEvents.
std::shared_ptr<platform::Event> DataEvent::clone() const {
    return std::make_shared<DataEvent>(type(), data(), bubbles(), cancelable());
}

std::string DataEvent::toString() const { return EventFormat::record("DataEvent", *this, data(), false); }

}  // namespace app
