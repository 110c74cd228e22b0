// Playing a small story through the headless program: lines, choices and their branches, and a
// story with broken files and a broken motion.
#include "HuabenRun.h"

#include <gtest/gtest.h>

namespace {

using e2e::fs::path;

// The steps are kept in a fixture file because two tests start with them. It takes four states, so
// states added by a test begin at index 4.
const path FIRST_CHOICE = path(HUABEN_E2E_FIXTURES) / "steps" / "first-choice.txt";

// The steps to the first choice, then `more`.
path stepsToFirstChoice(const path& dir, const std::string& more = "") {
    // `more` is appended as it stands, so the fixture has to end with a newline for the added text
    // to start a step of its own. The name steps.txt is the one play() asks for.
    return e2e::writeText(dir / "steps.txt", e2e::readText(FIRST_CHOICE) + more);
}

// The program runs in `dir`, where the relative names steps.txt and data are looked up. The steps
// must therefore be written there before this is called.
e2e::RunResult play(const path& dir, const e2e::Story& story) {
    return e2e::runHuaben(
        dir, {"--headless", "--steps", "steps.txt", "--assets", story.assets().string(), "--data", "data"});
}

TEST(Story, ANewGameReachesTheFirstChoice) {
    const path dir = e2e::testDirectory();
    const e2e::Story story(dir, "branch");
    stepsToFirstChoice(dir);
    const e2e::RunResult run = play(dir, story);
    ASSERT_EQ(run.status, 0) << run.err;
    ASSERT_EQ(run.states.size(), 4u) << run.out;
    // The first state is taken before the clock has moved.
    EXPECT_EQ(run.states[0].get("t").toNumber(), 0);
    EXPECT_EQ(run.states[1].get("screen").toString(), "HomeView");

    const platform::Value& second = run.states[2];
    EXPECT_EQ(second.get("screen").toString(), "PlayView");
    EXPECT_EQ(second.get("xmlName").toString(), "assets/Main.xml");
    // Motions count from 0, so 1 is the story's second line.
    EXPECT_EQ(second.get("count").toNumber(), 1);
    EXPECT_EQ(second.get("dialog").toString(), "海风吹过。");
    EXPECT_TRUE(second.get("dialogVisible").toBoolean());
    EXPECT_FALSE(second.get("nameVisible").toBoolean()) << "the narrator has no name plate";
    EXPECT_TRUE(e2e::texts(second.get("options")).empty());
    // The whole list is compared, so this also shows that the menu's music no longer plays.
    EXPECT_EQ(e2e::texts(second.get("sounds")), std::vector<std::string>{"assets/BGM/Theme.mp3"});
    EXPECT_EQ(second.get("statusData").get("bgUrl").toString(), "assets/Background/Room.png");

    const platform::Value& choice = run.states[3];
    EXPECT_EQ(choice.get("count").toNumber(), 2);
    EXPECT_EQ(e2e::texts(choice.get("options")), (std::vector<std::string>{"去海边", "回家"}));
    // Null until an option has been taken; the next test sees the option's text here.
    EXPECT_TRUE(choice.get("lastSelect").isNull());
}

TEST(Story, EachChoiceTakesItsOwnBranchAndTheStoryEndsAtHome) {
    struct Branch {
        const char* option;
        const char* place;
        const char* line;
    };
    // Each option gets its own run from the beginning, and the value of "place" and the spoken
    // line tell which branch was played.
    for (const Branch& branch : {Branch{"去海边", "sea", "海真蓝。"}, Branch{"回家", "home", "到家了。"}}) {
        SCOPED_TRACE(branch.option);
        const path dir = e2e::testDirectory();
        const e2e::Story story(dir, "branch");
        // The option is tapped by its label. The last wait of 1200 ms covers the 1000 ms of fade
        // and slide with 200 ms to spare.
        stepsToFirstChoice(dir, std::string("tap ") + branch.option +
                                    "\nwait 500\nstate\n"
                                    // The branch's line, then the fade (0.5 s) and the slide home (0.5 s).
                                    "click 640 600\nwait 1200\nstate\n");
        const e2e::RunResult run = play(dir, story);
        ASSERT_EQ(run.status, 0) << run.err;
        // Four states from the fixture and the two added above.
        ASSERT_EQ(run.states.size(), 6u) << run.out;
        const platform::Value& chosen = run.states[4];
        EXPECT_EQ(chosen.get("lastSelect").toString(), branch.option);
        EXPECT_EQ(chosen.get("dialog").toString(), branch.line);
        EXPECT_EQ(chosen.get("name").toString(), "林夏");
        EXPECT_TRUE(chosen.get("nameVisible").toBoolean());
        EXPECT_EQ(chosen.get("userValues").get("place").toString(), branch.place);
        EXPECT_TRUE(e2e::texts(chosen.get("options")).empty()) << "the panel went with the choice";

        const platform::Value& end = run.states[5];
        EXPECT_EQ(end.get("screen").toString(), "HomeView");
        // The list holds the menu's music alone, so the story's theme has stopped.
        EXPECT_EQ(e2e::texts(end.get("sounds")), std::vector<std::string>{"assets/MenuBgm.mp3"});
    }
}

TEST(Story, BrokenFilesAndABrokenMotionAreReportedAndThePlayGoesOn) {
    const path dir = e2e::testDirectory();
    const e2e::Story story(dir, "broken");
    // The four states show the home screen before the game starts, the first line, the broken
    // second motion, and the third motion that follows it.
    e2e::writeText(dir / "steps.txt",
                   "wait 700\n"
                   "state\n"
                   "tap 开始游戏\n"
                   "wait 1000\n"
                   "state\n"
                   "click 640 600\n"
                   "wait 100\n"
                   "state\n"
                   "click 640 600\n"
                   "wait 500\n"
                   "state\n");
    const e2e::RunResult run = play(dir, story);
    ASSERT_EQ(run.status, 0) << run.err;
    ASSERT_EQ(run.states.size(), 4u) << run.out;
    // Tells whether one line of the state's trace contains both texts. Looking for them separately
    // could pair the path from one message with the reason from another.
    auto traced = [](const platform::Value& state, const std::string& a, const std::string& b) {
        for (const std::string& line : e2e::texts(state.get("trace"))) {
            if (line.find(a) != std::string::npos && line.find(b) != std::string::npos) return true;
        }
        return false;
    };
    // Both files are reported on the home screen, before the story has asked for them.
    EXPECT_TRUE(traced(run.states[0], "assets/Background/Bad.png", "not a PNG or JPEG")) << run.out;
    EXPECT_TRUE(traced(run.states[0], "assets/SE/Bad.mp3", "not an MP3")) << run.out;
    EXPECT_EQ(run.states[1].get("dialog").toString(), "第一句。") << "the story starts without its picture and sound";

    EXPECT_TRUE(traced(run.states[1], "assets/Main.xml:3: ", "no picture is loaded for \"assets/Background/Bad.png\""))
        << run.out;
    // The list equals this one line although the earlier states had others, so a state's trace
    // does not repeat what was already given.
    EXPECT_EQ(e2e::texts(run.states[2].get("trace")),
              std::vector<std::string>{"assets/Main.xml:4: SyntaxError: parse error"})
        << run.out;
    // The motion that fails to parse shows nothing new, and the first line stays on the screen.
    EXPECT_EQ(run.states[2].get("dialog").toString(), "第一句。");
    EXPECT_EQ(run.states[3].get("dialog").toString(), "第三句。") << "the next click runs the next motion";
    EXPECT_NE(run.err.find("assets/Main.xml:4: SyntaxError"), std::string::npos) << "and it is printed on stderr";
}

}  // namespace
