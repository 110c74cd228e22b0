// Finds a motion again in another version of its story. A mark taken in one version (the
// motion's fingerprint and the text hashes of the motions around it) and the position it was
// taken at lead to the same motion in the other version:
//   1. the motion at the old position, when its fingerprint is still the mark's;
//   2. otherwise a motion with the same text: of several, the one whose surroundings match the
//      mark best (its neighbours, then its key and distance), then the one nearest the old
//      position, then the earlier one;
//   3. otherwise the motion at the mark's distance below the mark's key, when the key is still
//      there and no other key stands between them;
//   4. otherwise the old position, unchanged.
// A saved game uses it to continue at its line after the author changed the story, and a live
// reload to stay where it was.
#pragma once

#include "engine/ScriptManager.h"
#include "engine/utils/MotionFingerprint.h"

#include <cstdint>
#include <string>
#include <vector>

namespace engine {

class MotionLocator {
public:
    // Motions looked at on each side of the marked one.
    static constexpr int32_t NEIGHBOURS = 2;

    struct Mark {
        // A distance of -1 says the key and distance are not known: the old position's text
        // alone decides whether it is still the marked motion, and no key is followed.
        MotionFingerprint fingerprint;
        // Text hashes of the motions at offsets -NEIGHBOURS..-1 and 1..NEIGHBOURS, in that
        // order; "" for an offset outside the story. Empty when not known.
        std::vector<std::string> neighbours;
    };

    enum class Found {
        Unchanged,  // the motion at the old position is still the marked one
        ByText,     // a motion with the marked text
        ByKey,      // the motion at the marked distance below the marked key
        NotFound,   // nothing fits: the old position
    };

    struct Result {
        int32_t position = 0;
        Found found = Found::Unchanged;
    };

    // The mark of motion `position`; its fingerprint's hash is empty outside the list.
    static Mark markOf(const ScriptManager::MotionList& motions, int32_t position);
    // Where the motion marked at `oldPosition` stands in `motions`. A mark with an empty hash
    // finds nothing (NotFound, the old position). Linear in the number of motions.
    static Result locate(const ScriptManager::MotionList& motions, const Mark& mark, int32_t oldPosition);
    // How a result was found, in words for a report: "by its text", "below its key", ...
    static const char* describe(Found found);
};

}  // namespace engine
