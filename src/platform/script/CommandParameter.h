// The declared parameters of a command that scripts call.
#pragma once

#include "platform/core/Value.h"

#include <cstddef>
#include <string>

namespace platform {

enum class ParamType {
    Text,    // ToString; none (null or undefined) stays none
    Number,  // ToNumber
    Flag,    // ToBoolean
    Any,     // passed as given
};

struct CommandParameter {
    // The longest text, in UTF-16 code units, that a text parameter takes: far more than a line
    // of dialogue or a path, and little enough for the text layout to stay quick.
    static constexpr size_t MAX_TEXT_LENGTH = 65536;

    std::string name;
    ParamType type = ParamType::Any;
    Value defaultValue;
    bool hasDefault = false;

    static CommandParameter required(std::string name, ParamType type) {
        return {std::move(name), type, Value(), false};
    }
    static CommandParameter optional(std::string name, ParamType type, Value defaultValue) {
        return {std::move(name), type, std::move(defaultValue), true};
    }

    // The argument a command receives for this parameter: `given` converted to the parameter's
    // type, or, when the caller passed nothing (`given` is null), the default (or, without a
    // default, undefined converted the same way, except that a text parameter keeps undefined).
    // Throws std::length_error for a text longer than MAX_TEXT_LENGTH.
    Value accept(const Value* given) const;
};

// Throws std::runtime_error naming the function and both counts when `given` exceeds `arity`
// (a negative arity takes any number).
void checkArgumentCount(const std::string& functionName, int arity, size_t given);

}  // namespace platform
