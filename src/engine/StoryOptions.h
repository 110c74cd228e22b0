// What a story turns on for itself with attributes of its root <data> element, beyond what every
// story has: several save slots (slots="N", 2 to 99), an autosave (autosave="true"), stepping
// back over the lines shown (rollback="true"), a settings screen (settings="true") and a quick
// menu (quickmenu="true"). Without them a story plays as every story does: one saved game, no
// autosave, no rollback, fixed text speed and volumes, and no quick menu.
//
// A value that is not one of these is read as the attribute's absence and named in problems(),
// which the story check reports.
#pragma once

#include <string>
#include <vector>

namespace platform {
class XmlDocument;
}

namespace engine {

struct StoryOptions {
    static constexpr int MIN_SLOTS = 2;
    static constexpr int MAX_SLOTS = 99;
    // The root attributes read here, in the order the guide lists them.
    static const std::vector<std::string>& ATTRIBUTES();
    // Every attribute a root element may have: the game's identity and the options.
    static const std::vector<std::string>& ROOT_ATTRIBUTES();

    int slots = 1;  // 1: the one saved game of every story
    bool autosave = false;
    bool rollback = false;
    bool settings = false;
    bool quickMenu = false;
    // One sentence per attribute whose value was not usable.
    std::vector<std::string> problems;
    // The root's attributes that no story has, in their order.
    std::vector<std::string> unknownAttributes;

    bool hasSlots() const { return slots > 1; }

    // The options of `document`'s root <data> element; none when it has no such root or does not
    // parse.
    static StoryOptions of(const platform::XmlDocument& document);
};

}  // namespace engine
