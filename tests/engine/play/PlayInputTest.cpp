// Keys and the wheel on the play screen, auto and skip: where they move the story, where they
// do nothing, and that no motion runs twice.
#include "PlayFixture.h"
#include "platform/display/Stage.h"
#include "platform/events/KeyEvent.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace play_test {
namespace {

using Marks = std::vector<std::string>;
using platform::KeyEvent;

// Key codes as the stage takes them. A letter or digit key is its upper-case character code, so 65
// equals 'A', and later tests pass 'H' or '2' directly.
constexpr uint32_t TAB = 9;
constexpr uint32_t PAGE_DOWN = 34;
constexpr uint32_t KEY_A = 65;

// Shared base of the tests here. The two using-declarations make protected helpers public because
// the lambdas stored in NextInput are not members of the class and could not call them otherwise.
class PlayInputTest : public PlayFixture {
public:
    // For the cases' own functions, which reach the fixture from outside.
    using PlayFixture::key;
    using PlayFixture::wheel;

protected:
    // Plays reading.xml once, through the choice, to its last motion, so every line is read.
    void readEverything() {
        // Callers follow this with newProgramRun(), which closes and reopens the store, so the
        // read lines reach the next run from disk. `marks` is not cleared here; a test that
        // compares it clears it first.
        useStory("reading.xml");
        PlayViewPtr play = makePlay();
        play->start();
        clickOnTo(3);
        typeOut();
        // Clicks on the scene do not pass the choice at motion 3, so the answer is handed to the
        // view directly. After it clickOnTo can go on to motion 6.
        play->onSelect(Value("去海边"));
        clickOnTo(6);
        stage->stage->removeChild(play);
    }
};

// One input that means "next". `name` becomes the suffix of the test's name, so it may hold only
// letters, digits and underscores, as GoogleTest requires.
struct NextInput {
    const char* name;
    std::function<void(PlayInputTest&)> send;
};

// The base already derives from ::testing::Test, so the parameter comes in through
// WithParamInterface; TestWithParam would bring in a second Test base.
class NextInputTest : public PlayInputTest, public ::testing::WithParamInterface<NextInput> {};

TEST_P(NextInputTest, CompletesTheLineThenRunsTheNextMotionAndDoesNothingAtAChoice) {
    useStory("reading.xml");
    PlayViewPtr play = makePlay();
    play->start();
    // The first line has 4 characters at 50 ms each, 200 ms in all, so at 60 ms it is still being
    // typed.
    stage->advance(60);
    ASSERT_TRUE(typing(*play));

    // With no clock movement in between, the line can be complete only because the input completed
    // it. The second input then finds nothing left to type and runs motion 1.
    GetParam().send(*this);
    EXPECT_FALSE(typing(*play));
    EXPECT_EQ(typed(*play), "第一句。");
    EXPECT_EQ(runner()->count, 0);

    GetParam().send(*this);
    EXPECT_EQ(runner()->count, 1);
    EXPECT_EQ(marks, (Marks{"0", "1"}));

    clickOnTo(3);
    // The choice's line has to be finished first, or an input would only complete the text and
    // prove nothing about the choice.
    typeOut();
    GetParam().send(*this);
    GetParam().send(*this);
    EXPECT_EQ(runner()->count, 3) << "a choice waits for the choice panel";
    EXPECT_EQ(marks, (Marks{"0", "1", "2", "3"}));
}

// The suffix joins the test name after a slash. SetUp turns slashes into underscores for the
// directory name, so each input gets a directory of its own.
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
    // Turns of 0.4 add up to 0.8, short of a notch; the third makes 1.2 and counts as one input.
    wheel(0.4);
    wheel(0.4);
    EXPECT_EQ(runner()->count, 0) << "fractions of a notch add up";
    wheel(0.4);
    EXPECT_EQ(runner()->count, 1);
    typeOut();
    // Were the notches beyond the first kept, the 0.6 further down would already move the story to
    // motion 3.
    wheel(3);
    EXPECT_EQ(runner()->count, 2) << "a long turn is one next input";
    typeOut();
    // If direction were ignored, these turns would add up to 1.8 and count as a notch. The upward
    // 0.6 is also too short to open the backlog.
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
    // Four notches 30 ms apart, 120 ms in all, still belong to the turn that closed the backlog.
    // The line is fully typed, so one that got through would show as a higher count.
    for (int notch = 0; notch < 4; ++notch) {
        stage->advance(30);
        wheel(1);
    }
    EXPECT_EQ(runner()->count, 0) << "the same turn goes on";
    // A rest of 400 ms ends the turn, so the next notch is taken as a new one.
    stage->advance(400);
    wheel(1);
    EXPECT_EQ(runner()->count, 1) << "a new turn";

