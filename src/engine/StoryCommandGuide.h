// What each command a story calls does, in the guide's words: the sentence of the guide's table
// of commands (docs/authoring.md) and the arguments as the guide names them, so that an editor's
// hover says the same. The commands' texts are those of their table (StoryCommands::Guide); a test
// holds the guide's table to them.
#pragma once

#include <string_view>

namespace engine {

class StoryCommandGuide {
public:
    struct Entry {
        std::string_view name;
        std::string_view arguments;  // as the guide's table lists them, with defaults
        std::string_view effect;
    };

    StoryCommandGuide() = delete;

    // The entry of a command or of runScript; null for any other name.
    static const Entry* find(std::string_view name);
};

}  // namespace engine
