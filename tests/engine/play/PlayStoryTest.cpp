// The story moving on: lines and clicks, choices and lastSelect, fades.
#include "PlayFixture.h"
#include "engine/view/HomeView.h"
#include "platform/core/Value.h"
#include "platform/media/SoundLibrary.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace play_test {
namespace {

using Marks = std::vector<std::string>;

// Drives the story through clicks, direct runScript calls and script commands, then reads back the
// marks, the typed text and the screen's record. The rule behind the click tests: a click first
// completes a line still being typed, the next one moves the story on, unless a fade is running or
// the current line or choice holds it.
class PlayStoryTest : public PlayFixture {};

TEST_F(PlayStoryTest, AClickBeforeAnyLineMovesNothing) {
    useStory("lines.xml");
    PlayViewPtr play = makePlay();
    play->start();
    ASSERT_EQ(marks, Marks{"0"});

    clickScene();
    click(100, 520);  // on the dialogue box
    EXPECT_EQ(marks, Marks{"0"}) << "the typewriter has no line yet, so a click only finishes nothing";
    EXPECT_EQ(runner()->count, 0);
    // This is what the dialogue box shows before any line is given to it; the clicks must neither
    // clear it nor count as next inputs.
    EXPECT_EQ(typed(*play), "文字测试\n文字测试");
}

TEST_F(PlayStoryTest, AClickCompletesTheLineAndTheNextOneMovesOn) {
    useStory("lines.xml");
    PlayViewPtr play = makePlay();
    play->start();
    runner()->runScript();
    ASSERT_EQ(marks, (Marks{"0", "1"}));

    stage->advance(110);
    EXPECT_EQ(typed(*play), "你好") << "two characters at 50 ms each";
    clickScene();
    EXPECT_EQ(typed(*play), "你好，陆远。");
    EXPECT_FALSE(typing(*play));
    EXPECT_EQ(marks, (Marks{"0", "1"})) << "the first click only completes the line";
    stage->advance(500);
    EXPECT_EQ(typed(*play), "你好，陆远。") << "nothing is typed after the line was completed";

    click(100, 520);
    EXPECT_EQ(marks, (Marks{"0", "1", "2"}));
    EXPECT_EQ(typed(*play), "") << "the next line starts empty";

    const platform::MapPtr& record = play->statusData();
    EXPECT_EQ(record->get("talkName").toString(), "");
    EXPECT_EQ(record->get("talkContent").toString(), "海风吹过。");
    EXPECT_TRUE(record->get("talkClickNext").asBool());
    EXPECT_TRUE(record->get("talkVisible").asBool());
    EXPECT_EQ(record->get("bgUrl").toString(), ROOM);
    EXPECT_EQ(record->get("charUrl").toString(), GIRL);
    EXPECT_TRUE(record->get("charVisible").asBool());
}

TEST_F(PlayStoryTest, TheNamePlateFollowsTheSpeaker) {
    useStory("lines.xml");
    PlayViewPtr play = makePlay();
    play->start();
    runner()->runScript();
    EXPECT_TRUE(play->nameLable->visible());
    EXPECT_EQ(play->nameLable->text(), "林夏");

    typeOut();
    clickScene();  // motion 2: narration
    EXPECT_FALSE(play->nameLable->visible());
    EXPECT_EQ(play->nameLable->text(), "林夏") << "the hidden plate keeps its old name";

    typeOut();
    clickScene();  // motion 3: a speaker without a line
    EXPECT_TRUE(play->nameLable->visible());
    EXPECT_EQ(play->nameLable->text(), "苏晴");
    EXPECT_EQ(typed(*play), "");
    EXPECT_FALSE(typing(*play)) << "an empty line is complete at once";

    clickScene();
    EXPECT_EQ(marks.back(), "4") << "so the very next click moves on";
}

TEST_F(PlayStoryTest, ShowCharWithoutANameShowsTheLastCharacterAgain) {
    useStory("lines.xml");
    PlayViewPtr play = makePlay();
    play->start();
    runner()->runScript(Value(4));  // hideChar
    EXPECT_FALSE(play->charView->visible());
    EXPECT_FALSE(play->statusData()->get("charVisible").asBool());

    runner()->runScript(Value(1));  // the girl
    // Keeps the picture's node, so the comparison after hiding and showing proves that the same
    // node is on the screen, not a second one loaded from the same path.
    const platform::DisplayNodePtr girl = play->charView->content();
    runner()->runScript(Value(4));
    runner()->runScript(Value(5));  // showChar()
    EXPECT_TRUE(play->charView->visible());
    EXPECT_EQ(play->charView->content(), girl);
    EXPECT_EQ(play->statusData()->get("charUrl").toString(), GIRL);
}

TEST_F(PlayStoryTest, ALineWithoutClickAdvanceHoldsTheStory) {
    useStory("lines.xml");
    PlayViewPtr play = makePlay();
    play->start();
    runner()->runScript(Value(5));
    EXPECT_FALSE(play->clickNext());
    // The line is complete before the first click, so both clicks would be next inputs if the line
    // allowed it.
    typeOut();
    clickScene();
    clickScene();
    EXPECT_EQ(marks.back(), "5");
    EXPECT_EQ(runner()->count, 5);
}

TEST_F(PlayStoryTest, AChoiceOnThePanelSetsLastSelectAndRunsTheNextMotion) {
    useStory("choices.xml");
    PlayViewPtr play = makePlay();
    play->start();
    stage->flush();
    // The list holds a button even where no choice is offered: the third exists but has no parent,
    // so being on the panel is what counts.
    const auto& buttons = play->optionsPanel->btns();
    ASSERT_EQ(buttons[0]->parent(), play->optionsPanel.get());
    ASSERT_EQ(buttons[1]->parent(), play->optionsPanel.get());
    EXPECT_EQ(buttons[2]->parent(), nullptr);
    EXPECT_EQ(buttons[0]->text(), "去海边");
    EXPECT_EQ(buttons[1]->text(), "回家");
    EXPECT_FALSE(play->clickNext());

    // The first click completes the line; the second finds it complete and is refused because the
    // choice waits.
    clickScene();
    EXPECT_FALSE(typing(*play)) << "a click elsewhere still completes the line";
    clickScene();
    EXPECT_EQ(runner()->count, 0) << "and then does nothing while the choice waits";
    EXPECT_TRUE(marks.empty());

    clickCentre(*buttons[1]);
    EXPECT_EQ(marks, Marks{"home"});
    EXPECT_EQ(play->lastSelect().toString(), "回家");
    EXPECT_EQ(runner()->context().get("lastSelect").toString(), "回家");
    EXPECT_EQ(runner()->context().keys(), std::vector<std::string>{"lastSelect"})
        << "a choice gives the runner a context of its own";
    EXPECT_FALSE(play->optionsPanel->visible());
    EXPECT_TRUE(play->optionsPanel->disabled());
}

TEST_F(PlayStoryTest, ASwitchOnLastSelectTakesItsDefaultBeforeAnyChoice) {
    useStory("choices.xml");
    PlayViewPtr play = makePlay();
    EXPECT_TRUE(play->lastSelect().isNull());
    // The document is named because start() was not called, and a fresh runner has none to go on
    // with. With no choice made, the switch sees null.
    runner()->runScript(Value(1), Value(PlayView::MAIN_XML));
    EXPECT_EQ(marks, Marks{"default:null"});
}

// A choice made by a click puts lastSelect into the runner's context, which is where motions read
// it. setLastSelect changes just the screen's value, so the switch still sees null.
TEST_F(PlayStoryTest, WritingLastSelectDoesNotReachTheMotions) {
    useStory("choices.xml");
    PlayViewPtr play = makePlay();
    play->setLastSelect(Value("去海边"));
    EXPECT_EQ(play->getLastSelect().toString(), "去海边");
    runner()->runScript(Value(1), Value(PlayView::MAIN_XML));
    EXPECT_EQ(marks, Marks{"default:null"});
}

TEST_F(PlayStoryTest, AFadeRunsTheNextMotionByItselfAndClicksDuringItDoNothing) {
    useStory("fades.xml");
    PlayViewPtr play = makePlay();
    play->start();
    EXPECT_TRUE(play->isFading());
    EXPECT_EQ(play->getChildIndex(play->fadeView.get()), play->numChildren() - 1)
        << "the overlay goes above everything, the pause menu included";

    // The first fade ends at 500 ms and is checked at 460 and 520 ms. Motion 1's fadeIn then ends
    // at about 1000 ms, and 520 + 550 = 1070 ms is past it.
    stage->advance(120);
    const std::string partly = typed(*play);
    clickScene();
    click(100, 520);
    EXPECT_EQ(typed(*play), partly) << "not even the line is completed";
    stage->advance(340);
    EXPECT_EQ(marks, Marks{"0"});

    stage->advance(60);
    EXPECT_EQ(marks, (Marks{"0", "1"})) << "0.5 s after fadeOut(0.5) the next motion ran";
    stage->advance(550);
    EXPECT_EQ(marks, (Marks{"0", "1", "2"})) << "fadeIn(0.5) moved the story on too";
}

TEST_F(PlayStoryTest, AChoiceDuringAFadeCountsAtOnceAndTheFadeStillMovesOn) {
    useStory("fades.xml");
    PlayViewPtr play = makePlay();
    runner()->runScript(Value(2), Value(PlayView::MAIN_XML));  // options and a 1 s fadeOutIn
    stage->advance(300);
    ASSERT_TRUE(play->isFading());

    clickCentre(*play->optionsPanel->btns()[0]);
    EXPECT_EQ(marks, (Marks{"2", "3:甲"}));
    // The choice neither stops nor restarts the one-second fade: at 300 + 650 = 950 ms it is still
    // running, and at 1050 ms its completion runs motion 4, on top of the motion the choice
    // already ran.
    stage->advance(650);
    EXPECT_EQ(marks, (Marks{"2", "3:甲"}));
    stage->advance(100);
    EXPECT_EQ(marks, (Marks{"2", "3:甲", "4"})) << "the fade's completion ran another motion";
    EXPECT_FALSE(play->isFading());
    EXPECT_DOUBLE_EQ(play->fadeView->alpha(), 0);
}

TEST_F(PlayStoryTest, CommandsCalledWithoutArgumentsTakeTheirDefaults) {
    useStory("lines.xml");
    PlayViewPtr play = makePlay();
    // Evaluates a command with the runner's current context and this object, so the defaults can
    // be tested without a story that leaves out the arguments.
    const auto run = [&](const std::string& program) {
        engine::Singleton::scriptEngine()->evaluate(program, runner()->context(), runner()->thisObj());
    };

    run("talk()");
    EXPECT_EQ(play->statusData()->get("talkName").toString(), "");
    EXPECT_EQ(play->statusData()->get("talkContent").toString(), "");
    EXPECT_TRUE(play->clickNext());

    run("showOptions([\"甲\"])");
    EXPECT_FALSE(play->clickNext()) << "a choice holds the story by default";

    run("startShake()");
    EXPECT_EQ(play->shakeManager->amplitude(), 10);
    // The fourth jump falls at 200 ms and the last at 250 ms, so 240 and 260 ms lie on either side
    // of the end. The screen must then be back at 0, 0.
    stage->advance(240);
    EXPECT_TRUE(play->shakeManager->shaking()) << "five jumps, 50 ms apart";
    stage->advance(20);
    EXPECT_FALSE(play->shakeManager->shaking());
    EXPECT_EQ(play->x(), 0);
    EXPECT_EQ(play->y(), 0);

    runner()->runScript(Value(6), Value(PlayView::MAIN_XML));  // the last motion: nothing follows the fade
    run("fadeOutIn()");
    stage->advance(950);
    EXPECT_TRUE(play->isFading()) << "one second by default";
    stage->advance(100);
    EXPECT_FALSE(play->isFading());

    run("playMusic(\"assets/BGM/NightWalk.mp3\")");
    EXPECT_NEAR(platform::SoundLibrary::instance().positionMs(MUSIC), 0, 1);
    EXPECT_TRUE(play->statusData()->get("musicPlay").asBool());
    // Without a path, stopMusic clears the record's musicPlay flag but leaves this track playing;
    // it takes stopAllSounds to silence it. The two are not interchangeable.
    run("stopMusic()");
    EXPECT_FALSE(play->statusData()->get("musicPlay").asBool()) << "whatever the path";
    EXPECT_TRUE(platform::SoundLibrary::instance().isPlaying(MUSIC));
    run("stopAllSounds()");
    EXPECT_FALSE(platform::SoundLibrary::instance().isPlaying(MUSIC));

    // Starts from an unset value: null + 1 stores 1, then 1 + 1 stores 2, so a script needs no
    // initial setValue.
    run("setValue(\"n\", getValue(\"n\") + 1); setValue(\"n\", getValue(\"n\") + 1)");
    EXPECT_EQ(play->getValue(Value("n")).toNumber(), 2) << "an unset value reads as null, which adds as 0";
}

TEST_F(PlayStoryTest, QuittingStopsTheSoundsAndSwitchesToANewHomeScreen) {
    useStory("choices.xml");
    PlayViewPtr play = makePlay();
    play->start();
    play->playMusic(Value(MUSIC));
    clickCentre(*play->optionsPanel->btns()[1]);
    ASSERT_EQ(marks, Marks{"home"});

    clickCentre(*play->pauseBtn);
    clickCentre(*play->pauseMenuView->optionsPanel()->btns()[3]);  // 退出
    EXPECT_FALSE(play->pauseMenuView->visible());
    EXPECT_FALSE(play->statusData()->get("musicPlay").asBool());
    EXPECT_FALSE(platform::SoundLibrary::instance().isPlaying(MUSIC));
    // Outlasts the half-second slide; only afterwards is the play screen without a parent and the
    // home screen the stage's single child.
    stage->advance(600);
    EXPECT_EQ(play->parent(), nullptr) << "the transition took the play screen out";
    ASSERT_EQ(stage->stage->numChildren(), 1);
    EXPECT_TRUE(std::dynamic_pointer_cast<engine::HomeView>(stage->stage->getChildAt(0)));

    // The choice lives in two places: the screen's lastSelect starts as null with a new screen,
    // while the runner's context carries over. So motion 1 takes the "home" branch here, though
    // the new screen reports no choice.
    PlayViewPtr next = makePlay();
    EXPECT_TRUE(next->lastSelect().isNull()) << "a new play screen has made no choice";
    runner()->runScript(Value(1), Value(PlayView::MAIN_XML));
    EXPECT_EQ(marks.back(), "home") << "but the runner's context still holds the last game's choice";
    EXPECT_EQ(next->statusData()->get("talkContent").toString(), "再见。") << "the commands act on the new screen";
}

// Both screens are alive, and building the second one hands it the commands. The motion writes to
// its record alone, so the order in which screens are made decides which one acts.
TEST_F(PlayStoryTest, CommandsActOnTheNewestPlayScreen) {
    useStory("lines.xml");
    PlayViewPtr first = makePlay();
    PlayViewPtr second = makePlay();
    runner()->runScript(Value(1), Value(PlayView::MAIN_XML));
    EXPECT_EQ(second->statusData()->get("talkName").toString(), "林夏");
    EXPECT_TRUE(first->statusData()->empty());
}

}  // namespace
}  // namespace play_test
