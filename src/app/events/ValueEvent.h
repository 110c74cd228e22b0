// What the two chains of event records share: a record that carries a value. DataEvent (the
// engine's chain) and ObjectEvent (the toolkit's) derive from it and stay apart from each other,
// so that a record of one chain is never taken for one of the other.
#pragma once

#include "platform/core/Value.h"
#include "platform/events/Event.h"

#include <string>
#include <utility>

namespace app {

class ValueEvent : public platform::Event {
public:
    // Held by reference: a listener sees the very value the sender made.
    const platform::Value& data() const { return _data; }
    void setData(platform::Value data) { _data = std::move(data); }

protected:
    ValueEvent(std::string type, platform::Value data, bool bubbles, bool cancelable);

private:
    platform::Value _data;
};

}  // namespace app
