/*
 * Checks how arguments become settings, or a UsageError, without starting the program.
 * CommandLine::parse takes the arguments without the program's name and returns an object whose
 * fields the tests read. Much of what is checked is which options go together: a headless run
 * needs a step file, and the window options are refused beside it.
 */
#include "host/session/CommandLine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using host::CommandLine;
using host::UsageError;

TEST(CommandLine, NoArgumentsOpenTheDefaultWindow) {
    const CommandLine line = CommandLine::parse({});
    EXPECT_FALSE(line.headless);
    EXPECT_FALSE(line.fullscreen);
    EXPECT_EQ(line.width, 1280);
    EXPECT_EQ(line.height, 720);
    // Empty means that the option was not given; this cannot be confused with a given value,
    // because an empty name is refused.
    EXPECT_TRUE(line.assets.empty());
    EXPECT_TRUE(line.data.empty());
}

TEST(CommandLine, ReadsTheWindowAndTheHeadlessForms) {
    const CommandLine window =
        CommandLine::parse({"--window", "800x600", "--fullscreen", "--data", "d", "--record", "r.txt", "--watch"});
    EXPECT_EQ(window.record, "r.txt");
    EXPECT_TRUE(window.watch);
    EXPECT_EQ(window.width, 800);
    EXPECT_EQ(window.height, 600);
    EXPECT_TRUE(window.fullscreen);
    EXPECT_EQ(window.data, "d");
    EXPECT_FALSE(window.fullRedraw);
    EXPECT_TRUE(CommandLine::parse({"--full-redraw"}).fullRedraw);
    // Redrawing in full is accepted with a window and without one, unlike the options that belong
    // to one mode.
    EXPECT_TRUE(CommandLine::parse({"--headless", "--steps", "s.txt", "--full-redraw"}).fullRedraw);

    const CommandLine headless =
        CommandLine::parse({"--headless", "--steps", "s.txt", "--assets", "a", "--data", "d", "--size", "540x960"});
    EXPECT_TRUE(headless.headless);
    EXPECT_EQ(headless.steps, "s.txt");
    EXPECT_EQ(headless.assets, "a");
    EXPECT_EQ(headless.data, "d");
    // --size fills the same two fields in a headless run that --window fills otherwise.
    EXPECT_EQ(headless.width, 540);
    EXPECT_EQ(headless.height, 960);
    EXPECT_EQ(headless.pictureBudget, CommandLine::DEFAULT_PICTURE_BUDGET);

    // The option counts in MiB and the field in bytes: 64 shifted left by 20 is 67108864. The
    // value is widened to 64 bits before the shift, as 2048 MiB would already overflow a 32-bit
    // int.
    EXPECT_EQ(CommandLine::parse({"--picture-budget", "64"}).pictureBudget, uint64_t(64) << 20);
}

TEST(CommandLine, RefusesWhatCannotRun) {
    // The rows cover options without their value or their partner, options of one mode used in
    // another, malformed or out-of-range sizes, and budgets that are not whole positive numbers.
    // The last row is worked out at run time, one MiB above what the machine has, so it is over
    // the limit on every machine.
    const std::vector<std::vector<std::string>> cases = {
        {"--headless"},
        {"--steps", "s.txt"},
        {"--size", "800x600"},
        {"--headless", "--steps", "s.txt", "--window", "800x600"},
        {"--headless", "--steps", "s.txt", "--fullscreen"},
        {"--window"},
        {"--window", "800"},
        {"--window", "0x600"},
        {"--window", "800x600x2"},
        {"--window", "x600"},
        {"--window", "99999x600"},
        {"--headless", "--steps"},
        {"--headless", "--steps", "s.txt", "--data", ""},
        {"--assets", ""},
        {"--headless", "--steps", "s.txt", "--record", "r.txt"},
        {"--headless", "--steps", "s.txt", "--watch"},
        {"--record"},
        {"--frobnicate"},
        {"--from"},
        {"--from", ""},
        {"--check", "--headless", "--steps", "s.txt"},
        {"--check", "--from", "k"},
        {"--check", "--new", "d"},
        {"--new"},
        {"--new", "d", "--assets", "a"},
        {"--new", "d", "--window", "800x600"},
        {"--picture-budget"},
        {"--picture-budget", "0"},
        {"--picture-budget", "-5"},
        {"--picture-budget", "12.5"},
        {"--picture-budget", std::to_string(CommandLine::machineMemoryMib() + 1)},
    };
    for (const auto& args : cases) {
        // Joins the arguments for the failure message, which would otherwise not tell which row
        // was accepted.
        std::string shown;
        for (const auto& a : args) shown += a + " ";
        EXPECT_THROW(CommandLine::parse(args), UsageError) << shown;
    }
}

TEST(CommandLine, ReadsTheAuthorsTools) {
    const CommandLine check = CommandLine::parse({"--check", "--assets", "story/assets"});
    EXPECT_TRUE(check.check);
    EXPECT_EQ(check.assets, "story/assets");
    EXPECT_EQ(CommandLine::parse({"--new", "mine"}).newStory, "mine");
    const CommandLine from = CommandLine::parse({"--headless", "--steps", "s.txt", "--from", "sea"});
    EXPECT_EQ(from.from, "sea");
    // Digits stay text here, because only the story can tell whether it has such a motion.
    EXPECT_EQ(CommandLine::parse({"--from", "12"}).from, "12");
}

TEST(CommandLine, HelpNeedsNothingElse) {
    EXPECT_TRUE(CommandLine::parse({"--help"}).help);
    // On its own --headless is refused for want of a step file; asking for help lifts that demand.
    EXPECT_TRUE(CommandLine::parse({"--headless", "--help"}).help);
    EXPECT_NE(CommandLine::usage().find("--headless --steps FILE"), std::string::npos);
}

}  // namespace
