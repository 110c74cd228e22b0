/*
 * Turns the arguments of a script call into the types a command declares, and rejects calls that
 * pass too many.
 */
#include "platform/script/CommandParameter.h"

#include "platform/core/Utf16.h"
#include "platform/script/ScriptConversions.h"

#include <stdexcept>

namespace platform {

Value CommandParameter::accept(const Value* given) const {
    // Only a missing argument takes the default; an explicit null or undefined is converted like
    // any other value.
    if (!given && hasDefault) return defaultValue;
    Value value = given ? *given : Value();
    switch (type) {
        case ParamType::Text: {
            // Returned before the conversion, so that a missing text does not become a word such
            // as "null".
            if (value.isNullish()) return value;
            std::string text = value.toString();
            // Bytes bound the code units from above, so most texts need no counting.
            if (text.size() > MAX_TEXT_LENGTH && Utf16::length(text) > MAX_TEXT_LENGTH) {
                throw std::length_error("text limit exceeded: the text for " + name + " is " +
                                        std::to_string(Utf16::length(text)) + " characters long, at most " +
                                        std::to_string(MAX_TEXT_LENGTH) + " are taken");
            }
            return Value(std::move(text));
        }
        // Integral results within 32 bits become Int, so 3.0 arrives as 3.
        case ParamType::Number: return ScriptConversions::numberValue(value.toNumber());
        case ParamType::Flag: return Value(value.toBoolean());
        case ParamType::Any: break;
    }
    return value;
}

void checkArgumentCount(const std::string& functionName, int arity, size_t given) {
    // The negative test must come first, because casting a negative arity to size_t would give a
    // huge limit.
    if (arity < 0 || given <= static_cast<size_t>(arity)) return;
    throw std::runtime_error(functionName + ": takes at most " + std::to_string(arity) + " argument" +
                             (arity == 1 ? "" : "s") + ", " + std::to_string(given) + " given");
}

}  // namespace platform