    typeOut();
    wheel(-1);
    ASSERT_TRUE(play->backlogShown());
    wheel(1);
    ASSERT_FALSE(play->backlogShown());
    // The same 30 ms gap as above, but the direction is reversed, so the notch is not swallowed.
    stage->advance(30);
    wheel(-1);
    EXPECT_TRUE(play->backlogShown()) << "turning back is a turn of its own";
}

TEST_F(PlayInputTest, EscapeOpensThePauseMenuAndClosesItAsContinueDoes) {
    useStory("reading.xml");
    PlayViewPtr play = makePlay();
    play->start();
    // With the line finished, an Enter that slipped past the menu would run motion 1 and show in
    // the count, where during typing it would only complete the text.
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
    // Cleared after load() has returned, so that `marks` holds only what runs during the fade: the
    // saved motion 1, once.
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
    // Typing and pause come to 200 + 1000 + 200 = 1400 ms. At 1390 ms the story has to stand
    // still, and 20 ms later, at 1410, it has to have moved.
    EXPECT_EQ(runner()->count, 0);
    stage->advance(20);
    EXPECT_EQ(runner()->count, 1);

    stage->advance(30000);
    EXPECT_EQ(runner()->count, 3);
    EXPECT_EQ(marks, (Marks{"0", "1", "2", "3"}));

    // Auto was not switched off by the choice, so no further key is needed for motions 4 to 6.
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
    // Far longer than the 1400 ms auto needs for this line, so only the open menu can be holding
    // the story back.
    stage->advance(10000);
    EXPECT_EQ(runner()->count, 0);
    key(KeyEvent::ESCAPE);

    wheel(-1);
    ASSERT_TRUE(play->backlogShown());
    stage->advance(10000);
    EXPECT_EQ(runner()->count, 0);
    // While the backlog is open, Esc closes it and does not open the pause menu.
    key(KeyEvent::ESCAPE);
    EXPECT_FALSE(play->backlogShown());

    // The pause alone is 1000 + 4 × 50 = 1200 ms. The extra 10 ms leave no room for the 200 ms of
    // typing, so the line must have finished while the panels were open.
    stage->advance(1210);
    EXPECT_EQ(runner()->count, 1) << "the pause starts again once the story is free";
}

