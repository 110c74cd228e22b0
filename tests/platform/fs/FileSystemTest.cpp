/*
 * Runs FileSystem against real files, links, pipes and environment variables: listing, path
 * mapping, the desktop, storage and temporary directories, whole-file reads and atomic writes. The
 * fixture wipes and recreates a directory named after the running test, and the helpers build
 * paths, texts and name lists below it. FileSystem's directory settings and the environment belong
 * to the whole process, so tests change variables through setEnvironment, and TearDown puts them
 * back. Failures are expected as FileError, which has to name the path the caller passed.
 */
#include "platform/fs/FileSystem.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

using platform::FileError;
using platform::FileSystem;
namespace fs = std::filesystem;

namespace {

// A fresh directory per test under the build's test output, and the environment variables the
// test changes put back afterwards.
class FileSystemTest : public ::testing::Test {
protected:
    // Wiping happens before the test and not after it, so what a run wrote stays on disk until the
    // same test runs again. Suite and test name form the directory, for example
    // fs/FileSystemTest.AtomicWriteCreatesAndReplaces, which keeps tests from seeing each other's
    // files.
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        _root = fs::path(HUABEN_TEST_OUTPUT) / "fs" / (std::string(info->test_suite_name()) + "." + info->name());
        fs::remove_all(_root);
        fs::create_directories(_root);
    }
    // These settings are static and outlive the fixture object; left alone, they would reach the
    // next test run in the same process.
    void TearDown() override {
        FileSystem::setApplicationDirectory("");
        FileSystem::setDesktopDirectory("");
        FileSystem::setStorageDirectory("");
        for (auto& [name, value] : _savedEnvironment) {
            // A variable that did not exist before is removed again rather than set to an empty
            // text, since a program can tell the two apart.
            if (value)
                setenv(name.c_str(), value->c_str(), 1);
            else
                unsetenv(name.c_str());
        }
    }

    // Pass relative paths only: with an absolute argument the / operator of std::filesystem drops
    // _root. A trailing slash survives, which the listing test uses with "dir/sub/".
    std::string path(const std::string& relative) const { return (_root / relative).string(); }
    void writeText(const std::string& relative, const std::string& text) const {
        fs::create_directories(fs::path(path(relative)).parent_path());
        // The stream is a temporary, so it is flushed and closed at the end of this statement and
        // the text is on disk before the caller goes on.
        std::ofstream(path(relative)) << text;
    }
    // Reads through FileSystem::readFile, so a missing file shows up as a FileError and not as an
    // empty text.
    std::string readText(const std::string& file) const {
        auto bytes = FileSystem::readFile(file);
        return std::string(bytes.begin(), bytes.end());
    }
    void setEnvironment(const std::string& name, const std::optional<std::string>& value) {
        // Only the first change of a name saves the old value. The desktop test sets
        // XDG_DESKTOP_DIR once per case, and saving each time would restore a value of the test
        // itself. The text is copied because a later setenv may invalidate what getenv returned.
        if (!_savedEnvironment.count(name)) {
            const char* old = std::getenv(name.c_str());
            _savedEnvironment[name] = old ? std::optional<std::string>(old) : std::nullopt;
        }
        if (value)
            setenv(name.c_str(), value->c_str(), 1);
        else
            unsetenv(name.c_str());
    }
    // Keeps the order of the directory iterator and includes hidden files, so a forgotten
    // temporary file would show up in the comparisons made with it.
    std::vector<std::string> namesIn(const std::string& directory) const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(directory)) names.push_back(entry.path().filename().string());
        return names;
    }

    fs::path _root;

private:
    // Value before the first change by this test; nullopt means the variable was not set.
    std::map<std::string, std::optional<std::string>> _savedEnvironment;
};

std::vector<uint8_t> bytesOf(const std::string& text) { return {text.begin(), text.end()}; }

TEST_F(FileSystemTest, ListsEntriesInTheFileSystemsOrderWithKinds) {
    writeText("dir/b.txt", "b");
    writeText("dir/a.mp3", "a");
    writeText("dir/sub/deep.txt", "d");
    // A link to a directory has to be listed with isDirectory true, like the directory it leads
    // to.
    fs::create_directory_symlink(path("dir/sub"), path("dir/link"));
    std::string directory = path("dir");

    auto entries = FileSystem::listDirectory(directory);

    ASSERT_EQ(entries.size(), 4u);
    std::vector<std::string> names;
    for (const auto& entry : entries) {
        names.push_back(entry.name);
        EXPECT_EQ(entry.path, directory + "/" + entry.name);
        EXPECT_EQ(entry.isDirectory, entry.name == "sub" || entry.name == "link") << entry.name;
    }
    EXPECT_EQ(names, namesIn(directory));  // readdir's order, not sorted
    // A trailing slash must not double the separator in the entry paths. Comparing only the first
    // entries works because the directory did not change between the two listings.
    EXPECT_EQ(FileSystem::listDirectory(directory + "/")[0].path, entries[0].path);
    EXPECT_EQ(FileSystem::listDirectory(path("dir/sub/")).size(), 1u);
}

