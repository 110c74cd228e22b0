// Where a run finds its story: the application directory whose assets/ holds Main.xml and every
// picture and sound. Asset keys are paths relative to that directory ("assets/MenuBg.jpg"), so
// an assets directory given by the user under any other name is reached through a temporary
// application directory whose "assets" is a symbolic link to it; the link and its directory go
// when this object does.
#pragma once

#include "engine/StoryIdentity.h"
#include "host/session/HostError.h"

#include <string>

namespace host {

class AssetDirectory {
public:
    // The story is not there: its assets directory or its Main.xml is missing.
    class StoryMissing : public HostError {
    public:
        using HostError::HostError;
    };

    static constexpr const char* ASSETS = "assets";
    static constexpr const char* STORY = "Main.xml";
    static constexpr const char* DEFAULT_TITLE = "Huaben";

    // `assets` is the assets directory itself; empty takes the one beside the program (or in the
    // source tree), as platform::FileSystem::applicationDirectory finds it. Throws StoryMissing
    // when the directory or its Main.xml is missing.
    explicit AssetDirectory(const std::string& assets);
    ~AssetDirectory();
    AssetDirectory(const AssetDirectory&) = delete;
    AssetDirectory& operator=(const AssetDirectory&) = delete;

    // The directory to install with platform::FileSystem::setApplicationDirectory.
    const std::string& applicationDirectory() const { return _applicationDirectory; }
    // The assets directory as the user named it (resolved to an absolute path).
    const std::string& assetsDirectory() const { return _assetsDirectory; }

    // The story's name: the `title` attribute of Main.xml's root `data` element when it has a
    // non-empty one, else DEFAULT_TITLE (also when the document does not parse).
    std::string storyTitle() const;
    // What the root element of Main.xml says of the game (empty when it does not parse).
    engine::StoryIdentity storyIdentity() const;
    // The story's id when it is of the required form, else "": what keeps its saves apart.
    std::string gameId() const;

private:
    std::string _applicationDirectory;
    std::string _assetsDirectory;
    std::string _temporaryDirectory;  // made for the link; empty when none was needed
};

}  // namespace host
