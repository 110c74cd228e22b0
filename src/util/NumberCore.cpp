/*
 * Turns doubles into text in a chosen radix, then groups or pads that text. Both format and digit
 * check the radix under their own name, get the text from toRadixString and edit it as plain
 * characters. For radixes other than 10, toRadixString splits the number into a whole part,
 * written exactly by integerDigits, and a fraction, written digit by digit until it is precise
 * enough. The fraction comes first, because rounding it can carry into the whole part.
 */
#include "util/NumberCore.h"

#include "platform/core/Value.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <vector>

namespace util {

namespace {

constexpr char DIGITS[] = "0123456789abcdefghijklmnopqrstuvwxyz";

// The inverse of DIGITS, valid only for characters taken from that table.
int digitValue(char c) { return c <= '9' ? c - '0' : c - 'a' + 10; }

// The upper limit is the length of DIGITS. A radix of 1 would keep the division loops from ending,
// and 0 would divide by zero.
void checkRadix(const char* operation, int32_t radix) {
    if (radix < 2 || radix > 36) {
        throw std::invalid_argument(std::string("NumberCore.") + operation + ": radix " + std::to_string(radix) +
                                    " is outside 2 to 36");
    }
}

// The exact digits of a finite, non-negative whole number.
std::string integerDigits(double integer, uint32_t radix) {
    std::string out;
    if (integer < 18446744073709551616.0) {  // 2^64
        auto v = static_cast<uint64_t>(integer);
        // The body runs at least once, so zero gives "0" and not an empty text.
        do {
            out.push_back(DIGITS[v % radix]);
            v /= radix;
        } while (v != 0);
    } else {
        // integer = mantissa × 2^shift exactly; spread it over 32-bit limbs, lowest first, and
        // divide by the radix until nothing is left.
        int exponent = 0;
        double fraction = std::frexp(integer, &exponent);
        // frexp gives a fraction from 0.5 up to 1, so 53 more bits make it a whole number without
        // loss. The value is at least 2^64 here, so exponent is at least 65 and shift at least 12.
        auto mantissa = static_cast<uint64_t>(std::ldexp(fraction, 53));
        int shift = exponent - 53;
        int wordShift = shift / 32;
        int bitShift = shift % 32;
        std::vector<uint32_t> limbs(static_cast<size_t>(wordShift) + 3, 0);
        uint64_t low = mantissa << bitShift;
        limbs[wordShift] = static_cast<uint32_t>(low);
        limbs[wordShift + 1] = static_cast<uint32_t>(low >> 32);
        // Recovers the bits pushed out of low. For 2^64 the mantissa is 2^52 and bitShift 12: low
        // becomes 0 and this limb 1. A shift by 64 would be undefined, hence the case for bitShift
        // 0.
        limbs[wordShift + 2] = bitShift == 0 ? 0 : static_cast<uint32_t>(mantissa >> (64 - bitShift));
        while (!limbs.empty()) {
            uint64_t remainder = 0;
            for (size_t i = limbs.size(); i-- > 0;) {
                // The remainder stays below the radix, so the quotient fits into 32 bits.
                uint64_t current = (remainder << 32) | limbs[i];
                limbs[i] = static_cast<uint32_t>(current / radix);
                remainder = current % radix;
            }
            out.push_back(DIGITS[remainder]);
            while (!limbs.empty() && limbs.back() == 0) limbs.pop_back();
        }
    }
    std::reverse(out.begin(), out.end());
    return out;
}

}  // namespace

std::string NumberCore::toRadixString(double number, int32_t radix) {
    checkRadix("toRadixString", radix);
    if (radix == 10) return platform::numberToString(number);
    if (std::isnan(number)) return "NaN";
    if (std::isinf(number)) return number < 0 ? "-Infinity" : "Infinity";

    bool negative = number < 0;
    double value = std::fabs(number);
    double integer = std::floor(value);
    double fraction = value - integer;
    auto base = static_cast<uint32_t>(radix);

    // Fraction digits go on until they pin the number down among its neighbours: delta is half
    // the gap to the next double, scaled along with the fraction.
    std::string fractionDigits;
    // Half of the smallest gap rounds to 0. With a delta of 0, the number 0 would satisfy fraction
    // >= delta forever, so the smallest positive double is the floor.
    double delta = std::max(0.5 * (std::nextafter(value, std::numeric_limits<double>::infinity()) - value),
                            std::numeric_limits<double>::denorm_min());
    if (fraction >= delta) {
        do {
            fraction *= base;
            delta *= base;
            int d = static_cast<int>(fraction);
            fractionDigits.push_back(DIGITS[d]);
            fraction -= d;
            // Stops early when the next digit up is the nearer one, with ties going to an even
            // digit, and still within delta of the number. In radix 3 a carry turns the digits
            // "12" into "2".
            if ((fraction > 0.5 || (fraction == 0.5 && (d & 1))) && fraction + delta > 1) {
                // Round the last digit up, carrying through digits that overflow the radix.
                while (true) {
                    if (fractionDigits.empty()) {
                        integer += 1;
                        break;
                    }
                    int last = digitValue(fractionDigits.back());
                    if (last + 1 < radix) {
                        fractionDigits.back() = DIGITS[last + 1];
                        break;
                    }
                    fractionDigits.pop_back();
                }
                break;
            }
        } while (fraction >= delta);
    }

    std::string text = negative ? "-" : "";
    text += integerDigits(integer, base);
    if (!fractionDigits.empty()) text += "." + fractionDigits;
    return text;
}

std::string NumberCore::format(double number, int32_t radix) {
    checkRadix("format", radix);
    std::string text = toRadixString(number, radix);
    std::string sign;
    // The sign is taken off before grouping; otherwise "-123456" would get a comma right after it.
    if (!text.empty() && text[0] == '-') {
        sign = "-";
        text.erase(0, 1);
    }
    std::string grouped;
    grouped.reserve(text.size() + text.size() / 3);
    for (size_t i = 0; i < text.size(); ++i) {
        if (i > 0 && (text.size() - i) % 3 == 0) grouped.push_back(',');
        grouped.push_back(text[i]);
    }
    return sign + grouped;
}

std::string NumberCore::digit(double number, int32_t figure, int32_t radix) {
    checkRadix("digit", radix);
    if (figure < 0) {
        throw std::invalid_argument("NumberCore.digit: figure " + std::to_string(figure) + " is negative");
    }
    std::string text = toRadixString(number, radix);
    auto width = static_cast<size_t>(figure);
    if (text.size() < width) text.insert(0, width - text.size(), '0');
    // Without this return, a figure of 0 would cut the whole text away.
    if (width == 0) return text;
    return text.substr(text.size() - width);
}

}  // namespace util
