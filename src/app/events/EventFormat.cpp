/*
 * Builds the one-line text that the event classes return from toString.
 */
#include "app/events/EventFormat.h"

namespace app {

// The quotes tell the text "3" from the number 3.
std::string EventFormat::fieldValue(const platform::Value& value) {
    if (value.isString()) return "\"" + value.asString() + "\"";
    return value.toString();
}

// With data first, a "load" event without data begins [GameEvent data=null type="load"
// bubbles=false.
std::string EventFormat::record(const std::string& className, const platform::Event& event, const platform::Value& data,
                                bool dataFirst) {
    const std::string type = " type=" + fieldValue(platform::Value(event.type()));
    const std::string dataField = " data=" + fieldValue(data);
    std::string out = "[" + className + (dataFirst ? dataField + type : type + dataField);
    out += event.bubbles() ? " bubbles=true" : " bubbles=false";
    out += event.cancelable() ? " cancelable=true" : " cancelable=false";
    out += " eventPhase=" + std::to_string(event.eventPhase());
    return out + "]";
}

}  // namespace app
