// A named property of a reflected class.
#pragma once

#include "platform/core/Value.h"

#include <functional>
#include <string>

namespace platform {

class Object;

struct PropertyInfo {
    std::string name;
    std::function<Value(const Object&)> getter;
    std::function<void(Object&, const Value&)> setter;  // empty for a read-only property
    bool readable() const { return static_cast<bool>(getter); }
    bool writable() const { return static_cast<bool>(setter); }
};

}  // namespace platform
