// Decodes ahead the pictures the story is about to show: whenever the runner starts a motion,
// the text literals of the next few motions are handed to the bulk loader's decoding ahead, which
// takes the ones that name loaded pictures and ignores the rest. A picture asked for before its
// decoding finished is still decoded at once, so looking ahead only ever saves time.
//
// Lives as long as its owner keeps it; it stops listening when it goes.
#pragma once

#include "engine/ScriptManager.h"
#include "platform/assets/BulkLoader.h"
#include "platform/events/EventDispatcher.h"

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace engine {

class PictureLookahead {
public:
    // Motions after the current one whose pictures are decoded ahead.
    static constexpr int MOTIONS_AHEAD = 3;

    PictureLookahead(std::shared_ptr<ScriptManager> runner, std::shared_ptr<platform::BulkLoader> loader);
    ~PictureLookahead();
    PictureLookahead(const PictureLookahead&) = delete;
    PictureLookahead& operator=(const PictureLookahead&) = delete;

    // The literal picture paths that a motion's program gives to the picture commands, in order,
    // read by the evaluator's own pre-pass as the story check reads them; none for a program that
    // does not compile.
    static std::vector<std::string> picturePaths(std::string_view program);

private:
    void onMotion();

    std::weak_ptr<ScriptManager> _runner;
    std::weak_ptr<platform::BulkLoader> _loader;
    platform::ListenerId _listener = 0;
    // The literals of each motion, read once per motion list.
    std::shared_ptr<const ScriptManager::MotionList> _scanned;
    std::unordered_map<size_t, std::vector<std::string>> _literals;
};

}  // namespace engine
