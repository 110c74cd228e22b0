#include "app/utils/InstanceMap.h"

#include <unordered_map>
#include <utility>

namespace app {

namespace {

std::unordered_map<std::type_index, std::shared_ptr<void>>& instances() {
    static std::unordered_map<std::type_index, std::shared_ptr<void>> map;
    return map;
}

}  // namespace

std::shared_ptr<void> InstanceMap::find(std::type_index type) {
    auto found = instances().find(type);
    return found == instances().end() ? nullptr : found->second;
}

void InstanceMap::store(std::type_index type, std::shared_ptr<void> instance) {
    instances()[type] = std::move(instance);
}

void InstanceMap::clear() {
    // Moved out first: an instance whose destructor asks the map for something finds it empty
    // instead of a map in the middle of being cleared.
    auto old = std::move(instances());
    instances().clear();
}

}  // namespace app
