/*
 * Feeds short step scripts to StepScript::parse, and real files to StepScript::load, then compares
 * the steps or the StepError that come back. Accepted scripts are checked by step count, kind and
 * argument fields; refused ones by the exact text of the error, so a reworded message in the
 * parser must be changed here too. The tests share no state and can run in any order. Only the
 * file test touches the disk, in a directory that it rebuilds on each run.
 */
#include "host/session/StepScript.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>

namespace {

using host::Step;
using host::StepError;
using host::StepScript;

// Fourteen lines give twelve steps, because the comment and the blank line yield none. Held keys
// and the wheel have their own test below.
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
    // Fatal on a mismatch, since the indexing below would otherwise run past the end of the
    // vector.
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
    // The blanks around the text are dropped, while the one inside it stays.
    EXPECT_EQ(steps[7].text, "你好 world");
    EXPECT_EQ(steps[8].kind, Step::Kind::Resize);
    EXPECT_EQ(steps[8].width, 800);
    // This line ends in CR LF, so a carriage return left on the line would spoil the height.
    EXPECT_EQ(steps[8].height, 600);
    EXPECT_EQ(steps[9].kind, Step::Kind::Shot);
    EXPECT_EQ(steps[9].text, "out/a b.png");
    EXPECT_EQ(steps[10].kind, Step::Kind::State);
    EXPECT_EQ(steps[11].kind, Step::Kind::Quit);
    // The last line has no newline and still counts as a step.
    EXPECT_EQ(steps[11].line, 14);
}

TEST(StepScript, ReadsHeldKeysAndTheWheel) {
    const StepScript script = StepScript::parse("keydown 17\nwheel -2.5\nkeyup 17\n", "steps.txt");
    const auto& steps = script.steps();
    ASSERT_EQ(steps.size(), 3u);
    EXPECT_EQ(steps[0].kind, Step::Kind::KeyDown);
    EXPECT_EQ(steps[0].keyCode, 17u);
    EXPECT_EQ(steps[1].kind, Step::Kind::Wheel);
    EXPECT_DOUBLE_EQ(steps[1].deltaY, -2.5);
    EXPECT_EQ(steps[2].kind, Step::Kind::KeyUp);
    EXPECT_EQ(steps[2].keyCode, 17u);
}

// One refused script line, without its newline, and the part of the error that follows the
// "steps.txt:3: " prefix.
struct BadLine {
    const char* line;
    const char* message;
};

TEST(StepScript, ABadLineIsAnErrorThatNamesFileAndLine) {
    // For a step with a numeric range, a wrong count of words gets the short message and a bad or
    // out-of-range value gets the one with the range: "click 10" lacks a Y, while "press x 2" has
    // both words but x is no number. In the quoted texts C++ takes one level of backslashes away,
    // so the last of them reaches the parser as "a\" with its quotes, and that final quote closes
    // the text rather than being escaped.
    const BadLine cases[] = {
        {"jump", "unknown step 'jump'"},
        {"Wait 10", "unknown step 'Wait'"},
        {"wait", "'wait' takes a number of milliseconds, got ''"},
        {"wait -5", "'wait' takes a number of milliseconds from 0 to 86400000 (one day), got '-5'"},
        {"wait 1e400", "'wait' takes a number of milliseconds from 0 to 86400000 (one day), got '1e400'"},
        {"wait 1e300", "'wait' takes a number of milliseconds from 0 to 86400000 (one day), got '1e300'"},
        {"wait 86400001", "'wait' takes a number of milliseconds from 0 to 86400000 (one day), got '86400001'"},
        {"wait nan", "'wait' takes a number of milliseconds from 0 to 86400000 (one day), got 'nan'"},
        {"wait 10ms", "'wait' takes a number of milliseconds from 0 to 86400000 (one day), got '10ms'"},
        {"click 10", "'click' takes a stage point X Y, got '10'"},
        {"click 1 2 left", "'click' takes a stage point X Y and then nothing, 'right' or 'middle', got '1 2 left'"},
        {"move 1 2 3", "'move' takes a stage point X Y, got '1 2 3'"},
        {"press x 2", "'press' takes a stage point X Y with each from -1000000 to 1000000, got 'x 2'"},
        {"click 1e300 5", "'click' takes a stage point X Y with each from -1000000 to 1000000, got '1e300 5'"},
        {"release 0 -1000001",
         "'release' takes a stage point X Y with each from -1000000 to 1000000, got '0 -1000001'"},
        {"key -1", "'key' takes a key code from 0 to 4294967295, got '-1'"},
        {"key 4294967296", "'key' takes a key code from 0 to 4294967295, got '4294967296'"},
        {"key 3.5", "'key' takes a key code from 0 to 4294967295, got '3.5'"},
        {"keydown", "'keydown' takes a key code and maybe 'repeat', got ''"},
        {"keydown 17 again", "'keydown' takes a key code and maybe 'repeat', got '17 again'"},
        {"keyup 1.5", "'keyup' takes a key code from 0 to 4294967295, got '1.5'"},
        {"wheel", "'wheel' takes a number of notches, got ''"},
        {"wheel up", "'wheel' takes a number of notches, got 'up'"},
        {"resize 0 600", "'resize' takes a size W H of whole pixels from 1 to 16384, got '0 600'"},
        {"resize 800", "'resize' takes a size W H, got '800'"},
        {"tap", "'tap' takes a text"},
        {"type   ", "'type' takes a text"},
        {"type \"a\\qb\"", "'type': a quoted text has the unknown escape '\\q'"},
        {"type \"a\\x4\"", "'type': '\\x' in a quoted text takes two hexadecimal digits"},
        {"type \"a\\\"", "'type': a quoted text ends in a lone '\\'"},
        {"shot", "'shot' takes a file name"},
        {"state now", "'state' takes no arguments, got 'now'"},
        {"quit 0", "'quit' takes no arguments, got '0'"},
    };
    for (const BadLine& c : cases) {
        try {
            StepScript::parse(std::string("# first\nwait 1\n") + c.line + "\nstate\n", "steps.txt");
            // Reached only when parse throws nothing; the failure is not fatal, so the remaining
            // cases still run.
            ADD_FAILURE() << "accepted: " << c.line;
        } catch (const StepError& error) {
            EXPECT_EQ(std::string(error.what()), std::string("steps.txt:3: ") + c.message) << c.line;
        }
    }
}

