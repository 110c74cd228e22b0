// The entries of a saved game that identify its motion apart from its number, so that a game
// saved in one version of a story continues at the same line in the next:
//   motionHash        the text hash of the saved motion (16 hex digits)
//   motionKey         the nearest key at or above it ("" without one)
//   motionDistance    its distance below that key (its number without one)
//   motionNeighbours  the text hashes of the motions around it (MotionLocator::Mark)
// A game saved without them (by an older program) restores by its number alone, silently.
// Damaged entries are reported and left out of the search, and the record is never changed here.
#pragma once

#include "engine/ScriptManager.h"
#include "engine/utils/MotionLocator.h"
#include "platform/core/Value.h"

#include <cstdint>
#include <optional>
#include <string>

namespace engine {

class SavedMotion {
public:
    static constexpr const char* HASH = "motionHash";
    static constexpr const char* KEY = "motionKey";
    static constexpr const char* DISTANCE = "motionDistance";
    static constexpr const char* NEIGHBOURS = "motionNeighbours";

    SavedMotion() = delete;

    // Writes the entries for motion `position` of `motions` into `record`; removes them when
    // there is no such motion, so that an earlier save's entries never describe another motion.
    static void write(platform::Map& record, const ScriptManager::MotionList* motions, int32_t position);
    // The mark the entries of `record` hold; none without them. Damaged entries are reported as
    // diagnostic lines naming `storyName`; a damaged hash gives none, a damaged key or distance
    // a mark whose distance is -1, damaged neighbours a mark without them.
    static std::optional<MotionLocator::Mark> read(const platform::Map& record, const std::string& storyName);
    // The motion of `motions` at which the game saved at `savedPosition` with the entries of
    // `record` continues. Every move away from the saved number is reported with the old and new
    // positions and how the motion was found, and so is a saved motion that is no longer there.
    static int32_t locate(const platform::Map& record, const ScriptManager::MotionList& motions, int32_t savedPosition,
                          const std::string& storyName);
};

}  // namespace engine
