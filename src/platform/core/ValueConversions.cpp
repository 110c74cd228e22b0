/*
 * Converts a value to a boolean, a number, text or a 32-bit integer according to its kind. toInt32
 * rests on toUint32, that on toNumber, and toNumber on toString for references other than dates,
 * so changing a kind's text also changes its numeric results. toString calls itself for array
 * elements and for what an object's toString method returns, with joiningArrays as the per-thread
 * guard against cyclic arrays.
 */
#include "platform/core/Value.h"

#include "platform/core/Object.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace platform {

namespace {

constexpr double TWO_POW_32 = 4294967296.0;

// Arrays being joined on this thread: an array met again inside itself joins as "" (as the
// story's language does) instead of recursing without end.
thread_local std::vector<const void*> joiningArrays;

// The destructor removes the entry even when an element's conversion throws; a leftover entry
// would make that array join as "" on this thread from then on.
struct Joining {
    explicit Joining(const void* array) { joiningArrays.push_back(array); }
    ~Joining() { joiningArrays.pop_back(); }
};

std::string objectText(const ObjectPtr& object) {
    // The body is run directly, without the argument check in Object::call, so a method that
    // requires arguments must be passed over here.
    if (const MethodInfo* m = object->classInfo().method("toString"); m && m->minArgs == 0) {
        // Converting the result again lets the method return any kind, such as a number.
        return m->body(*object, {}).toString();
    }
    return "[object " + object->classInfo().className() + "]";
}

}  // namespace

bool Value::toBoolean() const {
    switch (_type) {
        case ValueType::Undefined:
        case ValueType::Null: return false;
        case ValueType::Bool: return _bool;
        case ValueType::Int: return _int != 0;
        case ValueType::Double: return !(_double == 0 || std::isnan(_double));
        // Only the empty text is false; "0" and "false" are both true.
        case ValueType::String: return !_string->empty();
        default: return true;
    }
}

double Value::toNumber() const {
    switch (_type) {
        case ValueType::Undefined: return NAN;
        case ValueType::Null: return 0;
        case ValueType::Bool: return _bool ? 1 : 0;
        case ValueType::Int: return _int;
        case ValueType::Double: return _double;
        case ValueType::String: return stringToNumber(*_string);
        // A date's primitive with the number hint is its time value.
        case ValueType::Date: return asDate()->time;
        // An empty array gives "" and so 0, an array holding 5 gives 5, and a map gives NaN.
        default: return stringToNumber(toString());
    }
}

std::string Value::toString() const {
    switch (_type) {
        case ValueType::Undefined: return "undefined";
        case ValueType::Null: return "null";
        case ValueType::Bool: return _bool ? "true" : "false";
        case ValueType::Int: return std::to_string(_int);
        case ValueType::Double: return numberToString(_double);
        case ValueType::String: return *_string;
        case ValueType::Array: {
            const Array& array = *asArray();
            // The whole stack is searched, so a cycle through nested arrays is caught too. An
            // array holding 1 and itself gives "1,". One that merely occurs twice side by side is
            // joined both times.
            if (std::find(joiningArrays.begin(), joiningArrays.end(), &array) != joiningArrays.end()) return "";
            const Joining joining(&array);
            std::string out;
            for (size_t i = 0; i < array.elements.size(); ++i) {
                if (i) out += ',';
                // A null or undefined element adds no text but keeps its comma: 1, null, 2 gives
                // "1,,2".
                if (!array.elements[i].isNullish()) out += array.elements[i].toString();
            }
            return out;
        }
        case ValueType::Map: return "[object Object]";
        case ValueType::Date: return Date::localText(asDate()->time);
        case ValueType::Xml: return asXml()->markup;
        case ValueType::Function: return "function " + asFunction()->name + "() { [native code] }";
        case ValueType::Object: return objectText(asObject());
    }
    return {};
}

int32_t Value::toInt32() const {
    if (_type == ValueType::Int) return _int;
    // The cast wraps modulo 2^32, so 4294967295 becomes -1.
    return static_cast<int32_t>(toUint32());
}

uint32_t Value::toUint32() const {
    if (_type == ValueType::Int) return static_cast<uint32_t>(_int);
    const double n = toNumber();
    // NaN and the infinities must leave here, as casting the NaN that fmod would give is
    // undefined.
    if (!std::isfinite(n)) return 0;
    // fmod keeps the sign of its first operand, hence the correction below: -1.5 truncates to -1
    // and ends as 4294967295.
    double m = std::fmod(std::trunc(n), TWO_POW_32);
    if (m < 0) m += TWO_POW_32;
    return static_cast<uint32_t>(m);
}

const char* Value::typeOf() const {
    switch (_type) {
        case ValueType::Undefined: return "undefined";
        case ValueType::Bool: return "boolean";
        case ValueType::Int:
        case ValueType::Double: return "number";
        case ValueType::String: return "string";
        case ValueType::Xml: return "xml";
        case ValueType::Function: return "function";
        // Covers null as well as arrays, maps, dates and objects.
        default: return "object";
    }
}

}  // namespace platform
