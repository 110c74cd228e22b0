/*
 * Exposes a rectangle's four numbers as named properties through the class registry. The first
 * staticClassInfo call builds and registers the description, and later calls return the same
 * object. Property writes pass through numberArg before reaching the setters.
 */
#include "platform/display/RectObject.h"

#include <stdexcept>
#include <string>

namespace platform {

namespace {

// Rejects non-numbers by throwing, so a failed write leaves the rectangle unchanged. Negative and
// NaN numbers are accepted.
double numberArg(const Value& v, const char* property) {
    if (!v.isNumber()) {
        throw std::runtime_error(std::string("Rectangle.") + property + " expects a number, got " + v.typeOf());
    }
    return v.asNumber();
}

// Registered at start-up so the class can be found by name before anyone creates one.
[[maybe_unused]] const ClassInfo& registered = RectObject::staticClassInfo();

}  // namespace

RectObject::~RectObject() = default;

const ClassInfo& RectObject::staticClassInfo() {
    static const ClassInfo& info = []() -> const ClassInfo& {
        // Must be static, since the returned reference outlives the lambda.
        static ClassInfo i(QUALIFIED_NAME, &Object::staticClassInfo(), false);
        i.property<RectObject>(
            "x", [](const RectObject& r) { return Value(r.x()); },
            [](RectObject& r, const Value& v) { r.setX(numberArg(v, "x")); });
        i.property<RectObject>(
            "y", [](const RectObject& r) { return Value(r.y()); },
            [](RectObject& r, const Value& v) { r.setY(numberArg(v, "y")); });
        i.property<RectObject>(
            "width", [](const RectObject& r) { return Value(r.width()); },
            [](RectObject& r, const Value& v) { r.setWidth(numberArg(v, "width")); });
        i.property<RectObject>(
            "height", [](const RectObject& r) { return Value(r.height()); },
            [](RectObject& r, const Value& v) { r.setHeight(numberArg(v, "height")); });
        i.constructible<RectObject>();
        // Registration sits inside the static initialiser, so it runs once, after the properties
        // and constructor are in place.
        ClassRegistry::instance().add(i);
        return i;
    }();
    return info;
}

}  // namespace platform
