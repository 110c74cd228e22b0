/*
 * Holds the state of a running game: the story's user values, the scene record and the backlog.
 * write() copies all three into a save, along with the position, the motion and the owning game;
 * read() takes the values and the backlog back in, but hands the scene record to its caller.
 * savedPosition() and holdsOwnGame() only examine a save and leave the model unchanged. Damaged
 * entries are reported and replaced by usable defaults, so a restore can go on.
 */
#include "engine/model/GameModel.h"

#include "engine/model/StoryValues.h"
#include "engine/utils/SavedGameOwner.h"
#include "engine/utils/SavedMotion.h"
#include "platform/core/CycleCollector.h"
#include "platform/system/DiagnosticTrace.h"
#include "platform/system/Diagnostics.h"
#include "util/ObjectCore.h"

#include <cmath>
#include <limits>
#include <optional>
#include <utility>

namespace engine {

using platform::Map;
using platform::MapPtr;
using platform::Value;

GameModel::GameModel() : _userValues(Map::make()) {}

GameModel::~GameModel() { StoryValues::drop(_userValues); }

// Keys are compared as text, so the number 5 and the string "5" name the same value. An unknown
// key gives null, not undefined.
Value GameModel::value(const Value& key) const {
    const std::string name = key.toString();
    return _userValues->has(name) ? _userValues->get(name) : Value::null();
}

void GameModel::setValue(const Value& key, const Value& value) {
    // A value replaced gives up the cycles a story may have made in it.
    const Value replaced = _userValues->get(key.toString());
    _userValues->set(key.toString(), value);
    // Comes after the new value is set, when the map no longer refers to the old one.
    platform::CycleCollector::release(replaced);
}

void GameModel::recordLine(const std::string& name, const std::string& text) {
    // Lines passed again during a replay are not added a second time. recordChoice() has no such
    // check.
    if (!_replaying) _backlog.addLine(name, text);
}

void GameModel::recordChoice(const std::string& text) { _backlog.addChoice(text); }

void GameModel::write(Map& saved, const Position& at, const ScriptManager::MotionList* motions,
                      const std::string& gameId) const {
    saved.set("count", Value(at.count));
    saved.set("xmlName", Value(at.xmlName));
    // The scene and the user values are cloned, so playing on after the save does not change what
    // was saved.
    saved.set("statusData", util::ObjectCore::clone(Value(_scene.record())));
    saved.set("userValues", util::ObjectCore::clone(Value(_userValues)));
    saved.set("backlog", Value(_backlog.toValue()));
    SavedMotion::write(saved, motions, at.count);
    SavedGameOwner::write(saved, gameId);
}

GameModel::Restored GameModel::read(const Map& saved, std::source_location where) {
    // Cloned here too, so that the restored game can change its values without touching the save,
    // which may be loaded again.
    const Value status = util::ObjectCore::clone(saved.get("statusData"));
    const Value values = util::ObjectCore::clone(saved.get("userValues"));
    if (!status.isMap())
        platform::DiagnosticTrace::warning(platform::TraceArgument("the saved scene is not a record:", where),
                                           Value::typeName(status.type()));
    if (!values.isMap())
        platform::DiagnosticTrace::warning(platform::TraceArgument("the saved user values are not a record:", where),
                                           Value::typeName(values.type()));
    StoryValues::drop(_userValues);
    // Falls back to an empty map, since value() and setValue() use _userValues without a null
    // check.
    _userValues = values.isMap() ? values.asMap() : Map::make();
    _backlog = Backlog::fromValue(saved.get("backlog"));
    // _scene is not changed here; the caller gets the record, empty when the saved one was
    // damaged.
    return Restored{status.isMap() ? status.asMap() : Map::make()};
}

GameModel::Position GameModel::savedPosition(const Map& saved, const std::function<bool(const std::string&)>& isStory,
                                             const std::string& fallback, std::source_location where) {
    Value count = saved.get("count");
    // A missing count means the start and is no damage, so it gives 0 without a warning. A string,
    // -1 or infinity also gives 0, but is reported.
    if (count.isNullish()) {
        count = Value(0);
    } else if (!count.isNumber() || !std::isfinite(count.asNumber()) || count.asNumber() < 0) {
        platform::DiagnosticTrace::warning(platform::TraceArgument("the saved position is not a motion number:", where),
                                           count.toString());
        count = Value(0);
    }
    const Value xmlName = saved.get("xmlName");
    Position position;
    // The registration is checked only for a string, so a missing name takes the fallback as well.
    if (xmlName.isString() && isStory(xmlName.asString())) {
        position.xmlName = xmlName.asString();
    } else {
        // The program saves only the shipped document; the saved position is kept for it.
        platform::DiagnosticTrace::warning(platform::TraceArgument("the saved story is not registered:", where),
                                           xmlName.toString(), "going on in", fallback);
        position.xmlName = fallback;
    }
    const double number = count.asNumber();
    // The number is finite and not negative by now, but may exceed the integer range, where the
    // cast would be undefined. So 4.9 becomes 4 and 3000000000 becomes 2147483647.
    position.count = number >= std::numeric_limits<int32_t>::max() ? std::numeric_limits<int32_t>::max()
                                                                   : static_cast<int32_t>(number);
    return position;
}

bool GameModel::holdsOwnGame(const platform::Map& saved, const std::string& gameId,
                             const ScriptManager::MotionList* motions) {
    if (!holdsGame(saved)) return false;
    // Without a motion list there is nothing to compare the save with, so any saved game is
    // accepted as this one's.
    if (!motions) return true;
    const std::optional<std::string> other = SavedGameOwner::otherGame(saved, gameId, *motions);
    // A player who expected the game to continue learns why it did not.
    if (other)
        platform::Diagnostics::warning("the saved game belongs to " + *other +
                                       "; it is not restored, and stays as it is");
    return !other;
}

}  // namespace engine
