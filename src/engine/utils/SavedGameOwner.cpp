/*
 * Stamps a save record with its story's id, and judges from a record whether it belongs to a
 * different game. An id in the record decides alone; only a record without one is compared by
 * motion hashes, using the entries that SavedMotion writes. An empty result means no objection was
 * found, and a text says why the save is foreign.
 */
#include "engine/utils/SavedGameOwner.h"

#include "engine/utils/MotionFingerprint.h"
#include "engine/utils/SavedMotion.h"

#include <algorithm>
#include <unordered_set>

namespace engine {

using platform::Value;

void SavedGameOwner::write(platform::Map& record, const std::string& storyId) {
    if (storyId.empty())
        record.remove(GAME_ID);
    else
        record.set(GAME_ID, Value(storyId));
}

std::optional<std::string> SavedGameOwner::otherGame(const platform::Map& record, const std::string& storyId,
                                                     const ScriptManager::MotionList& motions) {
    const Value owner = record.get(GAME_ID);
    if (owner.isString() && !owner.asString().empty()) {
        if (owner.asString() == storyId) return std::nullopt;
        return "the game \"" + owner.asString() + "\"";
    }
    // An id of another type, such as a number, counts as foreign rather than missing, so the
    // motions are not consulted. Undefined, null and an empty string go on to that comparison.
    if (!owner.isUndefined() && !owner.isNull() && !(owner.isString() && owner.asString().empty()))
        return "an unknown game (its id is " + std::string(Value::typeName(owner.type())) + " " + owner.toString() +
               ")";

    // Without an id the save is told apart by its motions: the saved one and its neighbours.
    std::unordered_set<std::string> saved;
    const Value hash = record.get(SavedMotion::HASH);
    if (hash.isString() && !hash.asString().empty()) saved.insert(hash.asString());
    const Value neighbours = record.get(SavedMotion::NEIGHBOURS);
    if (neighbours.isArray()) {
        for (const Value& entry : neighbours.asArray()->elements)
            if (entry.isString() && !entry.asString().empty()) saved.insert(entry.asString());
    }
    // A save that names no motion (written before motions were recorded) cannot be told apart.
    if (saved.empty()) return std::nullopt;
    // One shared hash is enough, so a story whose saved line was rewritten still matches through
    // an unchanged neighbour.
    const bool known = std::any_of(motions.begin(), motions.end(), [&](const ScriptManager::Motion& motion) {
        return saved.count(MotionFingerprint::hashText(motion.text)) != 0;
    });
    if (known) return std::nullopt;
    return std::string("another story (none of its motions is in this one)");
}

}  // namespace engine
