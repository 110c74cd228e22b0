/*
 * Turns a restriction pattern into a list of inclusive code-point ranges once, in the constructor,
 * so that each later check is a plain scan of that list. Escapes are resolved while reading, so an
 * escaped hyphen or caret never reaches the tests for those signs. An empty pattern leaves no
 * ranges and allows nothing.
 */
#include "platform/text/TextRestriction.h"

#include "platform/core/Utf16.h"

#include <algorithm>

namespace platform {

namespace {

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Reads one character of the pattern at `pos`, escapes resolved, and moves past it.
char32_t readCharacter(std::string_view pattern, size_t& pos) {
    if (pattern[pos] != '\\') return Utf16::nextCodePoint(pattern, pos);
    ++pos;
    if (pos == pattern.size()) return U'\\';
    if (pattern[pos] == 'u' && pos + 5 <= pattern.size()) {
        char32_t value = 0;
        bool hex = true;
        for (size_t i = 1; i <= 4; ++i) {
            int d = hexDigit(pattern[pos + i]);
            if (d < 0) {
                hex = false;
                break;
            }
            value = value * 16 + static_cast<char32_t>(d);
        }
        if (hex) {
            pos += 5;
            return value;
        }
    }
    return Utf16::nextCodePoint(pattern, pos);
}

}  // namespace

TextRestriction::TextRestriction(std::string_view pattern) {
    _allowsUnlisted = !pattern.empty() && pattern[0] == '^';
    bool include = true;
    size_t pos = 0;
    while (pos < pattern.size()) {
        if (pattern[pos] == '^') {
            include = !include;
            ++pos;
            continue;
        }
        char32_t first = readCharacter(pattern, pos);
        char32_t last = first;
        // A hyphen makes a range only when a character follows it.
        if (pos + 1 < pattern.size() && pattern[pos] == '-' && pattern[pos + 1] != '^') {
            ++pos;
            last = readCharacter(pattern, pos);
        }
        _entries.push_back({std::min(first, last), std::max(first, last), include});
    }
}

bool TextRestriction::allows(char32_t codePoint) const {
    // Newest entry first, so the later one wins: with "^0-9^5", "5" meets its own including entry,
    // "3" the excluding range, and "x" none, which leaves it allowed.
    for (auto it = _entries.rbegin(); it != _entries.rend(); ++it) {
        if (codePoint >= it->first && codePoint <= it->last) return it->include;
    }
    return _allowsUnlisted;
}

}  // namespace platform
