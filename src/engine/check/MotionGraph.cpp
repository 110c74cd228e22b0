/*
 * Builds a graph of motions by index from the calls a reading found, then answers questions by
 * walking it. The constructor does all the interpreting: it fills the edges, the starting points
 * and the completeness flag, which the walks then leave unchanged. One walk marks everything
 * reachable, the other goes breadth first to find a shortest path.
 */
#include "engine/check/MotionGraph.h"

#include <algorithm>
#include <deque>
#include <limits>
#include <string>
#include <unordered_map>
#include <unordered_set>

namespace engine {

namespace {

// Marks a jump without a usable target, and in shortestPath a motion not yet visited.
constexpr size_t NONE = std::numeric_limits<size_t>::max();

}  // namespace

MotionGraph::MotionGraph(const StoryReading& reading) {
    const auto& motions = reading.motions();
    _next.resize(motions.size());
    if (motions.empty()) return;
    _roots.push_back(0);
    std::unordered_map<std::string, size_t> keys;
    std::unordered_set<std::string> declared;
    // A separate first pass, since a jump or a call may name a key or function that a later motion
    // declares. When two motions share a key, the later one wins.
    for (size_t i = 0; i < motions.size(); ++i) {
        if (!motions[i].motion.key.empty()) keys[motions[i].motion.key] = i;
        declared.insert(motions[i].declaredFunctions.begin(), motions[i].declaredFunctions.end());
    }
    for (size_t i = 0; i < motions.size(); ++i) {
        bool stops = false;
        for (const StoryReading::Call& call : motions[i].calls) {
            // A story's own function of the same name is not the runner's.
            if (declared.count(call.name)) continue;
            if (call.unconditional && call.name == "gameOver") stops = true;
            if (call.name == "next" && i + 1 < motions.size()) _next[i].push_back(i + 1);
            // With a second argument the jump goes into another document.
            if (call.name != "runScript" || call.arguments.size() != 1) continue;
            const std::optional<platform::Value>& target = call.arguments[0];
            if (!target || !(target->isString() || target->isNumber())) {
                // The target is computed at run time, so no edge can be drawn.
                _complete = false;
                continue;
            }
            size_t index = NONE;
            if (target->isString()) {
                if (const auto found = keys.find(target->asString()); found != keys.end()) index = found->second;
            } else if (target->toNumber() >= 0 && target->toNumber() < static_cast<double>(motions.size())) {
                // The range was tested first, because casting a double outside it is undefined; a
                // fraction is cut off, so 2.7 gives motion 2.
                index = static_cast<size_t>(target->toNumber());
            }
            // A jump that lands nowhere (or on the first motion) leaves the story where it was.
            if (index == NONE || index == 0) continue;
            if (call.unconditional) stops = true;
            (call.insideFunction ? _roots : _next[i]).push_back(index);
        }
        if (!stops && i + 1 < motions.size()) _next[i].push_back(i + 1);
    }
}

std::vector<bool> MotionGraph::reached() const {
    std::vector<bool> seen(_next.size(), false);
    std::vector<size_t> pending = _roots;
    while (!pending.empty()) {
        const size_t i = pending.back();
        pending.pop_back();
        // A motion can be pending several times; skipping the repeats also ends loops in the
        // story.
        if (seen[i]) continue;
        seen[i] = true;
        pending.insert(pending.end(), _next[i].begin(), _next[i].end());
    }
    return seen;
}

std::vector<size_t> MotionGraph::shortestPath(size_t target) const {
    if (target >= _next.size()) return {};
    std::vector<size_t> parent(_next.size(), NONE);
    std::deque<size_t> pending;
    // The roots other than the first motion are reached through a call made somewhere; a path
    // through them starts at the first motion.
    for (size_t root : _roots) {
        if (parent[root] != NONE) continue;
        // Parent 0 makes the walk back end at the first motion, and 0 as its own parent marks it
        // visited.
        parent[root] = 0;
        pending.push_back(root);
    }
    while (!pending.empty() && parent[target] == NONE) {
        const size_t i = pending.front();
        pending.pop_front();
        for (size_t j : _next[i]) {
            if (parent[j] != NONE || j == 0) continue;
            parent[j] = i;
            pending.push_back(j);
        }
    }
    if (parent[target] == NONE) return {};
    std::vector<size_t> path = {target};
    while (path.back() != 0) path.push_back(parent[path.back()]);
    std::reverse(path.begin(), path.end());
    return path;
}

}  // namespace engine
