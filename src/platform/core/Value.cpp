// Sections: reference storage and access, number text (ECMA-262 Number::toString and
// StringToNumber), conversions, equality, member access, date texts, JSON, Map/Array/Date/XML.
#include "platform/core/Value.h"

#include "platform/core/Clock.h"
#include "platform/core/Object.h"
#include "platform/core/Utf16.h"

#include <pugixml.hpp>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <limits>
#include <stdexcept>

namespace platform {

namespace {

constexpr double TWO_POW_32 = 4294967296.0;
// Dates are valid within 8.64e15 ms of the epoch (ECMA-262 TimeClip).
constexpr double MAX_TIME_MS = 8.64e15;
// Writing far past an array's end would fill the gap with undefined; a stray huge index must not
// be able to exhaust memory.
constexpr size_t MAX_ARRAY_GAP = 1 << 16;

[[noreturn]] void wrongKind(ValueType want, ValueType have) {
    throw std::logic_error(std::string("expected a value of kind ") + Value::typeName(want) + ", got " +
                           Value::typeName(have));
}

}  // namespace

// ---- Construction and access -------------------------------------------------------------------

// A null pointer makes the null value, never a reference kind without a referent.
Value::Value(ArrayPtr a) : _type(a ? ValueType::Array : ValueType::Null) {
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
    if (_type == ValueType::Int) return _int;
    if (_type != ValueType::Double) wrongKind(ValueType::Double, _type);
    return _double;
}

const std::string& Value::asString() const {
    if (_type != ValueType::String) wrongKind(ValueType::String, _type);
    return *_string;
}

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

// ---- Number text -------------------------------------------------------------------------------

std::string numberToString(double d) {
    if (std::isnan(d)) return "NaN";
    if (d == 0) return "0";  // also -0
    if (std::isinf(d)) return d < 0 ? "-Infinity" : "Infinity";
    std::string out = d < 0 ? "-" : "";
    // The shortest digits that read back as d, in the form "D[.DDD]e±X".
    char buf[64];
    const auto res = std::to_chars(buf, buf + sizeof buf, std::fabs(d), std::chars_format::scientific);
    const std::string_view sci(buf, static_cast<size_t>(res.ptr - buf));
    const size_t e = sci.find('e');
    std::string digits(1, sci[0]);
    if (e > 1) digits.append(sci.substr(2, e - 2));
    int exponent = 0;
    std::from_chars(sci.data() + e + (sci[e + 1] == '+' ? 2 : 1), sci.data() + sci.size(), exponent);
    // ECMA-262: the value is 0.digits × 10^n, with k digits.
    const int k = static_cast<int>(digits.size());
    const int n = exponent + 1;
    if (k <= n && n <= 21) {
        out += digits;
        out.append(static_cast<size_t>(n - k), '0');
    } else if (0 < n && n <= 21) {
        out.append(digits, 0, static_cast<size_t>(n));
        out += '.';
        out.append(digits, static_cast<size_t>(n));
    } else if (-6 < n && n <= 0) {
        out += "0.";
        out.append(static_cast<size_t>(-n), '0');
        out += digits;
    } else {
        out += digits[0];
        if (k > 1) {
            out += '.';
            out.append(digits, 1);
        }
        out += n - 1 >= 0 ? "e+" : "e-";
        out += std::to_string(std::abs(n - 1));
    }
    return out;
}

bool isEcmaWhiteSpace(char32_t c) {
    switch (c) {
        case 0x09: case 0x0A: case 0x0B: case 0x0C: case 0x0D: case 0x20: case 0xA0: case 0x1680:
        case 0x2028: case 0x2029: case 0x202F: case 0x205F: case 0x3000: case 0xFEFF:
            return true;
        default:
            return c >= 0x2000 && c <= 0x200A;
    }
}

namespace {

std::string_view trimEcmaWhiteSpace(std::string_view s) {
    size_t begin = s.size(), end = 0;
    size_t pos = 0;
    while (pos < s.size()) {
        const size_t start = pos;
        if (!isEcmaWhiteSpace(Utf16::nextCodePoint(s, pos))) {
            begin = std::min(begin, start);
            end = pos;
        }
    }
    return begin < end ? s.substr(begin, end - begin) : std::string_view();
}

int digitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'z') return c - 'a' + 10;
    if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
    return 99;
}

