/*
 * Keeps entries in insertion order in a vector, with an index from key to position for lookup.
 * Each change must update both, or lookups would reach the wrong entry.
 */
#include "platform/core/Map.h"

#include <cstddef>

namespace platform {

MapPtr Map::make(std::initializer_list<std::pair<std::string, Value>> entries) {
    auto map = make();
    for (const auto& [key, value] : entries) map->set(key, value);
    return map;
}

bool Map::has(std::string_view key) const { return _index.find(key) != _index.end(); }

Value Map::get(std::string_view key) const {
    const auto it = _index.find(key);
    return it == _index.end() ? Value() : _entries[it->second].second;
}

void Map::set(std::string_view key, Value value) {
    const auto it = _index.find(key);
    if (it != _index.end()) {
        // An existing key keeps its place in the order.
        _entries[it->second].second = std::move(value);
        return;
    }
    // The size before the append is the position the new entry takes.
    _index.emplace(std::string(key), _entries.size());
    _entries.emplace_back(std::string(key), std::move(value));
}

bool Map::remove(std::string_view key) {
    const auto it = _index.find(key);
    if (it == _index.end()) return false;
    const size_t position = it->second;
    _index.erase(it);
    _entries.erase(_entries.begin() + static_cast<std::ptrdiff_t>(position));
    // Later entries have moved down by one: removing position 1 of 3 turns index 2 into 1. This
    // makes removal linear in the map's size.
    for (auto& [name, index] : _index) {
        if (index > position) --index;
    }
    return true;
}

void Map::clear() {
    _entries.clear();
    _index.clear();
}

std::vector<std::string> Map::keys() const {
    std::vector<std::string> out;
    out.reserve(_entries.size());
    for (const auto& entry : _entries) out.push_back(entry.first);
    return out;
}

}  // namespace platform
