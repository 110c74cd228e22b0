#include "engine/utils/PictureLookahead.h"

#include "engine/StoryCommands.h"
#include "platform/script/ScriptError.h"
#include "platform/script/ScriptPrepass.h"

#include <exception>
#include <optional>
#include <unordered_set>

namespace engine {

PictureLookahead::PictureLookahead(std::shared_ptr<ScriptManager> runner, std::shared_ptr<platform::BulkLoader> loader,
                                   std::vector<std::string> leaving)
    : _runner(runner), _loader(std::move(loader)), _leaving(std::move(leaving)) {
    _listener = runner->addEventListener(ScriptManager::MOTION, [this](platform::Event&) { onMotion(); });
}

PictureLookahead::~PictureLookahead() {
    if (const auto runner = _runner.lock()) runner->removeEventListener(_listener);
}

void PictureLookahead::onMotion() {
    const auto runner = _runner.lock();
    const auto loader = _loader.lock();
    if (!runner || !loader) return;
    std::shared_ptr<const ScriptManager::MotionList> motions;
    try {
        motions = runner->motionsOf(runner->xmlName());
    } catch (const std::exception&) {
        return;  // the runner itself reports a document it cannot read
    }
    if (motions != _scanned) {
        _scanned = motions;
        _readings.clear();
    }
    // In the order they will be needed: the motion about to run (whose pictures are held until it
    // shows them), those one step on, two steps on..., and the way out of the story last.
    std::vector<std::string> keys;
    size_t askedNow = 0;
    bool leaves = false;
    std::vector<size_t> step;
    if (runner->count >= 0 && static_cast<size_t>(runner->count) < motions->size())
        step.push_back(static_cast<size_t>(runner->count));
    std::unordered_set<size_t> seen(step.begin(), step.end());
    for (int ahead = 0; ahead <= MOTIONS_AHEAD && !step.empty(); ++ahead) {
        std::vector<size_t> nextStep;
        for (size_t index : step) {
            const Reading& reading = readingOf(*motions, index);
            keys.insert(keys.end(), reading.pictures.begin(), reading.pictures.end());
            // The motion about to run asks for its own at once.
            if (ahead == 0) askedNow = keys.size();
            leaves = leaves || reading.leaves;
            for (size_t following : reading.following) {
                if (seen.insert(following).second) nextStep.push_back(following);
            }
        }
        step = std::move(nextStep);
    }
    if (leaves) keys.insert(keys.end(), _leaving.begin(), _leaving.end());
    // Even with none, so that those named before go back under the budget.
    loader->decodeAhead(keys, askedNow);
}

const PictureLookahead::Reading& PictureLookahead::readingOf(const ScriptManager::MotionList& motions, size_t index) {
    auto [found, added] = _readings.try_emplace(index);
    if (added) found->second = read(motions[index].text, motions, index);
    return found->second;
}

std::vector<std::string> PictureLookahead::picturePaths(std::string_view program) {
    return read(program, {}, 0).pictures;
}

PictureLookahead::Reading PictureLookahead::read(std::string_view program, const ScriptManager::MotionList& motions,
                                                 size_t index) {
    Reading reading;
    platform::ScriptPrepass::Result prepared;
    try {
        prepared = platform::ScriptPrepass::prepare(program);
    } catch (const platform::ScriptError&) {
        // A motion that does not compile shows nothing; its run reports it, and the story goes on.
        if (index + 1 < motions.size()) reading.following.push_back(index + 1);
        return reading;
    }
    // Whether the story surely goes on elsewhere than the next motion (or not at all).
    bool leavesTheLine = false;
    for (const platform::ScriptPrepass::CallSite& call : prepared.calls) {
        if (std::optional<std::string> path =
                StoryCommands::literalAsset(call.name, call.arguments, StoryCommands::Asset::Picture)) {
            reading.pictures.push_back(std::move(*path));
            continue;
        }
        if (call.name == "gameOver") {
            reading.leaves = true;
            leavesTheLine = leavesTheLine || call.unconditional;
        }
        // With a second argument the jump goes into another document.
        if (call.name != "runScript" || call.arguments.size() != 1 || !call.arguments[0]) continue;
        const platform::Value& target = *call.arguments[0];
        std::optional<size_t> landing;
        if (target.isString()) {
            // As the runner finds a key: the last motion that carries it, never the first motion.
            for (size_t i = motions.size(); i-- > 1;) {
                if (motions[i].key != target.asString()) continue;
                landing = i;
                break;
            }
        } else if (target.isNumber() && target.asNumber() >= 0 &&
                   target.asNumber() < static_cast<double>(motions.size())) {
            landing = static_cast<size_t>(target.asNumber());
        }
        if (!landing) continue;
        reading.following.push_back(*landing);
        leavesTheLine = leavesTheLine || call.unconditional;
    }
    if (!leavesTheLine && index + 1 < motions.size()) reading.following.push_back(index + 1);
    return reading;
}

}  // namespace engine