TEST_F(FileSystemTest, ListingAMissingDirectoryNamesIt) {
    std::string missing = path("nowhere");
    try {
        FileSystem::listDirectory(missing);
        // FAIL() records the failure and returns from the test, so it is reached only when the
        // call throws nothing.
        FAIL() << "no error";
    } catch (const FileError& error) {
        EXPECT_NE(std::string(error.what()).find(missing), std::string::npos) << error.what();
    }
}

// The directory "game" is never created, so the mapping has to work for paths that do not exist.
// Doubled slashes, inner ".." steps and trailing slashes vanish from the key:
// "assets/BGM/../BGM/theme.mp3" becomes "assets/BGM/theme.mp3".
TEST_F(FileSystemTest, PathsRelativeToTheApplicationDirectory) {
    std::string app = path("game");
    FileSystem::setApplicationDirectory(app + "/");
    struct Case {
        std::string path;
        std::string key;
    } cases[] = {
        {app + "/assets/MenuBg.jpg", "assets/MenuBg.jpg"},
        {app + "/assets/BGM/../BGM/theme.mp3", "assets/BGM/theme.mp3"},
        {app + "//assets/Face/a.png", "assets/Face/a.png"},
        {app + "/assets/", "assets"},
    };
    for (const auto& c : cases) EXPECT_EQ(FileSystem::relativeToApplication(c.path), c.key) << c.path;
    // "gamer" begins with the letters of "game" but is another directory, so comparing plain text
    // prefixes would wrongly accept it.
    EXPECT_THROW(FileSystem::relativeToApplication(path("gamer/assets/x.jpg")), FileError);
    // The text begins with the application directory, yet the ".." leads out of it, so the check
    // must come after the path is resolved.
    EXPECT_THROW(FileSystem::relativeToApplication(app + "/../elsewhere.jpg"), FileError);
}

TEST_F(FileSystemTest, ApplicationDirectoryDefaultsToTheSourceTreeWithoutAssetsBesideTheProgram) {
    // The expectation below holds only when no assets directory lies beside the running test
    // program, which /proc/self/exe links to. Checking it first tells a wrong setup from a wrong
    // default.
    ASSERT_FALSE(fs::exists(fs::read_symlink("/proc/self/exe").parent_path() / "assets"));
    EXPECT_EQ(FileSystem::applicationDirectory(), HUABEN_SOURCE_DIR);
}

TEST_F(FileSystemTest, DesktopFollowsUserDirsThenEnvironmentThenHome) {
    std::string home = path("home");
    std::string config = path("config");
    // Both variables point into the test's directory, so the settings of the user running the test
    // have no influence.
    setEnvironment("HOME", home);
    setEnvironment("XDG_CONFIG_HOME", config);
    struct Case {
        const char* what;
        std::optional<std::string> userDirs;  // the file's content; none: no file
        std::optional<std::string> environment;
        std::string desktop;
    } cases[] = {
        {"home-relative", "# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n", std::nullopt,
         home + "/Schreibtisch"},
        {"absolute, beside other keys", "XDG_DOWNLOAD_DIR=\"$HOME/Downloads\"\nXDG_DESKTOP_DIR=\"/srv/desk\"\n",
         std::nullopt, "/srv/desk"},
        {"escaped and braced", "  XDG_DESKTOP_DIR=\"${HOME}/My\\ \\\"Desk\\\"\"  \n", std::nullopt,
         home + "/My \"Desk\""},
        {"last assignment wins", "XDG_DESKTOP_DIR=\"$HOME/one\"\nXDG_DESKTOP_DIR=\"$HOME/two\"\n", std::nullopt,
         home + "/two"},
        {"file wins over environment", "XDG_DESKTOP_DIR=\"$HOME/file\"\n", "/env/desk", home + "/file"},
        {"commented out", "#XDG_DESKTOP_DIR=\"$HOME/no\"\n", std::nullopt, home + "/Desktop"},
        {"unsupported relative value", "XDG_DESKTOP_DIR=\"desk\"\n", std::nullopt, home + "/Desktop"},
        {"environment without file", std::nullopt, "/env/desk", "/env/desk"},
        {"nothing", std::nullopt, std::nullopt, home + "/Desktop"},
    };
    for (const auto& c : cases) {
        // Removes the user-dirs.dirs of the previous case; otherwise the cases without a file
        // would still read the old one.
        fs::remove_all(config);
        if (c.userDirs) writeText("config/user-dirs.dirs", *c.userDirs);
        setEnvironment("XDG_DESKTOP_DIR", c.environment);
        EXPECT_EQ(FileSystem::desktopDirectory(), c.desktop) << c.what;
    }
    // Without XDG_CONFIG_HOME the file is looked up in .config below HOME. The last case left
    // XDG_DESKTOP_DIR unset, so the answer can come only from that file.
    setEnvironment("XDG_CONFIG_HOME", std::nullopt);
    writeText("home/.config/user-dirs.dirs", "XDG_DESKTOP_DIR=\"$HOME/Bureau\"\n");
    EXPECT_EQ(FileSystem::desktopDirectory(), home + "/Bureau");
}

