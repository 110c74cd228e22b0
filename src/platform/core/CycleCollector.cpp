#include "platform/core/CycleCollector.h"

#include "platform/core/Object.h"

#include <unordered_map>
#include <vector>

namespace platform {

namespace {

// A container of the graph: how many references it has in all, and how many of them the graph
// accounts for (its slots and the roots).
struct Node {
    const Value* slot;  // a slot that refers to it, to take a strong reference from later
    long total = 0;
    long counted = 0;
    bool live = false;
};

bool isContainer(const Value& v) { return v.isMap() || v.isArray() || v.isObject(); }

long useCount(const Value& v) {
    if (v.isMap()) return v.asMap().use_count();
    if (v.isArray()) return v.asArray().use_count();
    return v.asObject().use_count();
}

template <class Visit>
void forEachSlot(const Value& v, Visit&& visit) {
    auto mapSlots = [&](const Map& map) {
        for (const auto& entry : map.entries()) visit(entry.second);
    };
    if (v.isMap()) {
        mapSlots(*v.asMap());
    } else if (v.isArray()) {
        for (const Value& element : v.asArray()->elements) visit(element);
        mapSlots(v.asArray()->members);
    } else if (v.isObject()) {
        mapSlots(v.asObject()->dynamicMembers());
    }
}

}  // namespace

size_t CycleCollector::release(std::span<const Value> roots) {
    // Counting: every reference from a slot of the graph or from a root.
    std::unordered_map<const void*, Node> nodes;
    std::vector<const Value*> pending;
    auto reach = [&](const Value& v) {
        if (!isContainer(v)) return;
        auto [it, added] = nodes.try_emplace(v.referenceId(), Node{&v});
        ++it->second.counted;
        if (added) {
            it->second.total = useCount(v);
            pending.push_back(&v);
        }
    };
    for (const Value& root : roots) reach(root);
    while (!pending.empty()) {
        const Value* v = pending.back();
        pending.pop_back();
        forEachSlot(*v, reach);
    }

    // Whatever has a reference from outside lives, and so does all that it reaches.
    for (auto& [id, node] : nodes) {
        if (node.total > node.counted) pending.push_back(node.slot);
    }
    while (!pending.empty()) {
        const Value* v = pending.back();
        pending.pop_back();
        Node& node = nodes.at(v->referenceId());
        if (node.live) continue;
        node.live = true;
        forEachSlot(*v, [&](const Value& slot) {
            if (isContainer(slot) && !nodes.at(slot.referenceId()).live) pending.push_back(&slot);
        });
    }

    // Strong references first, so that emptying one container never destroys another that is
    // still to be emptied.
    std::vector<Value> doomed;
    for (const auto& [id, node] : nodes) {
        if (!node.live) doomed.push_back(*node.slot);
    }
    for (const Value& v : doomed) {
        if (v.isMap()) {
            v.asMap()->clear();
        } else if (v.isArray()) {
            v.asArray()->elements.clear();
            v.asArray()->members.clear();
        } else {
            v.asObject()->dynamicMembers().clear();
        }
    }
    return doomed.size();
}

}  // namespace platform
