// Typed entries of the components' reflection tables. A setter refuses a value of the wrong kind
// with std::invalid_argument, which a dataSource record skips silently.
#pragma once

#include "platform/core/Object.h"
#include "platform/core/Value.h"

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

namespace ui {

// Builds getter and setter pairs for a class's reflection table from member pointers. Each setter
// checks the kind of the value before it calls the member, so a refused value leaves the object
// unchanged.
class ReflectedProperty final {
public:
    ReflectedProperty() = delete;

    template <class T, class Get, class Set>
    static void number(platform::ClassInfo& info, const std::string& name, Get get, Set set) {
        // The setter's closure runs long after this call has returned, so it captures the names by
        // value.
        const std::string owner = info.className();
        info.property<T>(
            name, [get](const T& o) { return platform::Value(static_cast<double>(std::invoke(get, o))); },
            [set, owner, name](T& o, const platform::Value& v) {
                // The check is strict and converts nothing: the text "12" is refused for a number.
                if (!v.isNumber()) refuse(owner, name, "a number", v);
                std::invoke(set, o, v.asNumber());
            });
    }

    template <class T, class Get, class Set>
    static void boolean(platform::ClassInfo& info, const std::string& name, Get get, Set set) {
        const std::string owner = info.className();
        info.property<T>(
            name, [get](const T& o) { return platform::Value(static_cast<bool>(std::invoke(get, o))); },
            [set, owner, name](T& o, const platform::Value& v) {
                // A number is not taken as a truth value, so 1 is refused here.
                if (!v.isBool()) refuse(owner, name, "a boolean", v);
                std::invoke(set, o, v.asBool());
            });
    }

    template <class T, class Get, class Set>
    static void text(platform::ClassInfo& info, const std::string& name, Get get, Set set) {
        const std::string owner = info.className();
        info.property<T>(
            name, [get](const T& o) { return platform::Value(std::string(std::invoke(get, o))); },
            [set, owner, name](T& o, const platform::Value& v) {
                // Numbers are not turned into text; the caller has to pass a string.
                if (!v.isString()) refuse(owner, name, "a text", v);
                std::invoke(set, o, v.asString());
            });
    }

    // An object property of class N (a display node, a text format, ...); null reads and writes
    // as null when `nullable`.
    template <class T, class N, class Get, class Set>
    static void object(platform::ClassInfo& info, const std::string& name, Get get, Set set, bool nullable) {
        const std::string owner = info.className();
        info.property<T>(
            name,
            [get](const T& o) {
                // Held as a shared pointer to N, so getters that return a reference or a pointer
                // to a derived class fit as well.
                std::shared_ptr<N> node = std::invoke(get, o);
                return node ? platform::Value(node) : platform::Value::null();
            },
            [set, owner, name, nullable](T& o, const platform::Value& v) {
                // Null clears the property only when `nullable` is set; otherwise it goes on to
                // the class check below.
                if (nullable && v.isNullish()) {
                    std::invoke(set, o, std::shared_ptr<N>());
                    return;
                }
                auto node = v.asObjectOf<N>();
                if (!node) refuse(owner, name, N::staticClassInfo().className().c_str(), v);
                std::invoke(set, o, std::move(node));
            });
    }

    // It never returns, so callers can use the value right after their check without an else
    // branch. The message starts with class and property, as in "ui.components::Label.bold expects
    // a boolean".
    [[noreturn]] static void refuse(const std::string& owner, const std::string& name, const char* expected,
                                    const platform::Value& got) {
        throw std::invalid_argument(owner + "." + name + " expects " + expected + ", got " + got.typeOf());
    }
};

}  // namespace ui
