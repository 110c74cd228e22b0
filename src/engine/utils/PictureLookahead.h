// Decodes ahead the pictures the story is about to show: whenever the runner starts a motion,
// the text literals of that motion and of the motions that can follow it, a few steps on, are
// handed to the bulk loader's decoding ahead, which takes the ones that name loaded pictures and
// ignores the rest, and holds them until they are shown. A motion is followed by the next one and
// by the motions its literal jumps land on; one that always jumps, or always ends the game, is
// followed by nothing else. When one of those motions ends the game, the pictures shown once the
// story is left (the home screen's) are handed over with them. A picture asked for before its
// decoding finished is still decoded at once, so looking ahead only ever saves time.
//
// Lives as long as its owner keeps it; it stops listening when it goes.
#pragma once

#include "engine/ScriptManager.h"
#include "platform/assets/BulkLoader.h"
#include "platform/events/EventDispatcher.h"

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace engine {

class PictureLookahead {
public:
    // Steps after the current motion whose pictures are decoded ahead.
    static constexpr int MOTIONS_AHEAD = 3;

    // `leaving`: the pictures shown when the story is left, decoded ahead as its end comes near.
    PictureLookahead(std::shared_ptr<ScriptManager> runner, std::shared_ptr<platform::BulkLoader> loader,
                     std::vector<std::string> leaving = {});
    ~PictureLookahead();
    PictureLookahead(const PictureLookahead&) = delete;
    PictureLookahead& operator=(const PictureLookahead&) = delete;

    // The literal picture paths that a motion's program gives to the picture commands, in order,
    // read by the evaluator's own pre-pass as the story check reads them; none for a program that
    // does not compile.
    static std::vector<std::string> picturePaths(std::string_view program);

private:
    // What one motion's program names literally.
    struct Reading {
        std::vector<std::string> pictures;
        std::vector<size_t> following;  // the motions that can run after it, in this document
        bool leaves = false;            // it calls gameOver()
    };
    static Reading read(std::string_view program, const ScriptManager::MotionList& motions, size_t index);
    const Reading& readingOf(const ScriptManager::MotionList& motions, size_t index);
    void onMotion();

    std::weak_ptr<ScriptManager> _runner;
    std::weak_ptr<platform::BulkLoader> _loader;
    std::vector<std::string> _leaving;
    platform::ListenerId _listener = 0;
    // The reading of each motion, made once per motion list.
    std::shared_ptr<const ScriptManager::MotionList> _scanned;
    std::unordered_map<size_t, Reading> _readings;
};

}  // namespace engine
