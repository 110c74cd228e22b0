// The dynamic value that story state, reflection, the evaluator and the serialiser share.
//
// Value (kinds, construction, access, conversions and equality after ECMA-262) and the number
// texts. The reference kinds live in their own headers, included at the end so that a file that
// includes this one can use every kind; Object lives in Object.h.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace platform {

class Array;
class Map;
class Date;
class XmlDocument;
class Function;
class Object;

using ArrayPtr = std::shared_ptr<Array>;
using MapPtr = std::shared_ptr<Map>;
using DatePtr = std::shared_ptr<Date>;
using XmlDocumentPtr = std::shared_ptr<XmlDocument>;
using FunctionPtr = std::shared_ptr<Function>;
using ObjectPtr = std::shared_ptr<Object>;

enum class ValueType : uint8_t {
    Undefined,
    Null,
    Bool,
    Int,     // a number stored as a 32-bit integer
    Double,  // a number stored as a 64-bit real
    String,  // UTF-8 (a lone UTF-16 surrogate is kept as WTF-8)
    Array,
    Map,
    Date,
    Xml,
    Function,
    Object,
};

// A value. Null, undefined, booleans, numbers and texts are held by value; arrays, maps, dates,
// XML documents, functions and objects are shared references, as in the story's language, so
// copying a Value never copies what it refers to.
class Value {
public:
    Value() = default;  // undefined
    Value(std::nullptr_t) : _type(ValueType::Null) {}
    Value(bool b) : _type(ValueType::Bool), _bool(b) {}
    Value(int32_t i) : _type(ValueType::Int), _int(i) {}
    Value(double d) : _type(ValueType::Double), _double(d) {}
    Value(const char* s) : _type(ValueType::String), _string(std::make_shared<const std::string>(s)) {}
    Value(std::string s) : _type(ValueType::String), _string(std::make_shared<const std::string>(std::move(s))) {}
    Value(std::string_view s) : Value(std::string(s)) {}
    Value(ArrayPtr a);
    Value(MapPtr m);
    Value(DatePtr d);
    Value(XmlDocumentPtr x);
    Value(FunctionPtr f);
    Value(ObjectPtr o);
    template <class T>
    requires std::is_base_of_v<Object, T> Value(std::shared_ptr<T> o)
        : Value(std::static_pointer_cast<Object>(std::move(o))) {}

    // Other integer types would be ambiguous; these keep 32-bit integers as Int and the rest as
    // Double, so a number keeps the form it was stored in.
    static Value number(double d) { return Value(d); }
    static Value integer(int64_t i);  // Int when it fits in 32 bits, else Double
    static Value undefined() { return Value(); }
    static Value null() { return Value(nullptr); }

    ValueType type() const { return _type; }
    bool isUndefined() const { return _type == ValueType::Undefined; }
    bool isNull() const { return _type == ValueType::Null; }
    bool isNullish() const { return _type == ValueType::Undefined || _type == ValueType::Null; }
    bool isBool() const { return _type == ValueType::Bool; }
    bool isInt() const { return _type == ValueType::Int; }
    bool isDouble() const { return _type == ValueType::Double; }
    bool isNumber() const { return _type == ValueType::Int || _type == ValueType::Double; }
    bool isString() const { return _type == ValueType::String; }
    bool isArray() const { return _type == ValueType::Array; }
    bool isMap() const { return _type == ValueType::Map; }
    bool isDate() const { return _type == ValueType::Date; }
    bool isXml() const { return _type == ValueType::Xml; }
    bool isFunction() const { return _type == ValueType::Function; }
    bool isObject() const { return _type == ValueType::Object; }
    // Arrays, maps, dates, XML, functions and objects: the kinds compared by identity.
    bool isReference() const { return _type >= ValueType::Array; }
    // The address of what a reference refers to, for identity tables; null for other kinds.
    const void* referenceId() const;

    // Direct access; each throws std::logic_error naming both kinds when the value is another kind.
    bool asBool() const;
    int32_t asInt() const;
    double asNumber() const;  // Int or Double
    const std::string& asString() const;
    const ArrayPtr& asArray() const;
    const MapPtr& asMap() const;
    const DatePtr& asDate() const;
    const XmlDocumentPtr& asXml() const;
    const FunctionPtr& asFunction() const;
    const ObjectPtr& asObject() const;
    // The object cast to T, or null when the value is not an object of T (or of a class derived from T).
    template <class T>
    std::shared_ptr<T> asObjectOf() const {
        return isObject() ? std::dynamic_pointer_cast<T>(_ref_object()) : nullptr;
    }

    // ECMA-262 conversions (ToBoolean, ToNumber, ToString, ToInt32, ToUint32). ToString of an
    // array joins its elements with ","; of a map or object gives "[object ClassName]" (or what
    // the class's reflected toString method without arguments returns); of a date its local-time
    // text; of XML its markup. ToNumber of a date is its time value.
    bool toBoolean() const;
    double toNumber() const;
    std::string toString() const;
    int32_t toInt32() const;
    uint32_t toUint32() const;

    // The name of the value's kind as the story's `typeof` would say it.
    const char* typeOf() const;

    // ECMA-262 strict (===) and loose (==) equality. References are equal only when identical.
    bool strictEquals(const Value& other) const;
    bool looseEquals(const Value& other) const;
    // Identity for references, strict equality otherwise; NaN is the same as NaN here (SameValueZero).
    bool sameValueZero(const Value& other) const;

    // Member access on arrays (index or named member), maps and objects (reflected properties,
    // then run-time members). Reading what is not there gives undefined; writing to a kind that
    // has no members does nothing. Writing an array index more than 65536 past the end, or an
    // invalid "length", throws std::range_error.
    Value get(std::string_view key) const;
    void set(std::string_view key, const Value& value) const;
    bool has(std::string_view key) const;
    // The enumerable keys: map keys, array indices then named members, an object's run-time members.
    std::vector<std::string> keys() const;

    // A JSON text for diagnostics and state dumps. Cycles print as "[Circular]"; undefined as
    // null; dates as their ISO text; objects as maps of their readable properties.
    std::string toJson() const;

    // The name of a kind, as error messages print it ("Int", "String", ...).
    static const char* typeName(ValueType type);

private:
    const ObjectPtr& _ref_object() const { return std::get<ObjectPtr>(_ref); }

    ValueType _type = ValueType::Undefined;
    union {
        bool _bool;
        int32_t _int;
        double _double = 0;
    };
    std::shared_ptr<const std::string> _string;
    // The reference of a reference kind, held as its own pointer type so that the accessors
    // hand out real typed pointers; empty for every other kind.
    std::variant<std::monostate, ArrayPtr, MapPtr, DatePtr, XmlDocumentPtr, FunctionPtr, ObjectPtr> _ref;
    friend struct ValueAccess;
};

using ValueList = std::vector<Value>;

// Number to text as ECMA-262 Number::toString(10) says (shortest round trip, "1e+21", "NaN").
std::string numberToString(double d);
// Text to number as ECMA-262 StringToNumber says ("" and white space give 0, "0x1F", "Infinity").
double stringToNumber(std::string_view s);
// ECMA-262 white space and line terminators (what StringToNumber and trimming skip).
bool isEcmaWhiteSpace(char32_t c);

}  // namespace platform

#include "platform/core/Array.h"
#include "platform/core/Date.h"
#include "platform/core/Function.h"
#include "platform/core/Map.h"
#include "platform/core/XmlDocument.h"
