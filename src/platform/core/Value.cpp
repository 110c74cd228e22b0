/*
 * Builds, unwraps and compares values. The _type tag tells which storage is live: the inline
 * scalar, the shared text or the typed pointer in _ref. Constructors set tag and storage together,
 * and accessors test the tag before reading. Of the comparisons, strictEquals is the base:
 * looseEquals converts one side at a time until the kinds meet, and sameValueZero departs from it
 * only for NaN.
 */
#include "platform/core/Value.h"

#include "platform/core/Object.h"

#include <cmath>
#include <stdexcept>
#include <string>

namespace platform {

namespace {

[[noreturn]] void wrongKind(ValueType want, ValueType have) {
    throw std::logic_error(std::string("expected a value of kind ") + Value::typeName(want) + ", got " +
                           Value::typeName(have));
}

}  // namespace

// ---- Construction and access -------------------------------------------------------------------

// A null pointer makes the null value, never a reference kind without a referent.
Value::Value(ArrayPtr a) : _type(a ? ValueType::Array : ValueType::Null) {
    // The tag was already chosen in the initialiser, before this move empties the pointer. For
    // null, _ref keeps its monostate. The constructors below work the same way.
    if (a) _ref = std::move(a);
}
Value::Value(MapPtr m) : _type(m ? ValueType::Map : ValueType::Null) {
    if (m) _ref = std::move(m);
}
Value::Value(DatePtr d) : _type(d ? ValueType::Date : ValueType::Null) {
    if (d) _ref = std::move(d);
}
Value::Value(XmlDocumentPtr x) : _type(x ? ValueType::Xml : ValueType::Null) {
    if (x) _ref = std::move(x);
}
Value::Value(FunctionPtr f) : _type(f ? ValueType::Function : ValueType::Null) {
    if (f) _ref = std::move(f);
}
Value::Value(ObjectPtr o) : _type(o ? ValueType::Object : ValueType::Null) {
    if (o) _ref = std::move(o);
}

// The empty state needs its own branch because std::monostate has no get(). Objects are stored as
// ObjectPtr whatever their class, so one object gives one address. That address identifies it only
// while it is alive.
const void* Value::referenceId() const {
    return std::visit(
        [](const auto& p) -> const void* {
            if constexpr (std::is_same_v<std::decay_t<decltype(p)>, std::monostate>) {
                return nullptr;
            } else {
                return p.get();
            }
        },
        _ref);
}

Value Value::integer(int64_t i) {
    // 2147483647 stays Int and 2147483648 becomes Double. Beyond 2^53 the conversion may round:
    // 9007199254740993 turns into 9007199254740992.
    if (i >= std::numeric_limits<int32_t>::min() && i <= std::numeric_limits<int32_t>::max()) {
        return Value(static_cast<int32_t>(i));
    }
    return Value(static_cast<double>(i));
}

const char* Value::typeName(ValueType type) {
    switch (type) {
        case ValueType::Undefined: return "Undefined";
        case ValueType::Null: return "Null";
        case ValueType::Bool: return "Bool";
        case ValueType::Int: return "Int";
        case ValueType::Double: return "Double";
        case ValueType::String: return "String";
        case ValueType::Array: return "Array";
        case ValueType::Map: return "Map";
        case ValueType::Date: return "Date";
        case ValueType::Xml: return "Xml";
        case ValueType::Function: return "Function";
        case ValueType::Object: return "Object";
    }
    // Reached only for a number that is none of the enumerators.
    return "?";
}

bool Value::asBool() const {
    if (_type != ValueType::Bool) wrongKind(ValueType::Bool, _type);
    return _bool;
}

int32_t Value::asInt() const {
    if (_type != ValueType::Int) wrongKind(ValueType::Int, _type);
    return _int;
}

double Value::asNumber() const {
    // Widening an Int to double is exact. Any kind that is not a number is reported against
    // Double, even though Int would do as well.
    if (_type == ValueType::Int) return _int;
    if (_type != ValueType::Double) wrongKind(ValueType::Double, _type);
    return _double;
}

// The reference points into the shared text, so it must not outlive the last value holding that
// text.
const std::string& Value::asString() const {
    if (_type != ValueType::String) wrongKind(ValueType::String, _type);
    return *_string;
}

// The pointer is returned by reference to this value's own storage. Copy it if the value may be
// reassigned or destroyed while it is in use.
const ArrayPtr& Value::asArray() const {
    if (_type != ValueType::Array) wrongKind(ValueType::Array, _type);
    return std::get<ArrayPtr>(_ref);
}

const MapPtr& Value::asMap() const {
    if (_type != ValueType::Map) wrongKind(ValueType::Map, _type);
    return std::get<MapPtr>(_ref);
}

const DatePtr& Value::asDate() const {
    if (_type != ValueType::Date) wrongKind(ValueType::Date, _type);
    return std::get<DatePtr>(_ref);
}

const XmlDocumentPtr& Value::asXml() const {
    if (_type != ValueType::Xml) wrongKind(ValueType::Xml, _type);
    return std::get<XmlDocumentPtr>(_ref);
}

const FunctionPtr& Value::asFunction() const {
    if (_type != ValueType::Function) wrongKind(ValueType::Function, _type);
    return std::get<FunctionPtr>(_ref);
}

const ObjectPtr& Value::asObject() const {
    if (_type != ValueType::Object) wrongKind(ValueType::Object, _type);
    return _ref_object();
}

// ---- Equality ----------------------------------------------------------------------------------

bool Value::strictEquals(const Value& other) const {
    // Must come before the kind test, so that Int 1 equals Double 1.0. NaN is unequal to itself,
    // and 0 equals -0.
    if (isNumber() && other.isNumber()) return asNumber() == other.asNumber();
    if (_type != other._type) return false;
    switch (_type) {
        case ValueType::Undefined:
        case ValueType::Null: return true;
        case ValueType::Bool: return _bool == other._bool;
        // Values copied from one another share their text, so the pointer test can spare the
        // character comparison.
        case ValueType::String: return _string == other._string || *_string == *other._string;
        // Only reference kinds get here; two numbers have returned above.
        default: return referenceId() == other.referenceId();
    }
}

bool Value::looseEquals(const Value& other) const {
    const Value& x = *this;
    const Value& y = other;
    // From here on the kinds differ, apart from pairs that strictEquals settles. The order of the
    // steps matters, since each relies on the earlier ones having failed.
    if ((x.isNumber() && y.isNumber()) || x._type == y._type) return x.strictEquals(y);
    if (x.isNullish() && y.isNullish()) return true;
    // Text that is no number converts to NaN and so equals nothing, while "" converts to 0 and
    // equals 0.
    if (x.isNumber() && y.isString()) return x.asNumber() == stringToNumber(y.asString());
    if (x.isString() && y.isNumber()) return stringToNumber(x.asString()) == y.asNumber();
    // A boolean becomes 1 or 0 and the comparison starts over: true against "1" becomes 1 against
    // "1", then 1 == 1. null against false ends as null against 0, which is false.
    if (x.isBool()) return Value(x._bool ? 1 : 0).looseEquals(y);
    if (y.isBool()) return x.looseEquals(Value(y._bool ? 1 : 0));
    // ToPrimitive without a hint: every reference kind, dates included, gives its text.
    if ((x.isNumber() || x.isString()) && y.isReference()) return x.looseEquals(Value(y.toString()));
    // An array holding just 1 becomes "1", which then equals the number 1 by way of the text rule.
    if (x.isReference() && (y.isNumber() || y.isString())) return Value(x.toString()).looseEquals(y);
    // What is left is null or undefined against another kind, or two references of different
    // kinds.
    return false;
}

bool Value::sameValueZero(const Value& other) const {
    if (isNumber() && other.isNumber()) {
        // The NaN test is needed because a == b fails when both are NaN.
        const double a = asNumber(), b = other.asNumber();
        return a == b || (std::isnan(a) && std::isnan(b));
    }
    return strictEquals(other);
}

}  // namespace platform
