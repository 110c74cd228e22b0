/*
 * Identifies a motion by a hash of its text, the nearest key at or before it, and how many motions
 * lie between the two.
 */
#include "engine/utils/MotionFingerprint.h"

#include <cstdio>

namespace engine {

namespace {

bool isSpace(unsigned char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

}  // namespace

std::string MotionFingerprint::hashText(std::string_view text) {
    uint64_t hash = 14695981039346656037ull;
    const auto feed = [&hash](unsigned char c) {
        hash ^= c;
        hash *= 1099511628211ull;
    };
    bool pendingSpace = false;
    bool started = false;
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        if (isSpace(c)) {
            // Whitespace is only remembered here and fed as one space before the next visible
            // character, so leading and trailing runs vanish: " a \n b " hashes like "a b".
            pendingSpace = started;
            continue;
        }
        if (pendingSpace) feed(' ');
        pendingSpace = false;
        started = true;
        feed(c);
    }
    // Sixteen hexadecimal digits and the terminating null.
    char digits[17];
    std::snprintf(digits, sizeof digits, "%016llx", static_cast<unsigned long long>(hash));
    return digits;
}

MotionFingerprint MotionFingerprint::of(const ScriptManager::MotionList& motions, int32_t position) {
    MotionFingerprint fingerprint;
    if (position < 0 || static_cast<size_t>(position) >= motions.size()) return fingerprint;
    fingerprint.hash = hashText(motions[static_cast<size_t>(position)].text);
    // Stands when no key is found, making the distance count from the first motion. With a key at
    // 3 and position 5, the loop replaces it with 2.
    fingerprint.distance = position;
    for (int32_t at = position; at >= 0; --at) {
        const std::string& key = motions[static_cast<size_t>(at)].key;
        if (key.empty()) continue;
        fingerprint.key = key;
        fingerprint.distance = position - at;
        break;
    }
    return fingerprint;
}

}  // namespace engine
