// Values to bytes and back in AMF3 (Action Message Format version 3).
//
// Numbers keep their form: an Int in the 29-bit range is written as an integer, every other number
// as a double. Texts, arrays (dense elements and named members), maps (as anonymous dynamic
// objects), dates, XML documents and objects are written with the format's reference tables, so a
// value reached twice decodes as one value and a cycle decodes as the same cycle. An object keeps
// its class when the class has an alias in ClassRegistry: its sealed members are the class's
// read-write properties, its dynamic members the run-time members of a dynamic class. An object
// of a class without an alias is written as an anonymous object of those members and decodes as a
// Map. Functions are written as undefined.
#pragma once

#include "platform/core/Value.h"

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <vector>

namespace platform {

// Every decoding problem (with the byte offset and what was wrong), and a value that cannot be
// encoded.
class Amf3Error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Arrays, maps and objects nest at most this deep, both ways.
constexpr int AMF3_MAX_DEPTH = 1000;

std::vector<uint8_t> encodeAmf3(const Value& v);

// Reads one value from the start of `data`; `consumed` receives the number of bytes it took.
Value decodeAmf3(const uint8_t* data, size_t size, size_t* consumed = nullptr);
// Reads one value that must take every byte of `bytes`.
Value decodeAmf3(const std::vector<uint8_t>& bytes);

}  // namespace platform
