// Bytes as text and back, in the standard alphabet with "=" padding (RFC 4648), for binary data
// kept where only text goes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class Base64 {
public:
    Base64() = delete;

    static std::string encode(const std::vector<uint8_t>& bytes);
    // Nothing for a text that is not such an encoding (a wrong length, a character outside the
    // alphabet, padding other than at the end).
    static std::optional<std::vector<uint8_t>> decode(std::string_view text);
};

}  // namespace platform
