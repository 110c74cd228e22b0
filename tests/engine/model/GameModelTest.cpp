// A game written into a saved-game record and read back by another model, without a screen: what
// comes back is the same game, on copies that share nothing with the record, and the records of
// earlier programs and damaged ones read as far as they can be.
#include "engine/model/GameModel.h"

#include "platform/core/Array.h"
#include "platform/core/Value.h"
#include "support/DiagnosticCapture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace engine {
namespace {

using platform::Map;
using platform::MapPtr;
using platform::Value;

// Writes a played game into a Map, reads it into a second GameModel and compares the two, then
// feeds read and savedPosition records built by hand. Restoring has two separate halves: read
// brings back the scene, user values and backlog, while the static savedPosition works out the
// motion number and story. Maps are compared as JSON, because equal contents in different objects
// are what is wanted. The fixture collects diagnostics in lines, so a test can demand silence or a
// given report.
constexpr const char* STORY = "assets/Main.xml";
// Only the motion at index 1 has a key, so a saved motionKey of "sea" shows that the key was taken
// at the saved count.
const ScriptManager::MotionList MOTIONS = {{"", "talk('a')"}, {"sea", "talk('b')"}, {"", "talk('c')"}};

// Tells savedPosition which stories are registered; here that is just the one.
bool isStory(const std::string& name) { return name == STORY; }

// A game in the middle of a story: every part of the model holds something.
void play(GameModel& model) {
    model.scene().setBackground(Value("assets/Background/Sea.jpg"));
    model.scene().showChar(Value("assets/Face/Girl.png"));
    model.scene().showTalk(Value("苏晴"), Value("你好。"), true);
    model.scene().playMusic(Value("assets/BGM/Waves.mp3"));
    model.scene().setMusicTime(1250);
    model.setValue(Value("met"), Value(true));
    // An array inside the values, so that the tests can tell a deep copy from one that copies only
    // the outer map.
    model.setValue(Value("gifts"), Value(platform::Array::make({Value("shell"), Value(2)})));
    model.recordLine("", "海风吹过。");
    model.recordChoice("留下");
    model.recordLine("苏晴", "你好。");
}

class GameModelTest : public ::testing::Test {
protected:
    // The capture is built on this vector, so the vector is declared first and outlives it.
    std::vector<std::string> lines;
    testsupport::DiagnosticCapture capture{lines};
};

TEST_F(GameModelTest, WhatOneModelWritesAnotherReadsBackWhole) {
    GameModel game;
    play(game);
    Map saved;
    // The position is handed in by the caller; the motion list is there for looking up the key of
    // motion 1.
    game.write(saved, {1, STORY}, &MOTIONS, "com.example.sea");

    EXPECT_EQ(saved.get("count").toNumber(), 1);
    EXPECT_EQ(saved.get("xmlName").toString(), STORY);
    EXPECT_EQ(saved.get("gameId").toString(), "com.example.sea");
    EXPECT_EQ(saved.get("motionKey").toString(), "sea");

    GameModel restored;
    const GameModel::Restored back = restored.read(saved, std::source_location::current());
    EXPECT_EQ(Value(back.scene).toJson(), Value(game.scene().record()).toJson());
    EXPECT_EQ(Value(restored.userValues()).toJson(), Value(game.userValues()).toJson());
    EXPECT_EQ(restored.backlog().entries(), game.backlog().entries());
    const GameModel::Position at = GameModel::savedPosition(saved, isStory, STORY, std::source_location::current());
    EXPECT_EQ(at.count, 1);
    EXPECT_EQ(at.xmlName, STORY);
    // The message is evaluated only when the expectation fails, and then lines has a first entry
    // to show.
    EXPECT_TRUE(lines.empty()) << lines.front();
}

TEST_F(GameModelTest, TheSavedGameSharesNothingWithTheModelsOnEitherSide) {
    GameModel game;
    play(game);
    const MapPtr saved = Map::make();
    // The motion list may be null and the game id empty; the copying checked here does not depend
    // on them.
    game.write(*saved, {1, STORY}, nullptr, "");
    // The text is taken before anything changes, so it serves as the fixed reference for both
    // halves of the test.
    const std::string written = Value(saved).toJson();

    // Playing on after the save changes nothing of it.
    game.scene().setBackground(Value("assets/Background/Night.jpg"));
    game.setValue(Value("met"), Value(false));
    // Pushes into the array in place instead of setting a new value. If write had copied only the
    // outer map, the record would now hold the ring as well.
    game.userValues()->get("gifts").asArray()->push(Value("ring"));
    EXPECT_EQ(Value(saved).toJson(), written);

    // Nor does playing on after a restore.
    GameModel restored;
    const GameModel::Restored back = restored.read(*saved, std::source_location::current());
    back.scene->set("bgUrl", Value("assets/Background/Room.jpg"));
    // The same check on the reading side: a restored array shared with the record would change the
    // save, and loading it a second time would give a different game.
    restored.userValues()->get("gifts").asArray()->push(Value("ring"));
    restored.setValue(Value("met"), Value(false));
    EXPECT_EQ(Value(saved).toJson(), written);
}

TEST_F(GameModelTest, AGameSavedByAnEarlierProgramRestoresWithoutComplaint) {
    // Before the backlog, the motion's identity and the game id were saved.
    const MapPtr scene = Map::make({{"bgUrl", Value("assets/Background/Sea.jpg")},
                                    {"talkVisible", Value(true)},
                                    {"talkName", Value("")},
                                    {"talkContent", Value("海风吹过。")},
                                    {"talkClickNext", Value(true)},
                                    {"musicUrl", Value("assets/BGM/Waves.mp3")},
                                    {"musicPlay", Value(true)},
                                    {"musicTime", Value(800)}});
    const MapPtr saved = Map::make({{"count", Value(2)},
                                    {"xmlName", Value(STORY)},
                                    {"statusData", Value(scene)},
                                    {"userValues", Value(Map::make({{"met", Value(true)}}))}});

    GameModel model;
    const GameModel::Restored back = model.read(*saved, std::source_location::current());
    // The old scene comes back with exactly the fields it had; read adds no defaults for those it
    // lacks.
    EXPECT_EQ(Value(back.scene).toJson(), Value(scene).toJson());
    EXPECT_EQ(model.value(Value("met")).toJson(), "true");
    // A record without a backlog gives an empty one, and the check on lines at the end shows that
    // its absence is not reported.
    EXPECT_TRUE(model.backlog().empty());
    const GameModel::Position at = GameModel::savedPosition(*saved, isStory, STORY, std::source_location::current());
    EXPECT_EQ(at.count, 2);
    EXPECT_EQ(at.xmlName, STORY);

    // Missing fields get their defaults at this later step: the record says nothing of a
    // character, so charVisible reads as false.
    const SceneRecord::State state = SceneRecord::read(*back.scene, std::source_location::current());
    EXPECT_TRUE(state.talkVisible);
    EXPECT_EQ(state.talkContent.toString(), "海风吹过。");
    EXPECT_TRUE(state.musicPlay);
    EXPECT_EQ(state.musicTime, 800);
    EXPECT_FALSE(state.charVisible);
    EXPECT_TRUE(lines.empty()) << lines.front();
}

TEST_F(GameModelTest, ASceneOrValuesThatAreNoRecordsAreReportedAndReadAsEmpty) {
    const MapPtr saved = Map::make({{"count", Value(0)},
                                    {"xmlName", Value(STORY)},
                                    {"statusData", Value("a scene")},
                                    {"userValues", Value(platform::Array::make())}});
    GameModel model;
    // Gives the model something to lose. If bad values were merely skipped, this entry of the
    // earlier game would survive into the restored one.
    model.setValue(Value("left over"), Value(1));
    const GameModel::Restored back = model.read(*saved, std::source_location::current());
    EXPECT_TRUE(back.scene->empty());
    EXPECT_TRUE(model.userValues()->empty()) << "the values of the game before are gone";
    // One report for each bad part, the scene first, and each names the type that was found. An
    // array is no record either, even an empty one.
    ASSERT_EQ(lines.size(), 2u) << ::testing::PrintToString(lines);
    EXPECT_NE(lines[0].find("the saved scene is not a record:,String"), std::string::npos) << lines[0];
    EXPECT_NE(lines[1].find("the saved user values are not a record:,Array"), std::string::npos) << lines[1];
}

struct SavedPositionCase {
    const char* name;
    // An undefined value stands for a record that has no count at all.
    Value count;
    Value xmlName;
    int32_t expectedCount;
    std::string expectedStory;
    const char* report;  // the start of the one report; none for a position read silently
};

class SavedPositionTest : public GameModelTest, public ::testing::WithParamInterface<SavedPositionCase> {};

TEST_P(SavedPositionTest, ReadsTheMotionNumberAndTheStory) {
    const SavedPositionCase& c = GetParam();
    Map saved;
    // Leaves the key out instead of storing undefined, so that the NoCount case reads a record
    // that really lacks it.
    if (!c.count.isUndefined()) saved.set("count", c.count);
    saved.set("xmlName", c.xmlName);
    const GameModel::Position at = GameModel::savedPosition(saved, isStory, STORY, std::source_location::current());
    EXPECT_EQ(at.count, c.expectedCount);
    // The result names a story to go on in even when the saved one is unknown; the given STORY
    // then takes its place.
    EXPECT_EQ(at.xmlName, c.expectedStory);
    if (!c.report) {
        EXPECT_TRUE(lines.empty()) << lines.front();
        return;
    }
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find(c.report), std::string::npos) << lines[0];
}

