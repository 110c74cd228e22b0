/*
 * Settles which directory a run reads its story from and presents it as an application directory
 * with an assets folder inside. The constructor does that work and throws when the directory or
 * its story document is missing; the destructor takes down the temporary link directory when one
 * was made. The title and id queries ask StoryIdentity::ofFile anew at each call, since nothing of
 * the document is kept here.
 */
#include "host/session/AssetDirectory.h"

#include "platform/fs/FileSystem.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace host {

namespace fs = std::filesystem;

namespace {

bool isDirectory(const fs::path& path) {
    std::error_code error;
    return fs::is_directory(path, error);
}

}  // namespace

AssetDirectory::AssetDirectory(const std::string& assets) {
    fs::path directory;
    if (assets.empty()) {
        directory = fs::path(platform::FileSystem::applicationDirectory()) / ASSETS;
    } else {
        directory = fs::absolute(assets).lexically_normal();
        // "story/assets/" normalises to "story/assets/"; its last part is the empty name.
        if (directory.filename().empty()) directory = directory.parent_path();
    }
    _assetsDirectory = directory.string();
    if (!isDirectory(directory)) throw StoryMissing(_assetsDirectory + ": no such directory (the story's assets)");
    const fs::path story = directory / STORY;
    std::error_code error;
    if (!fs::is_regular_file(story, error))
        throw StoryMissing(story.string() + ": missing (the story document every game plays)");

    // A directory already called "assets" needs no link: /home/a/story/assets gives /home/a/story.
    if (directory.filename() == ASSETS) {
        _applicationDirectory = directory.parent_path().string();
        return;
    }
    std::string pattern = (fs::path(platform::FileSystem::temporaryDirectory()) / "huaben-app-XXXXXX").string();
    // mkdtemp writes the name it made over the X's in place, so from here on pattern names the
    // real directory.
    if (!mkdtemp(pattern.data()))
        throw HostError(pattern + ": cannot make a temporary application directory: " + std::strerror(errno));
    _temporaryDirectory = pattern;
    fs::create_directory_symlink(directory, fs::path(pattern) / ASSETS, error);
    if (error) {
        // The destructor does not run when a constructor throws, so the still empty directory has
        // to go here.
        fs::remove(pattern);
        throw HostError(_assetsDirectory + ": cannot link it as " + pattern + "/assets: " + error.message());
    }
    _applicationDirectory = pattern;
}

AssetDirectory::~AssetDirectory() {
    if (_temporaryDirectory.empty()) return;
    // The link goes first, by itself, so nothing it points to is ever touched.
    std::error_code error;
    fs::remove(fs::path(_temporaryDirectory) / ASSETS, error);
    // Removes the directory only if it is empty, which is why the link had to go before it.
    fs::remove(_temporaryDirectory, error);
}

std::string AssetDirectory::storyTitle() const {
    const std::string title = storyIdentity().title;
    return title.empty() ? DEFAULT_TITLE : title;
}

engine::StoryIdentity AssetDirectory::storyIdentity() const {
    return engine::StoryIdentity::ofFile((fs::path(_assetsDirectory) / STORY).string());
}

std::string AssetDirectory::gameId() const {
    const engine::StoryIdentity identity = storyIdentity();
    return identity.hasValidId() ? identity.id : "";
}

}  // namespace host
