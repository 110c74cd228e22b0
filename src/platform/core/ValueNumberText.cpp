/*
 * Converts between doubles and text by the ECMAScript rules. Writing takes the shortest round-trip
 * digits and lays them out as a whole number, a fraction or an exponent form. Reading trims white
 * space, then picks the hexadecimal, octal, binary or decimal path; the decimal path checks the
 * grammar by hand before from_chars computes the value. Text that fits no form gives NaN rather
 * than an error.
 */
#include "platform/core/Value.h"

#include "platform/core/Utf16.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>

namespace platform {

std::string numberToString(double d) {
    if (std::isnan(d)) return "NaN";
    // Must come before the general path, which takes the sign from d < 0 and expects a non-zero
    // leading digit.
    if (d == 0) return "0";  // also -0
    if (std::isinf(d)) return d < 0 ? "-Infinity" : "Infinity";
    std::string out = d < 0 ? "-" : "";
    // The shortest digits that read back as d, in the form "D[.DDD]e±X".
    char buf[64];
    const auto res = std::to_chars(buf, buf + sizeof buf, std::fabs(d), std::chars_format::scientific);
    const std::string_view sci(buf, static_cast<size_t>(res.ptr - buf));
    const size_t e = sci.find('e');
    std::string digits(1, sci[0]);
    // A single digit, as in "5e+00", has the e at position 1 and no fraction to copy.
    if (e > 1) digits.append(sci.substr(2, e - 2));
    int exponent = 0;
    // from_chars accepts a minus sign but not a plus, so a plus is stepped over.
    std::from_chars(sci.data() + e + (sci[e + 1] == '+' ? 2 : 1), sci.data() + sci.size(), exponent);
    // ECMA-262: the value is 0.digits × 10^n, with k digits.
    const int k = static_cast<int>(digits.size());
    const int n = exponent + 1;
    // Whole numbers: 1500 has digits "15", k = 2 and n = 4, so two zeros are appended. At 1e21 n
    // is 22 and the exponent form takes over.
    if (k <= n && n <= 21) {
        out += digits;
        // The point falls inside the digits: 123.45 has digits "12345" and n = 3.
        out.append(static_cast<size_t>(n - k), '0');
    } else if (0 < n && n <= 21) {
        out.append(digits, 0, static_cast<size_t>(n));
        out += '.';
        out.append(digits, static_cast<size_t>(n));
    } else if (-6 < n && n <= 0) {
        out += "0.";
        out.append(static_cast<size_t>(-n), '0');
        out += digits;
    } else {
        out += digits[0];
        if (k > 1) {
            out += '.';
            out.append(digits, 1);
        }
        out += n - 1 >= 0 ? "e+" : "e-";
        out += std::to_string(std::abs(n - 1));
    }
    return out;
}

bool isEcmaWhiteSpace(char32_t c) {
    switch (c) {
        case 0x09:
        case 0x0A:
        case 0x0B:
        case 0x0C:
        case 0x0D:
        case 0x20:
        case 0xA0:
        case 0x1680:
        case 0x2028:
        case 0x2029:
        case 0x202F:
        case 0x205F:
        case 0x3000:
        case 0xFEFF: return true;
        default: return c >= 0x2000 && c <= 0x200A;
    }
}

namespace {

std::string_view trimEcmaWhiteSpace(std::string_view s) {
    // Starting with begin past end makes text of nothing but white space come out empty. Otherwise
    // begin settles on the first other character and end just after the last, so inner spaces
    // survive.
    size_t begin = s.size(), end = 0;
    size_t pos = 0;
    while (pos < s.size()) {
        const size_t start = pos;
        if (!isEcmaWhiteSpace(Utf16::nextCodePoint(s, pos))) {
            begin = std::min(begin, start);
            end = pos;
        }
    }
    return begin < end ? s.substr(begin, end - begin) : std::string_view();
}

int digitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'z') return c - 'a' + 10;
    if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
    // Larger than any radix used here, so the caller's range check refuses the character.
    return 99;
}

