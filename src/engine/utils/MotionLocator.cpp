/*
 * Takes a mark of a motion and later scores the motions of a changed list against it. markOf()
 * stores hashes by offset, and locate() compares them in that same order, so the two loops over
 * the offsets must stay alike. locate() tries the cheap check at the old position first, then
 * hashes the whole list once and works from those hashes and a table of nearest keys. Nothing is
 * kept between calls.
 */
#include "engine/utils/MotionLocator.h"

#include <algorithm>
#include <cstdlib>

namespace engine {

namespace {

using MotionList = ScriptManager::MotionList;

// Gives "" outside the list, the same value markOf() stores there, so the start or end of a story
// counts as a matching neighbour.
const std::string& hashAt(const std::vector<std::string>& hashes, int64_t position) {
    static const std::string outside;
    if (position < 0 || position >= static_cast<int64_t>(hashes.size())) return outside;
    return hashes[static_cast<size_t>(position)];
}

}  // namespace

MotionLocator::Mark MotionLocator::markOf(const MotionList& motions, int32_t position) {
    Mark mark;
    mark.fingerprint = MotionFingerprint::of(motions, position);
    if (mark.fingerprint.hash.empty()) return mark;
    const auto size = static_cast<int64_t>(motions.size());
    // Each offset gets a slot even outside the list: position 0 gives "", "", then the hashes of
    // motions 1 and 2. Skipping the outside ones would shift the later slots and change the size
    // locate() checks.
    for (int64_t offset = -NEIGHBOURS; offset <= NEIGHBOURS; ++offset) {
        if (offset == 0) continue;
        const int64_t at = position + offset;
        mark.neighbours.push_back(
            at < 0 || at >= size ? std::string() : MotionFingerprint::hashText(motions[static_cast<size_t>(at)].text));
    }
    return mark;
}

MotionLocator::Result MotionLocator::locate(const MotionList& motions, const Mark& mark, int32_t oldPosition) {
    const MotionFingerprint& wanted = mark.fingerprint;
    if (wanted.hash.empty()) return {oldPosition, Found::NotFound};
    // The common case, a story that did not change, costs one hash.
    const MotionFingerprint there = MotionFingerprint::of(motions, oldPosition);
    // A negative distance means the key is unknown; it then neither blocks the quick match nor
    // adds to a score.
    const bool keyKnown = wanted.distance >= 0;
    // Equal text is not enough when the key is known: a repeated line may now stand at the old
    // position, so a differing key or distance leads to the full search, which can still choose
    // this position.
    if (there.hash == wanted.hash && (!keyKnown || (there.key == wanted.key && there.distance == wanted.distance))) {
        return {oldPosition, Found::Unchanged};
    }

    std::vector<std::string> hashes;
    hashes.reserve(motions.size());
    for (const ScriptManager::Motion& motion : motions) hashes.push_back(MotionFingerprint::hashText(motion.text));

    // One pass gives every motion its nearest key above, so scoring a candidate costs nothing
    // however many motions share the text.
    std::vector<int32_t> keyedAbove(motions.size(), -1);
    int32_t lastKeyed = -1;
    int32_t keyPosition = -1;  // the last motion carrying the marked key, as the runner's index has it
    for (size_t i = 0; i < motions.size(); ++i) {
        if (!motions[i].key.empty()) {
            lastKeyed = static_cast<int32_t>(i);
            if (!wanted.key.empty() && motions[i].key == wanted.key) keyPosition = lastKeyed;
        }
        keyedAbove[i] = lastKeyed;
    }

    // A mark without a full set of neighbours is scored by key and distance alone, since its slots
    // could not be paired with offsets.
    const bool neighboursKnown = mark.neighbours.size() == static_cast<size_t>(2 * NEIGHBOURS);
    int32_t best = -1;
    int bestScore = -1;
    for (size_t i = 0; i < hashes.size(); ++i) {
        if (hashes[i] != wanted.hash) continue;
        const auto position = static_cast<int32_t>(i);
        int score = 0;
        if (neighboursKnown) {
            size_t slot = 0;
            for (int64_t offset = -NEIGHBOURS; offset <= NEIGHBOURS; ++offset) {
                if (offset == 0) continue;
                if (hashAt(hashes, position + offset) == mark.neighbours[slot++]) ++score;
            }
        }
        const int32_t keyed = keyedAbove[i];
        const std::string& key = keyed < 0 ? std::string() : motions[static_cast<size_t>(keyed)].key;
        // Adds one point against up to four from the neighbours, so the highest score is 5.
        // Without any key above, the distance is counted from 0, as in the fingerprint.
        if (keyKnown && key == wanted.key && position - (keyed < 0 ? 0 : keyed) == wanted.distance) ++score;
        const auto nearer = [&](int32_t a, int32_t b) {
            return std::llabs(static_cast<int64_t>(a) - oldPosition) <
                   std::llabs(static_cast<int64_t>(b) - oldPosition);
        };
        // The first candidate always beats the starting score of -1, so nearer() is never asked
        // about position -1. Being strict, it keeps the earlier of two equally near: with old
        // position 10, motion 8 stays ahead of motion 12.
        if (score > bestScore || (score == bestScore && nearer(position, best))) {
            best = position;
            bestScore = score;
        }
    }
    if (best >= 0) return {best, Found::ByText};

    if (keyPosition >= 0 && keyKnown) {
        const int64_t target = static_cast<int64_t>(keyPosition) + wanted.distance;
        // A motion that stood beside the marked one is not the marked one reworded: motions were
        // added or removed between the key and it, and the distance no longer leads there.
        const auto wasNeighbour = [&](const std::string& hash) {
            return std::find(mark.neighbours.begin(), mark.neighbours.end(), hash) != mark.neighbours.end();
        };
        // With the key now at 12 and a distance of 3 the target is 15, taken only if 12 is still
        // the nearest key above it. The bounds check must come first, as it protects both lookups.
        if (target < static_cast<int64_t>(motions.size()) && keyedAbove[static_cast<size_t>(target)] == keyPosition &&
            !wasNeighbour(hashes[static_cast<size_t>(target)])) {
            return {static_cast<int32_t>(target), Found::ByKey};
        }
    }
    return {oldPosition, Found::NotFound};
}

const char* MotionLocator::describe(Found found) {
    switch (found) {
        case Found::Unchanged: return "unchanged";
        case Found::ByText: return "by its text";
        case Found::ByKey: return "below its key";
        case Found::NotFound: return "not found";
    }
    return "not found";
}

}  // namespace engine
