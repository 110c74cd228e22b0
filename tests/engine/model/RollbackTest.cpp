// The ring of lines left behind: how far back it reaches, where stepping forward ends, and what
// moving on from a line stepped back to keeps.
#include "engine/model/Rollback.h"

#include "platform/core/Value.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace engine {
namespace {

using platform::Map;
using platform::MapPtr;
using platform::Value;

// Records short labelled maps in place of saved games and checks which of them back and forward
// return. record adds the line being left, back steps to an earlier one and forward returns
// towards the line that was playing. The first back of a series is given the playing line, since
// that line has not been recorded and forward must be able to end on it. Later steps back pass
// null.
MapPtr line(const std::string& text) { return Map::make({{"line", Value(text)}}); }
std::string textOf(const MapPtr& saved) { return saved ? saved->get("line").toString() : "(none)"; }

TEST(Rollback, StepsBackToTheFirstLineAndForwardToTheLinePlaying) {
    Rollback rollback;
    // With nothing recorded there is no step to take, and the line handed in does not become one
    // to step forward to.
    EXPECT_EQ(rollback.back(line("now")), nullptr) << "nothing behind the first line";
    for (const char* text : {"a", "b", "c"}) rollback.record(line(text), false);
    EXPECT_EQ(rollback.stepsBack(), 3u);
    EXPECT_FALSE(rollback.canStepForward());

    EXPECT_EQ(textOf(rollback.back(line("now"))), "c");
    EXPECT_EQ(textOf(rollback.back(nullptr)), "b");
    EXPECT_EQ(textOf(rollback.back(nullptr)), "a");
    EXPECT_EQ(rollback.back(nullptr), nullptr);
    EXPECT_EQ(rollback.stepsBack(), 0u);

    // The current line is "a", so the first step forward gives "b" and not "a" again.
    EXPECT_EQ(textOf(rollback.forward()), "b");
    EXPECT_EQ(textOf(rollback.forward()), "c");
    EXPECT_EQ(textOf(rollback.forward()), "now") << "forward ends on the line where rollback began";
    EXPECT_FALSE(rollback.rolledBack());
    EXPECT_EQ(rollback.forward(), nullptr);
    EXPECT_EQ(rollback.stepsBack(), 3u);
}

TEST(Rollback, StepsForwardStopAtAChoice) {
    Rollback rollback;
    rollback.record(line("a"), false);
    // The true marks a line on which a choice was made.
    rollback.record(line("pick"), true);
    rollback.record(line("b"), false);
    EXPECT_EQ(textOf(rollback.back(line("now"))), "b");
    EXPECT_EQ(textOf(rollback.back(nullptr)), "pick");
    EXPECT_EQ(textOf(rollback.back(nullptr)), "a");
    EXPECT_EQ(textOf(rollback.forward()), "pick");
    // Forward may arrive at the choice but not pass it, so "b" and "now" stay out of reach
    // although they are still ahead.
    EXPECT_FALSE(rollback.canStepForward());
    EXPECT_EQ(rollback.forward(), nullptr);
    EXPECT_TRUE(rollback.rolledBack());
}

TEST(Rollback, MovingOnFromALineSteppedBackToDropsTheLinesAhead) {
    Rollback rollback;
    for (const char* text : {"a", "pick", "left"}) rollback.record(line(text), false);
    rollback.back(line("now"));
    rollback.back(nullptr);  // on "pick"
    // The new record takes the place of "pick" and drops "left" and "now", leaving "a" and "pick
    // again". That ends the rollback, so the next back needs the playing line once more.
    rollback.record(line("pick again"), true);
    EXPECT_FALSE(rollback.rolledBack());
    EXPECT_EQ(rollback.stepsBack(), 2u);
    EXPECT_EQ(textOf(rollback.back(line("right"))), "pick again");
    EXPECT_EQ(textOf(rollback.back(nullptr)), "a");
}

TEST(Rollback, KeepsTheNewestLinesOfItsCapacity) {
    Rollback rollback(100);
    for (int n = 0; n < 250; ++n) rollback.record(line(std::to_string(n)), false);
    EXPECT_EQ(rollback.stepsBack(), 100u);
    MapPtr oldest;
    for (MapPtr step = rollback.back(line("now")); step; step = rollback.back(nullptr)) oldest = step;
    EXPECT_EQ(textOf(oldest), "150");
}

TEST(Rollback, RefusesMisuse) {
    EXPECT_THROW(Rollback(0), std::invalid_argument);
    Rollback rollback;
    rollback.record(line("a"), false);
    // A line is recorded and no rollback is under way, so accepting null here would leave forward
    // without its end.
    EXPECT_THROW(rollback.back(nullptr), std::invalid_argument) << "the line playing is needed to come back";
}

}  // namespace
}  // namespace engine