// "0x…", "0o…", "0b…" after the prefix. Octal and binary digits are regrouped as hexadecimal so
// that from_chars rounds long literals correctly.
double radixLiteral(std::string_view digits, int radix) {
    if (digits.empty()) return NAN;
    for (char c : digits) {
        if (digitValue(c) >= radix) return NAN;
    }
    std::string hex;
    if (radix == 16) {
        hex = digits;
    } else {
        const int bitsPerDigit = radix == 8 ? 3 : 1;
        std::string bits;
        for (char c : digits) {
            const int v = digitValue(c);
            for (int b = bitsPerDigit - 1; b >= 0; --b) bits += ((v >> b) & 1) ? '1' : '0';
        }
        // Pads on the left to whole groups of four, which leaves the value alone. Octal 17 gives
        // 001111, padded to 00001111, hence "0f", which is 15.
        bits.insert(0, (4 - bits.size() % 4) % 4, '0');
        for (size_t i = 0; i < bits.size(); i += 4) {
            int nibble = 0;
            for (size_t b = i; b < i + 4; ++b) nibble = nibble * 2 + (bits[b] - '0');
            hex += "0123456789abcdef"[nibble];
        }
    }
    double value = 0;
    const auto res = std::from_chars(hex.data(), hex.data() + hex.size(), value, std::chars_format::hex);
    // The literal is a whole number, so out of range can only mean too large.
    if (res.ec == std::errc::result_out_of_range) return INFINITY;
    return value;
}

// StrUnsignedDecimalLiteral: digits [. digits] [e ±digits], or . digits [e ±digits].
double decimalLiteral(std::string_view s) {
    size_t i = 0;
    const size_t intBegin = i;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i;
    const std::string_view intPart = s.substr(intBegin, i - intBegin);
    std::string_view fracPart;
    if (i < s.size() && s[i] == '.') {
        const size_t fracBegin = ++i;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i;
        fracPart = s.substr(fracBegin, i - fracBegin);
    }
    // "5." and ".5" are both accepted; a lone "." is not.
    if (intPart.empty() && fracPart.empty()) return NAN;
    int64_t exponent = 0;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        bool negative = false;
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
        const size_t expBegin = i;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
            // The cap keeps a long run of exponent digits from overflowing. It cannot distort the
            // result, since from_chars reads the exponent from the text itself and this one only
            // decides between overflow and underflow.
            exponent = std::min<int64_t>(exponent * 10 + (s[i] - '0'), 1000000000);
            ++i;
        }
        if (i == expBegin) return NAN;
        if (negative) exponent = -exponent;
    }
    // Anything left over, as in "12px", makes the whole text NaN. from_chars would stop there
    // quietly, and would also take words such as "inf".
    if (i != s.size()) return NAN;
    double value = 0;
    const auto res = std::from_chars(s.data(), s.data() + s.size(), value, std::chars_format::general);
    if (res.ec == std::errc::result_out_of_range) {
        // from_chars leaves the value alone when it does not fit: decide overflow or underflow
        // from the position of the first significant digit.
        const size_t intLead = intPart.find_first_not_of('0');
        int64_t order;
        if (intLead != std::string_view::npos) {
            // For 1e400 the order is 1 + 400 = 401, so the result is infinite; for 0.001e-400 it
            // is -400 - 2 = -402, so the result is 0.
            order = static_cast<int64_t>(intPart.size() - intLead) + exponent;
        } else {
            const size_t fracLead = fracPart.find_first_not_of('0');
            if (fracLead == std::string_view::npos) return 0;
            order = exponent - static_cast<int64_t>(fracLead);
        }
        return order > 0 ? INFINITY : 0.0;
    }
    return value;
}

}  // namespace

double stringToNumber(std::string_view text) {
    std::string_view s = trimEcmaWhiteSpace(text);
    // Empty or blank text counts as 0, not NaN.
    if (s.empty()) return 0;
    // Tested before the sign is removed, so a signed "-0x10" reaches the decimal path and gives
    // NaN. A bare "0x" ends the same way.
    if (s.size() > 2 && s[0] == '0') {
        const char p = s[1];
        if (p == 'x' || p == 'X') return radixLiteral(s.substr(2), 16);
        if (p == 'o' || p == 'O') return radixLiteral(s.substr(2), 8);
        if (p == 'b' || p == 'B') return radixLiteral(s.substr(2), 2);
    }
    bool negative = false;
    if (s[0] == '+' || s[0] == '-') {
        negative = s[0] == '-';
        s.remove_prefix(1);
    }
    const double magnitude = s == "Infinity" ? INFINITY : decimalLiteral(s);
    return negative ? -magnitude : magnitude;
}

}  // namespace platform
