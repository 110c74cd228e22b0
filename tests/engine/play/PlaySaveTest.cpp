// Saving into the record "default" and restoring from it: what is written, the restore's timing,
// the scene rebuilt at the black moment, and a saved game that outlives the program run.
#include "PlayFixture.h"
#include "app/events/GameEvent.h"
#include "platform/core/Value.h"
#include "platform/display/Bitmap.h"
#include "platform/media/SoundLibrary.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace play_test {
namespace {

using Marks = std::vector<std::string>;

// Saves the game at a chosen motion, restores it on the same screen, on a second one or after a
// simulated restart, and judges the result by the marks the motions leave, the store's content and
// the screen's own record. A restore turns black after about 500 ms and is over after about a
// second, so the tests step the clock to either side of those moments.
class PlaySaveTest : public PlayFixture {
protected:
    // Counts the "load" events that reach the stage, and checks how they travel.
    void countLoads() {
        // Listening on the stage proves that the event bubbles that far, and lets the count go on
        // when replacePlay exchanges the screen.
        stage->stage->addEventListener(app::GameEvent::LOAD, [this](platform::Event& e) {
            ++loads;
            EXPECT_TRUE(e.bubbles());
            EXPECT_TRUE(static_cast<app::GameEvent&>(e).data().isNull());
        });
    }

    // A second play screen over the same store, as the home screen's continue button makes one.
    PlayViewPtr replacePlay(const PlayViewPtr& old) {
        // The caller's pointer keeps the old screen alive after its removal. Clearing the marks
        // here leaves just those of motions that run from now on.
        stage->stage->removeChild(old);
        marks.clear();
        return makePlay();
    }

    // Reads the choices on offer now. btns() also holds buttons that are not on the panel, so a
    // button counts only while the panel is its parent.
    std::vector<std::string> captions(const PlayView& play) const {
        std::vector<std::string> shown;
        for (const auto& button : play.optionsPanel->btns())
            if (button->parent() == play.optionsPanel.get()) shown.push_back(button->text());
        return shown;
    }

