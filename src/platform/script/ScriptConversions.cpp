/*
 * Translates text between 4-byte UTF-8 sequences and pairs of 3-byte surrogates, and picks the
 * stored form of a number. Both text directions copy the input unchanged when it lacks the lead
 * bytes that matter, and otherwise rewrite it from the first such byte onwards.
 */
#include "platform/script/ScriptConversions.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace platform {

namespace {

void appendThreeByte(std::string& out, uint32_t unit) {
    out += static_cast<char>(0xE0 | (unit >> 12));
    out += static_cast<char>(0x80 | ((unit >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (unit & 0x3F));
}

// The surrogate encoded at s[i..i+2], or 0 when there is none.
uint32_t surrogateAt(std::string_view s, size_t i) {
    // Offsets at or past the end are allowed and give 0, which lets the caller look for a second
    // surrogate without its own bounds check.
    if (i + 3 > s.size()) return 0;
    auto b0 = static_cast<unsigned char>(s[i]);
    auto b1 = static_cast<unsigned char>(s[i + 1]);
    auto b2 = static_cast<unsigned char>(s[i + 2]);
    if (b0 != 0xED || b1 < 0xA0 || b1 > 0xBF || (b2 & 0xC0) != 0x80) return 0;
    // The second byte is 0xA0 to 0xBF here, so the result lies within 0xD800 to 0xDFFF: ED A0 BD
    // gives 0xD83D.
    return 0xD000u | (static_cast<uint32_t>(b1 & 0x3F) << 6) | (b2 & 0x3F);
}

}  // namespace

std::string ScriptConversions::toEngineText(std::string_view utf8) {
    size_t i = utf8.find_first_of("\xF0\xF1\xF2\xF3\xF4");
    if (i == std::string_view::npos) return std::string(utf8);
    std::string out(utf8.substr(0, i));
    out.reserve(utf8.size() + 8);
    while (i < utf8.size()) {
        auto b0 = static_cast<unsigned char>(utf8[i]);
        if (b0 >= 0xF0 && b0 <= 0xF4 && i + 4 <= utf8.size()) {
            uint32_t cp = (static_cast<uint32_t>(b0 & 0x07) << 18) | (static_cast<uint32_t>(utf8[i + 1] & 0x3F) << 12) |
                          (static_cast<uint32_t>(utf8[i + 2] & 0x3F) << 6) | static_cast<uint32_t>(utf8[i + 3] & 0x3F);
            // A sequence that decodes outside this range has no surrogate pair, so its bytes are
            // copied as they are.
            if (cp >= 0x10000 && cp <= 0x10FFFF) {
                // U+1F600 leaves 0xF600, whose upper bits give 0xD83D and lower ten bits 0xDE00,
                // written as ED A0 BD ED B8 80.
                cp -= 0x10000;
                appendThreeByte(out, 0xD800 + (cp >> 10));
                appendThreeByte(out, 0xDC00 + (cp & 0x3FF));
                i += 4;
                continue;
            }
        }
        out += utf8[i++];
    }
    return out;
}

std::string ScriptConversions::fromEngineText(std::string_view cesu8) {
    size_t i = cesu8.find('\xED');
    if (i == std::string_view::npos) return std::string(cesu8);
    std::string out(cesu8.substr(0, i));
    out.reserve(cesu8.size());
    while (i < cesu8.size()) {
        uint32_t high = surrogateAt(cesu8, i);
        // Only a high surrogate directly followed by a low one is joined; a lone or reversed one
        // falls through and is copied byte by byte.
        if (high >= 0xD800 && high <= 0xDBFF) {
            uint32_t low = surrogateAt(cesu8, i + 3);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                uint32_t cp = 0x10000 + ((high - 0xD800) << 10) + (low - 0xDC00);
                out += static_cast<char>(0xF0 | (cp >> 18));
                out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
                out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
                out += static_cast<char>(0x80 | (cp & 0x3F));
                i += 6;
                continue;
            }
        }
        out += cesu8[i++];
    }
    return out;
}

Value ScriptConversions::numberValue(double d) {
    // The range test precedes the cast, which would be undefined for larger values, and NaN fails
    // it. So 2147483648 stays a Double, as does -0, whose sign an Int would lose.
    if (d >= std::numeric_limits<int32_t>::min() && d <= std::numeric_limits<int32_t>::max() && d == std::trunc(d) &&
        !(d == 0 && std::signbit(d))) {
        return Value(static_cast<int32_t>(d));
    }
    return Value(d);
}

}  // namespace platform
