// How a diagnostic line is built: "[Caller/function()] arg1,arg2,...".
//
// The caller's name comes from std::source_location, which the compiler fills in at the call
// site, so it is right even for inlined frames and in stripped binaries. TraceArgument carries
// the location: it is the type of the first parameter of the diagnostic functions, and its
// converting constructor takes the location as a default argument, which is evaluated where the
// call is written.
#pragma once

#include "platform/core/Object.h"
#include "platform/core/Value.h"

#include <concepts>
#include <cstddef>
#include <memory>
#include <optional>
#include <source_location>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace platform {

class TraceFormat {
public:
    TraceFormat() = delete;

    // The caller's name in square brackets from a compiler function signature (GCC's
    // source_location::function_name()):
    //   "void game::Runner::runScript(platform::Value)"  → "[Runner/runScript()]"
    //   "static void game::Tools::traceProps(...)"         → "[Tools$/traceProps()]"
    //   "int main()"                                       → "[main()]"
    //   "game::Runner::Runner()"                           → "[Runner()]"
    // Namespaces, template arguments, return types and parameters are dropped; a lambda shows the
    // function it is written in. A scope counts as a class when its name begins with a capital
    // letter, the naming rule of this code base (namespaces are lower case). The compiler does
    // not mark a lambda inside a static member function as static, so such a lambda shows "/".
    static std::string callerName(std::string_view functionName);

    // The caller's name, a space, and the argument texts joined with ",".
    static std::string line(const std::source_location& location, const std::vector<std::string>& arguments);

    // The text one argument contributes: nothing for null and undefined (values, null pointers
    // and C strings, empty optionals), a value's ECMA-262 text form (an array joins its elements with ",", null
    // elements empty), numbers in their ECMA-262 form, texts as they are, the elements of a
    // vector joined with ",", and toString() of anything that has one.
    template <class T>
    static std::string argumentText(const T& value);

private:
    template <class T>
    struct IsVector : std::false_type {};
    template <class E, class A>
    struct IsVector<std::vector<E, A>> : std::true_type {};
    template <class T>
    struct IsOptional : std::false_type {};
    template <class E>
    struct IsOptional<std::optional<E>> : std::true_type {};
    template <class T>
    struct IsSharedPtr : std::false_type {};
    template <class E>
    struct IsSharedPtr<std::shared_ptr<E>> : std::true_type {};

    static std::string valueText(const Value& value);
};

// The first argument of a diagnostic call together with the place of the call. It only refers to
// the argument, which lives until the end of the caller's full expression, so an argument that is
// never printed (a debug-only line in a release runtime) is never formatted.
class TraceArgument {
public:
    template <class T>
    TraceArgument(const T& value, std::source_location location = std::source_location::current())
        : _value(&value), _format(&formatAs<T>), _location(location) {}

    std::string text() const { return _format(_value); }
    const std::source_location& location() const { return _location; }

private:
    template <class T>
    static std::string formatAs(const void* value) {
        return TraceFormat::argumentText(*static_cast<const T*>(value));
    }

    const void* _value;
    std::string (*_format)(const void*);
    std::source_location _location;
};

template <class T>
std::string TraceFormat::argumentText(const T& value) {
    using U = std::remove_cvref_t<T>;
    if constexpr (std::is_same_v<U, Value>) {
        return valueText(value);
    } else if constexpr (std::is_same_v<U, std::nullptr_t>) {
        return {};
    } else if constexpr (std::is_same_v<U, bool>) {
        return value ? "true" : "false";
    } else if constexpr (std::is_same_v<U, char>) {
        return std::string(1, value);
    } else if constexpr (std::is_integral_v<U>) {
        return std::to_string(value);
    } else if constexpr (std::is_floating_point_v<U>) {
        return numberToString(static_cast<double>(value));
    } else if constexpr (std::is_pointer_v<U> && std::is_convertible_v<U, std::string_view>) {
        return value ? std::string(value) : std::string();
    } else if constexpr (std::is_convertible_v<const T&, std::string_view>) {
        return std::string(std::string_view(value));
    } else if constexpr (IsVector<U>::value) {
        std::string out;
        for (size_t i = 0; i < value.size(); ++i) {
            if (i > 0) out += ',';
            out += argumentText(value[i]);
        }
        return out;
    } else if constexpr (IsOptional<U>::value) {
        return value ? argumentText(*value) : std::string();
    } else if constexpr (IsSharedPtr<U>::value) {
        if (!value) return {};
        using E = typename U::element_type;
        if constexpr (std::is_base_of_v<Object, E>) {
            return valueText(
                Value(std::static_pointer_cast<Object>(std::const_pointer_cast<std::remove_const_t<E>>(value))));
        } else {
            return argumentText(*value);
        }
    } else if constexpr (requires {
                             { value.toString() } -> std::convertible_to<std::string>;
                         }) {
        return value.toString();
    } else {
        static_assert(sizeof(T) == 0, "diagnostic line: this argument type has no text form");
    }
}

}  // namespace platform
