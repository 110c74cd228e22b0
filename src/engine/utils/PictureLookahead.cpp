/*
 * Listens for the runner's MOTION event and passes the picture paths of the coming motions to the
 * loader. onMotion collects them through picturePaths, which compiles a motion's program without
 * running it, and caches the result by motion index. Runner and loader are held weakly, so when
 * either is gone the event does nothing.
 */
#include "engine/utils/PictureLookahead.h"

#include "engine/StoryCommands.h"
#include "platform/script/ScriptError.h"
#include "platform/script/ScriptPrepass.h"

#include <exception>
#include <optional>

namespace engine {

PictureLookahead::PictureLookahead(std::shared_ptr<ScriptManager> runner, std::shared_ptr<platform::BulkLoader> loader)
    : _runner(runner), _loader(std::move(loader)) {
    // The callback captures this, so the destructor has to remove it from a runner that outlives
    // this object.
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
    // Comparing pointers is enough to notice a new list: _scanned keeps the old one alive, so its
    // address cannot be reused.
    if (motions != _scanned) {
        _scanned = motions;
        _literals.clear();
    }
    std::vector<std::string> keys;
    // With the runner at motion 7 this covers 8, 9 and 10, and stops early at the end of the
    // story.
    for (int ahead = 1; ahead <= MOTIONS_AHEAD; ++ahead) {
        const long long index = static_cast<long long>(runner->count) + ahead;
        if (index < 0 || index >= static_cast<long long>(motions->size())) break;
        // An empty result is cached too, so a motion without pictures is not compiled again.
        auto [found, added] = _literals.try_emplace(static_cast<size_t>(index));
        if (added) found->second = picturePaths((*motions)[static_cast<size_t>(index)].text);
        keys.insert(keys.end(), found->second.begin(), found->second.end());
    }
    if (!keys.empty()) loader->decodeAhead(keys);
}

std::vector<std::string> PictureLookahead::picturePaths(std::string_view program) {
    std::vector<std::string> paths;
    platform::ScriptPrepass::Result reading;
    try {
        reading = platform::ScriptPrepass::prepare(program);
    } catch (const platform::ScriptError&) {
        return paths;  // a motion that does not compile shows nothing; its run reports it
    }
    for (const platform::ScriptPrepass::CallSite& call : reading.calls) {
        if (std::optional<std::string> path =
                StoryCommands::literalAsset(call.name, call.arguments, StoryCommands::Asset::Picture))
            paths.push_back(std::move(*path));
    }
    return paths;
}

}  // namespace engine
