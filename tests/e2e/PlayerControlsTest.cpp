// Keys, the wheel, the backlog, auto and skip as a player meets them in the built program, and a
// long choice on a portrait stage.
#include "HuabenRun.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using e2e::fs::path;
using platform::Value;

e2e::RunResult play(const path& dir, const e2e::Story& story, const std::string& steps, const std::string& name,
                    const std::vector<std::string>& extra = {}) {
    const path file = e2e::writeText(dir / (name + ".txt"), steps);
    std::vector<std::string> args = {
        "--headless", "--steps", file.string(), "--assets", story.assets().string(), "--data", (dir / "data").string()};
    args.insert(args.end(), extra.begin(), extra.end());
    e2e::fs::create_directories(dir / name);
    return e2e::runHuaben(dir / name, args);
}

// Whether a run reported an error that escaped the play screen.
bool failed(const e2e::RunResult& run) {
    for (const std::string& line : e2e::traceOf(run))
        if (line.find("error") != std::string::npos) return true;
    return false;
}

// From start-up to the first line of the play screen, typed out.
const char* const TO_THE_FIRST_LINE = "wait 700\ntap 开始游戏\nwait 1200\n";

TEST(PlayerControls, KeysAndTheWheelShowInTheState) {
    const path dir = e2e::testDirectory();
    const e2e::Story story(dir, "branch");
    const e2e::RunResult run = play(dir, story,
                                    std::string(TO_THE_FIRST_LINE) +
                                        "state\n"
                                        "key 13\nwait 700\n"
                                        "wheel -1\nstate\n"
                                        "wheel 1\nkey 65\nstate\n"
                                        "key 27\nstate\nkey 27\n"
                                        "keydown 17\nstate\nkeyup 17\nstate\n",
                                    "keys");
    ASSERT_EQ(run.status, 0) << run.err;
    ASSERT_EQ(run.states.size(), 6u);
    EXPECT_TRUE(run.states[0].get("backlog").isNull());
    EXPECT_FALSE(run.states[0].get("auto").toBoolean());
    EXPECT_FALSE(run.states[0].get("skip").toBoolean());

    const Value& backlog = run.states[1].get("backlog");
    ASSERT_TRUE(backlog.isArray());
    ASSERT_EQ(backlog.asArray()->length(), 2u);
    EXPECT_EQ(backlog.asArray()->at(0).get("name").toString(), "林夏");
    EXPECT_EQ(backlog.asArray()->at(0).get("text").toString(), "你好。");
    EXPECT_EQ(backlog.asArray()->at(1).get("text").toString(), "海风吹过。");

    EXPECT_TRUE(run.states[2].get("backlog").isNull()) << "the wheel turned down at the bottom closes it";
    EXPECT_TRUE(run.states[2].get("auto").toBoolean());
    EXPECT_TRUE(run.states[3].get("pauseMenu").toBoolean());
    EXPECT_TRUE(run.states[4].get("skip").toBoolean());
    EXPECT_FALSE(run.states[5].get("skip").toBoolean());
    EXPECT_FALSE(failed(run));
}

// The other buttons and the keys that work menus and choices, as a step file sends them.
TEST(PlayerControls, TheOtherButtonsAndTheFocusShowInTheState) {
    const path dir = e2e::testDirectory();
    const e2e::Story story(dir, "branch");
    const e2e::RunResult run = play(dir, story,
                                    std::string(TO_THE_FIRST_LINE) +
                                        "click 640 300 middle\nstate\nclick 640 300\nstate\n"
                                        "click 640 300 right\nkey 40\nkey 40\nstate\nkey 27\n"
                                        "key 72\nstate\nkey 72\nstate\n",
                                    "buttons");
    ASSERT_EQ(run.status, 0) << run.err;
    ASSERT_EQ(run.states.size(), 5u);
    EXPECT_TRUE(run.states[0].get("textHidden").toBoolean());
    EXPECT_FALSE(run.states[1].get("textHidden").toBoolean());
    EXPECT_EQ(run.states[1].get("count").toNumber(), run.states[0].get("count").toNumber())
        << "the click that brought the text back moved nothing on";
    EXPECT_TRUE(run.states[2].get("pauseMenu").toBoolean()) << "the right button";
    EXPECT_EQ(run.states[2].get("focus").toString(), "保存");
    EXPECT_TRUE(run.states[0].get("focus").isNull());
    EXPECT_TRUE(run.states[3].get("textHidden").toBoolean()) << "H";
    EXPECT_FALSE(run.states[4].get("textHidden").toBoolean());
    EXPECT_FALSE(failed(run));
}

