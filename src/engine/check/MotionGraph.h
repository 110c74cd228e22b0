// Where each motion of a story can go next, from a static reading: to the motion after it unless
// a statement of its own that always runs ends the game or jumps, and to the targets of its
// literal jumps (runScript with a key or number, next()). A motion that does not compile runs
// nothing and moves on. Jumps made inside functions reach their targets from wherever the
// function is called, so those targets count as reached from the start.
#pragma once

#include "engine/check/StoryReading.h"

#include <cstddef>
#include <vector>

namespace engine {

class MotionGraph {
public:
    explicit MotionGraph(const StoryReading& reading);

    // False when some jump has a target only a run knows: a run may then go where this graph
    // does not say.
    bool complete() const { return _complete; }
    size_t size() const { return _next.size(); }
    const std::vector<size_t>& next(size_t motion) const { return _next[motion]; }
    // Which motions some path from the first motion reaches.
    std::vector<bool> reached() const;
    // The motions from the first one to `target` along a shortest path, both included; empty
    // when no path reaches it.
    std::vector<size_t> shortestPath(size_t target) const;

private:
    std::vector<std::vector<size_t>> _next;
    std::vector<size_t> _roots;
    bool _complete = true;
};

}  // namespace engine
