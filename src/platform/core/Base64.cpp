/*
 * Turns bytes into Base64 text and back, three bytes to four characters at a time, through a
 * 24-bit number. Decoding looks characters up in a reverse table built at compile time from the
 * same alphabet, and gives nothing at the first violation.
 */
#include "platform/core/Base64.h"

#include <array>

namespace platform {

namespace {

constexpr char ALPHABET[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

constexpr std::array<int8_t, 256> reverseAlphabet() {
    // Indexed by the unsigned character value, with -1 for characters outside the alphabet, "="
    // included.
    std::array<int8_t, 256> table{};
    for (int8_t& v : table) v = -1;
    for (int i = 0; i < 64; ++i) table[static_cast<uint8_t>(ALPHABET[i])] = static_cast<int8_t>(i);
    return table;
}

constexpr std::array<int8_t, 256> REVERSE = reverseAlphabet();

}  // namespace

std::string Base64::encode(const std::vector<uint8_t>& bytes) {
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    for (size_t i = 0; i < bytes.size(); i += 3) {
        const size_t left = bytes.size() - i;
        // Missing bytes count as zero: the single byte 0x4D gives 0x4D0000, so indices 19 and 16,
        // and "TQ==".
        const uint32_t n = (uint32_t{bytes[i]} << 16) | (left > 1 ? uint32_t{bytes[i + 1]} << 8 : 0) |
                           (left > 2 ? uint32_t{bytes[i + 2]} : 0);
        out += ALPHABET[(n >> 18) & 63];
        out += ALPHABET[(n >> 12) & 63];
        out += left > 1 ? ALPHABET[(n >> 6) & 63] : '=';
        out += left > 2 ? ALPHABET[n & 63] : '=';
    }
    return out;
}

std::optional<std::vector<uint8_t>> Base64::decode(std::string_view text) {
    if (text.size() % 4 != 0) return std::nullopt;
    std::vector<uint8_t> out;
    out.reserve(text.size() / 4 * 3);
    for (size_t i = 0; i < text.size(); i += 4) {
        const bool last = i + 4 == text.size();
        // Only the last group may be padded; an earlier "=" fails the table lookup.
        const int padding = last ? (text[i + 3] == '=') + (text[i + 2] == '=') : 0;
        // Rejects "=" followed by another character, as in "TQ=A".
        if (padding == 1 && text[i + 2] == '=') return std::nullopt;
        uint32_t n = 0;
        for (int k = 0; k < 4; ++k) {
            const char c = text[i + static_cast<size_t>(k)];
            int8_t v = 0;
            if (k >= 4 - padding) {
                if (c != '=') return std::nullopt;
            } else {
                v = REVERSE[static_cast<uint8_t>(c)];
                if (v < 0) return std::nullopt;
            }
            n = (n << 6) | static_cast<uint32_t>(v);
        }
        // "TQ==" has padding 2, so only the top byte, 0x4D, is kept.
        out.push_back(static_cast<uint8_t>(n >> 16));
        if (padding < 2) out.push_back(static_cast<uint8_t>(n >> 8));
        if (padding < 1) out.push_back(static_cast<uint8_t>(n));
    }
    return out;
}

}  // namespace platform
