// Keys, the wheel, the backlog, auto and skip as a player meets them in the built program, and a
// long choice on a portrait stage.
#include "HuabenRun.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using e2e::fs::path;
using platform::Value;

// Runs the program once over the given steps. Each name has its own step file and working
// directory, but the data directory belongs to dir, so two plays in one test share what the
// program stores there. A test that needs a fresh start needs a fresh dir. The extra arguments go
// after the common ones.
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
    // Any trace line with "error" in it counts, wherever it stands in the line. The exit status is
    // checked apart from this, so a run can end with 0 and still be found failed here.
    for (const std::string& line : e2e::traceOf(run))
        if (line.find("error") != std::string::npos) return true;
    return false;
}

// From start-up to the first line of the play screen, typed out.
const char* const TO_THE_FIRST_LINE = "wait 700\ntap 开始游戏\nwait 1200\n";

TEST(PlayerControls, KeysAndTheWheelShowInTheState) {
    const path dir = e2e::testDirectory();
    const e2e::Story story(dir, "branch");
    // Each "state" step adds one entry to run.states, in order, and the checks below address them
    // by position: a step added in the middle shifts every later index. The second Escape closes
    // the pause menu again, so that Ctrl reaches the game and not the menu.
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
    // An assertion and not an expectation, because the indexing below would run past the end if
    // the program stopped early.
    ASSERT_EQ(run.states.size(), 6u);
    EXPECT_TRUE(run.states[0].get("backlog").isNull());
    EXPECT_FALSE(run.states[0].get("auto").toBoolean());
    EXPECT_FALSE(run.states[0].get("skip").toBoolean());
    EXPECT_TRUE(run.states[0].get("rollback").isNull()) << "a story without rollback has none";

    // In this story, which has no rollback, turning the wheel up opens the backlog. Its entries
    // run from the oldest to the newest, and the line on screen is already among them: Enter moved
    // on once, so there are two.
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
    // The plain click after the middle one is spent on bringing the text back. Escape then closes
    // the menu the right button opened, so that the two H presses act on the play screen, one
    // hiding the text and one showing it.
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
    // count is the number of motions run so far, so equal counts mean that the click did not also
    // advance the story.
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
    // Both runs below use this story and the same data directory, and their order matters: the
    // second skips through lines that the first has already read.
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
    // Holding Ctrl does not carry skip past a choice, which is why the steps send keydown 17 a
    // second time after the tap.
    EXPECT_FALSE(second.states[0].get("skip").toBoolean()) << "skip stops at the choice";
    EXPECT_EQ(second.states[1].get("screen").toString(), "HomeView");
    // The keys and wheel turns sent during the fade and the slide home reach screens that are
    // changing; they must neither raise an error nor keep the story from ending.
    EXPECT_FALSE(failed(second));
}

// Whether any pixel of the columns [x0, x1) between rows y0 and y1 is the caption's white.
bool whiteIn(const platform::PixelData& shot, int x0, int x1, int y0, int y1) {
    // Both ranges leave out their upper bound. The mask drops the top byte, so only the colour is
    // compared, and it must be exactly white: the blended pixels at the rim of a letter do not
    // count. The caller keeps the ranges inside the picture.
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            if ((shot.getPixel(x, y) & 0xFFFFFF) == 0xFFFFFF) return true;
    return false;
}

TEST(PlayerControls, ALongChoiceStaysWithinItsButtonOnAPortraitStage) {
    const path dir = e2e::testDirectory();
    const e2e::Story story(dir, "longchoice");
    const path shot = dir / "choice.png";
    // The picture is taken 100 ms after Enter, with the choice on screen. The size sets the stage
    // to 720 by 1280, and the pixel positions below hold for that size only.
    const e2e::RunResult run =
        play(dir, story, std::string(TO_THE_FIRST_LINE) + "key 13\nwait 100\nshot " + shot.string() + "\n", "portrait",
             {"--size", "720x1280"});
    ASSERT_EQ(run.status, 0) << run.err;
    const std::shared_ptr<platform::PixelData> picture = platform::PngCodec::decodeFile(shot.string());
    // The panel is 60 % of the width from 20 %; its first button 0.08 × 1280 high from 15 % of
    // the height less 10 pixels.
    const int left = 144, right = 576, top = 182, bottom = 182 + 102;
    // This check gives the next two their meaning, since a caption that was not drawn at all would
    // also leave the edges free of white. It looks at columns 152 to 567, 8 pixels in from either
    // side.
    EXPECT_TRUE(whiteIn(*picture, left + 8, right - 8, top, bottom)) << "the caption is drawn";
    // Columns 124 to 145 take in the strip outside the button and its first two pixels, so a
    // caption that merely touches the edge fails too.
    EXPECT_FALSE(whiteIn(*picture, left - 20, left + 2, top, bottom)) << "nothing of it at the left edge";
    EXPECT_FALSE(whiteIn(*picture, right - 2, right + 20, top, bottom)) << "nothing of it at the right edge";
}

}  // namespace