TEST_F(FileSystemTest, StorageDirectoryFollowsXdgDataHomeAndIsCreated) {
    setEnvironment("HOME", path("home"));
    setEnvironment("XDG_DATA_HOME", path("data"));
    EXPECT_EQ(FileSystem::storageDirectory(), path("data/huaben"));
    // The call above is what created the directory; the test itself made neither "data" nor
    // anything below it.
    EXPECT_TRUE(fs::is_directory(path("data/huaben")));

    setEnvironment("XDG_DATA_HOME", "relative/data");  // ignored, as the XDG rules say
    EXPECT_EQ(FileSystem::storageDirectory(), path("home/.local/share/huaben"));
    EXPECT_TRUE(fs::is_directory(path("home/.local/share/huaben")));

    writeText("blocked", "a file where the directory should go");
    // No directory can be made below a regular file, so creating the storage directory has to
    // fail, and the failure must reach the caller.
    FileSystem::setStorageDirectory(path("blocked/huaben"));
    EXPECT_THROW(FileSystem::storageDirectory(), FileError);
}

TEST_F(FileSystemTest, AtomicWriteCreatesAndReplaces) {
    std::string file = path("save.bin");
    FileSystem::writeFileAtomic(file, bytesOf("first"));
    EXPECT_EQ(readText(file), "first");
    FileSystem::writeFileAtomic(file, bytesOf("second, longer"));
    EXPECT_EQ(readText(file), "second, longer");
    // Writing no bytes leaves an existing, empty file: readText would throw if the file were gone.
    // It also shows that nothing of the longer old content stays behind.
    FileSystem::writeFileAtomic(file, {});
    EXPECT_EQ(readText(file), "");
    // After three writes only the target is there, so no temporary name is left in the directory.
    EXPECT_EQ(namesIn(_root.string()), std::vector<std::string>{"save.bin"});
}

TEST_F(FileSystemTest, FailedAtomicWriteLeavesNothingNewBehind) {
    std::string missingDirectory = path("missing/save.bin");
    try {
        FileSystem::writeFileAtomic(missingDirectory, bytesOf("x"));
        FAIL() << "no error";
    } catch (const FileError& error) {
        // The message has to carry the path the caller asked for, not the name of some
        // intermediate file.
        EXPECT_NE(std::string(error.what()).find(missingDirectory), std::string::npos) << error.what();
    }

    fs::create_directory(path("taken"));
    writeText("taken/inside", "kept");
    EXPECT_THROW(FileSystem::writeFileAtomic(path("taken"), bytesOf("x")), FileError);
    EXPECT_EQ(readText(path("taken/inside")), "kept");
    // Covers both failures at once: the first write did not create "missing", and the second left
    // no partial file beside "taken".
    EXPECT_EQ(namesIn(_root.string()), std::vector<std::string>{"taken"});
}

