// The run-wide map from a class to its one shared instance, behind getSingleton. An entry may
// hold null: construct() refused to make the instance, and the next request tries again.
#pragma once

#include <memory>
#include <typeindex>

namespace app {

class InstanceMap {
public:
    InstanceMap() = delete;

    // The instance stored for `type`; null when there is none (or null was stored).
    static std::shared_ptr<void> find(std::type_index type);
    static void store(std::type_index type, std::shared_ptr<void> instance);
    // Forgets every instance; for tests and for a host that starts the program again.
    static void clear();
};

}  // namespace app
