// Value.h includes this header at its end. A guard after the include of Value.h (in place of
// #pragma once) lets a file that includes this header first still define Map before Value.h goes
// on to Array, which holds a Map.
#include "platform/core/Value.h"

#ifndef HUABEN_PLATFORM_CORE_MAP_H
#define HUABEN_PLATFORM_CORE_MAP_H

#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace platform {

// Insertion-ordered map from text keys to values.
class Map {
    // Lets the index be searched with a string_view without building a std::string.
    struct KeyHash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };

public:
    static MapPtr make() { return std::make_shared<Map>(); }
    static MapPtr make(std::initializer_list<std::pair<std::string, Value>> entries);

    size_t size() const { return _entries.size(); }
    bool empty() const { return _entries.empty(); }
    bool has(std::string_view key) const;
    Value get(std::string_view key) const;        // undefined when missing
    void set(std::string_view key, Value value);  // a new key goes last; an existing key keeps its place
    bool remove(std::string_view key);
    void clear();
    const std::vector<std::pair<std::string, Value>>& entries() const { return _entries; }
    std::vector<std::string> keys() const;

private:
    std::vector<std::pair<std::string, Value>> _entries;
    std::unordered_map<std::string, size_t, KeyHash, std::equal_to<>> _index;
};

}  // namespace platform

#endif  // HUABEN_PLATFORM_CORE_MAP_H
