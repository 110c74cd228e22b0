#include "engine/StoryCommandGuide.h"

#include "engine/StoryCommands.h"

#include <vector>

namespace engine {

namespace {

// The commands' entries come from their table; the runner's jump is not a command of the play
// screen and has its sentence here.
const std::vector<StoryCommandGuide::Entry>& entries() {
    static const std::vector<StoryCommandGuide::Entry> all = [] {
        std::vector<StoryCommandGuide::Entry> made;
        for (const StoryCommands::Signature& command : StoryCommands::all())
            made.push_back({command.name, command.guide.arguments, command.guide.effect});
        made.push_back({"runScript", "key or number (a motion), document (this story)",
                        "Jumps to the motion with the key, or to motion number n, and runs it."});
        return made;
    }();
    return all;
}

}  // namespace

const StoryCommandGuide::Entry* StoryCommandGuide::find(std::string_view name) {
    for (const Entry& entry : entries()) {
        if (entry.name == name) return &entry;
    }
    return nullptr;
}

}  // namespace engine
