// An event record that carries a value: the base of the toolkit's records. Alike field for
// field with DataEvent, but a separate class.
#pragma once

#include "platform/core/Value.h"
#include "platform/events/Event.h"

#include <memory>
#include <string>
#include <utility>

namespace app {

class ObjectEvent : public platform::Event {
public:
    static constexpr const char* UNSELECT = "unselect";

    explicit ObjectEvent(std::string type, platform::Value data = nullptr, bool bubbles = false,
                         bool cancelable = false);

    // Held by reference: a listener sees the very value the sender made.
    const platform::Value& data() const { return _data; }
    void setData(platform::Value data) { _data = std::move(data); }

    // The same class, type, data (the same value, not a copy), bubbles and cancelable.
    std::shared_ptr<platform::Event> clone() const override;
    std::string toString() const override;

private:
    platform::Value _data;
};

}  // namespace app