// The partner of the refused 86400001 and -1000001 above: both ends of a range belong to it.
TEST(StepScript, TheLimitsThemselvesAreAccepted) {
    const StepScript script = StepScript::parse("wait 86400000\nclick -1000000 1000000\n", "steps.txt");
    ASSERT_EQ(script.steps().size(), 2u);
    EXPECT_DOUBLE_EQ(script.steps()[0].ms, 86400000);
    EXPECT_DOUBLE_EQ(script.steps()[1].x, -1000000);
}

TEST(StepScript, AByteOrderMarkIsNotPartOfTheFirstStep) {
    // A hexadecimal escape in C++ takes in as many hex digits as follow it. "wait" and "state" are
    // fine after \xBF, but a step such as "click" would lose its c to the escape unless the
    // literal were split.
    const StepScript script = StepScript::parse("\xEF\xBB\xBFwait 5\nstate\n", "steps.txt");
    ASSERT_EQ(script.steps().size(), 2u);
    EXPECT_EQ(script.steps()[0].kind, Step::Kind::Wait);
    EXPECT_DOUBLE_EQ(script.steps()[0].ms, 5);
    EXPECT_THROW(StepScript::parse("wait 5\n\xEF\xBB\xBFstate\n", "steps.txt"), StepError)
        << "only at the start of the file";
}

// Only a regular file of at most 16 MiB is read; anything else is refused before a byte of it is
// read, so a device or a pipe can neither exhaust memory nor hang the run.
TEST(StepScript, OnlyARegularFileOfLimitedSizeIsRead) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::path(HUABEN_TEST_OUTPUT) / "steps" / "OnlyARegularFileOfLimitedSizeIsRead";
    // Clears what an earlier run left; mkfifo fails if its path already exists.
    fs::remove_all(dir);
    // Creates the parent directory as well, which the files below need.
    fs::create_directories(dir / "a directory");
    ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0);
    // resize_file works only on an existing file, so an empty one is made first and then stretched
    // to one byte over the limit.
    std::ofstream(dir / "big.txt").close();
    fs::resize_file(dir / "big.txt", StepScript::MAX_FILE_BYTES + 1);
    // "state" and its newline are 6 bytes and the final newline is 1, so MAX_FILE_BYTES - 7 signs
    // fill the file to the limit exactly. They form one comment line, which leaves a single step.
    std::ofstream(dir / "limit.txt") << "state\n" << std::string(StepScript::MAX_FILE_BYTES - 7, '#') << "\n";
    std::ofstream(dir / "bom.txt", std::ios::binary) << "\xEF\xBB\xBFstate\n";

    // Each path is paired with the reason that ends its error message.
    const std::pair<std::string, std::string> refused[] = {
        {"/nonexistent/steps.txt", "No such file or directory"}, {(dir / "a directory").string(), "not a regular file"},
        {(dir / "pipe").string(), "not a regular file"},         {"/dev/zero", "not a regular file"},
        {(dir / "big.txt").string(), "larger than 16 MiB"},
    };
    for (const auto& [path, why] : refused) {
        try {
            StepScript::load(path);
            ADD_FAILURE() << "loaded " << path;
        } catch (const StepError& error) {
            // A file that can't be read is reported with its path and no line number, unlike a bad
            // line in a script.
            EXPECT_EQ(std::string(error.what()), "step file: cannot read '" + path + "': " + why);
        }
    }
    EXPECT_EQ(StepScript::load((dir / "limit.txt").string()).steps().size(), 1u) << "16 MiB exactly";
    EXPECT_EQ(StepScript::load((dir / "bom.txt").string()).steps().size(), 1u);
}

// No steps is a valid result and not an error, whether the text is empty or holds only skipped
// lines.
TEST(StepScript, AnEmptyScriptHasNoSteps) {
    EXPECT_TRUE(StepScript::parse("", "a").steps().empty());
    EXPECT_TRUE(StepScript::parse("\n# only a comment\n\n", "a").steps().empty());
}

}  // namespace
