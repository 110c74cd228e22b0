// Records of values that a story made: the scene record and the user values.
#pragma once

#include "platform/core/Value.h"

namespace engine {

class StoryValues {
public:
    StoryValues() = delete;

    // Lets go of `values`, with the cycles a story may have made in them (a list holding itself),
    // which reference counting alone would keep.
    static void drop(platform::MapPtr& values);
};

}  // namespace engine
