// The set of characters a user may type into a text field, written as a restriction pattern.
//
// Pattern syntax:
// - Characters stand for themselves; "a-z" is the range from "a" to "z" inclusive. A range
//   written backwards ("z-a") is the same range reversed, so it means "a-z".
// - "^" switches between including and excluding: the characters after it are excluded, until the
//   next "^" includes again. A pattern that begins with "^" allows every character except those it
//   excludes; any other pattern allows only the characters it includes.
// - Where entries overlap, the later one wins: "a-z^m" allows a to z except m.
// - "\" escapes the next character, so "\-", "\^" and "\\" are literal. "\uXXXX" (exactly four hex
//   digits) is the character with that code point; "\u" without four hex digits is a plain "u",
//   and a "\" at the very end is a literal backslash.
// - A "-" with no character on one side ("-a", "a-", "a-^b") is a literal hyphen.
// Characters are Unicode code points.
#pragma once

#include <string_view>
#include <vector>

namespace platform {

class TextRestriction {
public:
    explicit TextRestriction(std::string_view pattern);

    bool allows(char32_t codePoint) const;

private:
    struct Entry {
        char32_t first;
        char32_t last;
        bool include;
    };

    std::vector<Entry> _entries;
    bool _allowsUnlisted = false;
};

}  // namespace platform