    int loads = 0;
};

TEST_F(PlaySaveTest, SaveWritesThePositionAndCopiesOfTheSceneAndTheUserValues) {
    useStory("saving.xml");
    PlayViewPtr play = makePlay();
    play->start();
    clickOnTo(2);
    stage->advance(300);
    play->save();

    const platform::MapPtr& store = saved();
    ASSERT_TRUE(store->get("count").isInt());
    EXPECT_EQ(store->get("count").asInt(), 2);
    EXPECT_EQ(store->get("xmlName").toString(), PlayView::MAIN_XML);

    const platform::MapPtr scene = store->get("statusData").asMap();
    // Both sides are pointers, so this compares identity: a copy with equal content passes, a
    // shared map fails.
    EXPECT_NE(scene, play->statusData()) << "the store holds a copy, never the screen's own record";
    EXPECT_EQ(scene->get("bgUrl").toString(), ROOM);
    EXPECT_EQ(scene->get("charUrl").toString(), GIRL);
    EXPECT_FALSE(scene->get("picVisible").asBool());
    EXPECT_EQ(scene->get("talkContent").toString(), "要怎么做？");
    EXPECT_EQ(scene->get("musicUrl").toString(), MUSIC);
    EXPECT_TRUE(scene->get("musicPlay").asBool());
    const double musicTime = scene->get("musicTime").asNumber();
    EXPECT_GT(musicTime, 2000) << "the music has played through three motions";
    EXPECT_DOUBLE_EQ(play->statusData()->get("musicTime").asNumber(), musicTime)
        << "the position is written into the screen's own record too";

    const platform::MapPtr values = store->get("userValues").asMap();
    EXPECT_EQ(values->get("visits").toNumber(), 1);
    const platform::Value bag = values->get("bag");
    ASSERT_TRUE(bag.isArray());
    EXPECT_EQ(bag.toString(), "贝壳,2");
    EXPECT_NE(bag.asArray(), play->userValues()->get("bag").asArray()) << "no array is shared with the store";

    // `values` is the map from the first save, so it shows whether a change on the screen leaks
    // into the store. The last check goes through saved() again to see the replacement.
    play->setValue(Value("visits"), Value(7));
    EXPECT_EQ(values->get("visits").toNumber(), 1) << "later changes reach the store only with the next save";
    play->save();
    EXPECT_EQ(saved()->get("userValues").get("visits").toNumber(), 7) << "a second save replaces the first";
}

// Restoring reruns the saved motion at the black moment, which is how the choice buttons come
// back. Until then the new screen's record stays empty and clicks are swallowed.
TEST_F(PlaySaveTest, ASaveDuringAChoiceIsRestoredWithTheChoiceOfferedAgain) {
    useStory("saving.xml");
    PlayViewPtr play = makePlay();
    play->start();
    clickOnTo(2);
    play->save();

    countLoads();
    PlayViewPtr second = replacePlay(play);
    second->load();
    EXPECT_TRUE(second->isLoading());
    EXPECT_TRUE(second->isFading());
    clickScene();
    // 490 ms stop just short of the black moment at 500 ms; the 20 ms further down step just over
    // it, to 510 ms. The rebuild must fall between the two.
    stage->advance(490);
    EXPECT_TRUE(second->statusData()->empty()) << "nothing is rebuilt before the screen is black";
    EXPECT_TRUE(marks.empty());
    EXPECT_EQ(loads, 0);

    stage->advance(20);
    EXPECT_EQ(marks, Marks{"2"}) << "the saved motion ran again";
    EXPECT_EQ(loads, 1);
    // At 510 ms the overlay may already have begun to clear, hence a tolerance instead of an exact
    // 1.
    EXPECT_NEAR(second->fadeView->alpha(), 1, 0.05) << "at about the moment of full black";
    EXPECT_EQ(second->statusData()->get("bgUrl").toString(), ROOM);
    EXPECT_TRUE(second->charView->visible());
    EXPECT_FALSE(second->picView->visible());
    EXPECT_TRUE(second->optionsPanel->visible());
    EXPECT_EQ(captions(*second), (std::vector<std::string>{"留下", "离开"}));

    stage->advance(520);
    EXPECT_FALSE(second->isFading());
    EXPECT_FALSE(second->isLoading());
    EXPECT_EQ(marks, Marks{"2"}) << "the restore's fade completion runs no motion";
    EXPECT_EQ(loads, 1);

    clickCentre(*second->optionsPanel->btns()[0]);
    EXPECT_EQ(marks, (Marks{"2", "stay"})) << "after the choice the story goes on as it would have";
}

// The screen that quits lives on through the half-second slide to the home screen: neither a
// pending restore nor a fade that ends meanwhile may run the story on it any more.
TEST_F(PlaySaveTest, QuittingStopsAPendingRestore) {
    useStory("saving.xml");
    PlayViewPtr play = makePlay();
    play->start();
    clickOnTo(2);
    play->save();

    countLoads();
    PlayViewPtr restoring = replacePlay(play);
    restoring->load();
    // Quits some 400 ms before the rebuild is due. The 1500 ms that follow outlast both the black
    // moment and the slide, so a rebuild still scheduled would leave a mark, a load event or
    // playing music.
    stage->advance(100);
    restoring->gameOver();
    stage->advance(1500);
    EXPECT_TRUE(marks.empty()) << "the saved motion must not run on a screen that quit";
    EXPECT_EQ(loads, 0);
    EXPECT_FALSE(platform::SoundLibrary::instance().isPlaying(MUSIC));
}

TEST_F(PlaySaveTest, QuittingDuringAFadeRunsNoFurtherMotion) {
    useStory("fades.xml");
    PlayViewPtr fading = makePlay();
    fading->start();  // motion 0 ends with a 0.5 s fade
    ASSERT_TRUE(fading->isFading());
    fading->gameOver();
    stage->advance(1500);
    EXPECT_EQ(marks, Marks{"0"}) << "the fade's end must not run the next motion";
}

TEST_F(PlaySaveTest, ALineSavedWhileTypingIsTypedAgainFromItsStart) {
    useStory("saving.xml");
    PlayViewPtr play = makePlay();
    play->start();
    clickOnTo(1);
    // At 50 ms a character, 120 ms type two characters, so the save falls inside the line. The
    // record must still hold the whole line.
    stage->advance(120);
    ASSERT_TRUE(typing(*play));
    play->save();
    EXPECT_EQ(saved()->get("statusData").get("talkContent").toString(), "第二句，是一句比较长的话。");

    PlayViewPtr second = replacePlay(play);
    second->load();
    // The saved motion runs at 500 ms and begins the line with nothing typed; 60 ms later the
    // first 50 ms step has passed. Resuming in mid-line would show more.
    stage->advance(500);
    EXPECT_EQ(typed(*second), "");
    stage->advance(60);
    EXPECT_EQ(typed(*second), "第");
    typeOut();
    EXPECT_EQ(typed(*second), "第二句，是一句比较长的话。");
}

// Motion 1 adds 1 to `visits`, and a restore runs it again on the saved values: 1 when saved, 2
// afterwards. A motion that counts therefore takes this extra step, while the store stays at 1
// until the next save.
TEST_F(PlaySaveTest, AUserValueThatTheSavedMotionAddsToIsOneStepFurther) {
    useStory("saving.xml");
    PlayViewPtr play = makePlay();
    play->start();
    clickOnTo(1);
    ASSERT_EQ(play->getValue(Value("visits")).toNumber(), 1);
    play->save();

    PlayViewPtr second = replacePlay(play);
    second->load();
    stage->advance(600);
    EXPECT_EQ(second->getValue(Value("visits")).toNumber(), 2) << "motion 1 ran again on the restored value";
    EXPECT_EQ(second->getValue(Value("bag")).toString(), "贝壳,2");
    EXPECT_EQ(saved()->get("userValues").get("visits").toNumber(), 1) << "the store keeps what was saved";
    EXPECT_NE(second->userValues(), saved()->get("userValues").asMap());
    EXPECT_TRUE(second->getValue(Value("never set")).isNull());
}

TEST_F(PlaySaveTest, LoadWithoutASavedGameStartsTheStoryAtOnce) {
    useStory("saving.xml");
    countLoads();
    PlayViewPtr play = makePlay();
    play->load();
    EXPECT_EQ(marks, Marks{"0"});
    EXPECT_FALSE(play->isFading());
    EXPECT_FALSE(play->isLoading());
    // Longer than a whole restore, so one scheduled by mistake would show as a load event or a
    // second mark.
    stage->advance(1100);
    EXPECT_EQ(loads, 0);
    EXPECT_DOUBLE_EQ(play->fadeView->alpha(), 0);
    EXPECT_EQ(marks, Marks{"0"});
}

TEST_F(PlaySaveTest, TheSavedGameOutlivesTheProgramRun) {
    useStory("saving.xml");
    PlayViewPtr play = makePlay();
    play->start();
    clickOnTo(1);
    stage->advance(700);
    play->save();
    const double musicTime = saved()->get("statusData").get("musicTime").asNumber();
    EXPECT_NEAR(musicTime, platform::SoundLibrary::instance().positionMs(MUSIC), 1);

    newProgramRun();
    ASSERT_EQ(saved()->get("count").toNumber(), 1) << "read back from disk";
    EXPECT_EQ(runner()->xmlName(), "") << "a fresh runner";
    marks.clear();
    PlayViewPtr second = makePlay();
    second->load();
    // Stops at the black moment itself, when the music has just been started at the saved position
    // and has had no time to run on, so 25 ms of tolerance are enough below.
    stage->advance(500);
    EXPECT_EQ(marks, Marks{"1"});
    EXPECT_EQ(runner()->xmlName(), PlayView::MAIN_XML);
    EXPECT_EQ(runner()->count, 1);
    EXPECT_EQ(second->statusData()->get("bgUrl").toString(), ROOM);
    EXPECT_EQ(second->getValue(Value("visits")).toNumber(), 2);
    ASSERT_TRUE(platform::SoundLibrary::instance().isPlaying(MUSIC));
    EXPECT_TRUE(platform::SoundLibrary::instance().isStreamed(MUSIC)) << "the music is decoded as it plays";
    EXPECT_NEAR(platform::SoundLibrary::instance().positionMs(MUSIC), musicTime, 25)
        << "the music plays again from where it was saved";
}

TEST_F(PlaySaveTest, ThePauseMenuSavesAndRestoresWhatChangedAfterwards) {
    useStory("saving.xml");
    PlayViewPtr play = makePlay();
    play->start();
    clickOnTo(2);
    // Entries are addressed by index: 0 continues, 1 saves, 2 restores. The reference is taken
    // once and serves each opening of the menu, so the buttons have to outlive its hiding.
    const auto& entries = play->pauseMenuView->optionsPanel()->btns();

    clickCentre(*play->pauseBtn);
    EXPECT_TRUE(play->pauseMenuView->visible());
    EXPECT_FALSE(play->pauseMenuView->disabled());
    clickCentre(*entries[1]);  // 保存
    EXPECT_FALSE(play->pauseMenuView->visible());
    EXPECT_TRUE(play->pauseMenuView->disabled());
    EXPECT_EQ(saved()->get("count").toNumber(), 2);
    stage->advance(750);
    EXPECT_DOUBLE_EQ(play->saveTipLabel->alpha(), 1) << "the tip is fully shown from 0.5 s to 1 s";
    stage->advance(800);
    EXPECT_DOUBLE_EQ(play->saveTipLabel->alpha(), 0) << "and gone at 1.5 s";

    clickCentre(*play->optionsPanel->btns()[1]);
    clickOnTo(4);
    ASSERT_EQ(play->statusData()->get("bgUrl").toString(), NIGHT);

    clickCentre(*play->pauseBtn);
    clickCentre(*entries[2]);  // 读取
    EXPECT_FALSE(play->pauseMenuView->visible());
    stage->advance(520);
    EXPECT_EQ(play->statusData()->get("bgUrl").toString(), ROOM);
    // The record could be right while the screen still shows the old picture, so the bitmap in use
    // is probed as well.
    const auto background = std::dynamic_pointer_cast<platform::Bitmap>(play->bg->content());
    ASSERT_TRUE(background);
    EXPECT_EQ(background->pixelData()->getPixel(0, 0), SKY) << "the room is the background again";
    EXPECT_EQ(marks.back(), "2");
    EXPECT_TRUE(play->optionsPanel->visible());

    clickCentre(*play->pauseBtn);
    clickCentre(*entries[0]);  // 继续
    EXPECT_FALSE(play->pauseMenuView->visible());
    EXPECT_TRUE(play->pauseMenuView->disabled());
}

// The saved motion's own fade takes the place of the restore's: the restore is over at once, and
// the end of that fade moves the story on as it did before the save (it once ended the restore
// and left the story waiting for a fade that never came, on a black screen).
TEST_F(PlaySaveTest, ARestoredMotionThatFadesGoesOnWhenItsFadeEnds) {
    useStory("fades.xml");
    PlayViewPtr play = makePlay();
    play->start();
    play->save();
    stage->advance(600);
    ASSERT_EQ(marks, (Marks{"0", "1"}));

    marks.clear();
    play->load();
    // The rebuild at 500 ms reruns motion 0, whose own half-second fade ends at about 1000 ms; the
    // checks at 520 and 1040 ms lie on either side of that end.
    stage->advance(520);
    EXPECT_EQ(marks, Marks{"0"}) << "the saved motion ran again at the black moment";
    EXPECT_FALSE(play->isLoading());
    stage->advance(520);
    EXPECT_EQ(marks, (Marks{"0", "1"})) << "its own fadeOut's end ran the next motion";
}

TEST_F(PlaySaveTest, ASecondLoadBeforeTheBlackMomentTakesThePlaceOfTheFirst) {
    useStory("saving.xml");
    countLoads();
    PlayViewPtr play = makePlay();
    play->start();
    clickOnTo(1);
    play->save();
    marks.clear();

    play->load();
    // The first load would rebuild at 500 ms; the second, started at 300 ms, does so at 800 ms.
    // The total of 1600 ms covers both, so a first load left pending would add a second mark and a
    // second load event.
    stage->advance(300);
    play->load();
    stage->advance(1300);
    EXPECT_EQ(marks, Marks{"1"}) << "one rebuild, one run of the saved motion";
    EXPECT_EQ(loads, 1);
    EXPECT_EQ(play->getValue(Value("visits")).toNumber(), 2);
}

}  // namespace
}  // namespace play_test
