/*
 * Gives script-style access by key to arrays, maps and objects, choosing by the value's type. For
 * an array a key is tried as an index first, then as "length", and only then as a named member;
 * get, set and has must keep to that same order to agree with each other. Maps and objects handle
 * the key themselves. On other types reads give a default Value and writes do nothing.
 */
#include "platform/core/Value.h"

#include "platform/core/Object.h"

#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

namespace platform {

namespace {

constexpr double TWO_POW_32 = 4294967296.0;
// Writing far past an array's end would fill the gap with undefined; a stray huge index must not
// be able to exhaust memory.
constexpr size_t MAX_ARRAY_GAP = 1 << 16;

// A canonical array index: "0", or digits without a leading zero, below 2^32 - 1.
bool parseArrayIndex(std::string_view key, size_t& index) {
    // Ten digits are enough for any 32-bit number and cannot overflow the 64-bit sum. "07" is
    // refused, so it stays a member name distinct from index 7.
    if (key.empty() || key.size() > 10 || (key.size() > 1 && key[0] == '0')) return false;
    uint64_t v = 0;
    for (char c : key) {
        if (c < '0' || c > '9') return false;
        v = v * 10 + static_cast<uint64_t>(c - '0');
    }
    // The largest index is 4294967294, so that index + 1 is still a valid length below 2^32.
    if (v >= 4294967295ULL) return false;
    index = static_cast<size_t>(v);
    return true;
}

void growArray(Array& array, size_t newLength) {
    // The limit is relative to the current length: with 10 elements a new length of 65546 passes
    // and 65547 throws, before anything is changed.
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

// Const because the Value itself stays the same; the change is made in the array, map or object it
// refers to.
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
                // Written as a negated conjunction so that NaN, for which each comparison is
                // false, is rejected too. 2.5, -1 and 4294967296 also throw.
                if (!(n >= 0 && n < TWO_POW_32 && n == std::trunc(n))) {
                    throw std::range_error("invalid array length " + value.toString());
                }
                const auto length = static_cast<size_t>(n);
                if (length > array.elements.size()) {
                    growArray(array, length);
                } else {
                    // Shrinking drops the elements from the new length on; the gap limit matters
                    // only for growth.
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
            // Indices come first, in ascending order, then the named members; "length" is not
            // listed although has() reports it.
            for (size_t i = 0; i < array.length(); ++i) out.push_back(std::to_string(i));
            for (const auto& entry : array.members.entries()) out.push_back(entry.first);
            return out;
        }
        case ValueType::Map: return asMap()->keys();
        // Lists only the dynamic members, not the properties declared by the object's class.
        case ValueType::Object: return asObject()->dynamicMembers().keys();
        default: return {};
    }
}

}  // namespace platform
