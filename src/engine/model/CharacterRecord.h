// The characters a story shows by name, as the scene record keeps them: the entry "characters" is
// a list of records {name, picture, place}, front to back, where the place is what the story gave
// ("left", "center", "right" or a fraction of the width). A save copies it with the rest of the
// scene; a restore, a reload or a step back shows the characters again from it. A record without
// the entry (a game saved before characters by name) shows none.
#pragma once

#include "platform/core/Value.h"

#include <optional>
#include <source_location>
#include <string>
#include <vector>

namespace engine {

class CharacterRecord {
public:
    static constexpr const char* KEY = "characters";

    struct Entry {
        std::string name;
        platform::Value picture;
        platform::Value place;
    };

    CharacterRecord() = delete;

    // Notes `name` as shown with `picture` at `place`, in front of the others; a name shown
    // already keeps its place when `place` is undefined, and its picture when `picture` is "".
    static void show(platform::Map& record, const std::string& name, const platform::Value& picture,
                     const platform::Value& place);
    static void hide(platform::Map& record, const std::string& name);
    static void clear(platform::Map& record);
    // The entry of `name`; none when it is not shown.
    static std::optional<Entry> find(const platform::Map& record, const std::string& name);
    // The characters of `record`, front to back. Entries that are not records with a non-empty
    // name are damage: reported as diagnostic lines of `where` and left out.
    static std::vector<Entry> read(const platform::Map& record,
                                   std::source_location where = std::source_location::current());
};

}  // namespace engine
