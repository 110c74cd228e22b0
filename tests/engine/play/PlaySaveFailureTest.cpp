// Saves that cannot be made and stores that cannot be written: the previous saved game stays whole,
// the player is told, and the game plays on.
#include "PlayFixture.h"
#include "platform/core/Amf3.h"
#include "platform/core/Value.h"
#include "ui/ZuvelUI.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

namespace play_test {
namespace {

using Marks = std::vector<std::string>;

// Arrays inside arrays, deeper than the store's encoding takes.
Value nestedTooDeep() {
    Value inner(platform::Array::make());
    for (int i = 0; i < platform::AMF3_MAX_DEPTH + 10; ++i) inner = Value(platform::Array::make({inner}));
    return inner;
}

// While it lives no file of this process may grow, as on a full disk; writes fail instead of
// killing the process.
class NoRoomToWrite {
public:
    NoRoomToWrite() {
        getrlimit(RLIMIT_FSIZE, &_saved);
        _signal = std::signal(SIGXFSZ, SIG_IGN);
        rlimit none = _saved;
        none.rlim_cur = 0;
        setrlimit(RLIMIT_FSIZE, &none);
    }
    ~NoRoomToWrite() {
        setrlimit(RLIMIT_FSIZE, &_saved);
        std::signal(SIGXFSZ, _signal);
    }
    NoRoomToWrite(const NoRoomToWrite&) = delete;
    NoRoomToWrite& operator=(const NoRoomToWrite&) = delete;

private:
    rlimit _saved{};
    void (*_signal)(int);
};

class PlaySaveFailureTest : public PlayFixture {
protected:
    // The tip's text, that it is not cut, and that it is fully shown 0.75 s after a save. The
    // tip of a save that worked keeps the size it was built with.
    void expectTip(const PlayView& play, const char* text) {
        EXPECT_EQ(play.saveTipLabel->text(), text);
        const double built = 0.16 * ui::ZuvelUI::stageHeight() + 10;
        if (std::string(text) == PlayView::SAVE_TIP_SAVED)
            EXPECT_DOUBLE_EQ(play.saveTipLabel->width(), built);
        else
            EXPECT_GT(play.saveTipLabel->width(), built) << "the longer text widens the tip";
        stage->advance(750);
        EXPECT_DOUBLE_EQ(play.saveTipLabel->alpha(), 1);
        stage->advance(800);
    }
};

TEST_F(PlaySaveFailureTest, ASaveThatCannotBeEncodedLeavesThePreviousSaveWhole) {
    useStory("saving.xml");
    PlayViewPtr play = makePlay();
    play->start();
    clickOnTo(1);
    play->save();
    expectTip(*play, PlayView::SAVE_TIP_SAVED);

    clickOnTo(2);
    play->setValue(Value("deep"), nestedTooDeep());
    play->save();
    expectTip(*play, PlayView::SAVE_TIP_FAILED);
    EXPECT_TRUE(diagnosed("the game was not saved:")) << "the failure is reported";
    EXPECT_TRUE(diagnosed("nest deeper than"));
    EXPECT_EQ(saved()->get("count").toNumber(), 1) << "the record in memory keeps the previous save";
    EXPECT_FALSE(saved()->get("userValues").asMap()->has("deep"));

    newProgramRun();
    ASSERT_EQ(saved()->get("count").toNumber(), 1) << "and so does the disk";
    EXPECT_EQ(saved()->get("statusData").get("talkContent").toString(), "第二句，是一句比较长的话。")
        << "the scene of the same save";
    marks.clear();
    PlayViewPtr second = makePlay();
    second->load();
    stage->advance(500);
    EXPECT_EQ(marks, Marks{"1"});
    EXPECT_EQ(second->getValue(Value("visits")).toNumber(), 2) << "the values of the same save";
    EXPECT_TRUE(second->getValue(Value("deep")).isNullish());

    second->save();
    expectTip(*second, PlayView::SAVE_TIP_SAVED);
}

TEST_F(PlaySaveFailureTest, AStoreThatCannotBeOpenedLetsTheGamePlayWithoutSaving) {
    std::filesystem::create_directories(dir / "store" / "store.sqlite");
    useStory("saving.xml");
    PlayViewPtr play = makePlay();
    play->load();
    EXPECT_EQ(marks, Marks{"0"}) << "with nothing to restore, the story starts";
    EXPECT_TRUE(diagnosed("the game cannot be saved:"));
    clickOnTo(1);

    play->save();
    expectTip(*play, PlayView::SAVE_TIP_FAILED);
    EXPECT_TRUE(diagnosed("the game was not saved:"));
    EXPECT_TRUE(saved()->get("count").isUndefined());
    clickOnTo(2);
    EXPECT_EQ(marks, (Marks{"0", "1", "2"})) << "the story goes on";
    EXPECT_TRUE(std::filesystem::is_directory(dir / "store" / "store.sqlite"));
}

TEST_F(PlaySaveFailureTest, AStoreThatCanOnlyBeReadStillRestoresItsSavedGame) {
    useStory("saving.xml");
    PlayViewPtr play = makePlay();
    play->start();
    clickOnTo(1);
    play->save();

    newProgramRun();
    {
        NoRoomToWrite full;
        saved();
    }
    EXPECT_TRUE(diagnosed("the game cannot be saved:"));
    marks.clear();
    PlayViewPtr second = makePlay();
    second->load();
    stage->advance(500);
    EXPECT_EQ(marks, Marks{"1"});
    EXPECT_EQ(second->statusData()->get("bgUrl").toString(), ROOM);

    second->save();
    expectTip(*second, PlayView::SAVE_TIP_FAILED);
}

}  // namespace
}  // namespace play_test
