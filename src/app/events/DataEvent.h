// An event record that carries a value: the base of the engine's records (ApplicationEvent,
// GameEvent).
#pragma once

#include "app/events/ValueEvent.h"
#include "platform/core/Value.h"

#include <memory>
#include <string>

namespace app {

class DataEvent : public ValueEvent {
public:
    explicit DataEvent(std::string type, platform::Value data = nullptr, bool bubbles = false, bool cancelable = false);

    // The same class, type, data (the same value, not a copy), bubbles and cancelable.
    std::shared_ptr<platform::Event> clone() const override;
    std::string toString() const override;
};

}  // namespace app
