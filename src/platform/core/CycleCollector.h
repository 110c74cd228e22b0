// Frees the cycles of a value graph that its owner drops.
#pragma once

#include "platform/core/Value.h"

#include <cstddef>
#include <span>

namespace platform {

// Maps, arrays and objects are shared references, so a graph whose parts refer to each other
// (an array holding itself, a map under its own key) keeps itself alive after its last outside
// owner has gone. The owner of such a graph calls release() with the values it is about to drop.
class CycleCollector {
public:
    CycleCollector() = delete;

    // `roots` are the caller's own references, which it is about to drop. Every map, array and
    // object reachable from them whose references all come from within that graph or from the
    // roots is emptied (its entries, elements, named members or run-time members), which frees
    // its cycles once the roots are dropped. A part that anything else still holds (a reference
    // from outside the graph, or one the graph cannot see, such as a C++ member of an object)
    // stays as it is, with everything it reaches. Returns how many were emptied.
    static size_t release(std::span<const Value> roots);
    static size_t release(const Value& root) { return release(std::span<const Value>(&root, 1)); }
};

}  // namespace platform