// "0x…", "0o…", "0b…" after the prefix. Octal and binary digits are regrouped as hexadecimal so
// that from_chars rounds long literals correctly.
double radixLiteral(std::string_view digits, int radix) {
    if (digits.empty()) return NAN;
    for (char c : digits) {
        if (digitValue(c) >= radix) return NAN;
    }
    std::string hex;
    if (radix == 16) {
        hex = digits;
    } else {
        const int bitsPerDigit = radix == 8 ? 3 : 1;
        std::string bits;
        for (char c : digits) {
            const int v = digitValue(c);
            for (int b = bitsPerDigit - 1; b >= 0; --b) bits += ((v >> b) & 1) ? '1' : '0';
        }
        bits.insert(0, (4 - bits.size() % 4) % 4, '0');
        for (size_t i = 0; i < bits.size(); i += 4) {
            int nibble = 0;
            for (size_t b = i; b < i + 4; ++b) nibble = nibble * 2 + (bits[b] - '0');
            hex += "0123456789abcdef"[nibble];
        }
    }
    double value = 0;
    const auto res = std::from_chars(hex.data(), hex.data() + hex.size(), value, std::chars_format::hex);
    if (res.ec == std::errc::result_out_of_range) return INFINITY;
    return value;
}

// StrUnsignedDecimalLiteral: digits [. digits] [e ±digits], or . digits [e ±digits].
double decimalLiteral(std::string_view s) {
    size_t i = 0;
    const size_t intBegin = i;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i;
    const std::string_view intPart = s.substr(intBegin, i - intBegin);
    std::string_view fracPart;
    if (i < s.size() && s[i] == '.') {
        const size_t fracBegin = ++i;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i;
        fracPart = s.substr(fracBegin, i - fracBegin);
    }
    if (intPart.empty() && fracPart.empty()) return NAN;
    int64_t exponent = 0;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        bool negative = false;
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
        const size_t expBegin = i;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
            exponent = std::min<int64_t>(exponent * 10 + (s[i] - '0'), 1000000000);
            ++i;
        }
        if (i == expBegin) return NAN;
        if (negative) exponent = -exponent;
    }
    if (i != s.size()) return NAN;
    double value = 0;
    const auto res = std::from_chars(s.data(), s.data() + s.size(), value, std::chars_format::general);
    if (res.ec == std::errc::result_out_of_range) {
        // from_chars leaves the value alone when it does not fit: decide overflow or underflow
        // from the position of the first significant digit.
        const size_t intLead = intPart.find_first_not_of('0');
        int64_t order;
        if (intLead != std::string_view::npos) {
            order = static_cast<int64_t>(intPart.size() - intLead) + exponent;
        } else {
            const size_t fracLead = fracPart.find_first_not_of('0');
            if (fracLead == std::string_view::npos) return 0;
            order = exponent - static_cast<int64_t>(fracLead);
        }
        return order > 0 ? INFINITY : 0.0;
    }
    return value;
}

}  // namespace

double stringToNumber(std::string_view text) {
    std::string_view s = trimEcmaWhiteSpace(text);
    if (s.empty()) return 0;
    if (s.size() > 2 && s[0] == '0') {
        const char p = s[1];
        if (p == 'x' || p == 'X') return radixLiteral(s.substr(2), 16);
        if (p == 'o' || p == 'O') return radixLiteral(s.substr(2), 8);
        if (p == 'b' || p == 'B') return radixLiteral(s.substr(2), 2);
    }
    bool negative = false;
    if (s[0] == '+' || s[0] == '-') {
        negative = s[0] == '-';
        s.remove_prefix(1);
    }
    const double magnitude = s == "Infinity" ? INFINITY : decimalLiteral(s);
    return negative ? -magnitude : magnitude;
}

