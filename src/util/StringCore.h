// Text constants and text operations: emptiness and numeric tests, trimming, tag stripping,
// reversal, word counting, file names and extensions of paths and web addresses, web addresses
// as local relative paths, a random ideograph and a digit filter.
//
// Lengths, positions and reversal count UTF-16 code units. White space is that of ECMA-262
// regular expressions (\s: the Unicode space separators, tab, vertical tab, form feed, the byte
// order mark and the line terminators); a word character (\w) is A-Z, a-z, 0-9 or "_".
// Operations that take a std::optional text accept std::nullopt as the null text.
#pragma once

#include "platform/core/Value.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace util {

class StringCore final {
public:
    StringCore() = delete;

    static constexpr std::string_view NEW_LINE = "\r\n";
    static constexpr std::string_view NEW_LINE_R = "\r";
    static constexpr std::string_view NEW_LINE_N = "\n";
    static constexpr std::string_view TAB = "\t";
    static constexpr std::string_view LINE_SEPARATOR =
        " -------------------------------------------------------------------------------------------------- /";
    static constexpr uint32_t BYTE_MAX = 255;
    static constexpr uint32_t SHORT_MAX = 65535;
    static constexpr uint32_t PORT_MAX = 65535;
    static constexpr uint32_t INT_BYTE_SIZE = 4;
    static constexpr uint32_t UINT_BYTE_SIZE = 4;
    static constexpr uint32_t FLOAT_BYTE_SIZE = 4;
    static constexpr uint32_t DOUBLE_BYTE_SIZE = 8;

    // The code units of `str` sorted and joined with ",": "cba" gives "a,b,c". Without arguments
    // the order is by code unit, ascending; `args` may hold one comparison function of two
    // one-character texts giving a negative number, zero or a positive number. Throws
    // std::invalid_argument for any other arguments.
    static std::string sort(std::string_view str, const platform::ValueList& args = {});

    static bool isEmpty(std::optional<std::string_view> str);
    // `url` without its first run of ASCII letters followed by "://", wherever it stands.
    static std::string deleteProtocol(std::string_view url);
    // The text after the last "/", cut before its last ".".
    static std::string getFileName(std::string_view url);
    // The text after the last "." of the whole `url`, cut before the first "?".
    static std::string getExtension(std::string_view url);
    // The number of maximal runs of word characters; 0 for null.
    static int32_t wordCount(std::optional<std::string_view> str);
    // Without leading, trailing or both kinds of white space; the empty text for null.
    static std::string trimLeft(std::optional<std::string_view> str);
    static std::string trimRight(std::optional<std::string_view> str);
    static std::string trim(std::optional<std::string_view> str);
    // Without tags: "<", an optional "/", one or more characters other than ">", then ">".
    static std::string stripTags(std::optional<std::string_view> str);
    // Whether the whole text is an optional sign, digits with at most one "." and at least one
    // digit after it, and an optional exponent; false for null.
    static bool isNumeric(std::optional<std::string_view> str);
    // The pieces between runs of white space, last first, joined with nothing between them.
    static std::string reverseWords(std::optional<std::string_view> str);
    // The code units in reverse order.
    static std::string reverse(std::optional<std::string_view> str);
    // The text after the last "://", with its first ":" replaced by "//": a host, port and path
    // as a relative file path.
    static std::string webToLocal(std::string_view url);
    // One ideograph from U+5000 to U+8FFF, each equally likely.
    static std::string getRandomChinese();
    // The number that the digits 0-9 of `str` write, taken in order; 0 without digits.
    static double toNumber(std::string_view str);
};

}  // namespace util
