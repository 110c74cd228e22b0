// Bad input: story motions that name missing pictures and sounds or misuse the commands, and
// saved games that are not what save() writes. The story goes on, a diagnostic line or the
// loop's error report names the fault, and the saved game is left as it was.
#include "PlayFixture.h"
#include "app/events/GameEvent.h"
#include "engine/StoryCommands.h"
#include "engine/utils/SavedMotion.h"
#include "platform/core/Value.h"
#include "platform/display/Bitmap.h"
#include "platform/script/ScriptError.h"
#include "platform/system/SystemInfo.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace play_test {
namespace {

using platform::Map;
using platform::MapPtr;

// A release runtime for the length of a test.
struct DebugRuntimeOff {
    // Read by the member initializer, before the constructor's body switches the runtime over, so
    // it holds the earlier setting. The destructor puts that back even when a failed ASSERT leaves
    // the test early.
    const bool was = platform::SystemInfo::isDebugRuntime();
    DebugRuntimeOff() { platform::SystemInfo::setDebugRuntime(false); }
    ~DebugRuntimeOff() { platform::SystemInfo::setDebugRuntime(was); }
};

// Fixture for tests that provoke faults. Missing pictures and sounds arrive in `storyProblems`,
// while a command or motion that fails outright arrives in `errors`; the tests check both lists,
// since a fault in the wrong one would also be a mistake.
class PlayFaultTest : public PlayFixture {
protected:
    void SetUp() override {
        PlayFixture::SetUp();
        // Set after the base SetUp(), so that nothing there can overwrite it. Tests in which no
        // error may occur check `errors` themselves.
        expectErrors = true;
    }
};

TEST_F(PlayFaultTest, BrokenMotionsAreReportedAndTheStoryGoesOn) {
    useStory("faults.xml");
    PlayViewPtr play = makePlay();

    play->start();
    // at() throws when the report is absent, where [] on an empty vector would be undefined
    // behaviour.
    EXPECT_EQ(storyProblems.at(0), "assets/Main.xml:3: no picture is loaded for \"assets/Background/missing.png\"");
    EXPECT_EQ(mentions("missing.png"), 1) << "reported once";
    const auto background = std::dynamic_pointer_cast<platform::Bitmap>(play->bg->content());
    ASSERT_TRUE(background);
    EXPECT_EQ(background->pixelData()->getPixel(0, 0), 0u) << "the background shows nothing";
    EXPECT_EQ(play->statusData()->get("bgUrl").toString(), "assets/Background/missing.png");
    EXPECT_TRUE(typing(*play)) << "the rest of the motion ran";

    typeOut();
    clickScene();
    EXPECT_EQ(storyProblems.at(1), "assets/Main.xml:4: no sound is loaded for \"assets/BGM/Missing.mp3\"");
    EXPECT_EQ(mentions("Missing.mp3"), 1) << "reported once";
    // The music counts as playing in the scene although no sound was found for it.
    EXPECT_TRUE(play->statusData()->get("musicPlay").asBool());
    EXPECT_TRUE(typing(*play));

    typeOut();
    clickScene();
    // Unlike a missing file, a refused argument is an error: it lands in `errors`, and
    // `storyProblems` is not where to look for it.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_TRUE(failedWith("showOptions(): the options must be a list")) << errors.back();
    EXPECT_TRUE(failedWith("assets/Main.xml:5: ")) << errors.back();
    EXPECT_TRUE(play->optionsPanel->visible()) << "the panel was shown before the list was refused";
    EXPECT_FALSE(play->optionsPanel->disabled());
    // If the flag had been switched off before the list was refused, a click could no longer take
    // the player past this motion.
    EXPECT_TRUE(play->clickNext()) << "the click-advance flag keeps the line's value";
    EXPECT_EQ(marks.back(), "2");

    // The motion's talk ran before its options were refused, so its line is still typing. That is
    // why two clicks are needed here, one to finish the line and one to go on.
    clickScene();  // completes the line
    clickScene();
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_TRUE(failedWith("talk")) << errors.back();
    EXPECT_TRUE(failedWith("assets/Main.xml:6: ")) << errors.back();
    // The mark shows that the motion ran up to its talk, and only that call was refused. The scene
    // therefore still holds the line of the motion before.
    EXPECT_EQ(marks.back(), "3");
    EXPECT_EQ(play->statusData()->get("talkContent").toString(), "选一个") << "the refused call changed nothing";

    // One click is enough, because the refused talk started no line that would have to be finished
    // first.
    clickScene();
    ASSERT_EQ(errors.size(), 3u);
    EXPECT_TRUE(failedWith("assets/Main.xml:7: ")) << errors.back();
    EXPECT_EQ(marks.back(), "3") << "a motion with a syntax error runs none of its statements";

    // The motion with the syntax error typed nothing either, so again a single click reaches
    // motion 5.
    clickScene();
    EXPECT_EQ(marks.back(), "5");
    typeOut();
    EXPECT_EQ(typed(*play), "故事还在继续。");
    EXPECT_EQ(errors.size(), 3u);
    // A "::" would mean that a qualified C++ name had slipped into a message meant for the story's
    // author.
    for (const std::string& error : errors)
        EXPECT_EQ(error.find("::"), std::string::npos) << "in the story's words, not the code's: " << error;
}

// A command given what it cannot use is reported as the call the story made.
TEST(StoryCommandMessages, NameTheCallAndItsArgumentsNotTheCode) {
    using engine::StoryCommands;
    using platform::Value;
    // `message` is the text as the code raised it, and `expected` is what the author of the story
    // reads.
    struct Case {
        std::string name;
        platform::ValueList arguments;
        std::string message;
        std::string expected;
    };
    // The call replaces a leading name, qualified or not, and is put in front when there is none,
    // as for "too long". Trailing arguments are left off in each case: the false of showOptions,
    // the 50 and 5 of startShake, the empty string and null of show, the true of talk. A long
    // string is shortened, here from 60 characters to 40 and "...".
    const std::vector<Case> cases = {
        {"showOptions",
         {Value("甲或乙"), Value(false)},
         "OptionsPanel::showOptions: the options must be a list",
         "showOptions(\"甲或乙\"): the options must be a list"},
        {"startShake",
         {Value(std::numeric_limits<double>::infinity()), Value(50), Value(5)},
         "ShakeManager::startShake: the amplitude must be finite",
         "startShake(Infinity): the amplitude must be finite"},
        {"show",
         {Value(""), Value(""), Value()},
         "show: the character needs a name",
         "show(\"\"): the character needs a name"},
        {"talk",
         {Value(std::string(60, 'a')), Value("x"), Value(true)},
         "too long",
         "talk(\"" + std::string(40, 'a') + "...\", \"x\"): too long"},
    };
    for (const Case& c : cases) EXPECT_EQ(StoryCommands::inStoryWords(c.name, c.arguments, c.message), c.expected);
}

// What a release build prints: no debug diagnostics, yet every problem of the story with the
// line of Main.xml where it stands.
TEST_F(PlayFaultTest, StoryProblemsNameTheirLineOfMainXmlWithoutADebugRuntime) {
    // Declared first and so destroyed last: the release setting holds until the play screen's
    // local pointer is gone.
    const DebugRuntimeOff off;
    useStory("faults.xml");
    PlayViewPtr play = makePlay();
    play->start();
    typeOut();
    clickScene();
    typeOut();
    clickScene();
    // Both lists receive the story's problems, so any debug line would make `diagnostics` the
    // longer one.
    EXPECT_EQ(diagnostics, storyProblems) << "nothing but the story's problems";
    EXPECT_EQ(storyProblems, (std::vector<std::string>{
                                 "assets/Main.xml:3: no picture is loaded for \"assets/Background/missing.png\"",
                                 "assets/Main.xml:4: no sound is loaded for \"assets/BGM/Missing.mp3\"",
                             }));
    // The third motion's fault is an error, so it is missing from the list above, but it names its
    // line of Main.xml in the same way.
    ASSERT_EQ(errors.size(), 1u);
    // rfind() with position 0 can match only at the start, which makes this a test for the prefix.
    EXPECT_EQ(errors.back().rfind("assets/Main.xml:5: ", 0), 0u) << errors.back();
}

// A list holding itself and a record under its own key, made by the story in its user values, are
// freed with the play screen.
TEST_F(PlayFaultTest, CyclicUserValuesGoWithThePlayScreen) {
    useStory("cycles.xml");
    // Weak pointers watch the objects without keeping them alive; a shared pointer here would make
    // the test fail by itself.
    std::weak_ptr<PlayView> screen;
    std::weak_ptr<platform::Array> list;
    std::weak_ptr<Map> record;
    {
        // The inner scope ends the life of `play`. The stage and the fixture's `views` hold the
        // screen as well, so all three references have to go before it can be freed.
        PlayViewPtr play = makePlay();
        play->start();
        ASSERT_EQ(marks, std::vector<std::string>{"0"});
        screen = play;
        list = play->userValues()->get("list").asArray();
        record = play->userValues()->get("m").asMap();
        // Confirms that the cycle really exists: element 1 of the list is the list. Reference
        // counting alone would never free it, so its release has to come from taking the user
        // values apart.
        ASSERT_EQ(list.lock()->at(1).asArray(), list.lock());
        stage->stage->removeChild(play);
        views.clear();
    }
    stage->flush();
    EXPECT_TRUE(screen.expired());
    EXPECT_TRUE(list.expired());
    EXPECT_TRUE(record.expired());
    EXPECT_EQ(engine::Singleton::scriptManager()->count, 0) << "the runner that the story stored is still there";
}

TEST_F(PlayFaultTest, APictureOrSoundThatIsNotThereIsReportedByTheCommand) {
    // The story is set up but not started, and the commands are called directly rather than by a
    // motion. The expected lines therefore carry no "assets/Main.xml:" prefix.
    useStory("lines.xml");
    PlayViewPtr play = makePlay();
    struct Case {
        std::function<void()> call;
        std::string line;
    };
    // A file that exists but is not a picture, such as the story itself, is reported like one that
    // is absent. An empty path is shown in quotes and null without them, so the two can be told
    // apart.
    const std::vector<Case> cases = {
        {[&] { play->showChar(Value("assets/Face/nobody.png")); },
         "no picture is loaded for \"assets/Face/nobody.png\""},
        {[&] { play->showPic(Value("")); }, "no picture is loaded for \"\""},
        {[&] { play->changeBg(Value("assets/Main.xml")); }, "no picture is loaded for \"assets/Main.xml\""},
        {[&] { play->playSound(Value("assets/SE/Nothing.mp3")); }, "no sound is loaded for \"assets/SE/Nothing.mp3\""},
        {[&] { play->playSound(Value::null()); }, "no sound is loaded for null"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // Both lists are emptied for every case, here and at the end of the loop, so the counts
        // below belong to a single call.
        diagnostics.clear();
        c.call();
        EXPECT_EQ(diagnostics, std::vector<std::string>{c.line}) << "reported once, as an error";
        EXPECT_EQ(storyProblems.size(), 1u);
        storyProblems.clear();
    }
    EXPECT_TRUE(errors.empty());
}

TEST_F(PlayFaultTest, TalkRefusesANoneSpeakerBeforeChangingAnything) {
    useStory("lines.xml");
    PlayViewPtr play = makePlay();
    // Called from C++ the refusal is a plain std::invalid_argument. The play screen was never
    // started, so an empty scene and the text the dialogue had from the beginning prove that
    // nothing was touched.
    EXPECT_THROW(play->talk(Value::null(), Value("台词")), std::invalid_argument);
    EXPECT_TRUE(play->statusData()->empty());
    EXPECT_EQ(typed(*play), "文字测试\n文字测试");
}

TEST_F(PlayFaultTest, EveryCommandRefusesMoreArgumentsThanItTakes) {
    useStory("lines.xml");
    PlayViewPtr play = makePlay();
    // The number is the most arguments each command accepts.
    const std::vector<std::pair<std::string, int>> arities = {
        {"talk", 3},          {"changeBg", 1},   {"showChar", 1},  {"hideChar", 0},  {"showOptions", 2},
        {"hideTalk", 0},      {"showPic", 1},    {"hidePic", 0},   {"fadeIn", 1},    {"fadeOut", 1},
        {"fadeOutIn", 1},     {"startShake", 3}, {"playMusic", 3}, {"playSound", 1}, {"stopMusic", 1},
        {"stopAllSounds", 0}, {"getValue", 1},   {"setValue", 2},  {"gameOver", 0},
    };
    for (const auto& [name, arity] : arities) {
        std::string call = name + "(";
        // Runs up to and including `arity`, which gives one argument too many: hideChar, which
        // takes 0, becomes "hideChar(1)" and talk, which takes 3, becomes "talk(1, 1, 1, 1)".
        for (int i = 0; i <= arity; ++i) call += (i > 0 ? ", " : "") + std::string("1");
        call += ")";
        SCOPED_TRACE(call);
        try {
            // Evaluated in the runner's own context and with its `this`, where the story's
            // commands are found by name.
            engine::Singleton::scriptEngine()->evaluate(call, runner()->context(), runner()->thisObj());
            // Not fatal, so the remaining commands are still tried after one is wrongly accepted.
            ADD_FAILURE() << "accepted";
        } catch (const platform::ScriptError& error) {
            EXPECT_NE(std::string(error.what()).find(name), std::string::npos) << error.what();
        }
    }
    // Checked once after all the calls: a command that acted before counting its arguments would
    // leave a trace in the scene, the user values or the fade, or take the screen off the stage.
    EXPECT_TRUE(play->statusData()->empty()) << "no refused call changed the scene";
    EXPECT_TRUE(play->userValues()->empty());
    EXPECT_FALSE(play->isFading());
    EXPECT_EQ(play->parent(), stage->stage.get());
}

// A valid save at motion 1 of saving.xml, then one entry of the saved game replaced.
struct DamagedSave {
    const char* name;
    // Changes the stored game in place.
    std::function<void(const MapPtr& store)> damage;
    // Lines that name the damage (each a fragment of one diagnostic line).
    std::vector<std::string> reports;
    // The motion that runs again, or "" for none.
    std::string runs;
};

// PlayFaultTest already derives from testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class PlayDamagedSaveTest : public PlayFaultTest, public ::testing::WithParamInterface<DamagedSave> {};

// In a release runtime too: a damaged saved game is reported in every build.
TEST_P(PlayDamagedSaveTest, TheRestoreReportsItAndTheScreenStaysUsable) {
    const DebugRuntimeOff off;
    const DamagedSave& damaged = GetParam();
    useStory("saving.xml");
    PlayViewPtr play = makePlay();
    play->start();
    clickOnTo(1);
    play->save();
    damaged.damage(saved());
    // The damage is flushed to the shared object before the snapshot below, which is compared with
    // the store once the restore is over.
    app::SingletonManager::sharedObject()->flush();
    const std::string before = Value(saved()).toJson();

    int loads = 0;
    stage->stage->addEventListener(app::GameEvent::LOAD, [&](platform::Event&) { ++loads; });
    // Forgets what playing up to the save produced, so that marks and diagnostics come from the
    // restore alone.
    marks.clear();
    diagnostics.clear();
    play->load();
    // Enough time for the restore to reach its end: afterwards the screen must be neither loading
    // nor fading.
    stage->advance(1100);

    // Only the presence of these reports is checked. A case with an empty list passes this loop
    // without saying that nothing was reported.
    for (const std::string& report : damaged.reports)
        EXPECT_TRUE(diagnosed("[PlayView/loadScene()] " + report))
            << report << " not among " << ::testing::PrintToString(diagnostics);
    EXPECT_TRUE(errors.empty()) << errors.front();
    EXPECT_EQ(loads, 1) << "the restore reached its end";
    // An exact comparison: the motion runs once and no other motion runs before or after it.
    EXPECT_EQ(marks, damaged.runs.empty() ? std::vector<std::string>{} : std::vector<std::string>{damaged.runs});
    EXPECT_FALSE(play->isFading());
    EXPECT_FALSE(play->isLoading());
    EXPECT_EQ(Value(saved()).toJson(), before) << "the saved game is not changed by restoring it";

    // Still usable: the pause menu opens and saving works.
    clickCentre(*play->pauseBtn);
    EXPECT_TRUE(play->pauseMenuView->visible());
    // The second button of the pause menu saves. For the case where the stored scene was the
    // string "scene", finding a record there shows that the new save replaced the damage.
    clickCentre(*play->pauseMenuView->optionsPanel()->btns()[1]);
    EXPECT_TRUE(saved()->get("statusData").isMap());
    EXPECT_TRUE(errors.empty()) << errors.front();
}

// The returned record is the stored one and not a copy, so setting entries in it damages the saved
// game itself.
MapPtr sceneOf(const MapPtr& store) { return store->get("statusData").asMap(); }

// The record as a program that saved only the motion's number wrote it.
void withoutMotionIdentity(const MapPtr& store) {
    // With these entries gone, the restore has only `count` to go by. The cases that test a bad
    // number need this, because otherwise the motion would be found by its identity.
    for (const char* entry : {engine::SavedMotion::HASH, engine::SavedMotion::KEY, engine::SavedMotion::DISTANCE,
                              engine::SavedMotion::NEIGHBOURS})
        store->remove(entry);
}

// The save is made at motion 1, so "1" means the restore found its place in spite of the damage,
// "0" that it fell back to the first motion, and "" that nothing ran. The names become part of the
// test names, so they must be unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Saves, PlayDamagedSaveTest,
    ::testing::Values(
        DamagedSave{"LacksKeys",
                    [](const MapPtr& store) {
                        // The scene claims a visible line and playing music but lacks what these
                        // need: the speaker, the text and the music's path.
                        store->set("statusData", Value(Map::make({{"talkVisible", true}, {"musicPlay", true}})));
                    },
                    {"the saved scene lacks:,talkName", "the saved scene lacks:,talkContent",
                     "the saved scene lacks:,musicUrl"},
                    "1"},
        DamagedSave{"WrongTypes",
                    [](const MapPtr& store) {
                        // Four entries of the wrong kind in one scene: each must be reported with
                        // the kind found, so the check may not stop at the first.
                        const MapPtr scene = sceneOf(store);
                        scene->set("bgUrl", Value(7));
                        scene->set("charVisible", Value("yes"));
                        scene->set("talkName", Value(platform::Array::make()));
                        scene->set("musicTime", Value("late"));
                    },
                    {"the saved scene holds a wrong value:,bgUrl,Int",
                     "the saved scene holds a wrong value:,charVisible,String",
                     "the saved scene holds a wrong value:,talkName,Array",
                     "the saved scene holds a wrong value:,musicTime,String"},
                    "1"},
        DamagedSave{"SceneIsNotARecord",
                    [](const MapPtr& store) { store->set("statusData", Value("scene")); },
                    {"the saved scene is not a record:,String"},
                    "1"},
        DamagedSave{"UserValuesAreNotARecord",
                    [](const MapPtr& store) { store->set("userValues", Value(platform::Array::make())); },
                    {"the saved user values are not a record:,Array"},
                    "1"},
        DamagedSave{"CountPastTheEnd",
                    [](const MapPtr& store) {
                        withoutMotionIdentity(store);
                        // A valid number with no motion behind it: nothing runs, and no report is
                        // demanded.
                        store->set("count", Value(99));
                    },
                    {},
                    ""},
        DamagedSave{"CountIsNotANumber",
                    [](const MapPtr& store) {
                        withoutMotionIdentity(store);
                        // Not a number at all, so the restore reports it and starts from motion 0;
                        // the negative number below is treated the same way.
                        store->set("count", Value("一"));
                    },
                    {"the saved position is not a motion number:,一"},
                    "0"},
        DamagedSave{"NegativeCount",
                    [](const MapPtr& store) {
                        withoutMotionIdentity(store);
                        store->set("count", Value(-3));
                    },
                    {"the saved position is not a motion number:,-3"},
                    "0"},
        // With the motion's identity saved, the motion is found again whatever the number says.
        DamagedSave{
            "CountPastTheEndWithIdentity", [](const MapPtr& store) { store->set("count", Value(99)); }, {}, "1"},
        DamagedSave{"CountIsNotANumberWithIdentity",
                    [](const MapPtr& store) { store->set("count", Value("一")); },
                    {"the saved position is not a motion number:,一"},
                    "1"},
        DamagedSave{"StoryNotRegistered",
                    [](const MapPtr& store) { store->set("xmlName", Value("assets/Other.xml")); },
                    {"the saved story is not registered:,assets/Other.xml,going on in,assets/Main.xml"},
                    "1"}),
    [](const ::testing::TestParamInfo<DamagedSave>& info) { return std::string(info.param.name); });

TEST_F(PlayFaultTest, ARestoredSceneOfTheWrongKindsIsRebuiltFromTheCommandDefaults) {
    useStory("saving.xml");
    PlayViewPtr play = makePlay();
    play->start();
    clickOnTo(1);
    play->save();
    // No motion runs again to set the scene over what the record holds.
    withoutMotionIdentity(saved());
    // Past the end, so no motion runs and what is checked below comes from the record alone.
    saved()->set("count", Value(99));
    const MapPtr scene = sceneOf(saved());
    // Three entries of the wrong kind, each with its own fallback: the number as speaker becomes
    // "", the string as click flag becomes true, and the unusable background path leaves the
    // current picture alone.
    scene->set("talkName", Value(3));
    scene->set("talkClickNext", Value("no"));
    scene->set("bgUrl", Value(true));
    // Changed after the save, so the screen shows a picture the record knows nothing about. If
    // NIGHT_SKY is still there after the restore, the background was kept and not rebuilt.
    play->changeBg(Value(NIGHT));

    play->load();
    stage->advance(1100);
    EXPECT_TRUE(play->dialogText->visible());
    EXPECT_FALSE(play->nameLable->visible()) << "an unreadable speaker is shown as narration";
    EXPECT_EQ(play->statusData()->get("talkName").toString(), "");
    EXPECT_TRUE(play->clickNext());
    const auto background = std::dynamic_pointer_cast<platform::Bitmap>(play->bg->content());
    ASSERT_TRUE(background);
    EXPECT_EQ(background->pixelData()->getPixel(0, 0), NIGHT_SKY) << "the background keeps the picture it has";
}

}  // namespace
}  // namespace play_test
