// The story check: what an author should mend before a story is played, found from a static
// reading of Main.xml and the story's files, running none of it. Findings are data; callers
// print them (StoryFinding::format) or show them as they like.
//
// It finds: a document the runner cannot read and elements it skips; motions the evaluator does
// not compile (naming syntax the statement language lacks); calls of names that are neither
// commands, standard globals nor functions declared in the story; commands given more arguments
// than they take or a literal of the wrong kind; literal jumps to keys that no motion has or to
// the first motion, and keys given twice; literal asset paths the loader will not hold; the
// home screen's files; case labels on lastSelect that no choice offers; a last motion that
// leaves the player stuck. Arguments that are not literals are never guessed at.
#pragma once

#include "engine/check/StoryFiles.h"
#include "engine/check/StoryFinding.h"
#include "engine/check/StoryReading.h"

#include <string>
#include <vector>

namespace engine {

class StoryCheck {
public:
    static constexpr const char* STORY = "Main.xml";
    static constexpr const char* MENU_PICTURE = "MenuBg.jpg";
    static constexpr const char* MENU_MUSIC = "MenuBgm.mp3";

    StoryCheck() = delete;

    // Checks the story of the assets directory `assetsDirectory` (the directory itself, which
    // holds Main.xml). `shownDirectory` is how findings name it ("assets", or the directory as
    // the user gave it). A Main.xml that cannot be read is one finding.
    static std::vector<StoryFinding> checkDirectory(const std::string& assetsDirectory,
                                                    const std::string& shownDirectory);

    // Only what stops the story from being read or run: a document the runner cannot read and
    // the motions the evaluator does not compile, each as the whole check reports it.
    static std::vector<StoryFinding> compileErrors(const StoryReading& reading);

    // Checks `reading` against the files of `assetsDirectory`; `shownDirectory` as above.
    static std::vector<StoryFinding> check(const StoryReading& reading, const std::string& assetsDirectory,
                                           const std::string& shownDirectory);
    // The same against `files`, which keeps what decoding each file gave for the next check: an
    // editor checks a story at every change, and its files change far less often.
    static std::vector<StoryFinding> check(const StoryReading& reading, StoryFiles& files,
                                           const std::string& shownDirectory);
};

}  // namespace engine
