// The shipped story, played from the home screen to its end and back, taking the first option of
// every choice (the route to the ending "openHeart").
#include "HuabenRun.h"

#include <gtest/gtest.h>

namespace {

using e2e::fs::path;

// Enough clicks to read every line up to the next choice: each click comes after the line has
// been typed out, so it runs the next motion; clicks while a fade runs or a choice waits do nothing.
std::string readOn(int clicks) {
    std::string steps;
    for (int i = 0; i < clicks; ++i) steps += "click 640 600\nwait 4000\n";
    return steps;
}

TEST(Playthrough, TheShippedStoryPlaysToItsEndAndReturnsHome) {
    const path dir = e2e::testDirectory();
    const std::vector<std::vector<std::string>> choices = {
        {"你要转学了，为什么不告诉我？", "……嗯，不客气。"},
        {"好，我陪你去。", "星期天我还有补习……"},
        {"给她写一封回信", "把信收进抽屉"},
    };
    std::string steps = "wait 700\ntap 开始游戏\nwait 4000\n";
    for (const auto& options : choices) steps += readOn(30) + "state\ntap " + options[0] + "\nwait 100\nstate\n";
    // The end, and then a second game from the new home screen.
    steps += readOn(70) + "state\ntap 开始游戏\nwait 600\nstate\n";
    e2e::writeText(dir / "steps.txt", steps);

    const e2e::RunResult run = e2e::runHuaben(dir, {"--headless", "--steps", "steps.txt", "--assets",
                                                    (path(HUABEN_SOURCE_DIR) / "assets").string(), "--data", "data"});
    ASSERT_EQ(run.status, 0) << run.err;
    ASSERT_EQ(run.states.size(), 2 * choices.size() + 2) << run.out;
    for (size_t i = 0; i < choices.size(); ++i) {
        SCOPED_TRACE("choice " + std::to_string(i + 1));
        const platform::Value& offered = run.states[2 * i];
        EXPECT_EQ(offered.get("screen").toString(), "PlayView");
        EXPECT_EQ(e2e::texts(offered.get("options")), choices[i]);
        const platform::Value& chosen = run.states[2 * i + 1];
        EXPECT_EQ(chosen.get("lastSelect").toString(), choices[i][0]);
        EXPECT_TRUE(e2e::texts(chosen.get("options")).empty());
    }
    const platform::Value& lastChoice = run.states[5];
    EXPECT_EQ(lastChoice.get("userValues").get("askedWhy").toNumber(), 1);
    EXPECT_EQ(lastChoice.get("userValues").get("promised").toNumber(), 1);
    EXPECT_EQ(lastChoice.get("userValues").get("wroteReply").toNumber(), 1);

    const platform::Value& end = run.states[6];
    EXPECT_EQ(end.get("screen").toString(), "HomeView") << "gameOver() went back to a new home screen";
    EXPECT_EQ(end.get("count").toNumber(), 117) << "the last motion ran";
    const platform::Value& again = run.states[7];
    EXPECT_EQ(again.get("screen").toString(), "PlayView");
    EXPECT_EQ(again.get("count").toNumber(), 1) << "a new game: the first motion's fade ran on to the second";
    EXPECT_EQ(again.get("userValues").get("askedWhy").toNumber(), 0);
    for (const std::string& line : e2e::traceOf(run)) {
        EXPECT_EQ(line.find("uncaught"), std::string::npos) << line;
        EXPECT_EQ(line.find("no picture"), std::string::npos) << line;
        EXPECT_EQ(line.find("no such"), std::string::npos) << line;
    }
}

// Every picture is ready on the frame that asks for it, whatever the budget: the next motions'
// pictures are decoded ahead and held, the home picture is ready when the story ends and when the
// pause menu quits, and a continued game's scene is decoded while the screen fades out. Only the
// first home screen's picture is decoded as it is first shown.
TEST(Playthrough, NoFrameWaitsForAPictureWhateverTheBudget) {
    const std::string options[] = {"你要转学了，为什么不告诉我？", "好，我陪你去。", "给她写一封回信"};
    std::string steps = "wait 700\nstate\ntap 开始游戏\nwait 4000\n";
    for (const std::string& option : options) steps += readOn(30) + "state\ntap " + option + "\nwait 100\nstate\n";
    steps += readOn(70) + "state\ntap 开始游戏\nwait 600\nstate\n";
    // Back home through the pause menu after saving, then on with the saved game.
    steps += readOn(20) + "key 27\nwait 100\ntap 保存\nwait 500\nkey 27\nwait 100\ntap 退出\nwait 1000\nstate\n";
    steps += "tap 继续游戏\nwait 2000\nstate\n" + readOn(10) + "state\nquit\n";
    for (const char* budget : {"", "1"}) {
        SCOPED_TRACE(std::string("--picture-budget ") + (*budget ? budget : "(default)"));
        const path dir = e2e::testDirectory();
        e2e::writeText(dir / "steps.txt", steps);
        std::vector<std::string> args{
            "--headless", "--steps", "steps.txt", "--assets", (path(HUABEN_SOURCE_DIR) / "assets").string(),
            "--data",     "data"};
        if (*budget) args.insert(args.end(), {"--picture-budget", budget});
        const e2e::RunResult run = e2e::runHuaben(dir, args);
        ASSERT_EQ(run.status, 0) << run.err;
        ASSERT_EQ(run.states.size(), 2 * std::size(options) + 6) << run.out;
        EXPECT_EQ(e2e::texts(run.states[0].get("picturesWaited")), std::vector<std::string>{"assets/MenuBg.jpg"});
        for (size_t i = 1; i < run.states.size(); ++i) {
            EXPECT_EQ(e2e::texts(run.states[i].get("picturesWaited")), std::vector<std::string>{})
                << "state " << i << " on " << run.states[i].get("screen").toString() << " at motion "
                << run.states[i].get("count").toNumber();
        }
        const size_t last = run.states.size() - 1;
        EXPECT_EQ(run.states[2 * std::size(options) + 1].get("screen").toString(), "HomeView") << "the story's end";
        EXPECT_EQ(run.states[last - 2].get("screen").toString(), "HomeView") << "the pause menu's 退出";
        EXPECT_EQ(run.states[last - 1].get("loads").toNumber(), 1) << "the saved game continued";
        EXPECT_EQ(run.states[last].get("screen").toString(), "PlayView");
    }
}

}  // namespace
