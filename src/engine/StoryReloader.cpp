#include "engine/StoryReloader.h"

#include "app/events/DataEvent.h"
#include "app/manager/SingletonManager.h"
#include "engine/GameView.h"
#include "engine/check/StoryCheck.h"
#include "engine/check/StoryReading.h"
#include "engine/view/PlayView.h"
#include "platform/assets/BulkLoader.h"
#include "platform/fs/FileSystem.h"
#include "platform/fs/FileTree.h"
#include "platform/media/SoundLibrary.h"
#include "platform/system/Diagnostics.h"

#include "platform/script/ScriptEngine.h"

#include <system_error>
#include <vector>

namespace engine {

namespace {

std::string assetsDirectory() { return platform::FileSystem::applicationDirectory() + "/" + GameView::ASSETS_DIR; }

}  // namespace

StoryReloader::StoryReloader() : _seen(look()) {}

StoryReloader::Stamps StoryReloader::look() {
    Stamps stamps;
    // What is left out was reported when the story started; looking again says nothing of it.
    std::vector<platform::FileTree::File> files;
    try {
        files = platform::FileTree::regularFiles(assetsDirectory());
    } catch (const platform::FileError&) {
        return stamps;  // the directory is gone; the reload reports what it cannot read
    }
    for (const platform::FileTree::File& file : files) {
        std::error_code error;
        const Stamp stamp{std::filesystem::last_write_time(file.path, error), file.size};
        if (error) continue;  // gone meanwhile
        stamps[std::string(GameView::ASSETS_DIR) + "/" + file.relative] = stamp;
    }
    return stamps;
}

StoryReloader::StoryRead StoryReloader::readStory(const std::string& path, const std::string& shownPath) {
    std::string text;
    try {
        text = StoryReading::readDocument(path);
    } catch (const platform::FileError& error) {
        return {nullptr, {StoryReading::unreadableFile(shownPath, path, error)}, {}};
    }
    // Read as the story check reads it, so a story that the check refuses is never played and
    // each problem is reported in the check's words at its line.
    platform::ScriptEngine evaluator;
    const StoryReading reading = StoryReading::read(shownPath, text, evaluator);
    std::vector<StoryFinding> errors = StoryCheck::compileErrors(reading);
    if (!errors.empty()) return {nullptr, std::move(errors), std::move(text)};
    return {reading.document(), {}, {}};
}

bool StoryReloader::reload(const std::shared_ptr<platform::DisplayNode>& screen) {
    // Named as every other report names the story's files.
    const std::string shownPath = PlayView::MAIN_XML;
    const StoryRead read = readStory(platform::FileSystem::applicationDirectory() + "/" + shownPath, shownPath);
    const platform::XmlDocumentPtr& story = read.document;
    if (!story) {
        for (const StoryFinding& finding : read.findings) platform::Diagnostics::report(finding.toDiagnostic());
        platform::Diagnostics::note(shownPath + ": not reloaded; the story that was playing goes on", {shownPath});
        if (screen && !read.findings.empty()) {
            // The first of them is the one the author now has to mend, whatever the screen showed.
            const StoryFinding& first = read.findings.front();
            const platform::MapPtr fault =
                platform::Map::make({{"file", platform::Value(first.path)},
                                     {"line", platform::Value(first.line)},
                                     {"col", platform::Value(first.column)},
                                     {"message", platform::Value(first.message)},
                                     {"source", platform::Value(ErrorPanel::sourceOf(read.markup, first.line))}});
            screen->dispatchEvent(std::make_shared<app::DataEvent>(STORY_REFUSED, platform::Value(fault)));
        }
        return false;
    }
    const Stamps now = look();
    const std::shared_ptr<platform::BulkLoader> loader = app::SingletonManager::bulkLoader();
    platform::SoundLibrary& sounds = platform::SoundLibrary::instance();
    int files = 0;
    for (const auto& [key, stamp] : now) {
        const auto seen = _seen.find(key);
        if (key == PlayView::MAIN_XML || (seen != _seen.end() && seen->second == stamp)) continue;
        ++files;
        if (GameView::isSoundKey(key)) {
            if (sounds.has(key))
                sounds.decodeAgain(key);
            else
                sounds.registerExternal(key, key);
        } else if (const std::string failed = loader->readAgain(key); !failed.empty()) {
            platform::Diagnostics::error(failed + "; the earlier file stays");
        }
    }
    _seen = now;

    if (screen) {
        const auto reloaded = std::make_shared<app::DataEvent>(STORY_RELOADED, platform::Value(story), false, true);
        screen->dispatchEvent(reloaded);
        if (reloaded->isDefaultPrevented()) return false;
    }
    // The screens made from now on play the document that was checked.
    loader->replaceXml(PlayView::MAIN_XML, story);
    platform::Diagnostics::note(
        shownPath + ": reloaded with " + std::to_string(files) + " changed file" + (files == 1 ? "" : "s"),
        {shownPath});
    return true;
}

}  // namespace engine
