/*
 * Asks EventFormat for data before type, unlike its base class. clone is overridden again so that
 * a copy stays a GameEvent.
 */
#include "app/events/GameEvent.h"

#include "app/events/EventFormat.h"

#include <utility>

namespace app {

GameEvent::GameEvent(std::string type, platform::Value data, bool bubbles, bool cancelable)
    : ApplicationEvent(std::move(type), std::move(data), bubbles, cancelable) {}

std::shared_ptr<platform::Event> GameEvent::clone() const {
    return std::make_shared<GameEvent>(type(), data(), bubbles(), cancelable());
}

std::string GameEvent::toString() const { return EventFormat::record("GameEvent", *this, data(), true); }

}  // namespace app
