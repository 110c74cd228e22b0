// The scene a player has on reaching a motion by the shortest path from the first motion: the
// motions on the way are run, in order, on an evaluator of their own whose commands only stage
// (background, characters, picture, music and user values are noted; lines, choices, fades,
// waits, shakes, sounds and voices do nothing), and each choice on the way is taken as the path
// needs. What the
// way cannot tell (a value only a random draw sets, a choice the path does not pass through) is
// what that run gives.
#pragma once

#include "engine/check/StoryReading.h"
#include "platform/core/Map.h"
#include "platform/core/Value.h"

#include <cstddef>
#include <string>
#include <vector>

namespace engine {

class ArrivalScene {
public:
    struct Result {
        // The motions run on the way, the first motion first; empty when the target is the first
        // motion or no path reaches it.
        std::vector<size_t> path;
        bool reachable = true;
        // The scene record (SceneRecord) as the staging left it, and the user values.
        platform::MapPtr scene;
        platform::MapPtr values;
        platform::Value lastSelect;  // the last choice taken on the way; null without one
        // What went wrong on the way, each "Main.xml:LINE: message".
        std::vector<std::string> problems;
    };

    ArrivalScene() = delete;

    static Result reach(const StoryReading& reading, size_t target);
};

}  // namespace engine
