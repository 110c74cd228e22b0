// The text form of the system's event records: "[ClassName field=value ...]", a text value in
// double quotes, every other value in its ECMA-262 text form (true, 3.5, null, [object Foo]).
#pragma once

#include "platform/core/Value.h"
#include "platform/events/Event.h"

#include <string>

namespace app {

class EventFormat {
public:
    EventFormat() = delete;

    static std::string fieldValue(const platform::Value& value);
    // "[<className> type=.. data=.. bubbles=.. cancelable=.. eventPhase=..]", with data before
    // type when `dataFirst`.
    static std::string record(const std::string& className, const platform::Event& event, const platform::Value& data,
                              bool dataFirst = false);
};

}  // namespace app
