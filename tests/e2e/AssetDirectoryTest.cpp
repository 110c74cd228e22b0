/*
 * Checks how a story's directory becomes an application directory whose files are read as
 * assets/..., and where the story's title comes from. Each test writes a small story below
 * e2e::testDirectory() and passes its path to an AssetDirectory. A directory already called assets
 * is used through its parent; one with another name is reached through a link that lasts as long
 * as the object. A directory that cannot serve ends in a HostError from the constructor.
 */
#include "HuabenRun.h"
#include "host/session/AssetDirectory.h"
#include "host/session/HostError.h"
#include "platform/fs/FileSystem.h"

#include <gtest/gtest.h>

namespace {

using e2e::fs::path;
using host::AssetDirectory;

TEST(AssetDirectory, AnAssetsDirectoryIsUsedWhereItStands) {
    const path dir = e2e::testDirectory();
    e2e::writeText(dir / "story" / "assets" / "Main.xml", "<data/>");
    // The trailing slash must not count as an empty last name: the parent found is still
    // dir/story.
    const AssetDirectory assets((dir / "story" / "assets/").string());
    EXPECT_EQ(path(assets.applicationDirectory()), dir / "story");
}

TEST(AssetDirectory, AnyOtherNameIsLinkedSoKeysStillReadAssets) {
    const path dir = e2e::testDirectory();
    const path story = dir / "my story";
    e2e::writeText(story / "Main.xml", "<data/>");
    e2e::writeText(story / "Face" / "a.png", "x");
    // Declared outside the block so that the path can still be checked once the AssetDirectory is
    // destroyed.
    path application;
    {
        const AssetDirectory assets(story.string());
        application = assets.applicationDirectory();
        EXPECT_NE(application, story.parent_path());
        const path listed = application / "assets" / "Face" / "a.png";
        EXPECT_TRUE(e2e::fs::exists(listed)) << "the story is reached through <application>/assets";
        // This setting is static, so it is put back before the block ends and the directory goes
        // away.
        platform::FileSystem::setApplicationDirectory(application.string());
        EXPECT_EQ(platform::FileSystem::relativeToApplication(listed.string()), "assets/Face/a.png");
        platform::FileSystem::setApplicationDirectory("");
    }
    EXPECT_FALSE(e2e::fs::exists(application)) << "the link and its directory go with the object";
    EXPECT_TRUE(e2e::fs::exists(story / "Face" / "a.png")) << "what the link pointed to stays";
}

TEST(AssetDirectory, AMissingDirectoryOrStoryIsAnErrorNamingIt) {
    const path dir = e2e::testDirectory();
    try {
        AssetDirectory((dir / "nowhere").string());
        // Reached only if the constructor returns, so a silent success fails the test.
        FAIL() << "accepted a missing directory";
    } catch (const host::HostError& error) {
        EXPECT_NE(std::string(error.what()).find((dir / "nowhere").string()), std::string::npos) << error.what();
    }
    // Now the directory exists but is empty, which takes the constructor on to its check for
    // Main.xml.
    e2e::fs::create_directories(dir / "assets");
    try {
        AssetDirectory((dir / "assets").string());
        FAIL() << "accepted a story without Main.xml";
    } catch (const host::HostError& error) {
        EXPECT_NE(std::string(error.what()).find((dir / "assets" / "Main.xml").string()), std::string::npos)
            << error.what();
    }
}

TEST(AssetDirectory, TheTitleIsTheStorysOwnOrTheEnginesName) {
    struct Case {
        const char* document;
        const char* title;
    };
    // A title counts only when it stands, not empty, on a data root in a well-formed document. A
    // missing title, an empty one, another root and an unclosed motion each fall back to the
    // default.
    const Case cases[] = {
        {"<data title=\"夏末的来信\"><motion/></data>", "夏末的来信"},
        {"<data><motion/></data>", "Huaben"},
        {"<data title=\"\"/>", "Huaben"},
        {"<story title=\"Not the root we read\"/>", "Huaben"},
        {"<data title=\"broken\"><motion></data>", "Huaben"},
    };
    const path dir = e2e::testDirectory();
    for (const Case& c : cases) {
        // Every case overwrites the same file, so a new AssetDirectory is made each time to read
        // the current text.
        e2e::writeText(dir / "assets" / "Main.xml", c.document);
        EXPECT_EQ(AssetDirectory((dir / "assets").string()).storyTitle(), c.title) << c.document;
    }
}

}  // namespace