// A disk that fills up in the middle of the write, made with a file size limit in a child
// process: the old content stays whole and the partial new file is gone.
TEST_F(FileSystemTest, AtomicWriteThatRunsOutOfSpaceKeepsTheOldContent) {
    std::string file = path("save.bin");
    FileSystem::writeFileAtomic(file, bytesOf("old content"));

    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Going over the file size limit raises SIGXFSZ, which by default ends the process.
        // Ignored, it lets the write call fail with an error that the code under test has to
        // report.
        signal(SIGXFSZ, SIG_IGN);
        rlimit limit{4096, 4096};
        // The limit holds for the child alone, so the parent can go on writing. 65536 bytes
        // against 4096 make the write fail partway and not at its start.
        setrlimit(RLIMIT_FSIZE, &limit);
        try {
            FileSystem::writeFileAtomic(file, std::vector<uint8_t>(65536, 'n'));
        } catch (const FileError&) {
            // _exit skips exit handlers and the flushing of buffers copied by fork, so the child
            // does not repeat the parent's output or continue the test run. Status 0 means the
            // FileError came, 1 that the write claimed success.
            _exit(0);
        }
        _exit(1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the write did not report its failure";
    EXPECT_EQ(readText(file), "old content");
    EXPECT_EQ(namesIn(_root.string()), std::vector<std::string>{"save.bin"});
}

TEST_F(FileSystemTest, ReadingAMissingFileNamesIt) {
    std::string missing = path("absent.txt");
    try {
        FileSystem::readFile(missing);
        FAIL() << "no error";
    } catch (const FileError& error) {
        EXPECT_NE(std::string(error.what()).find(missing), std::string::npos) << error.what();
    }
}

// Each failure says its path, the step that failed and the system's reason apart, and the message
// stays "cannot read|write '<path>': <reason>".
TEST_F(FileSystemTest, FailuresNameThePathTheStepAndTheReason) {
    fs::create_directory(path("taken"));
    writeText("taken/inside", "kept");
    // One byte more than 1 MiB, 1048577 in all, the smallest size that must break the limit given
    // to readWholeFile.
    writeText("taken/big", std::string((size_t(1) << 20) + 1, 'x'));
    ASSERT_EQ(mkfifo(path("pipe").c_str(), 0600), 0);
    fs::create_symlink("/dev/zero", path("zero"));
    struct Case {
        const char* name;
        // Called later in the loop, inside the try block; the lambdas hold references, so they
        // must not outlive the test.
        std::function<void()> run;
        std::string path;
        FileError::Step step;
        const char* reason;
        const char* verb;
    };
    const Case cases[] = {
        {"missing file", [&] { FileSystem::readFile(path("absent.txt")); }, path("absent.txt"), FileError::Step::Open,
         "No such file or directory", "cannot read"},
        {"directory read as a file", [&] { FileSystem::readFile(path("taken")); }, path("taken"), FileError::Step::Open,
         "a directory, not a regular file", "cannot read"},
        // Opening a pipe would wait for a writer, and a device never ends.
        {"named pipe", [&] { FileSystem::readFile(path("pipe")); }, path("pipe"), FileError::Step::Open,
         "a named pipe, not a regular file", "cannot read"},
        {"link to a device", [&] { FileSystem::readFile(path("zero")); }, path("zero"), FileError::Step::Open,
         "a device, not a regular file", "cannot read"},
        {"over the limit", [&] { FileSystem::readWholeFile(path("taken/big"), size_t(1) << 20); }, path("taken/big"),
         FileError::Step::Read, "larger than 1 MiB", "cannot read"},
        {"missing directory", [&] { FileSystem::writeFileAtomic(path("missing/save.bin"), bytesOf("x")); },
         path("missing/save.bin"), FileError::Step::Create, "No such file or directory", "cannot write"},
        {"directory in the way", [&] { FileSystem::writeFileAtomic(path("taken"), bytesOf("x")); }, path("taken"),
         FileError::Step::Write, "a directory is there, not a regular file", "cannot write"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            c.run();
            ADD_FAILURE() << "no error";
        } catch (const FileError& error) {
            // For the writes too, this is the target path as passed in.
            EXPECT_EQ(error.path(), c.path);
            EXPECT_EQ(error.step(), c.step);
            EXPECT_EQ(error.reason(), c.reason);
            EXPECT_EQ(std::string(error.what()), std::string(c.verb) + " '" + c.path + "': " + c.reason);
        }
    }
}

TEST_F(FileSystemTest, TemporaryFilesAreNewAndEmpty) {
    setEnvironment("TMPDIR", _root.string());
    EXPECT_EQ(FileSystem::temporaryDirectory(), _root.string());
    std::string first = FileSystem::createTemporaryFile();
    // The first file still exists at this point, so the second call must find another name.
    std::string second = FileSystem::createTemporaryFile();
    EXPECT_NE(first, second);
    EXPECT_EQ(fs::path(first).parent_path(), _root);
    EXPECT_EQ(fs::file_size(first), 0u);
    // A TMPDIR that names no existing directory is passed over in favour of /tmp.
    setEnvironment("TMPDIR", path("not-there"));
    EXPECT_EQ(FileSystem::temporaryDirectory(), "/tmp");
}

}  // namespace