// Finite numbers from 0 up are read silently: 2.5 is cut to 2 and 1e12 is held at 2147483647, the
// largest int32_t. A negative or infinite number, or the text "3", is reported and gives 0. The
// story is judged apart from the count, so an unregistered story still keeps motion number 1.
INSTANTIATE_TEST_SUITE_P(
    Positions, SavedPositionTest,
    ::testing::Values(
        SavedPositionCase{"AWholeNumber", Value(4), Value(STORY), 4, STORY, nullptr},
        SavedPositionCase{"AFraction", Value(2.5), Value(STORY), 2, STORY, nullptr},
        SavedPositionCase{"NoCount", Value(), Value(STORY), 0, STORY, nullptr},
        SavedPositionCase{"PastTheLargestNumber", Value(1e12), Value(STORY), std::numeric_limits<int32_t>::max(), STORY,
                          nullptr},
        SavedPositionCase{"Negative", Value(-1), Value(STORY), 0, STORY, "the saved position is not a motion number:"},
        SavedPositionCase{"NotANumber", Value("3"), Value(STORY), 0, STORY,
                          "the saved position is not a motion number:"},
        SavedPositionCase{"Infinite", Value(std::numeric_limits<double>::infinity()), Value(STORY), 0, STORY,
                          "the saved position is not a motion number:"},
        SavedPositionCase{"AnotherStory", Value(1), Value("assets/Other.xml"), 1, STORY,
                          "the saved story is not registered:,assets/Other.xml,going on in,assets/Main.xml"},
        SavedPositionCase{"NoStoryName", Value(1), Value(7), 1, STORY, "the saved story is not registered:"}),
    [](const ::testing::TestParamInfo<SavedPositionCase>& info) { return std::string(info.param.name); });

TEST_F(GameModelTest, LinesShownAgainByAReplayStayOutOfTheBacklog) {
    GameModel model;
    model.recordLine("", "one");
    {
        // Recording is held back for as long as this object lives. The inner braces end it before
        // "two" is recorded, which must reach the backlog again.
        const GameModel::Replaying replaying(model);
        model.recordLine("", "one");
    }
    model.recordLine("", "two");
    // Three lines were recorded, but the one inside the replay is not kept.
    ASSERT_EQ(model.backlog().size(), 2u);
    EXPECT_EQ(model.backlog().entries().back().text, "two");
}

}  // namespace
}  // namespace engine
