// Brings a story that its author edits into the running program: Main.xml and every picture and
// sound under the application directory's assets/ that changed on disk since the last look (by
// their time and size). The story document it read and checked is the one played from then on:
// the asset loader holds it for every screen made later, and the screen on show is told with the
// event STORY_RELOADED, whose data is the document. Each screen decides what that means for it
// (the play screen goes on at the same motion, the home screen is built again, the loading screen
// is left to finish); a screen that cannot take the new story keeps the old one and prevents the
// event's default, and the reload then counts as failed.
//
// A Main.xml that does not parse, that is not a story (its root is not <data>) or that has a
// motion the evaluator does not compile is reported as the story check reports it
// ("assets/Main.xml:LINE:COLUMN: error: ...") and nothing changes: the story that was playing goes
// on, and the next reload tries again; the screen on show is told with STORY_REFUSED, so that the
// author sees the newest fault. Every reload is reported on the diagnostic output, naming the
// story's files as the story does (assets/Main.xml).
#pragma once

#include "engine/check/StoryFinding.h"
#include "platform/core/Value.h"
#include "platform/display/DisplayNode.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class StoryReloader {
public:
    // Sent to the screen on show, cancelable, not bubbling; an app::DataEvent whose data is the
    // new document.
    static constexpr const char* STORY_RELOADED = "story reloaded";
    // Sent to the screen on show when Main.xml is refused, not bubbling; an app::DataEvent whose
    // data is the first error as a map: "file", "line", "col", "message" and "source" (the
    // line of the refused text where it stands, "" when not known).
    static constexpr const char* STORY_REFUSED = "story refused";

    // Notes how the files stand now, as a reload's starting point.
    StoryReloader();

    // Reloads what changed and tells `screen` (the boot view's top screen; null for none).
    // Returns false when Main.xml could not be used or the screen refused it (reported; the
    // story stays as it was).
    bool reload(const std::shared_ptr<platform::DisplayNode>& screen);

    // What reading a story gives: its document, or the check's errors that refuse it.
    struct StoryRead {
        platform::XmlDocumentPtr document;   // null when refused
        std::vector<StoryFinding> findings;  // why it was refused, at their places
        std::string markup;                  // the text refused; "" when none could be read
    };
    // Reads the story document `path` (named `shownPath` in findings). Refuses a file that
    // cannot be read, is not a story or has a motion that does not compile.
    static StoryRead readStory(const std::string& path, const std::string& shownPath);

private:
    struct Stamp {
        std::filesystem::file_time_type time;
        uintmax_t size = 0;
        bool operator==(const Stamp&) const = default;
    };
    using Stamps = std::map<std::string, Stamp>;  // by asset key

    static Stamps look();

    Stamps _seen;
};

}  // namespace engine