TEST_F(PlayInputTest, SkipPassesLinesReadInAnEarlierRunAndStopsAtTheFirstUnreadOne) {
    useStory("reading.xml");
    PlayViewPtr first = makePlay();
    first->start();
    clickOnTo(2);  // lines 0 and 1 passed; line 2 shown, never passed
    stage->stage->removeChild(first);

    // Reopens the store from disk, so what counts as read has to come from the saved data and not
    // from the first view.
    newProgramRun();
    marks.clear();
    PlayViewPtr play = makePlay();
    play->start();
    // Pressed without a release, since skipping by Control lasts as long as the key is held.
    keyDown(KeyEvent::CONTROL);
    EXPECT_TRUE(play->skipping());
    EXPECT_TRUE(play->skipMark->visible());
    // Skip passes one read line per 50 ms: motion 1 at 50 ms, motion 2 at 100 ms.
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
    // Time for 40 skip steps over lines that are all read, so only the release can explain that
    // the count stays at 1.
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
    // Time for 20 steps where 3 are enough to reach the choice, so the choice itself has to stop
    // them.
    stage->advance(1000);
    EXPECT_EQ(runner()->count, 3);
    EXPECT_FALSE(play->skipping()) << "a choice ends skipping";

    play->onSelect(Value("去海边"));
    // The choice ended skipping although Control was never released, so a fresh key-down is sent
    // to start it again.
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
    // A full press and release: unlike Control, Tab keeps skipping on after it is let go, until
    // the next Tab or something that stops it.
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

// Choices and the pause menu's entries are taken by the number keys, or by the arrows and Enter
// with the focused button framed; the focus starts nowhere, so Enter alone still does nothing at a
// choice.
TEST_F(PlayInputTest, ChoicesAndThePauseMenuAreTakenByNumberKeysOrByArrowsAndEnter) {
    // `keys` are sent in order and the last one takes the choice; `chosen` is the caption expected
    // to be taken. The first button is 去海边 and the second 回家.
    struct Case {
        const char* name;
        std::vector<uint32_t> keys;
        const char* chosen;
    };
    for (const Case& c :
         std::vector<Case>{{"the second by its number", {'2'}, "回家"},
                           {"down twice, then Enter", {KeyEvent::DOWN, KeyEvent::DOWN, KeyEvent::ENTER}, "回家"},
                           {"up wraps to the last", {KeyEvent::UP, KeyEvent::ENTER}, "回家"},
                           {"right, then Enter", {KeyEvent::RIGHT, KeyEvent::ENTER}, "去海边"},
                           {"a number with no choice", {'5', '1'}, "去海边"}}) {
        SCOPED_TRACE(c.name);
        marks.clear();
        // The cases share one runner, which stands on motion 4 after each of them. clickOnTo only
        // moves forward, so the story has to begin again before it can reach 3.
        useStory("reading.xml");
        PlayViewPtr play = makePlay();
        play->start();
        clickOnTo(3);
        typeOut();
        key(KeyEvent::ENTER);
        EXPECT_EQ(runner()->count, 3) << "no focus yet";
        // Sends all keys but the last, so the focus can be looked at before the choice and its
        // buttons go. With a single key nothing is sent here.
        for (size_t i = 0; i + 1 < c.keys.size(); ++i) key(c.keys[i]);
        // Only the cases that end in Enter move the focus; a number takes its choice without one.
        if (c.keys.size() > 1 && c.keys.back() == KeyEvent::ENTER) {
            EXPECT_EQ(play->focusedCaption(), std::optional<std::string>(c.chosen));
            EXPECT_TRUE(
                play->optionsPanel->btns()[c.chosen == std::string("回家") ? 1 : 0]->getChildByName("focusFrame"))
                << "the focused button is framed";
        }
        key(c.keys.back());
        EXPECT_EQ(runner()->count, 4);
        EXPECT_EQ(play->lastSelect().toString(), c.chosen);
        EXPECT_FALSE(play->focusedCaption().has_value()) << "the choice is gone, and its focus";
        stage->stage->removeChild(play);
    }

    useStory("reading.xml");
    PlayViewPtr play = makePlay();
    play->start();
    typeOut();
    key(KeyEvent::ESCAPE);
    ASSERT_TRUE(play->pauseMenuView->visible());
    // With no focus yet, Down lands on the first entry.
    key(KeyEvent::DOWN);
    EXPECT_EQ(play->focusedCaption(), std::optional<std::string>("继续"));
    key(KeyEvent::ENTER);
    EXPECT_FALSE(play->pauseMenuView->visible()) << "继续 by Enter";
    EXPECT_EQ(runner()->count, 0) << "and nothing more";
    key(KeyEvent::ESCAPE);
    key('2');
    EXPECT_FALSE(play->pauseMenuView->visible());
    // Gives the save tip time to reach full opacity.
    stage->advance(600);
    EXPECT_EQ(play->saveTipLabel->alpha(), 1) << "保存 by its number";
}

// H and the middle button hide the text box and what stands over the picture; the next click,
// key or wheel only brings them back. The right button is Esc.
TEST_F(PlayInputTest, HAndTheMiddleButtonHideTheTextUntilTheNextInputAndTheRightButtonIsEscape) {
    useStory("reading.xml");
    PlayViewPtr play = makePlay();
    play->start();
    typeOut();
    play->setAuto(true);
    struct Case {
        const char* name;
        std::function<void()> hide;
        std::function<void()> bringBack;
    };
    // Runs inside runGuarded like the fixture's other inputs, so an error that escapes a handler
    // lands in `errors` and fails the test in TearDown.
    const auto middle = [this] {
        stage->loop->runGuarded([&] { stage->stage->otherClick(640, 300, platform::Stage::Button::Middle); });
    };
    for (const Case& c : std::vector<Case>{{"H, then a click", [this] { key('H'); }, [this] { clickScene(); }},
                                           {"the middle button, then a key", middle, [this] { key(KeyEvent::ENTER); }},
                                           {"H, then the wheel", [this] { key('H'); }, [this] { wheel(1); }},
                                           {"H, then the middle button", [this] { key('H'); }, middle}}) {
        SCOPED_TRACE(c.name);
        c.hide();
        EXPECT_TRUE(play->textHidden());
        for (const auto& node :
             std::vector<platform::DisplayNodePtr>{play->dialogText, play->nameLable, play->pauseBtn})
            EXPECT_FALSE(node->visible());
        // Well past the 1200 ms pause that auto takes after this finished line.
        stage->advance(5000);
        EXPECT_EQ(runner()->count, 0) << "auto waits while the text is hidden";
        // The line is already typed, so a click, Enter or wheel notch that also reached the story
        // would raise the count to 1.
        c.bringBack();
        EXPECT_FALSE(play->textHidden());
        EXPECT_TRUE(play->dialogText->visible());
        EXPECT_TRUE(play->nameLable->visible());
        EXPECT_EQ(runner()->count, 0) << "the input that brought the text back did nothing else";
        // The virtual clock does not move between here and the next case's hiding, so auto cannot
        // advance the story in between.
        play->setAuto(false);
        play->setAuto(true);
    }
    // Auto is switched off before the right button is tried, so that only the pause menu is under
    // test.
    play->setAuto(false);
    stage->loop->runGuarded([&] { stage->stage->otherClick(640, 300, platform::Stage::Button::Right); });
    EXPECT_TRUE(play->pauseMenuView->visible());
    stage->loop->runGuarded([&] { stage->stage->otherClick(640, 300, platform::Stage::Button::Right); });
    EXPECT_FALSE(play->pauseMenuView->visible()) << "and closes it, as Esc does";
}

}  // namespace
}  // namespace play_test
