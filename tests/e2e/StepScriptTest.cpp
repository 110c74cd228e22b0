#include "host/session/StepScript.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using host::Step;
using host::StepError;
using host::StepScript;

TEST(StepScript, ReadsEveryKindOfStep) {
    const StepScript script = StepScript::parse(
        "# a comment\n"
        "\n"
        "wait 16.5\n"
        "click 10 20.5\n"
        "press -1 2\n"
        "release 3 4\n"
        "move 5 6\n"
        "tap 开始 游戏\n"
        "key 32\n"
        "type  你好 world \n"
        "resize 800 600\r\n"
        "shot out/a b.png\n"
        "  state  \n"
        "quit",
        "steps.txt");
    const auto& steps = script.steps();
    ASSERT_EQ(steps.size(), 12u);
    EXPECT_EQ(steps[0].kind, Step::Kind::Wait);
    EXPECT_EQ(steps[0].line, 3) << "line numbers count the skipped lines";
    EXPECT_DOUBLE_EQ(steps[0].ms, 16.5);
    EXPECT_EQ(steps[1].kind, Step::Kind::Click);
    EXPECT_DOUBLE_EQ(steps[1].x, 10);
    EXPECT_DOUBLE_EQ(steps[1].y, 20.5);
    EXPECT_EQ(steps[2].kind, Step::Kind::Press);
    EXPECT_DOUBLE_EQ(steps[2].x, -1) << "a point off the stage is still a point";
    EXPECT_EQ(steps[3].kind, Step::Kind::Release);
    EXPECT_EQ(steps[4].kind, Step::Kind::Move);
    EXPECT_EQ(steps[5].kind, Step::Kind::Tap);
    EXPECT_EQ(steps[5].text, "开始 游戏") << "the text is the rest of the line";
    EXPECT_EQ(steps[6].kind, Step::Kind::Key);
    EXPECT_EQ(steps[6].keyCode, 32u);
    EXPECT_EQ(steps[7].kind, Step::Kind::Type);
    EXPECT_EQ(steps[7].text, "你好 world");
    EXPECT_EQ(steps[8].kind, Step::Kind::Resize);
    EXPECT_EQ(steps[8].width, 800);
    EXPECT_EQ(steps[8].height, 600);
    EXPECT_EQ(steps[9].kind, Step::Kind::Shot);
    EXPECT_EQ(steps[9].text, "out/a b.png");
    EXPECT_EQ(steps[10].kind, Step::Kind::State);
    EXPECT_EQ(steps[11].kind, Step::Kind::Quit);
    EXPECT_EQ(steps[11].line, 14);
}

struct BadLine {
    const char* line;
    const char* message;
};

TEST(StepScript, ABadLineIsAnErrorThatNamesFileAndLine) {
    const BadLine cases[] = {
        {"jump", "unknown step 'jump'"},
        {"Wait 10", "unknown step 'Wait'"},
        {"wait", "'wait' takes a number of milliseconds, got ''"},
        {"wait -5", "'wait' takes a number of milliseconds of 0 or more, got '-5'"},
        {"wait 1e400", "'wait' takes a number of milliseconds of 0 or more, got '1e400'"},
        {"wait nan", "'wait' takes a number of milliseconds of 0 or more, got 'nan'"},
        {"wait 10ms", "'wait' takes a number of milliseconds of 0 or more, got '10ms'"},
        {"click 10", "'click' takes a stage point X Y, got '10'"},
        {"move 1 2 3", "'move' takes a stage point X Y, got '1 2 3'"},
        {"press x 2", "'press' takes a stage point X Y, got 'x 2'"},
        {"key -1", "'key' takes a key code from 0 to 4294967295, got '-1'"},
        {"key 4294967296", "'key' takes a key code from 0 to 4294967295, got '4294967296'"},
        {"key 3.5", "'key' takes a key code from 0 to 4294967295, got '3.5'"},
        {"resize 0 600", "'resize' takes a size W H of whole pixels from 1 to 16384, got '0 600'"},
        {"resize 800", "'resize' takes a size W H, got '800'"},
        {"tap", "'tap' takes a text"},
        {"type   ", "'type' takes a text"},
        {"shot", "'shot' takes a file name"},
        {"state now", "'state' takes no arguments, got 'now'"},
        {"quit 0", "'quit' takes no arguments, got '0'"},
    };
    for (const BadLine& c : cases) {
        try {
            StepScript::parse(std::string("# first\nwait 1\n") + c.line + "\nstate\n", "steps.txt");
            ADD_FAILURE() << "accepted: " << c.line;
        } catch (const StepError& error) {
            EXPECT_EQ(std::string(error.what()), std::string("steps.txt:3: ") + c.message) << c.line;
        }
    }
}

TEST(StepScript, AFileThatCannotBeReadIsAnError) {
    try {
        StepScript::load("/nonexistent/steps.txt");
        FAIL() << "loaded a missing file";
    } catch (const StepError& error) {
        EXPECT_NE(std::string(error.what()).find("/nonexistent/steps.txt"), std::string::npos) << error.what();
    }
}

TEST(StepScript, AnEmptyScriptHasNoSteps) {
    EXPECT_TRUE(StepScript::parse("", "a").steps().empty());
    EXPECT_TRUE(StepScript::parse("\n# only a comment\n\n", "a").steps().empty());
}

}  // namespace
