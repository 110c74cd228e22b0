/*
 * Converts between UTF-8 bytes and UTF-16 code units by scanning a text from its start. decodeOne
 * reads one byte sequence, nextCodePoint joins surrogate halves on top of it, and forEachUnit
 * splits the result into units for toUtf16, substring and codeUnitAt. The way back runs through
 * fromUtf16 and appendCodePoint. No positions are remembered, so reaching an index costs a scan up
 * to it.
 */
#include "platform/core/Utf16.h"

#include <algorithm>
#include <stdexcept>

namespace platform {

namespace {

constexpr char32_t REPLACEMENT = 0xFFFD;

bool isHighSurrogate(char32_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool isLowSurrogate(char32_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// One UTF-8 sequence, surrogate code points (ED A0..BF xx) accepted. An invalid sequence
// consumes its longest valid-looking start, so one bad byte costs one U+FFFD.
char32_t decodeOne(std::string_view s, size_t& pos) {
    const auto b0 = static_cast<unsigned char>(s[pos]);
    if (b0 < 0x80) {
        ++pos;
        return b0;
    }
    size_t length;
    // These bounds apply to the second byte only. Raising low after E0 and F0 refuses overlong
    // forms, and lowering high after F4 stops at U+10FFFF.
    unsigned char low = 0x80, high = 0xBF;
    char32_t cp;
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        length = 2;
        cp = b0 & 0x1F;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        length = 3;
        cp = b0 & 0x0F;
        if (b0 == 0xE0) low = 0xA0;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        length = 4;
        cp = b0 & 0x07;
        if (b0 == 0xF0) low = 0x90;
        if (b0 == 0xF4) high = 0x8F;
    } else {
        // A stray continuation byte, C0, C1 or F5 to FF cannot start a sequence, so it is consumed
        // alone.
        ++pos;
        return REPLACEMENT;
    }
    size_t i = pos + 1;
    for (size_t n = 1; n < length; ++n, ++i) {
        if (i >= s.size()) {
            pos = i;
            return REPLACEMENT;
        }
        const auto b = static_cast<unsigned char>(s[i]);
        const unsigned char lo = n == 1 ? low : 0x80;
        const unsigned char hi = n == 1 ? high : 0xBF;
        if (b < lo || b > hi) {
            // Stops on the offending byte, not past it, so that byte is read afresh: E2 82 41
            // gives one U+FFFD and then "A". Since i starts at pos + 1, every call still advances.
            pos = i;
            return REPLACEMENT;
        }
        // Each continuation byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
        cp = (cp << 6) | (b & 0x3F);
    }
    pos = i;
    return cp;
}

// Calls visit for each unit until it returns false, which may happen between the halves of a pair.
template <class Visit>
void forEachUnit(std::string_view s, Visit&& visit) {
    size_t pos = 0;
    while (pos < s.size()) {
        const char32_t cp = Utf16::nextCodePoint(s, pos);
        if (cp >= 0x10000) {
            // For U+1F600, v is 0xF600: the upper ten bits give D83D and the lower ten give DE00.
            const char32_t v = cp - 0x10000;
            if (!visit(static_cast<char16_t>(0xD800 + (v >> 10)))) return;
            if (!visit(static_cast<char16_t>(0xDC00 + (v & 0x3FF)))) return;
        } else if (!visit(static_cast<char16_t>(cp))) {
            return;
        }
    }
}

}  // namespace

char32_t Utf16::nextCodePoint(std::string_view text, size_t& pos) {
    const char32_t cp = decodeOne(text, pos);
    if (isHighSurrogate(cp) && pos < text.size()) {
        // The look-ahead moves a copy of the position, so a sequence that is not a low surrogate
        // stays unread for the next call.
        size_t after = pos;
        const char32_t next = decodeOne(text, after);
        if (isLowSurrogate(next)) {
            pos = after;
            return 0x10000 + ((cp - 0xD800) << 10) + (next - 0xDC00);
        }
    }
    return cp;
}

void Utf16::appendCodePoint(std::string& out, char32_t cp) {
    // Only the upper limit is checked; surrogates pass on to the three-byte branch, which
    // fromUtf16 relies on for lone halves.
    if (cp > 0x10FFFF) cp = REPLACEMENT;
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        // U+00E9 becomes C3 A9: the bits above the lowest six go in the lead byte, the rest in the
        // continuation byte.
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

size_t Utf16::length(std::string_view text) {
    size_t count = 0;
    size_t pos = 0;
    while (pos < text.size()) {
        // An ASCII byte is exactly one unit, so it is counted without the decoder.
        if (static_cast<unsigned char>(text[pos]) < 0x80) {
            ++pos;
            ++count;
            continue;
        }
        count += nextCodePoint(text, pos) >= 0x10000 ? 2 : 1;
    }
    return count;
}

std::u16string Utf16::toUtf16(std::string_view text) {
    std::u16string out;
    // Enough for any input, since no sequence yields more units than it has bytes.
    out.reserve(text.size());
    forEachUnit(text, [&](char16_t u) {
        out += u;
        return true;
    });
    return out;
}

std::string Utf16::fromUtf16(std::u16string_view units) {
    std::string out;
    out.reserve(units.size());
    for (size_t i = 0; i < units.size(); ++i) {
        const char32_t u = units[i];
        if (isHighSurrogate(u) && i + 1 < units.size() && isLowSurrogate(units[i + 1])) {
            appendCodePoint(out, 0x10000 + ((u - 0xD800) << 10) + (units[i + 1] - 0xDC00));
            ++i;
        } else {
            appendCodePoint(out, u);
        }
    }
    return out;
}

std::string Utf16::substring(std::string_view text, size_t begin, size_t end) {
    if (begin >= end) return {};
    std::u16string units;
    size_t index = 0;
    forEachUnit(text, [&](char16_t u) {
        // Stopping at end spares the rest of the text; an end past the text simply lets the scan
        // run out.
        if (index >= end) return false;
        if (index >= begin) units += u;
        ++index;
        return true;
    });
    // If the cut keeps only the first half of U+1F600, the lone D83D is written as ED A0 BD.
    return fromUtf16(units);
}

std::string Utf16::prefix(std::string_view text, size_t count) { return substring(text, 0, count); }

std::string Utf16::reverse(std::string_view text) {
    std::u16string units = toUtf16(text);
    std::reverse(units.begin(), units.end());
    return fromUtf16(units);
}

char16_t Utf16::codeUnitAt(std::string_view text, size_t index) {
    size_t i = 0;
    char16_t found = 0;
    bool hit = false;
    forEachUnit(text, [&](char16_t u) {
        if (i++ == index) {
            found = u;
            hit = true;
            return false;
        }
        return true;
    });
    // A separate flag is needed because U+0000 is a legitimate unit and cannot mean "not found".
    if (!hit) {
        throw std::out_of_range("Utf16::codeUnitAt: index " + std::to_string(index) + " is past the end of a text of " +
                                std::to_string(length(text)) + " code units");
    }
    return found;
}

}  // namespace platform
