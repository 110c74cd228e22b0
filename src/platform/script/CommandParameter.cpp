#include "platform/script/CommandParameter.h"

#include "platform/script/ScriptConversions.h"

#include <stdexcept>

namespace platform {

Value CommandParameter::accept(const Value* given) const {
    if (!given && hasDefault) return defaultValue;
    Value value = given ? *given : Value();
    switch (type) {
        case ParamType::Text:
            return value.isNullish() ? value : Value(value.toString());
        case ParamType::Number:
            return ScriptConversions::numberValue(value.toNumber());
        case ParamType::Flag:
            return Value(value.toBoolean());
        case ParamType::Any:
            break;
    }
    return value;
}

void checkArgumentCount(const std::string& functionName, int arity, size_t given) {
    if (arity < 0 || given <= static_cast<size_t>(arity)) return;
    throw std::runtime_error(functionName + ": takes at most " + std::to_string(arity) + " argument" +
                             (arity == 1 ? "" : "s") + ", " + std::to_string(given) + " given");
}

}  // namespace platform
