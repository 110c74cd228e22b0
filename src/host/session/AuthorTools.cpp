/*
 * Carries out the command-line tasks of a story's author and sets up how a playing host treats the
 * author's story. The tasks check, newStory and version print to the streams they are given and
 * return the exit code, turning the failures they foresee into a line on err. The functions for a
 * playing host pass their settings to PlayView instead: where a new game starts, and whether
 * faults go to the error panel or to a log. An error that escapes a handler is first worded by
 * uncaughtErrorLine, then reported with its place in the story when the wording names one.
 */
#include "host/session/AuthorTools.h"

#include "app/manager/SingletonManager.h"
#include "engine/ScriptManager.h"
#include "engine/check/StoryCheck.h"
#include "engine/check/StoryReading.h"
#include "engine/view/PlayView.h"
#include "host/session/AssetDirectory.h"
#include "host/session/HostError.h"
#include "platform/codec/JpegCodec.h"
#include "platform/codec/PngCodec.h"
#include "platform/core/Value.h"
#include "platform/display/PixelData.h"
#include "platform/display/Rect.h"
#include "platform/fs/FileSystem.h"
#include "platform/system/Diagnostics.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <span>
#include <sstream>

namespace host {

namespace fs = std::filesystem;

namespace {

// The directory as findings name it: as the user typed it, or, for the default one, relative to
// the working directory when it lies below it.
std::string shownDirectory(const CommandLine& line, const fs::path& directory) {
    if (!line.assets.empty()) {
        // Trailing slashes go so that a file name can be joined on neatly: "story/assets//"
        // becomes "story/assets". A lone "/" stays, as the size test keeps the last character.
        std::string shown = line.assets;
        while (shown.size() > 1 && shown.back() == '/') shown.pop_back();
        return shown;
    }
    std::error_code error;
    // A relative path whose first part is ".." leads out of the working directory; the full path
    // is clearer then, and it also serves when no relative path can be worked out.
    const fs::path relative = fs::relative(directory, fs::current_path(error), error);
    if (!error && !relative.empty() && *relative.begin() != "..") return relative.generic_string();
    return directory.string();
}

// ---- the new story ----

const char* const NEW_STORY = R"(<?xml version="1.0" encoding="UTF-8"?>
<data title="A New Story" id="@ID@" version="0.1" slots="12" autosave="true" rollback="true" settings="true" quickmenu="true">
    <!-- Each motion runs when the player moves the story on: a click after a line,
         a choice, or the end of a fade. See docs/authoring.md. -->
    <motion>
        changeBg("assets/Background/Morning.jpg");
        playMusic("assets/BGM/Theme.mp3", 0.8);
        fadeIn(1);
    </motion>
    <motion>talk("", "A quiet morning. Someone knocks at the door.");</motion>
    <motion>
        showChar("assets/Face/Friend.png");
        talk("Friend", "Good morning! Shall we walk to the sea?");
    </motion>
    <motion>showOptions(["Let's go", "Not today"]);</motion>
    <motion>
        switch (lastSelect) {
            case "Let's go":
                runScript("sea");
                break;
            case "Not today":
                runScript("home");
                break;
        }
    </motion>
    <motion key="sea">
        setValue("walked", 1);
        talk("Friend", "Then let's go before the sun gets high.");
    </motion>
    <motion>hideChar(); fadeOut(1);</motion>
    <motion>gameOver();</motion>
    <motion key="home">talk("Friend", "Another day, then. See you!");</motion>
    <motion>gameOver();</motion>
</data>
)";

// A fresh id for a new story: its directory's name in the id's letters, and 48 random bits, so
// that two new stories never share their saved games.
std::string freshId(const fs::path& root) {
    // Letters are lowered, digits kept, and each run of other characters becomes one hyphen, never
    // at the start: "My Story (2)" gives "my-story-2-", and the loop after this one drops the last
    // hyphen. Bytes of non-ASCII letters count as other characters.
    std::string name;
    for (const char c : fs::absolute(root).lexically_normal().filename().string()) {
        if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))
            name += c;
        else if (c >= 'A' && c <= 'Z')
            name += static_cast<char>(c - 'A' + 'a');
        else if (!name.empty() && name.back() != '-')
            name += '-';
        // Tested after each character, and each adds at most one, so the name never grows past 40.
        if (name.size() >= 40) break;
    }
    while (!name.empty() && name.back() == '-') name.pop_back();
    // A directory name without a single ASCII letter or digit leaves nothing to build on.
    if (name.empty()) name = "story";
    std::random_device random;
    // The first draw fills bits 16 to 47 and the second is mixed into bits 0 to 31; the mask holds
    // the result to 48 bits, which is exactly the 12 hex digits printed below. The buffer's
    // thirteenth character is the terminating zero.
    const uint64_t bits = (uint64_t(random()) << 16 ^ uint64_t(random())) & 0xFFFFFFFFFFFFull;
    char hex[13];
    std::snprintf(hex, sizeof hex, "%012llx", static_cast<unsigned long long>(bits));
    return "local." + name + "." + hex;
}

