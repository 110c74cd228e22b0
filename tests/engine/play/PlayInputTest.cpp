// Keys and the wheel on the play screen, auto and skip: where they move the story, where they
// do nothing, and that no motion runs twice.
#include "PlayFixture.h"
#include "platform/events/KeyEvent.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace play_test {
namespace {

using Marks = std::vector<std::string>;
using platform::KeyEvent;

constexpr uint32_t TAB = 9;
constexpr uint32_t PAGE_DOWN = 34;
constexpr uint32_t KEY_A = 65;

class PlayInputTest : public PlayFixture {
public:
    // For the cases' own functions, which reach the fixture from outside.
    using PlayFixture::key;
    using PlayFixture::wheel;

protected:
    // Plays reading.xml once, through the choice, to its last motion, so every line is read.
    void readEverything() {
        useStory("reading.xml");
        PlayViewPtr play = makePlay();
        play->start();
        clickOnTo(3);
        typeOut();
        play->onSelect(Value("去海边"));
        clickOnTo(6);
        stage->stage->removeChild(play);
    }
};

struct NextInput {
    const char* name;
    std::function<void(PlayInputTest&)> send;
};

class NextInputTest : public PlayInputTest, public ::testing::WithParamInterface<NextInput> {};

TEST_P(NextInputTest, CompletesTheLineThenRunsTheNextMotionAndDoesNothingAtAChoice) {
    useStory("reading.xml");
    PlayViewPtr play = makePlay();
    play->start();
    stage->advance(60);
    ASSERT_TRUE(typing(*play));

    GetParam().send(*this);
    EXPECT_FALSE(typing(*play));
    EXPECT_EQ(typed(*play), "第一句。");
    EXPECT_EQ(runner()->count, 0);

    GetParam().send(*this);
    EXPECT_EQ(runner()->count, 1);
    EXPECT_EQ(marks, (Marks{"0", "1"}));

    clickOnTo(3);
    typeOut();
    GetParam().send(*this);
    GetParam().send(*this);
    EXPECT_EQ(runner()->count, 3) << "a choice waits for the choice panel";
    EXPECT_EQ(marks, (Marks{"0", "1", "2", "3"}));
}

INSTANTIATE_TEST_SUITE_P(Inputs, NextInputTest,
                         ::testing::Values(NextInput{"Enter", [](PlayInputTest& t) { t.key(KeyEvent::ENTER); }},
                                           NextInput{"PageDown", [](PlayInputTest& t) { t.key(PAGE_DOWN); }},
                                           NextInput{"WheelDown", [](PlayInputTest& t) { t.wheel(1); }}),
                         [](const ::testing::TestParamInfo<NextInput>& info) { return std::string(info.param.name); });

TEST_F(PlayInputTest, AWheelTurnOfAWholeNotchOrMoreIsOneInput) {
    useStory("reading.xml");
    PlayViewPtr play = makePlay();
    play->start();
    typeOut();
    wheel(0.4);
    wheel(0.4);
    EXPECT_EQ(runner()->count, 0) << "fractions of a notch add up";
    wheel(0.4);
    EXPECT_EQ(runner()->count, 1);
    typeOut();
    wheel(3);
    EXPECT_EQ(runner()->count, 2) << "a long turn is one next input";
    typeOut();
    wheel(0.6);
    wheel(-0.6);
    wheel(0.6);
    EXPECT_EQ(runner()->count, 2) << "a turn the other way starts again";
    EXPECT_FALSE(play->backlogShown());
}

// One flick of the wheel gives several notches in a row: the one that closes the backlog at its end
// is followed by the rest of the flick, which moves nothing on. After a rest the wheel moves the
// story again, and turning it up at once scrolls the backlog as before.
TEST_F(PlayInputTest, TheRestOfTheWheelTurnThatClosesTheBacklogMovesNothingOn) {
    useStory("reading.xml");
    PlayViewPtr play = makePlay();
    play->start();
    typeOut();
    wheel(-1);
    ASSERT_TRUE(play->backlogShown());
    wheel(1);
    EXPECT_FALSE(play->backlogShown());
    for (int notch = 0; notch < 4; ++notch) {
        stage->advance(30);
        wheel(1);
    }
    EXPECT_EQ(runner()->count, 0) << "the same turn goes on";
    stage->advance(400);
    wheel(1);
    EXPECT_EQ(runner()->count, 1) << "a new turn";

    typeOut();
    wheel(-1);
    ASSERT_TRUE(play->backlogShown());
    wheel(1);
    ASSERT_FALSE(play->backlogShown());
    stage->advance(30);
    wheel(-1);
    EXPECT_TRUE(play->backlogShown()) << "turning back is a turn of its own";
}

TEST_F(PlayInputTest, EscapeOpensThePauseMenuAndClosesItAsContinueDoes) {
    useStory("reading.xml");
    PlayViewPtr play = makePlay();
    play->start();
    typeOut();

    key(KeyEvent::ESCAPE);
    EXPECT_TRUE(play->pauseMenuView->visible());
    key(KeyEvent::ENTER);
    wheel(1);
    EXPECT_EQ(runner()->count, 0) << "the menu covers the dialogue box";

    key(KeyEvent::ESCAPE);
    EXPECT_FALSE(play->pauseMenuView->visible());
    EXPECT_TRUE(play->pauseMenuView->disabled());
    key(KeyEvent::ENTER);
    EXPECT_EQ(runner()->count, 1);
}

TEST_F(PlayInputTest, KeysAndTheWheelDoNothingWhileARestoreFades) {
    useStory("reading.xml");
    PlayViewPtr play = makePlay();
    play->start();
    clickOnTo(1);
    play->save();
    play->load();
    marks.clear();
    for (const double at : {100.0, 400.0, 700.0}) {
        stage->advance(at - (at == 100.0 ? 0 : 300));
        key(KeyEvent::ENTER);
        key(KeyEvent::ESCAPE);
        key(KEY_A);
        wheel(1);
        wheel(-1);
    }
    stage->advance(1000);
    EXPECT_EQ(marks, (Marks{"1"})) << "only the restore runs the saved motion, once";
    EXPECT_EQ(runner()->count, 1);
    EXPECT_FALSE(play->pauseMenuView->visible());
    EXPECT_FALSE(play->backlogShown());
}

TEST_F(PlayInputTest, AutoRunsTheStoryToTheChoiceByItselfAndStopsThere) {
    useStory("reading.xml");
    PlayViewPtr play = makePlay();
    play->start();
    key(KEY_A);
    EXPECT_TRUE(play->autoOn());
    EXPECT_TRUE(play->autoMark->visible());

    // "第一句。" is 4 characters: 200 ms of typing, then 1 s and 4 × 50 ms of pause.
    stage->advance(1390);
    EXPECT_EQ(runner()->count, 0);
    stage->advance(20);
    EXPECT_EQ(runner()->count, 1);

    stage->advance(30000);
    EXPECT_EQ(runner()->count, 3);
    EXPECT_EQ(marks, (Marks{"0", "1", "2", "3"}));

    play->onSelect(Value("回家"));
    stage->advance(30000);
    EXPECT_EQ(marks, (Marks{"0", "1", "2", "3", "4", "5", "6"}));

    key(KEY_A);
    EXPECT_FALSE(play->autoOn());
    EXPECT_FALSE(play->autoMark->visible());
}

TEST_F(PlayInputTest, AutoWaitsWhileThePauseMenuOrTheBacklogIsOpen) {
    useStory("reading.xml");
    PlayViewPtr play = makePlay();
    play->start();
    key(KEY_A);
    key(KeyEvent::ESCAPE);
    stage->advance(10000);
    EXPECT_EQ(runner()->count, 0);
    key(KeyEvent::ESCAPE);

    wheel(-1);
    ASSERT_TRUE(play->backlogShown());
    stage->advance(10000);
    EXPECT_EQ(runner()->count, 0);
    key(KeyEvent::ESCAPE);
    EXPECT_FALSE(play->backlogShown());

    stage->advance(1210);
    EXPECT_EQ(runner()->count, 1) << "the pause starts again once the story is free";
}

TEST_F(PlayInputTest, SkipPassesLinesReadInAnEarlierRunAndStopsAtTheFirstUnreadOne) {
    useStory("reading.xml");
    PlayViewPtr first = makePlay();
    first->start();
    clickOnTo(2);  // lines 0 and 1 passed; line 2 shown, never passed
    stage->stage->removeChild(first);

    newProgramRun();
    marks.clear();
    PlayViewPtr play = makePlay();
    play->start();
    keyDown(KeyEvent::CONTROL);
    EXPECT_TRUE(play->skipping());
    EXPECT_TRUE(play->skipMark->visible());
    stage->advance(50);
    EXPECT_EQ(runner()->count, 1);
    stage->advance(50);
    EXPECT_EQ(runner()->count, 2);
    stage->advance(500);
    EXPECT_EQ(runner()->count, 2);
    EXPECT_FALSE(play->skipping());
    EXPECT_FALSE(play->skipMark->visible());
    EXPECT_EQ(marks, (Marks{"0", "1", "2"}));
    keyUp(KeyEvent::CONTROL);
}

TEST_F(PlayInputTest, SkipStopsWhenControlIsReleased) {
    readEverything();
    newProgramRun();
    PlayViewPtr play = makePlay();
    play->start();
    keyDown(KeyEvent::CONTROL);
    stage->advance(50);
    EXPECT_EQ(runner()->count, 1);
    keyUp(KeyEvent::CONTROL);
    EXPECT_FALSE(play->skipping());
    stage->advance(2000);
    EXPECT_EQ(runner()->count, 1);
}

TEST_F(PlayInputTest, HeldSkipStopsAtTheChoiceAndNeverRunsAMotionTwice) {
    readEverything();
    newProgramRun();
    marks.clear();
    PlayViewPtr play = makePlay();
    play->start();
    keyDown(KeyEvent::CONTROL);
    stage->advance(1000);
    EXPECT_EQ(runner()->count, 3);
    EXPECT_FALSE(play->skipping()) << "a choice ends skipping";

    play->onSelect(Value("去海边"));
    keyDown(KeyEvent::CONTROL);
    stage->advance(1000);
    keyUp(KeyEvent::CONTROL);
    EXPECT_EQ(marks, (Marks{"0", "1", "2", "3", "4", "5", "6"}));
}

TEST_F(PlayInputTest, TabTurnsSkipOnAndOffAndThePauseMenuStopsIt) {
    readEverything();
    newProgramRun();
    PlayViewPtr play = makePlay();
    play->start();
    key(TAB);
    EXPECT_TRUE(play->skipping());
    stage->advance(50);
    EXPECT_EQ(runner()->count, 1);
    key(TAB);
    EXPECT_FALSE(play->skipping());
    stage->advance(500);
    EXPECT_EQ(runner()->count, 1);

    key(TAB);
    key(KeyEvent::ESCAPE);
    EXPECT_FALSE(play->skipping());
    stage->advance(500);
    EXPECT_EQ(runner()->count, 1);
}

}  // namespace
}  // namespace play_test