// ---- Date texts --------------------------------------------------------------------------------

namespace {

const char* const DAY_NAMES[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
const char* const MONTH_NAMES[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                   "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

bool validTime(double ms) { return std::isfinite(ms) && std::fabs(ms) <= MAX_TIME_MS; }

std::string twoDigits(long v) {
    std::string s = std::to_string(v);
    return s.size() < 2 ? "0" + s : s;
}

// "Fri Jan 2 11:04:05 GMT+0800 2026", in the process's local time zone.
std::string localDateText(double ms) {
    if (!validTime(ms)) return "Invalid Date";
    const auto seconds = static_cast<time_t>(std::floor(ms / 1000));
    std::tm tm{};
    if (!localtime_r(&seconds, &tm)) return "Invalid Date";
    const long offsetMinutes = tm.tm_gmtoff / 60;
    const long absOffset = std::labs(offsetMinutes);
    std::string out = DAY_NAMES[tm.tm_wday];
    out += ' ';
    out += MONTH_NAMES[tm.tm_mon];
    out += ' ' + std::to_string(tm.tm_mday) + ' ' + twoDigits(tm.tm_hour) + ':' + twoDigits(tm.tm_min) + ':' +
           twoDigits(tm.tm_sec);
    out += offsetMinutes < 0 ? " GMT-" : " GMT+";
    out += twoDigits(absOffset / 60) + twoDigits(absOffset % 60);
    out += ' ' + std::to_string(static_cast<long>(tm.tm_year) + 1900);
    return out;
}

// "2026-01-02T03:04:05.000Z"; years outside 0..9999 as ±YYYYYY (ECMA-262 Date.prototype.toISOString).
std::string isoDateText(double ms) {
    const auto t = static_cast<int64_t>(std::floor(ms));
    int64_t days = t / 86400000;
    int64_t rem = t % 86400000;
    if (rem < 0) {
        rem += 86400000;
        --days;
    }
    // Civil date from a day count (proleptic Gregorian calendar).
    const int64_t z = days + 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t doe = z - era * 146097;
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    const int64_t day = doy - (153 * mp + 2) / 5 + 1;
    const int64_t month = mp < 10 ? mp + 3 : mp - 9;
    const int64_t year = yoe + era * 400 + (month <= 2 ? 1 : 0);
    char buf[48];
    const char* yearFormat = (year >= 0 && year <= 9999) ? "%04lld" : (year < 0 ? "-%06lld" : "+%06lld");
    int n = std::snprintf(buf, sizeof buf, yearFormat, static_cast<long long>(year < 0 ? -year : year));
    std::snprintf(buf + n, sizeof buf - static_cast<size_t>(n), "-%02lld-%02lldT%02lld:%02lld:%02lld.%03lldZ",
                  static_cast<long long>(month), static_cast<long long>(day), static_cast<long long>(rem / 3600000),
                  static_cast<long long>(rem / 60000 % 60), static_cast<long long>(rem / 1000 % 60),
                  static_cast<long long>(rem % 1000));
    return buf;
}

}  // namespace

// ---- Conversions -------------------------------------------------------------------------------

namespace {

// Arrays being joined on this thread: an array met again inside itself joins as "" (as the
// story's language does) instead of recursing without end.
thread_local std::vector<const void*> joiningArrays;

struct Joining {
    explicit Joining(const void* array) { joiningArrays.push_back(array); }
    ~Joining() { joiningArrays.pop_back(); }
};

std::string objectText(const ObjectPtr& object) {
    if (const MethodInfo* m = object->classInfo().method("toString"); m && m->minArgs == 0) {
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
            if (std::find(joiningArrays.begin(), joiningArrays.end(), &array) != joiningArrays.end()) return "";
            const Joining joining(&array);
            std::string out;
            for (size_t i = 0; i < array.elements.size(); ++i) {
                if (i) out += ',';
                if (!array.elements[i].isNullish()) out += array.elements[i].toString();
            }
            return out;
        }
        case ValueType::Map: return "[object Object]";
        case ValueType::Date: return localDateText(asDate()->time);
        case ValueType::Xml: return asXml()->markup;
        case ValueType::Function: return "function " + asFunction()->name + "() { [native code] }";
        case ValueType::Object: return objectText(asObject());
    }
    return {};
}

int32_t Value::toInt32() const {
    if (_type == ValueType::Int) return _int;
    return static_cast<int32_t>(toUint32());
}

uint32_t Value::toUint32() const {
    if (_type == ValueType::Int) return static_cast<uint32_t>(_int);
    const double n = toNumber();
    if (!std::isfinite(n)) return 0;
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
        default: return "object";
    }
}

// ---- Equality ----------------------------------------------------------------------------------

bool Value::strictEquals(const Value& other) const {
    if (isNumber() && other.isNumber()) return asNumber() == other.asNumber();
    if (_type != other._type) return false;
    switch (_type) {
        case ValueType::Undefined:
        case ValueType::Null: return true;
        case ValueType::Bool: return _bool == other._bool;
        case ValueType::String: return _string == other._string || *_string == *other._string;
        default: return referenceId() == other.referenceId();
    }
}

bool Value::looseEquals(const Value& other) const {
    const Value& x = *this;
    const Value& y = other;
    if ((x.isNumber() && y.isNumber()) || x._type == y._type) return x.strictEquals(y);
    if (x.isNullish() && y.isNullish()) return true;
    if (x.isNumber() && y.isString()) return x.asNumber() == stringToNumber(y.asString());
    if (x.isString() && y.isNumber()) return stringToNumber(x.asString()) == y.asNumber();
    if (x.isBool()) return Value(x._bool ? 1 : 0).looseEquals(y);
    if (y.isBool()) return x.looseEquals(Value(y._bool ? 1 : 0));
    // ToPrimitive without a hint: every reference kind, dates included, gives its text.
    if ((x.isNumber() || x.isString()) && y.isReference()) return x.looseEquals(Value(y.toString()));
    if (x.isReference() && (y.isNumber() || y.isString())) return Value(x.toString()).looseEquals(y);
    return false;
}

bool Value::sameValueZero(const Value& other) const {
    if (isNumber() && other.isNumber()) {
        const double a = asNumber(), b = other.asNumber();
        return a == b || (std::isnan(a) && std::isnan(b));
    }
    return strictEquals(other);
}

// ---- Member access -----------------------------------------------------------------------------

namespace {

// A canonical array index: "0", or digits without a leading zero, below 2^32 - 1.
bool parseArrayIndex(std::string_view key, size_t& index) {
    if (key.empty() || key.size() > 10 || (key.size() > 1 && key[0] == '0')) return false;
    uint64_t v = 0;
    for (char c : key) {
        if (c < '0' || c > '9') return false;
        v = v * 10 + static_cast<uint64_t>(c - '0');
    }
    if (v >= 4294967295ULL) return false;
    index = static_cast<size_t>(v);
    return true;
}

void growArray(Array& array, size_t newLength) {
    if (newLength > array.elements.size() + MAX_ARRAY_GAP) {
        throw std::range_error("array length " + std::to_string(newLength) + " is too far past the current length " +
                               std::to_string(array.elements.size()));
    }
    array.elements.resize(newLength);
}

}  // namespace

Value Value::get(std::string_view key) const {
    switch (_type) {
        case ValueType::Array: {
            const Array& array = *asArray();
            size_t index;
            if (parseArrayIndex(key, index)) return array.at(index);
            if (key == "length") return Value::integer(static_cast<int64_t>(array.length()));
            return array.members.get(key);
        }
        case ValueType::Map: return asMap()->get(key);
        case ValueType::Object: return asObject()->get(key);
        default: return Value();
    }
}

void Value::set(std::string_view key, const Value& value) const {
    switch (_type) {
        case ValueType::Array: {
            Array& array = *asArray();
            size_t index;
            if (parseArrayIndex(key, index)) {
                if (index >= array.elements.size()) growArray(array, index + 1);
                array.elements[index] = value;
            } else if (key == "length") {
                const double n = value.toNumber();
                if (!(n >= 0 && n < TWO_POW_32 && n == std::trunc(n))) {
                    throw std::range_error("invalid array length " + value.toString());
                }
                const auto length = static_cast<size_t>(n);
                if (length > array.elements.size()) {
                    growArray(array, length);
                } else {
                    array.elements.resize(length);
                }
            } else {
                array.members.set(key, value);
            }
            return;
        }
        case ValueType::Map: asMap()->set(key, value); return;
        case ValueType::Object: asObject()->set(key, value); return;
        default: return;
    }
}

bool Value::has(std::string_view key) const {
    switch (_type) {
        case ValueType::Array: {
            const Array& array = *asArray();
            size_t index;
            if (parseArrayIndex(key, index)) return index < array.length();
            return key == "length" || array.members.has(key);
        }
        case ValueType::Map: return asMap()->has(key);
        case ValueType::Object: return asObject()->has(key);
        default: return false;
    }
}

std::vector<std::string> Value::keys() const {
    switch (_type) {
        case ValueType::Array: {
            const Array& array = *asArray();
            std::vector<std::string> out;
            out.reserve(array.length() + array.members.size());
            for (size_t i = 0; i < array.length(); ++i) out.push_back(std::to_string(i));
            for (const auto& entry : array.members.entries()) out.push_back(entry.first);
            return out;
        }
        case ValueType::Map: return asMap()->keys();
        case ValueType::Object: return asObject()->dynamicMembers().keys();
        default: return {};
    }
}

// ---- JSON --------------------------------------------------------------------------------------

namespace {

void appendJsonString(std::string& out, std::string_view s) {
    static const char HEX[] = "0123456789abcdef";
    out += '"';
    size_t pos = 0;
    while (pos < s.size()) {
        const auto byte = static_cast<unsigned char>(s[pos]);
        if (byte >= 0x20 && byte < 0x80 && byte != '"' && byte != '\\') {
            out += static_cast<char>(byte);
            ++pos;
            continue;
        }
        const char32_t cp = Utf16::nextCodePoint(s, pos);
        switch (cp) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\b': out += "\\b"; break;
            case '\f': out += "\\f"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default:
                // Control characters and lone surrogates (which UTF-8 cannot carry) as escapes.
                if (cp < 0x20 || (cp >= 0xD800 && cp <= 0xDFFF)) {
                    out += "\\u";
                    for (int shift = 12; shift >= 0; shift -= 4) out += HEX[(cp >> shift) & 0xF];
                } else {
                    Utf16::appendCodePoint(out, cp);
                }
        }
    }
    out += '"';
}

class JsonWriter {
public:
    std::string out;