// A vertical blend from `top` to `bottom` (0xRRGGBB), opaque.
std::shared_ptr<platform::PixelData> gradient(int width, int height, uint32_t top, uint32_t bottom) {
    auto pixels = platform::PixelData::make(width, height);
    for (int y = 0; y < height; ++y) {
        // t runs from 0 on the first row to 1 on the last; the max keeps a picture one row high
        // from dividing by zero.
        const double t = static_cast<double>(y) / std::max(1, height - 1);
        uint32_t argb = 0xFF000000;
        for (int shift : {16, 8, 0}) {
            const double a = (top >> shift) & 0xFF;
            const double b = (bottom >> shift) & 0xFF;
            // Each channel is blended by itself and put back at its own shift. From 0x20 to 0x80,
            // half way down, red is 32 + 96 * 0.5 = 80, or 0x50. Rounding stays between the two
            // ends, so no channel spills into its neighbour.
            argb |= static_cast<uint32_t>(std::lround(a + (b - a) * t)) << shift;
        }
        pixels->fillRect(platform::Rect{0, static_cast<double>(y), static_cast<double>(width), 1}, argb);
    }
    return pixels;
}

// A plain figure, a head over shoulders, on a transparent ground.
std::shared_ptr<platform::PixelData> figure(int width, int height, uint32_t argb) {
    auto pixels = platform::PixelData::make(width, height, 0x00000000);
    const double cx = width / 2.0;
    const double headY = height * 0.25;
    const double headR = width * 0.22;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const double dx = x - cx;
            // Inside the circle around (cx, headY). At 360x540 the centre is (180, 135) and the
            // radius 79.2, so the head covers rows 56 to 214.
            const bool head = dx * dx + (y - headY) * (y - headY) <= headR * headR;
            const double shoulderY = height * 0.55;
            // The shoulders widen with each row until they reach 0.45 of the width on either side.
            // At 360x540 the half width is 81 on row 279, where the body begins, and reaches its
            // full 162 on row 333.
            const double halfWidth = width * 0.45 * std::min(1.0, (y - shoulderY + width * 0.2) / (width * 0.3));
            const bool body = y >= shoulderY - width * 0.05 && std::abs(dx) <= halfWidth;
            if (head || body) pixels->setPixel(x, y, argb);
        }
    }
    return pixels;
}

// Replaces an existing target. A failure becomes a HostError naming both paths, which newStory
// catches to clear away what it has built so far.
void copyFile(const fs::path& from, const fs::path& to) {
    std::error_code error;
    fs::copy_file(from, to, fs::copy_options::overwrite_existing, error);
    if (error) throw HostError("cannot copy " + from.string() + " to " + to.string() + ": " + error.message());
}

}  // namespace

int AuthorTools::check(const CommandLine& line, std::ostream& out, std::ostream& err) {
    // No AssetDirectory is made here: its constructor would throw for a missing Main.xml, while
    // this way such a directory still goes to StoryCheck.
    const fs::path directory = line.assets.empty()
                                   ? fs::path(platform::FileSystem::applicationDirectory()) / AssetDirectory::ASSETS
                                   : fs::path(line.assets);
    std::error_code error;
    if (!fs::is_directory(directory, error)) {
        err << "huaben: " << directory.string()
            << (fs::exists(directory, error) ? ": not a directory" : ": no such directory") << " (the story's assets)"
            << std::endl;
        return 2;
    }
    // The first name is the one to read from, the second the one that findings show.
    const std::vector<engine::StoryFinding> findings =
        engine::StoryCheck::checkDirectory(directory.string(), shownDirectory(line, directory));
    for (const engine::StoryFinding& finding : findings) out << finding.format() << '\n';
    out << engine::StoryFinding::summary(findings) << std::endl;
    // Findings that are not errors are printed and counted in the summary but leave the exit code
    // at 0.
    return std::any_of(findings.begin(), findings.end(), [](const engine::StoryFinding& f) { return f.isError(); }) ? 1
                                                                                                                    : 0;
}

