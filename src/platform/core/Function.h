#pragma once

#include "platform/core/Value.h"

#include <functional>
#include <memory>
#include <string>
#include <utility>

namespace platform {

// A callable value: a registered command, a callback handed to a utility. `arity` is the number
// of declared parameters (-1 for any), used where a caller must refuse extra arguments.
class Function {
public:
    using Body = std::function<Value(const Value& thisValue, const ValueList& args)>;
    static FunctionPtr make(std::string name, Body body, int arity = -1) {
        return std::make_shared<Function>(std::move(name), std::move(body), arity);
    }
    Function(std::string n, Body b, int a) : name(std::move(n)), body(std::move(b)), arity(a) {}
    Value call(const ValueList& args, const Value& thisValue = Value()) const { return body(thisValue, args); }

    std::string name;
    Body body;
    int arity;
};

}  // namespace platform
