/*
 * Checks which files FileTree::regularFiles returns from a folder and what it tells its callback
 * about the entries it leaves out. Each test builds a small tree of files, links and a pipe in a
 * fresh directory, walks it, and compares names relative to the walked folder. Links are judged by
 * where they really lead: to a file inside, to a directory, outside, or nowhere.
 */
#include "platform/fs/FileTree.h"

#include "platform/fs/FileSystem.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>

namespace {

namespace fs = std::filesystem;
using platform::FileTree;

// Empties and recreates a directory named after the running test, so call it once, at the start; a
// second call would delete what the test has built.
fs::path freshDirectory() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    const fs::path dir = fs::path(HUABEN_TEST_OUTPUT) / "fs" / (std::string("FileTree.") + info->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

void write(const fs::path& file, const std::string& text) {
    fs::create_directories(file.parent_path());
    // Binary mode keeps the size on disk equal to the text's length, which the size checks rely
    // on: "<data/>" is 7 bytes.
    std::ofstream(file, std::ios::binary) << text;
}

// A story folder with everything that must not be read among what must.
TEST(FileTree, KeepsRegularFilesAndLinksToThemInsideAndNamesTheRest) {
    const fs::path top = freshDirectory();
    const fs::path root = top / "assets";
    write(root / "Main.xml", "<data/>");
    write(root / "Background" / "Room.png", "12345");
    write(top / "secret.txt", "outside");
    // Leads to a file inside the folder, so it is kept under its own name with the size of its
    // target, 5 bytes.
    fs::create_symlink("Background/Room.png", root / "Same.png");
    ASSERT_EQ(mkfifo((root / "pipe.bin").c_str(), 0600), 0);
    fs::create_symlink("/dev/zero", root / "zero.bin");
    fs::create_symlink("/etc", root / "etc");
    // Stays inside the folder but leads to a directory; following it would return Room.png a
    // second time.
    fs::create_symlink("Background", root / "Again");
    fs::create_symlink("../secret.txt", root / "secret.txt");
    fs::create_symlink("nowhere.png", root / "Gone.png");
    // Link targets count from the link's own directory, so "../.." from assets/Background is the
    // directory above assets, and following it would walk in a circle.
    fs::create_symlink("../..", root / "Background" / "up");

    std::map<std::string, std::string> skipped;
    std::map<std::string, uint64_t> found;
    for (const FileTree::File& file :
         FileTree::regularFiles(root.string(), [&](const std::string&path, const std::string&why) {
             // The callback gets full paths; they are shortened to names below root. emplace
             // refuses a name already there, which exposes a double report.
             EXPECT_TRUE(skipped.emplace(fs::path(path).lexically_relative(root).generic_string(), why).second)
                 << "reported twice: " << path;
         })) {
        EXPECT_EQ(file.path, (root / file.relative).string());
        found[file.relative] = file.size;
    }
    EXPECT_EQ(found, (std::map<std::string, uint64_t>{{"Main.xml", 7}, {"Background/Room.png", 5}, {"Same.png", 5}}));
    // Comes before the lookups because operator[] adds an entry for a name that is not there.
    ASSERT_EQ(skipped.size(), 7u);
    EXPECT_EQ(skipped["pipe.bin"], "a named pipe, not a regular file");
    EXPECT_EQ(skipped["zero.bin"], "a link to /dev/zero, outside " + root.string());
    EXPECT_EQ(skipped["etc"], "a link to /etc, outside " + root.string());
    EXPECT_EQ(skipped["Again"], "a link to a directory, not followed");
    EXPECT_EQ(skipped["secret.txt"],
              "a link to " + fs::canonical(top / "secret.txt").string() + ", outside " + root.string());
    EXPECT_EQ(skipped["Gone.png"], "a link that leads nowhere");
    EXPECT_EQ(skipped["Background/up"], "a link to " + fs::canonical(top).string() + ", outside " + root.string());
}

// The folder itself may be a link (a story kept elsewhere); links inside are judged by where it
// really is.
TEST(FileTree, AFolderThatIsALinkIsWalkedWhereItLeads) {
    const fs::path top = freshDirectory();
    write(top / "real" / "a.txt", "a");
    // Its real place is below "real" and not below "assets", so comparing it with the path as
    // given would wrongly put it outside.
    fs::create_symlink("a.txt", top / "real" / "b.txt");
    fs::create_directory_symlink(top / "real", top / "assets");
    std::set<std::string> found;
    for (const FileTree::File& file : FileTree::regularFiles(
             (top / "assets").string(),
             [](const std::string&path, const std::string&) { ADD_FAILURE() << "skipped " << path; }))
        found.insert(file.relative);
    EXPECT_EQ(found, (std::set<std::string>{"a.txt", "b.txt"}));
    // A folder that does not exist is an error, not an empty result.
    EXPECT_THROW(FileTree::regularFiles((top / "missing").string()), platform::FileError);
}

}  // namespace
