// One game as the play screen plays it, apart from the screen: the scene record (SceneRecord),
// the user values, the backlog, the player's last choice, whether a click moves the story on,
// auto and skip, and the lines-read record. The story's position is the runner's; a save
// writes it with the rest, a restore reads it back for the runner.
//
// A saved game is the store's record "default":
//   count, xmlName   the position: the motion's number and its document's asset key
//   statusData       a copy of the scene record, with the music's position
//   userValues       a copy of the user values
//   backlog          the backlog (Backlog::toValue)
//   motion...        what identifies the motion apart from its number (SavedMotion)
//   gameId           the id of the game that saved it (SavedGameOwner)
// write() and read() are the only places that know it. Neither touches a widget, the runner or
// the store, so a model can be tested on its own.
#pragma once

#include "engine/ScriptManager.h"
#include "engine/model/SceneRecord.h"
#include "engine/utils/Backlog.h"
#include "engine/utils/ReadRecord.h"
#include "platform/core/Value.h"

#include <cstdint>
#include <functional>
#include <source_location>
#include <string>

namespace engine {

class GameModel {
public:
    struct Position {
        int32_t count = 0;
        std::string xmlName;
    };

    GameModel();
    ~GameModel();
    GameModel(const GameModel&) = delete;
    GameModel& operator=(const GameModel&) = delete;

    SceneRecord& scene() { return _scene; }
    const SceneRecord& scene() const { return _scene; }

    const platform::MapPtr& userValues() const { return _userValues; }
    // The user value under `key`; null when there is none.
    platform::Value value(const platform::Value& key) const;
    void setValue(const platform::Value& key, const platform::Value& value);

    // The player's last choice; null before the first.
    const platform::Value& lastSelect() const { return _lastSelect; }
    void setLastSelect(const platform::Value& text) { _lastSelect = text; }

    // Whether the next input moves the story on, as the last line or choice panel set it.
    bool clickNext() const { return _clickNext; }
    void setClickNext(bool on) { _clickNext = on; }

    const Backlog& backlog() const { return _backlog; }
    // A line shown: into the backlog, unless the scene is being built again from a record whose
    // backlog holds it already (Replaying).
    void recordLine(const std::string& name, const std::string& text);
    void recordChoice(const std::string& text);
    // While one lives, shown lines are the replay of a restored or reloaded scene.
    class Replaying {
    public:
        explicit Replaying(GameModel& model) : _model(model) { _model._replaying = true; }
        ~Replaying() { _model._replaying = false; }
        Replaying(const Replaying&) = delete;
        Replaying& operator=(const Replaying&) = delete;

    private:
        GameModel& _model;
    };

    // The lines read in any game (the store's record "read").
    bool hasRead(const Position& at) { return _read.has(at.xmlName, at.count); }
    void markRead(const Position& at) { _read.mark(at.xmlName, at.count); }

    bool autoOn() const { return _auto; }
    void setAuto(bool on) { _auto = on; }
    // Skip is on while Ctrl is held or after Tab turned it on.
    bool skipping() const { return _skipHeld || _skipToggled; }
    bool skipHeld() const { return _skipHeld; }
    void setSkipHeld(bool held) { _skipHeld = held; }
    void toggleSkip() { _skipToggled = !_skipToggled; }
    void stopSkip() { _skipHeld = _skipToggled = false; }

    // Writes the game at `at` into `saved`: the position, copies of the scene record and the user
    // values, the backlog, what identifies motion `at.count` of `motions` (none: the number
    // alone) and the id of the game (empty: none). Throws what a copy throws (a value that cannot
    // be copied), leaving `saved` part written: write onto a copy of the record.
    void write(platform::Map& saved, const Position& at, const ScriptManager::MotionList* motions,
               const std::string& gameId) const;

    // What read() gives back for the screen to build again.
    struct Restored {
        platform::MapPtr scene;
    };
    // Takes the user values and the backlog of `saved`, and gives a copy of its scene record for
    // the screen to build (SceneRecord::read); a scene or values that are not records are
    // reported as the diagnostic lines of `where` and read as empty ones.
    Restored read(const platform::Map& saved, std::source_location where);
    // The position of `saved`: a count that is absent is 0, one that is not a motion number is
    // reported and read as 0; an xmlName for which `isStory` is false is reported and read as
    // `fallback`.
    static Position savedPosition(const platform::Map& saved, const std::function<bool(const std::string&)>& isStory,
                                  const std::string& fallback, std::source_location where);
    // Whether `saved` holds a game at all.
    static bool holdsGame(const platform::Map& saved) { return !saved.get("count").isNullish(); }
    // Whether `saved` holds a game of the story whose id is `gameId` ("" without one) and whose
    // motions are `motions` (SavedGameOwner; none when the story cannot be read, which then tells
    // nothing apart). Another game's save is reported, in every build, and left as it is.
    static bool holdsOwnGame(const platform::Map& saved, const std::string& gameId,
                             const ScriptManager::MotionList* motions);

private:
    SceneRecord _scene;
    platform::MapPtr _userValues;
    platform::Value _lastSelect = platform::Value::null();
    bool _clickNext = true;
    Backlog _backlog;
    bool _replaying = false;
    ReadRecord _read;
    bool _auto = false;
    bool _skipHeld = false;
    bool _skipToggled = false;
};

}  // namespace engine
