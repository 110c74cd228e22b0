// Numbers as texts: with thousands separators, and padded or cut to a fixed number of digits.
//
// A number's text in radix 10 is the shortest one that reads back as the same number, in the
// form of ECMA-262 Number::toString; in the radixes 2 to 36 the digits above 9 are the letters a
// to z, whole numbers are written exactly and fractions with as many digits as tell the number
// apart from its neighbours.
#pragma once

#include <cstdint>
#include <string>

namespace util {

class NumberCore final {
public:
    NumberCore() = delete;

    // The number's text with "," between groups of three characters counted from its end, the
    // sign kept in front: 1234567 gives "1,234,567". Throws std::invalid_argument for a radix
    // outside 2 to 36.
    static std::string format(double number, int32_t radix = 10);
    // The number's text made exactly `figure` characters long: zeros in front when short, cut
    // from the left when long; a figure of 0 keeps the whole text. Throws std::invalid_argument
    // for a negative figure or a radix outside 2 to 36.
    static std::string digit(double number, int32_t figure, int32_t radix = 10);

    // The number's text in `radix`, as described above.
    static std::string toRadixString(double number, int32_t radix);
};

}  // namespace util
