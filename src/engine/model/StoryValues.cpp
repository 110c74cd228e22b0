/*
 * Moves the map into a local value, which the cycle collector is then told to release.
 */
#include "engine/model/StoryValues.h"

#include "platform/core/CycleCollector.h"

#include <utility>

namespace engine {

void StoryValues::drop(platform::MapPtr& values) {
    const platform::Value dropped(std::move(values));
    platform::CycleCollector::release(dropped);
}

}  // namespace engine
