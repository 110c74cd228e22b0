// UTF-16 views of UTF-8 texts.
//
// Texts are UTF-8 std::string, but lengths, indices and cuts follow UTF-16 code units, as in the
// story's language. A lone surrogate (half a pair, after a cut or a reversal) is kept as WTF-8:
// the three-byte form of its code point. Bytes that are not UTF-8 decode as U+FFFD.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

class Utf16 {
public:
    Utf16() = delete;

    // The number of UTF-16 code units of `text`.
    static size_t length(std::string_view text);
    // The first `count` code units; a pair cut in half keeps its lone high surrogate.
    static std::string prefix(std::string_view text, size_t count);
    // The code units in [begin, end), both clamped to the length; empty when begin >= end.
    static std::string substring(std::string_view text, size_t begin, size_t end);
    // The code units in reverse order, so a surrogate pair becomes two lone surrogates.
    static std::string reverse(std::string_view text);
    // The code unit at `index`; throws std::out_of_range past the end.
    static char16_t codeUnitAt(std::string_view text, size_t index);

    static std::u16string toUtf16(std::string_view text);
    // Pairs become four-byte UTF-8; lone surrogates become WTF-8, so they round-trip.
    static std::string fromUtf16(std::u16string_view units);

    // Decodes the code point at `pos` and moves `pos` past it. A WTF-8 high surrogate followed
    // by a WTF-8 low surrogate decodes as the pair's code point; a lone one as itself; an
    // invalid sequence (its longest valid-looking start) as U+FFFD. `pos` must be < size.
    static char32_t nextCodePoint(std::string_view text, size_t& pos);
    // Appends UTF-8 for `cp` (WTF-8 for a surrogate); values past U+10FFFF append U+FFFD.
    static void appendCodePoint(std::string& out, char32_t cp);
};

}  // namespace platform
