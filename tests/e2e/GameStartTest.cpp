// The game always starts: a first motion that fails and a store that cannot be used are reported,
// and the play screen opens all the same.
#include "HuabenRun.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using e2e::fs::path;

// Looks through the trace lines of all the run's states, so a message counts whichever state
// printed it. A run without states gives false.
bool traced(const e2e::RunResult& run, const std::string& fragment) {
    const std::vector<std::string> lines = e2e::traceOf(run);
    return std::any_of(lines.begin(), lines.end(),
                       [&](const std::string& line) { return line.find(fragment) != std::string::npos; });
}

// Starts the program in `dir`, where its relative paths resolve, so the caller must already have
// the story in dir/assets; the store goes below dir/data. A second call in the same test
// overwrites steps.txt but keeps that data.
e2e::RunResult play(const path& dir, const std::string& steps) {
    e2e::writeText(dir / "steps.txt", steps);
    return e2e::runHuaben(dir, {"--headless", "--steps", "steps.txt", "--assets", "assets", "--data", "data"});
}

TEST(GameStart, AFailingFirstMotionIsReportedAndThePlayScreenOpens) {
    const path dir = e2e::testDirectory();
    const e2e::Story story(dir, "branch");
    // The unknown command stands last in its motion, so the background and the line before it have
    // taken effect by the time it fails.
    e2e::writeText(story.assets() / "Main.xml",
                   "<data>\n"
                   "    <motion>changeBg(\"assets/Background/Room.png\"); talk(\"林夏\", \"开始了。\"); "
                   "noSuchCommand();</motion>\n"
                   "    <motion>talk(\"林夏\", \"还是开始了。\");</motion>\n"
                   "</data>\n");
    // Both buttons must survive the failure. No step saves, so the second one also begins at the
    // first motion.
    for (const char* button : {"开始游戏", "继续游戏"}) {
        SCOPED_TRACE(button);
        const e2e::RunResult run =
            play(dir, std::string("wait 700\ntap ") + button + "\nwait 1500\nstate\nclick 640 600\nwait 2000\nstate\n");
        ASSERT_EQ(run.status, 0) << run.err;
        ASSERT_EQ(run.states.size(), 2u);
        EXPECT_EQ(run.states[0].get("screen").toString(), "PlayView");
        EXPECT_TRUE(traced(run, "noSuchCommand")) << run.err;
        EXPECT_EQ(run.states[0].get("statusData").get("bgUrl").toString(), "assets/Background/Room.png")
            << "what the motion did before it failed stays";
        EXPECT_EQ(run.states[0].get("dialog").toString(), "开始了。");
        EXPECT_EQ(run.states[1].get("dialog").toString(), "还是开始了。") << "a click goes on to the next motion";
    }
}

TEST(GameStart, AStoreThatCannotBeOpenedIsReportedAndTheGamePlaysWithoutSaving) {
    const path dir = e2e::testDirectory();
    const e2e::Story story(dir, "branch");
    // A directory in the place of the store's file makes opening it fail even for root, whom
    // permission bits would not stop.
    e2e::fs::create_directories(dir / "data" / "store.sqlite");
    // The states are taken after the start, after the attempt to save, and after the click that
    // moves the story on.
    const e2e::RunResult run = play(dir,
                                    "wait 700\ntap 继续游戏\nwait 1500\nstate\n"
                                    "tap 菜单\nwait 100\ntap 保存\nwait 100\nstate\n"
                                    "click 640 600\nwait 1000\nstate\n");
    ASSERT_EQ(run.status, 0) << run.err;
    ASSERT_EQ(run.states.size(), 3u);
    EXPECT_EQ(run.states[0].get("screen").toString(), "PlayView");
    EXPECT_EQ(run.states[0].get("dialog").toString(), "你好。") << "nothing to restore: a new game";
    EXPECT_TRUE(traced(run, "the game cannot be saved:")) << run.err;
    EXPECT_TRUE(traced(run, "the game was not saved:")) << run.err;
    EXPECT_EQ(run.states[2].get("dialog").toString(), "海风吹过。") << "the story goes on";
    // The program must not have cleared the obstacle away to make room for a store.
    EXPECT_TRUE(e2e::fs::is_directory(dir / "data" / "store.sqlite"));
}

// A data directory on a read-only file system, named by --data or found through XDG_DATA_HOME:
// the saved game is restored and played, and a save says it cannot be made.
TEST(GameStart, AReadOnlyDataDirectoryRestoresAndPlaysWithoutSaving) {
    struct Case {
        const char* name;
        bool option;
    };
    // XDG_DATA_HOME is set in both cases and names the same directory as --data, so one read-only
    // mount serves both.
    for (const Case& c : {Case{"--data", true}, Case{"XDG_DATA_HOME", false}}) {
        SCOPED_TRACE(c.name);
        const path dir = e2e::testDirectory();
        const e2e::Story story(dir, "branch");
        const path steps = path(HUABEN_E2E_FIXTURES) / "steps";
        // --steps must stay last, because withSteps appends its value directly after it.
        std::vector<std::string> args = {"--headless", "--assets", story.assets().string(), "--steps"};
        const std::vector<std::string> where =
            c.option ? std::vector<std::string>{"--data", (dir / "data").string()} : std::vector<std::string>{};
        const std::vector<std::string> environment = {"XDG_DATA_HOME=" + (dir / "data").string()};
        auto withSteps = [&](const std::string& file) {
            std::vector<std::string> all = args;
            all.push_back(file);
            all.insert(all.end(), where.begin(), where.end());
            return all;
        };
        // The first run needs a writable directory: it makes the save to restore, and `data` must
        // exist before it can be a mount point.
        const e2e::RunResult saved =
            e2e::runHuaben(dir, withSteps((steps / "save-and-quit.txt").string()), environment);
        ASSERT_EQ(saved.status, 0) << saved.err;

        // Binding `data` onto itself makes it a mount of its own, which the second command can
        // then turn read-only without touching the rest of the file system.
        const std::vector<std::string> readOnly =
            e2e::inOwnMounts("mount --bind data data && mount -o remount,bind,ro data");
        // Running without the launcher would find a writable directory and prove nothing. The skip
        // leaves the whole test, not just this case.
        if (readOnly.empty()) GTEST_SKIP() << "no mount namespace for a read-only file system";
        e2e::writeText(dir / "again.txt",
                       "wait 700\ntap 继续游戏\nwait 1500\nstate\ntap 菜单\nwait 100\ntap 保存\nwait 100\nstate\n");
        // Only this run is inside the namespace; the test itself still sees a writable directory.
        const e2e::RunResult run = e2e::runHuaben(dir, withSteps((dir / "again.txt").string()), environment, readOnly);
        ASSERT_EQ(run.status, 0) << run.err;
        ASSERT_EQ(run.states.size(), 2u) << run.err;
        EXPECT_EQ(run.states[0].get("screen").toString(), "PlayView");
        EXPECT_EQ(run.states[0].get("dialog").toString(), "海风吹过。") << "the saved game came back";
        // The count of loads tells a restored game from one that merely reached the same line.
        EXPECT_EQ(run.states[0].get("loads").toNumber(), 1);
        EXPECT_TRUE(traced(run, "the game was not saved:")) << run.err;
    }
}

}  // namespace