    void write(const Value& v) {
        switch (v.type()) {
            case ValueType::Undefined:
            case ValueType::Null:
            case ValueType::Function: out += "null"; return;
            case ValueType::Bool: out += v.asBool() ? "true" : "false"; return;
            case ValueType::Int: out += std::to_string(v.asInt()); return;
            case ValueType::Double: {
                const double d = v.asNumber();
                out += std::isfinite(d) ? numberToString(d) : "null";
                return;
            }
            case ValueType::String: appendJsonString(out, v.asString()); return;
            case ValueType::Date: {
                const double t = v.asDate()->time;
                if (validTime(t)) {
                    appendJsonString(out, isoDateText(t));
                } else {
                    out += "null";
                }
                return;
            }
            case ValueType::Xml: appendJsonString(out, v.asXml()->markup); return;
            default: break;
        }
        // Only what encloses this value counts as a cycle; a value shared by two branches is
        // written in both.
        const void* id = v.referenceId();
        if (std::find(_ancestors.begin(), _ancestors.end(), id) != _ancestors.end()) {
            out += "\"[Circular]\"";
            return;
        }
        _ancestors.push_back(id);
        if (v.isArray()) {
            out += '[';
            const ValueList& elements = v.asArray()->elements;
            for (size_t i = 0; i < elements.size(); ++i) {
                if (i) out += ',';
                write(elements[i]);
            }
            out += ']';
        } else if (v.isMap()) {
            out += '{';
            writeMembers(v.asMap()->entries(), true);
            out += '}';
        } else {
            const Object& object = *v.asObject();
            out += '{';
            bool first = true;
            for (const PropertyInfo* p : object.classInfo().allProperties()) {
                if (!p->readable()) continue;
                if (!first) out += ',';
                first = false;
                appendJsonString(out, p->name);
                out += ':';
                write(p->getter(object));
            }
            writeMembers(object.dynamicMembers().entries(), first);
            out += '}';
        }
        _ancestors.pop_back();
    }

private:
    void writeMembers(const std::vector<std::pair<std::string, Value>>& entries, bool first) {
        for (const auto& [key, value] : entries) {
            if (!first) out += ',';
            first = false;
            appendJsonString(out, key);
            out += ':';
            write(value);
        }
    }

