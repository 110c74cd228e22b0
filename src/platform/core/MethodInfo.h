// A named method of a reflected class.
#pragma once

#include "platform/core/Value.h"

#include <functional>
#include <string>

namespace platform {

class Object;

struct MethodInfo {
    std::string name;
    int minArgs = 0;
    int maxArgs = 0;  // -1: any number
    std::function<Value(Object&, const ValueList&)> body;
};

}  // namespace platform
