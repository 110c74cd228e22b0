// A save that fails half-way leaves the previous saved game whole on disk: the next program run
// restores that one, never a mix of the two.
#include "HuabenRun.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using e2e::fs::path;

// Plays two separate processes one after the other with the same data directory. The first saves
// on the first motion, clicks on, and tries to save again on the second, whose nested value makes
// that save fail. The second presses 继续游戏, and its state is compared with what the first motion
// had set.
TEST(FailedSave, TheNextRunRestoresThePreviousSaveWhole) {
    const path dir = e2e::testDirectory();
    const e2e::Story story(dir, "branch");
    // The second motion makes a user value nested deeper than a saved game may be.
    e2e::writeText(story.assets() / "Main.xml",
                   "<data>\n"
                   "    <motion>changeBg(\"assets/Background/Room.png\"); setValue(\"visits\", 1); talk(\"林夏\", "
                   "\"第一句。\");</motion>\n"
                   "    <motion>var a = []; for (var i = 0; i &lt; 1100; i++) a = [a]; setValue(\"deep\", a);"
                   " setValue(\"visits\", 2); talk(\"林夏\", \"第二句。\");</motion>\n"
                   "</data>\n");
    e2e::writeText(dir / "save.txt",
                   "wait 700\ntap 开始游戏\nwait 1500\ntap 菜单\nwait 100\ntap 保存\nwait 2000\n"
                   "click 640 600\nwait 1500\ntap 菜单\nwait 100\ntap 保存\nwait 100\nstate\n"
                   "tap 菜单\ntap 退出\nwait 700\nquit\n");
    e2e::writeText(dir / "continue.txt", "wait 700\ntap 继续游戏\nwait 1500\nstate\n");
    // Relative names work because runTool changes the child's directory to dir before it starts.
    const std::vector<std::string> where{"--assets", "assets", "--data", "data"};
    auto run = [&](const char* steps) {
        std::vector<std::string> args{"--headless", "--steps", steps};
        args.insert(args.end(), where.begin(), where.end());
        return e2e::runHuaben(dir, args);
    };

    const e2e::RunResult first = run("save.txt");
    ASSERT_EQ(first.status, 0) << first.err;
    ASSERT_EQ(first.states.size(), 1u);
    EXPECT_EQ(first.states[0].get("count").toNumber(), 1) << "the second save was tried on the second motion";
    const std::vector<std::string> trace = e2e::traceOf(first);
    // Both fragments must stand on one line, which ties the failed save to the nesting limit and
    // not to some other error.
    EXPECT_TRUE(std::any_of(trace.begin(), trace.end(), [](const std::string& line) {
        return line.find("the game was not saved:") != std::string::npos &&
               line.find("nest deeper than") != std::string::npos;
    })) << first.err;

    const e2e::RunResult second = run("continue.txt");
    ASSERT_EQ(second.status, 0) << second.err;
    ASSERT_EQ(second.states.size(), 1u);
    const platform::Value& restored = second.states[0];
    // A new game would show the same count, line and visits after its first motion, so the checks
    // below could not prove a restore without this one.
    EXPECT_EQ(restored.get("loads").toNumber(), 1);
    EXPECT_EQ(restored.get("count").toNumber(), 0) << "the position of the first save";
    EXPECT_EQ(restored.get("dialog").toString(), "第一句。");
    EXPECT_EQ(restored.get("userValues").get("visits").toNumber(), 1) << "the values of the first save";
    // The second motion sets deep before visits, so finding neither change means nothing from the
    // rejected save came through.
    EXPECT_TRUE(restored.get("userValues").get("deep").isUndefined());
}

}  // namespace