int AuthorTools::newStory(const CommandLine& line, std::ostream& out, std::ostream& err) {
    const fs::path root = line.newStory;
    const fs::path assets = root / AssetDirectory::ASSETS;
    std::error_code error;
    if (fs::exists(root, error) && !fs::is_directory(root, error)) {
        err << "huaben: " << root.string() << " is a file, not a directory; nothing was written" << std::endl;
        return 2;
    }
    // A story may lie in root/assets or in root itself, when the user names an assets directory by
    // mistake or habit; either is refused, and so is an assets folder holding any other file.
    // Other files directly in root do not matter.
    if (fs::exists(assets / AssetDirectory::STORY, error) || fs::exists(root / AssetDirectory::STORY, error) ||
        (fs::exists(assets, error) && !fs::is_empty(assets, error))) {
        err << "huaben: " << root.string() << " already holds a story; nothing was written" << std::endl;
        return 2;
    }
    const fs::path shipped = fs::path(platform::FileSystem::applicationDirectory()) / AssetDirectory::ASSETS;
    // Everything is written into a folder of its own beside the target and renamed into place
    // at the end, so a failure part way (a full disk) leaves no half a story behind.
    fs::path building;
    try {
        // create_directories returns false for a directory that is already there, so the error
        // code is tested and not the result.
        fs::create_directories(root, error);
        if (error) throw HostError("cannot make " + root.string() + ": " + error.message());
        // The folder is made inside root, next to the final assets, so that the closing rename is
        // a change of name in one directory and not a copy.
        std::string pattern = (root / ".assets-new-XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            throw HostError("cannot make a folder in " + root.string() + ": " + std::strerror(errno));
        // Set only once the folder exists: the handler below takes an empty path to mean there is
        // nothing to remove.
        building = pattern;
        for (const char* folder : {"Background", "Face", "BGM"}) {
            fs::create_directories(building / folder, error);
            if (error) throw HostError("cannot make " + (building / folder).string() + ": " + error.message());
        }
        // The music is the shipped story's own: a new story needs some to start with.
        copyFile(shipped / "MenuBgm.mp3", building / "MenuBgm.mp3");
        copyFile(shipped / "BGM" / "SchoolDays.mp3", building / "BGM" / "Theme.mp3");
        platform::JpegCodec::encodeFile(*gradient(1280, 720, 0x203050, 0x8090B0), (building / "MenuBg.jpg").string());
        platform::JpegCodec::encodeFile(*gradient(1280, 720, 0xF6D7A7, 0x87AFC7),
                                        (building / "Background" / "Morning.jpg").string());
        // PNG, because the ground around the figure is transparent and JPEG has no alpha channel.
        platform::PngCodec::encodeFile(*figure(360, 540, 0xFF5A6E8C), (building / "Face" / "Friend.png").string());
        std::string markup = NEW_STORY;
        // The 4 is the length of "@ID@", which the template has to contain: without it find gives
        // npos and replace throws. freshId yields only lower-case letters, digits, hyphens and
        // dots, so the id needs no escaping inside the attribute.
        markup.replace(markup.find("@ID@"), 4, freshId(root));
        platform::FileSystem::writeFileAtomic(
            (building / AssetDirectory::STORY).string(),
            std::span(reinterpret_cast<const uint8_t*>(markup.data()), markup.size()));
        // An empty assets/ is replaced; anything else there stops the rename.
        fs::rename(building, assets, error);
        if (error) throw HostError("cannot move the new story to " + assets.string() + ": " + error.message());
    } catch (const std::exception& failure) {
        // Removes the unfinished folder with all it holds; root stays, even when this call created
        // it. The error code form is used so that a failed removal cannot throw out of the handler
        // and hide the first failure.
        if (!building.empty()) fs::remove_all(building, error);
        err << "huaben: the new story was not written: " << failure.what() << std::endl;
        return 1;
    }
    out << "wrote a new story in " << assets.string() << "\n"
        << "play it:  huaben --assets " << assets.string() << "\n"
        << "check it: huaben --check --assets " << assets.string() << std::endl;
    return 0;
}

int AuthorTools::version(const CommandLine& line, std::ostream& out, std::ostream& err) {
    out << "huaben " << HUABEN_VERSION << "\n";
    // The story is read only when a directory was named; the default one is not looked up.
    if (line.assets.empty()) return 0;
    try {
        // Throws a HostError when the directory or its Main.xml is missing, which the handler
        // turns into exit code 2. A temporary link directory it may make is gone again when this
        // block ends.
        const AssetDirectory assets(line.assets);
        const engine::StoryIdentity story = assets.storyIdentity();
        auto shown = [](const std::string& text) { return text.empty() ? std::string("(none)") : text; };
        // The remark about the id appears only for one that is present but malformed; a missing id
        // shows as "(none)" alone.
        out << "title: " << shown(story.title) << "\n"
            << "id: " << shown(story.id) << (story.id.empty() || story.hasValidId() ? "" : " (not a valid id)") << "\n"
            << "version: " << shown(story.version) << "\n";
    } catch (const HostError& error) {
        err << "huaben: " << error.what() << std::endl;
        return 2;
    }
    return 0;
}

std::string AuthorTools::uncaughtErrorLine(const std::string& message) {
    const std::string story = std::string(engine::PlayView::MAIN_XML) + ":";
    // The digit after the colon tells a place from other text: "assets/Main.xml:57: ..." passes
    // unchanged, while "assets/Main.xml: cannot open" gets the mark. The size is tested before the
    // index, and the cast is needed because isdigit is undefined for negative values.
    if (message.starts_with(story) && message.size() > story.size() &&
        std::isdigit(static_cast<unsigned char>(message[story.size()])))
        return message;
    return "uncaught error: " + message;
}

void AuthorTools::reportUncaught(const std::string& message) {
    const std::string line = uncaughtErrorLine(message);
    const std::string story = std::string(engine::PlayView::MAIN_XML) + ":";
    platform::SourcePosition where;
    // A line that uncaughtErrorLine has marked does not start with the story's name, so it is
    // reported with the default, empty place.
    if (line.starts_with(story)) {
        size_t end = story.size();
        int number = 0;
        // The bound keeps number from overflowing: at most 99999999 goes into a further step,
        // giving at most 999999999. A longer run of digits stops the loop on a digit, not on the
        // colon, and so yields no place.
        while (end < line.size() && std::isdigit(static_cast<unsigned char>(line[end])) && number < 100000000)
            number = number * 10 + (line[end++] - '0');
        if (end < line.size() && line[end] == ':') where = {engine::PlayView::MAIN_XML, number};
    }
    platform::Diagnostics::error(line, where);
}

bool AuthorTools::showsErrorPanel(const CommandLine& line) {
    return line.dev || line.watch || !platform::FileSystem::runsInstalled();
}

std::unique_ptr<ErrorLog> AuthorTools::reportStoryFaults(const CommandLine& line, std::function<void()> reload) {
    const bool panel = showsErrorPanel(line);
    // Called in both cases, so the panel is told to stay off as well as to show; without it the
    // reload function is dropped.
    engine::PlayView::setErrorPanel(panel, panel ? std::move(reload) : std::function<void()>());
    if (panel) return nullptr;
    try {
        // Ownership goes to the caller. Null therefore has two meanings: the panel is in use, or
        // no log could be opened.
        return std::make_unique<ErrorLog>(app::SingletonManager::storeDirectory());
    } catch (const platform::FileError&) {
        return nullptr;  // no data directory: the store says so when it opens
    }
}

void AuthorTools::applyStartMotion(const CommandLine& line, const AssetDirectory& assets) {
    // Passed on even when empty, which means the story's own start and needs no reading of the
    // document.
    engine::PlayView::setStartMotion(line.from);
    if (line.from.empty()) return;
    const fs::path story = fs::path(assets.assetsDirectory()) / AssetDirectory::STORY;
    std::shared_ptr<const engine::ScriptManager::MotionList> motions;
    try {
        // The motions are read here only to test the name, before any game starts. Whatever goes
        // wrong in the reading is rethrown as a HostError that mentions --from.
        motions = engine::ScriptManager::readMotions(
            story.string(), *platform::XmlDocument::make(engine::StoryReading::readDocument(story.string())));
    } catch (const std::exception& error) {
        throw HostError(std::string("--from ") + line.from + ": " + error.what());
    }
    if (!engine::ScriptManager::findMotion(*motions, line.from)) {
        // Chooses the wording only, as findMotion has already failed. With 10 motions, "--from 12"
        // reports no motion number 12 and that there are 10, from 0; "--from sea" reports a
        // missing key. The name is not empty here, so all_of has characters to judge.
        const bool number =
            std::all_of(line.from.begin(), line.from.end(), [](char c) { return c >= '0' && c <= '9'; });
        throw HostError("--from " + line.from + ": " + story.string() + " has no motion " +
                        (number ? "number " + line.from + " (it has " + std::to_string(motions->size()) + ", from 0)"
                                : "with the key \"" + line.from + "\""));
    }
}

}  // namespace host