// A story with rollback on: the wheel and the page keys step back over lines and a choice and
// forward again, each line shown as it was, and a choice made again takes the other way.
TEST(PlayerControls, RollbackStepsBackOverLinesAndAChoiceAndForwardAgain) {
    const path dir = e2e::testDirectory();
    const e2e::Story story(dir, "rollback");
    const path shipped = path(HUABEN_SOURCE_DIR) / "assets";
    // The story's own files do not include these two pictures; they are copied in under the short
    // names its script uses, before the program starts.
    story.addFile(shipped / "Face" / "LinXia_Calm.png", "Face/Calm.png");
    story.addFile(shipped / "Background" / "Seaside.jpg", "Background/Sea.jpg");
    // One Enter and a wait long enough for the next line to be typed out, so that the following
    // Enter moves on instead of completing the line. Two of them lead from 一 to 三.
    const std::string next = "key 13\nwait 1200\n";
    const e2e::RunResult run = play(dir, story,
                                    std::string(TO_THE_FIRST_LINE) + next + next +
                                        "state\n"                                       // 0: 三
                                        "wheel -1\nwait 300\nstate\n"                   // 1: 二
                                        "tap 历史\nstate\nkey 27\n"                     // 2: its backlog
                                        "key 33\nwait 300\nstate\n"                     // 3: 一
                                        "key 33\nstate\n"                               // 4: nothing before 一
                                        "key 34\nwait 300\nwheel 1\nwait 300\nstate\n"  // 5: 三 again
                                        + next +
                                        "state\n"                       // 6: the choice
                                        "tap 左\nwait 1200\nstate\n"    // 7: 左边
                                        "wheel -1\nwait 300\nstate\n"   // 8: the choice again
                                        "wheel 1\nkey 34\nstate\n"      // 9: still the choice
                                        "tap 右\nwait 1200\nstate\n"    // 10: 右边
                                        "tap 回退\nwait 300\nstate\n",  // 11: the quick menu steps back
                                    "rollback");
    ASSERT_EQ(run.status, 0) << run.err;
    // The numbers in the comments beside the steps are the indexes used from here on, 0 to 11.
    ASSERT_EQ(run.states.size(), 12u);
    const auto line = [&](size_t i) { return run.states[i].get("statusData").get("talkContent").toString(); };
    const auto value = [&](size_t i, const char* key) { return run.states[i].get("userValues").get(key); };
    const auto background = [&](size_t i) { return run.states[i].get("statusData").get("bgUrl").toString(); };
    const auto characters = [&](size_t i) { return run.states[i].get("characters").asArray()->length(); };
    // The number of steps that can still be taken back: 0 at 一, 1 at 二, 2 at 三, 3 at the choice
    // and 4 at the line after it. Stepping back lowers it and rolling forward raises it again.
    const auto steps = [&](size_t i) { return run.states[i].get("rollback").toInt32(); };
    const auto musicTime = [&](size_t i) { return run.states[i].get("statusData").get("musicTime").asNumber(); };

    EXPECT_EQ(line(0), "三。");
    EXPECT_EQ(background(0), "assets/Background/Sea.jpg");
    EXPECT_EQ(steps(0), 2);

    EXPECT_EQ(line(1), "二。");
    EXPECT_EQ(background(1), "assets/Background/Room.png");
    // The script's variable n equals the number of the line, so it shows that stepping back
    // restores the script's values along with the text, the background and the characters.
    EXPECT_EQ(value(1, "n").toInt32(), 2);
    EXPECT_EQ(characters(1), 1u);
    EXPECT_EQ(steps(1), 1);
    const Value& backlog = run.states[2].get("backlog");
    ASSERT_TRUE(backlog.isArray()) << "the quick menu opens the backlog";
    // 三 had been read before the step back, yet it is gone from the list: the backlog is restored
    // with the line. With rollback on, the wheel steps back, so the quick menu is what opens the
    // backlog here.
    ASSERT_EQ(backlog.asArray()->length(), 2u) << "the backlog as it was at 二";
    EXPECT_EQ(backlog.asArray()->at(1).get("text").toString(), "二。");

    EXPECT_EQ(line(3), "一。");
    EXPECT_EQ(value(3, "n").toInt32(), 1);
    EXPECT_EQ(characters(3), 0u);
    EXPECT_EQ(steps(3), 0);
    EXPECT_LT(musicTime(3), musicTime(1)) << "the music goes back to where it was at 一";
    EXPECT_EQ(run.states[3].get("sounds").asArray()->length(), 1u);
    // A page key pressed at the first line has nothing to go back to and leaves the line as it is.
    EXPECT_EQ(line(4), "一。");

    EXPECT_EQ(line(5), "三。");
    EXPECT_EQ(background(5), "assets/Background/Sea.jpg");
    EXPECT_EQ(value(5, "n").toInt32(), 3);
    // One page key and one wheel turn go from 一 over 二 to 三, so both inputs move forward by a
    // single step, and the count is back at its value before the rollback.
    EXPECT_EQ(steps(5), 2);

    EXPECT_EQ(run.states[6].get("options").asArray()->length(), 2u);
    EXPECT_EQ(line(7), "左边。");
    EXPECT_EQ(value(7, "way").toString(), "left");
    EXPECT_EQ(steps(7), 4);

    ASSERT_EQ(run.states[8].get("options").asArray()->length(), 2u) << "the choice is offered again";
    // Stepping back over the choice also takes back the value that the chosen option had set.
    EXPECT_TRUE(value(8, "way").isNullish());
    EXPECT_EQ(steps(8), 3);
    // The option taken before is not chosen again by rolling forward; the player has to pick, and
    // may pick the other one.
    EXPECT_EQ(run.states[9].get("options").asArray()->length(), 2u) << "rolling forward stops at the choice";

    EXPECT_EQ(line(10), "右边。");
    EXPECT_EQ(value(10, "way").toString(), "right");
    // The new branch takes the place of the old one and is not added to it: the count is 4 again,
    // as it was after 左.
    EXPECT_EQ(steps(10), 4);
    EXPECT_EQ(run.states[11].get("options").asArray()->length(), 2u) << "回退 steps back to the choice";
    EXPECT_EQ(steps(11), 3);
    EXPECT_FALSE(failed(run));
}

