/*
 * Overrides clone to keep the class of a copy; the inherited toString still prints the name
 * ObjectEvent.
 */
#include "app/events/ZuvelUIEvent.h"

#include <utility>

namespace app {

ZuvelUIEvent::ZuvelUIEvent(std::string type, platform::Value data, bool bubbles, bool cancelable)
    : ObjectEvent(std::move(type), std::move(data), bubbles, cancelable) {}

std::shared_ptr<platform::Event> ZuvelUIEvent::clone() const {
    return std::make_shared<ZuvelUIEvent>(type(), data(), bubbles(), cancelable());
}

}  // namespace app