    std::vector<const void*> _ancestors;
};

}  // namespace

std::string Value::toJson() const {
    JsonWriter writer;
    writer.write(*this);
    return std::move(writer.out);
}

// ---- Map ---------------------------------------------------------------------------------------

MapPtr Map::make(std::initializer_list<std::pair<std::string, Value>> entries) {
    auto map = make();
    for (const auto& [key, value] : entries) map->set(key, value);
    return map;
}

bool Map::has(std::string_view key) const { return _index.find(key) != _index.end(); }

Value Map::get(std::string_view key) const {
    const auto it = _index.find(key);
    return it == _index.end() ? Value() : _entries[it->second].second;
}

void Map::set(std::string_view key, Value value) {
    const auto it = _index.find(key);
    if (it != _index.end()) {
        _entries[it->second].second = std::move(value);
        return;
    }
    _index.emplace(std::string(key), _entries.size());
    _entries.emplace_back(std::string(key), std::move(value));
}

bool Map::remove(std::string_view key) {
    const auto it = _index.find(key);
    if (it == _index.end()) return false;
    const size_t position = it->second;
    _index.erase(it);
    _entries.erase(_entries.begin() + static_cast<std::ptrdiff_t>(position));
    for (auto& [name, index] : _index) {
        if (index > position) --index;
    }
    return true;
}