// The wheel and the page keys do not step the game back or forward beneath the settings screen,
// which covers it: the line the player closes the screen on is the one it was opened on.
TEST(PlayerControls, RollbackWaitsWhileTheSettingsScreenIsOpen) {
    const path dir = e2e::testDirectory();
    const e2e::Story story(dir, "rollback");
    std::string xml = e2e::readText(story.assets() / "Main.xml");
    // The length 15 is that of rollback="true", so the attribute is replaced by itself plus the
    // settings one. If the story lacked it, find would return npos and replace would throw,
    // failing the test here. The file has to be rewritten before play starts the program.
    xml.replace(xml.find("rollback=\"true\""), 15, "rollback=\"true\" settings=\"true\"");
    e2e::writeText(story.assets() / "Main.xml", xml);
    const std::string next = "key 13\nwait 1200\n";
    // The wheel first steps back from 三 to 二, which leaves a line on either side. If the four
    // inputs beneath the settings screen got through, the game would go back to 一, stay there, and
    // then come forward to 三.
    const e2e::RunResult run = play(dir, story,
                                    std::string(TO_THE_FIRST_LINE) + next + next + "wheel -1\nwait 300\n" +
                                        "tap 设置\nwheel -1\nwait 300\nkey 33\nwait 300\nwheel 1\nkey 34\nwait 300\n"
                                        "state\nkey 27\nstate\n",
                                    "settings");
    ASSERT_EQ(run.status, 0) << run.err;
    ASSERT_EQ(run.states.size(), 2u);
    // Both states are checked alike, with the screen open and after Escape has closed it, so a
    // step that was held back and carried out on closing would be noticed as well.
    for (const Value& state : run.states) {
        EXPECT_EQ(state.get("statusData").get("talkContent").toString(), "二。");
        EXPECT_EQ(state.get("rollback").toInt32(), 1);
    }
    EXPECT_TRUE(run.states[0].get("settingsScreen").toBoolean());
    EXPECT_FALSE(run.states[1].get("settingsScreen").toBoolean());
}
