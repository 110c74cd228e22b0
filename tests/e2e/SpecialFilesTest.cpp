// Pipes, devices and links that leave the story's folder, among the story's files: the program
// starts, plays and checks as if they were not there, and names each one once.
#include "HuabenRun.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

using e2e::fs::path;

// A run that hangs ends after this, with timeout's status 124.
const std::vector<std::string> TIMEOUT = {"/usr/bin/timeout", "60"};

size_t count(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

TEST(SpecialFiles, AreNamedOnceAndNeverRead) {
    const path dir = e2e::testDirectory();
    const e2e::Story story(dir, "branch");
    ASSERT_EQ(mkfifo((story.assets() / "pipe.bin").c_str(), 0600), 0);
    ASSERT_EQ(mkfifo((story.assets() / "Loop.mp3").c_str(), 0600), 0);
    e2e::fs::create_symlink("/dev/zero", story.assets() / "zero.bin");
    e2e::fs::create_symlink("/etc", story.assets() / "etc");
    const std::vector<std::string> names = {"pipe.bin", "Loop.mp3", "zero.bin", "etc"};

    e2e::writeText(dir / "steps.txt", "wait 1500\nstate\ntap 开始游戏\nwait 1500\nstate\nquit\n");
    const e2e::RunResult run = e2e::runHuaben(
        dir, {"--headless", "--steps", "steps.txt", "--assets", story.assets().string(), "--data", "data"}, {},
        TIMEOUT);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.states.at(0).get("screen").toString(), "HomeView");
    EXPECT_EQ(run.states.at(1).get("screen").toString(), "PlayView");
    for (const std::string& name : names) {
        EXPECT_EQ(count(run.err, "/assets/" + name + ": "), 1u) << name << "\n" << run.err;
    }
    EXPECT_NE(run.err.find("/assets/pipe.bin: a named pipe, not a regular file; not read"), std::string::npos);
    EXPECT_NE(run.err.find("/assets/etc: a link to /etc, outside "), std::string::npos);

    const e2e::RunResult check = e2e::runTool(dir, {"--check", "--assets", story.assets().string()}, {}, TIMEOUT);
    EXPECT_EQ(check.status, 0) << check.out << check.err;
    for (const std::string& name : names) {
        EXPECT_EQ(count(check.out, "/assets/" + name + ": warning: "), 1u) << name << "\n" << check.out;
    }
}

// The story document itself may not be a pipe or a device: it is refused by name, at once.
TEST(SpecialFiles, AStoryDocumentThatIsNotAFileIsRefused) {
    const path dir = e2e::testDirectory();
    const e2e::Story story(dir, "branch");
    e2e::fs::remove(story.assets() / "Main.xml");
    ASSERT_EQ(mkfifo((story.assets() / "Main.xml").c_str(), 0600), 0);
    const e2e::RunResult check = e2e::runTool(dir, {"--check", "--assets", story.assets().string()}, {}, TIMEOUT);
    EXPECT_EQ(check.status, 1);
    EXPECT_NE((check.out + check.err).find("Main.xml"), std::string::npos) << check.out << check.err;
    e2e::writeText(dir / "steps.txt", "wait 1500\nstate\nquit\n");
    const e2e::RunResult run = e2e::runHuaben(
        dir, {"--headless", "--steps", "steps.txt", "--assets", story.assets().string(), "--data", "data"}, {},
        TIMEOUT);
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_NE(run.err.find("Main.xml"), std::string::npos) << run.err;
}

}  // namespace
