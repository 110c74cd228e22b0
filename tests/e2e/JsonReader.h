// Reads the JSON lines that the step "state" prints back into values, so tests can look at them:
// the program's own reader, objects as maps in their order, whole numbers as integers.
#pragma once

#include "platform/core/Value.h"
#include "platform/rpc/JsonParser.h"

#include <string_view>

namespace e2e {

class JsonReader {
public:
    // Throws std::runtime_error (platform::JsonError) naming the offset of the first fault.
    static platform::Value parse(std::string_view text) { return platform::JsonParser::parse(text); }
};

}  // namespace e2e
