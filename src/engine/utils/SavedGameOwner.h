// Which game a saved game belongs to. A save records the id of the game that wrote it (the
// entry "gameId", absent for a story without an id), and a restore takes only a save of its own
// game: one with the story's id, or, from a save without an id (a story without one, or a program
// that did not record it), one whose motion or a motion around it is still in the story. Another
// game's save is left as it is, never changed here.
#pragma once

#include "engine/ScriptManager.h"
#include "platform/core/Value.h"

#include <optional>
#include <string>

namespace engine {

class SavedGameOwner {
public:
    static constexpr const char* GAME_ID = "gameId";

    SavedGameOwner() = delete;

    // Records `storyId` as the owner of the save in `record`; a story without an id removes the
    // entry, so that an earlier save's id never stays on.
    static void write(platform::Map& record, const std::string& storyId);
    // Why the save in `record` is another game's, in words for a report ("the game
    // \"com.example.other\""); none when it is the story's own. `motions` are the story's, to
    // recognise a save without an id.
    static std::optional<std::string> otherGame(const platform::Map& record, const std::string& storyId,
                                                const ScriptManager::MotionList& motions);
};

}  // namespace engine