void Map::clear() {
    _entries.clear();
    _index.clear();
}

std::vector<std::string> Map::keys() const {
    std::vector<std::string> out;
    out.reserve(_entries.size());
    for (const auto& entry : _entries) out.push_back(entry.first);
    return out;
}

// ---- Array, Date, XmlDocument ------------------------------------------------------------------

ArrayPtr Array::make(ValueList elements) {
    auto array = make();
    array->elements = std::move(elements);
    return array;
}

DatePtr Date::now() { return make(std::floor(Clock::current().epochMs())); }

XmlParseError::XmlParseError(int line, int column, std::string description)
    : std::runtime_error("XML parse error at line " + std::to_string(line) + ", column " + std::to_string(column) +
                         ": " + description),
      _line(line),
      _column(column),
      _description(std::move(description)) {}

XmlDocumentPtr XmlDocument::parse(std::string markup) {
    auto document = make(std::move(markup));
    document->document();
    return document;
}

const pugi::xml_document& XmlDocument::document() const {
    if (!_document || _parsedMarkup != markup) {
        auto parsed = std::make_shared<pugi::xml_document>();
        const pugi::xml_parse_result result = parsed->load_buffer(markup.data(), markup.size(), pugi::parse_default, pugi::encoding_utf8);
        if (!result) {
            int line = 1;
            size_t lineStart = 0;
            const size_t end = std::min(static_cast<size_t>(std::max<ptrdiff_t>(result.offset, 0)), markup.size());
            for (size_t i = 0; i < end; ++i) {
                if (markup[i] == '\n') {
                    ++line;
                    lineStart = i + 1;
                }
            }
            throw XmlParseError(line, static_cast<int>(end - lineStart + 1), result.description());
        }
        _document = std::move(parsed);
        _parsedMarkup = markup;
    }
    return *_document;
}

}  // namespace platform
