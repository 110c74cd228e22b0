/*
 * Carries a motion's mark between a save record and MotionLocator. Writing takes the mark from the
 * locator and stores it as four entries; locating reads them back into a mark, lets the locator
 * search the current story with it, and reports the outcome. A missing or damaged hash ends the
 * reading with no mark, while the other parts can be dropped and the rest still used.
 */
#include "engine/utils/SavedMotion.h"

#include "platform/system/Diagnostics.h"

#include <cmath>
#include <limits>

namespace engine {

using platform::Value;

namespace {

// Accepts exactly 16 lowercase hex digits; an uppercase letter or a shorter string makes the entry
// damaged.
bool isHash(const Value& v) {
    if (!v.isString() || v.asString().size() != 16) return false;
    for (const char c : v.asString())
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

// Passes whole numbers from 0 to the int32_t maximum, so that read() can cast without overflow or
// rounding; 2.5, -1 and NaN fail.
bool isDistance(const Value& v) {
    if (!v.isNumber()) return false;
    const double d = v.asNumber();
    return std::isfinite(d) && d >= 0 && d <= std::numeric_limits<int32_t>::max() && d == std::floor(d);
}

// Relocations are for the author testing an update, so they are reported in every build.
void report(const std::string& storyName, const std::string& text,
            platform::Severity severity = platform::Severity::Warning) {
    platform::Diagnostics::report(severity, storyName + ": " + text, {storyName});
}

}  // namespace

void SavedMotion::write(platform::Map& record, const ScriptManager::MotionList* motions, int32_t position) {
    const MotionLocator::Mark mark = motions ? MotionLocator::markOf(*motions, position) : MotionLocator::Mark{};
    // A null list arrives here as an empty mark, like a position that yields no hash. All four
    // entries go together, so that none is left beside a missing hash.
    if (mark.fingerprint.hash.empty()) {
        for (const char* entry : {HASH, KEY, DISTANCE, NEIGHBOURS}) record.remove(entry);
        return;
    }
    record.set(HASH, Value(mark.fingerprint.hash));
    record.set(KEY, Value(mark.fingerprint.key));
    record.set(DISTANCE, Value(mark.fingerprint.distance));
    const platform::ArrayPtr neighbours = platform::Array::make();
    for (const std::string& hash : mark.neighbours) neighbours->push(Value(hash));
    record.set(NEIGHBOURS, Value(neighbours));
}

std::optional<MotionLocator::Mark> SavedMotion::read(const platform::Map& record, const std::string& storyName) {
    const Value hash = record.get(HASH);
    // No entry at all is an ordinary save without a mark, so it stays silent, unlike a damaged
    // one.
    if (hash.isUndefined()) return std::nullopt;
    if (!isHash(hash)) {
        report(storyName, std::string("the saved motion's text hash is damaged (") + Value::typeName(hash.type()) +
                              " " + hash.toString() + "); the saved number alone is used");
        return std::nullopt;
    }
    MotionLocator::Mark mark;
    mark.fingerprint.hash = hash.asString();

    const Value key = record.get(KEY);
    const Value distance = record.get(DISTANCE);
    // Key and distance are used as a pair, so one bad value drops both.
    if (key.isString() && isDistance(distance)) {
        mark.fingerprint.key = key.asString();
        mark.fingerprint.distance = static_cast<int32_t>(distance.asNumber());
    } else {
        report(storyName, "the saved motion's key or distance is damaged; its key is not used");
        // Since isDistance() refuses negatives, -1 cannot be mistaken for a stored distance.
        mark.fingerprint.distance = -1;
    }

    const Value neighbours = record.get(NEIGHBOURS);
    // The list must hold exactly twice MotionLocator::NEIGHBOURS entries. An empty string is
    // accepted as an entry, so a slot without a hash still keeps the others in their places.
    bool sound =
        neighbours.isArray() && neighbours.asArray()->length() == static_cast<size_t>(2 * MotionLocator::NEIGHBOURS);
    if (sound) {
        for (const Value& entry : neighbours.asArray()->elements) {
            if (isHash(entry) || (entry.isString() && entry.asString().empty())) {
                mark.neighbours.push_back(entry.asString());
            } else {
                sound = false;
            }
        }
    }
    // One bad entry discards the whole list, including the hashes already copied, because skipping
    // it would shift the ones after it.
    if (!sound) {
        report(storyName, "the saved motion's neighbours are damaged; they are not used");
        mark.neighbours.clear();
    }
    return mark;
}

int32_t SavedMotion::locate(const platform::Map& record, const ScriptManager::MotionList& motions,
                            int32_t savedPosition, const std::string& storyName) {
    const std::optional<MotionLocator::Mark> mark = read(record, storyName);
    // Without a mark the number comes back unchecked, even if it lies past the end of the list.
    if (!mark) return savedPosition;
    const MotionLocator::Result result = MotionLocator::locate(motions, *mark, savedPosition);
    const std::string from = "the saved motion " + std::to_string(savedPosition);
    switch (result.found) {
        case MotionLocator::Found::Unchanged: break;
        case MotionLocator::Found::ByText:
        case MotionLocator::Found::ByKey:
            // Found where it was, with other surroundings: nothing moves, nothing to report.
            if (result.position == savedPosition) break;
            report(storyName,
                   from + " is now motion " + std::to_string(result.position) + ", found " +
                       MotionLocator::describe(result.found),
                   platform::Severity::Note);
            break;
        case MotionLocator::Found::NotFound: {
            std::string text =
                from + " is no longer in the story; continuing at motion " + std::to_string(savedPosition);
            // Positions count from 0, so with 10 motions position 10 is already past the end. The
            // cast keeps the comparison signed.
            if (savedPosition >= static_cast<int64_t>(motions.size())) {
                text += ", past its end (" + std::to_string(motions.size()) + " motions)";
            }
            report(storyName, text);
            break;
        }
    }
    return result.position;
}

}  // namespace engine