TEST(PlayerControls, HeldControlPassesAReadStoryToItsChoiceAndItsEnd) {
    const path dir = e2e::testDirectory();
    const e2e::Story story(dir, "branch");
    // The first run reads every line with the Enter key.
    const e2e::RunResult first = play(dir, story,
                                      std::string(TO_THE_FIRST_LINE) +
                                          "key 13\nwait 500\nkey 13\nwait 100\nstate\n"
                                          "tap 去海边\nwait 500\nkey 13\nwait 1500\nstate\n",
                                      "read");
    ASSERT_EQ(first.status, 0) << first.err;
    ASSERT_EQ(first.states.size(), 2u);
    EXPECT_EQ(e2e::texts(first.states[0].get("options")), (std::vector<std::string>{"去海边", "回家"}));
    EXPECT_EQ(first.states[1].get("screen").toString(), "HomeView");

    // The second run holds Ctrl from the first line; the A key and the wheel go along through
    // the fade and the slide home.
    const e2e::RunResult second = play(dir, story,
                                       std::string(TO_THE_FIRST_LINE) +
                                           "keydown 17\nwait 500\nstate\n"
                                           "tap 去海边\nkeydown 17\nwait 100\nkey 65\nwheel 1\nwheel -1\n"
                                           "wait 300\nkey 65\nwheel 1\nwait 300\nwheel 1\nkey 13\nwait 1500\n"
                                           "keyup 17\nstate\n",
                                       "skip");
    ASSERT_EQ(second.status, 0) << second.err;
    ASSERT_EQ(second.states.size(), 2u);
    EXPECT_EQ(e2e::texts(second.states[0].get("options")), (std::vector<std::string>{"去海边", "回家"}));
    EXPECT_FALSE(second.states[0].get("skip").toBoolean()) << "skip stops at the choice";
    EXPECT_EQ(second.states[1].get("screen").toString(), "HomeView");
    EXPECT_FALSE(failed(second));
}

// Whether any pixel of the columns [x0, x1) between rows y0 and y1 is the caption's white.
bool whiteIn(const platform::PixelData& shot, int x0, int x1, int y0, int y1) {
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            if ((shot.getPixel(x, y) & 0xFFFFFF) == 0xFFFFFF) return true;
    return false;
}

TEST(PlayerControls, ALongChoiceStaysWithinItsButtonOnAPortraitStage) {
    const path dir = e2e::testDirectory();
    const e2e::Story story(dir, "longchoice");
    const path shot = dir / "choice.png";
    const e2e::RunResult run =
        play(dir, story, std::string(TO_THE_FIRST_LINE) + "key 13\nwait 100\nshot " + shot.string() + "\n", "portrait",
             {"--size", "720x1280"});
    ASSERT_EQ(run.status, 0) << run.err;
    const std::shared_ptr<platform::PixelData> picture = platform::PngCodec::decodeFile(shot.string());
    // The panel is 60 % of the width from 20 %; its first button 0.08 × 1280 high from 15 % of
    // the height less 10 pixels.
    const int left = 144, right = 576, top = 182, bottom = 182 + 102;
    EXPECT_TRUE(whiteIn(*picture, left + 8, right - 8, top, bottom)) << "the caption is drawn";
    EXPECT_FALSE(whiteIn(*picture, left - 20, left + 2, top, bottom)) << "nothing of it at the left edge";
    EXPECT_FALSE(whiteIn(*picture, right - 2, right + 20, top, bottom)) << "nothing of it at the right edge";
}

}  // namespace
