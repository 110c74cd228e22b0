// The scene on arriving at a motion by the shortest path: staging applied, choices taken as the
// path needs, values computed as the way computes them.
#include "engine/utils/ArrivalScene.h"

#include "engine/check/StoryReading.h"
#include "engine/model/SceneRecord.h"
#include "platform/script/ScriptEngine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <source_location>

#include <string>
#include <vector>

namespace {

using engine::ArrivalScene;
using engine::StoryReading;

// Motions are counted from 0, so "home" is 4, "sea" is 6 and "end" is 7. The switch at 3 splits
// the story. From there "end" is one motion away through "sea" (6) but two through "home" (4, 5),
// so the shortest path to it takes 海边. Nothing leads past gameOver() at 8, which leaves 9
// unreachable.
const char* const STORY = R"(<data>
    <motion>changeBg("assets/Bg/School.jpg"); playMusic("assets/BGM/Day.mp3"); talk("", "早上。");</motion>
    <motion>setValue("brave", 1); showChar("assets/Face/Lin.png"); showPic("assets/Pic/Letter.png"); fadeIn(500);</motion>
    <motion>hidePic(); show("苏晴", "assets/Face/Su.png", "right"); showOptions(["海边", "回家"]);</motion>
    <motion>
        switch (lastSelect) {
            case "海边": runScript("sea"); break;
            case "回家": runScript("home"); break;
        }
    </motion>
    <motion key="home">changeBg("assets/Bg/Home.jpg"); stopMusic("assets/BGM/Day.mp3"); talk("", "家。");</motion>
    <motion>runScript("end");</motion>
    <motion key="sea">setValue("brave", getValue("brave") + 1); hideChar(); talk("", "海。");</motion>
    <motion key="end">talk("", "完。");</motion>
    <motion>gameOver();</motion>
    <motion>talk("", "没有路到这里。");</motion>
</data>)";

TEST(ArrivalScene, IsWhatAPlayerHasOnTheShortestPath) {
    platform::ScriptEngine evaluator;
    const StoryReading reading = StoryReading::read("assets/Main.xml", STORY, evaluator);
    struct Case {
        size_t target;
        // The motions run before the target, in order. The target itself is not among them, so its
        // own calls have no effect on the expected scene.
        std::vector<size_t> path;
        const char* bg;
        bool charVisible;
        bool musicPlay;
        double brave;  // NaN: not set
        const char* lastSelect;
    };
    // NaN is unequal even to itself, which is why the check below asks std::isnan and does not
    // compare.
    const double unset = std::nan("");
    // Targets 4 and 6 share a path and differ only in the choice that the switch needs. For 7 the
    // path also runs motion 6, which reads brave as 1 and stores 1 + 1 = 2, and hides the
    // character. The background is still the school there, since the way through "home" was not
    // taken.
    const std::vector<Case> cases = {
        {0, {}, nullptr, false, false, unset, nullptr},
        {1, {0}, "assets/Bg/School.jpg", false, true, unset, nullptr},
        {4, {0, 1, 2, 3}, "assets/Bg/School.jpg", true, true, 1, "回家"},
        {6, {0, 1, 2, 3}, "assets/Bg/School.jpg", true, true, 1, "海边"},
        {7, {0, 1, 2, 3, 6}, "assets/Bg/School.jpg", false, true, 2, "海边"},
        {8, {0, 1, 2, 3, 6, 7}, "assets/Bg/School.jpg", false, true, 2, "海边"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("motion " + std::to_string(c.target));
        const ArrivalScene::Result arrival = ArrivalScene::reach(reading, c.target);
        EXPECT_TRUE(arrival.reachable);
        EXPECT_EQ(arrival.path, c.path);
        EXPECT_TRUE(arrival.problems.empty());
        // A null background means that the entry must be absent, not merely empty.
        if (c.bg)
            EXPECT_EQ(arrival.scene->get("bgUrl").toString(), c.bg);
        else
            EXPECT_FALSE(arrival.scene->has("bgUrl"));
        EXPECT_EQ(arrival.scene->get("charVisible").toBoolean(), c.charVisible);
        EXPECT_EQ(arrival.scene->get("musicPlay").toBoolean(), c.musicPlay);
        EXPECT_FALSE(arrival.scene->get("picVisible").toBoolean()) << "hidden again on the way";
        const engine::SceneRecord::State state =
            engine::SceneRecord::read(*arrival.scene, std::source_location::current());
        // The named character enters in motion 2 and stays in this list to the end. hideChar() in
        // motion 6 turns charVisible off but does not take 苏晴 away, so targets 7 and 8 still count
        // one.
        EXPECT_EQ(state.characters.size(), c.target >= 4 ? 1u : 0u);
        if (std::isnan(c.brave))
            EXPECT_FALSE(arrival.values->has("brave"));
        else
            EXPECT_EQ(arrival.values->get("brave").toNumber(), c.brave);
        // The choice is the one that leads the switch to the target. Targets 0 and 1 come before
        // the options are shown, so there it must be null.
        if (c.lastSelect)
            EXPECT_EQ(arrival.lastSelect.toString(), c.lastSelect);
        else
            EXPECT_TRUE(arrival.lastSelect.isNull());
    }
}

TEST(ArrivalScene, AMotionNoPathReachesStartsOnAnEmptySceneAndAFailureOnTheWayIsReported) {
    platform::ScriptEngine evaluator;
    const StoryReading story = StoryReading::read("assets/Main.xml", STORY, evaluator);
    // Motion 9 follows gameOver() and has no key to jump to. The result still carries a scene,
    // with no entries in it, so it can be used without a null check.
    const ArrivalScene::Result lost = ArrivalScene::reach(story, 9);
    EXPECT_FALSE(lost.reachable);
    EXPECT_TRUE(lost.path.empty());
    EXPECT_EQ(lost.scene->size(), 0u);

    const StoryReading failing = StoryReading::read(
        "assets/Main.xml",
        "<data><motion>changeBg(\"assets/a.jpg\");</motion>\n<motion>nothing(); changeBg(\"b\");</motion>\n"
        "<motion>talk(\"\", \"x\");</motion></data>",
        evaluator);
    const ArrivalScene::Result arrival = ArrivalScene::reach(failing, 2);
    ASSERT_EQ(arrival.problems.size(), 1u);
    // rfind from position 0 matches only at the very start, so this checks the prefix and leaves
    // the rest of the message open.
    EXPECT_EQ(arrival.problems[0].rfind("assets/Main.xml:2: ", 0), 0u) << arrival.problems[0];
    EXPECT_EQ(arrival.scene->get("bgUrl").toString(), "assets/a.jpg") << "what ran before the failure stays";
}

}  // namespace
