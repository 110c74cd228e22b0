// What identifies a motion of a story apart from its position: a hash of its text, the nearest
// key at or above it and its distance below that key. A saved game keeps it to find its motion
// again in an edited story, and the record of lines already read keys on it, so that both survive
// motions inserted or removed elsewhere in the story.
#pragma once

#include "engine/ScriptManager.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace engine {

struct MotionFingerprint {
    // 16 lower-case hex digits of a 64-bit FNV-1a hash of the motion's text with its white
    // space normalised (runs collapsed to one space, both ends trimmed), so re-indenting a motion
    // keeps its fingerprint while any change of a word gives another.
    std::string hash;
    // The key of the nearest motion at or above this one that has a key; "" when there is none.
    std::string key;
    // The position minus the keyed motion's position (the position itself without a key).
    int32_t distance = 0;

    // The fingerprint of motion `position` of `motions`; an empty hash when the position is
    // outside the list.
    static MotionFingerprint of(const ScriptManager::MotionList& motions, int32_t position);
    // The hash alone.
    static std::string hashText(std::string_view text);

    bool operator==(const MotionFingerprint&) const = default;
};

}  // namespace engine
