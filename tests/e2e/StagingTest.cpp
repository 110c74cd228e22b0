// Characters by name and an Ogg Vorbis voice through the headless program: the state lists the
// characters front to back and the voice while it plays, and a saved game brings the characters
// back in a new run.
#include "HuabenRun.h"
#include "support/ToneOgg.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

namespace {

using e2e::fs::path;

std::vector<std::string> namesOf(const platform::Value& characters) {
    std::vector<std::string> names;
    for (const platform::Value& c : characters.asArray()->elements) names.push_back(c.get("name").toString());
    return names;
}

TEST(Staging, TheStateShowsTheCharactersAndTheVoiceAndASaveKeepsThem) {
    const path dir = e2e::testDirectory();
    const e2e::Story story(dir, "staging");
    const std::vector<uint8_t> voice = platform::test::toneVorbis(3);
    e2e::fs::create_directories(story.assets() / "Voice");
    std::ofstream(story.assets() / "Voice" / "Hello.ogg", std::ios::binary)
        .write(reinterpret_cast<const char*>(voice.data()), static_cast<std::streamsize>(voice.size()));
    e2e::writeText(dir / "steps.txt",
                   "wait 700\ntap 开始游戏\nwait 1000\nstate\n"
                   // The click moves on: the voice stops, one character goes.
                   "click 640 600\nwait 500\nstate\n"
                   "tap 菜单\nwait 300\ntap 保存\nwait 2000\nquit\n");
    const auto play = [&](const char* steps) {
        return e2e::runHuaben(dir,
                              {"--headless", "--steps", steps, "--assets", story.assets().string(), "--data", "data"});
    };
    const e2e::RunResult run = play("steps.txt");
    ASSERT_EQ(run.status, 0) << run.err;
    ASSERT_EQ(run.states.size(), 2u) << run.out;

    const platform::Value& first = run.states[0];
    EXPECT_EQ(namesOf(first.get("characters")), (std::vector<std::string>{"su", "lin"}));
    EXPECT_EQ(first.get("characters").asArray()->elements[0].get("place").toNumber(), 0.7);
    EXPECT_EQ(first.get("voice").toString(), "assets/Voice/Hello.ogg");
    const std::vector<std::string> sounds = e2e::texts(first.get("sounds"));
    EXPECT_NE(std::find(sounds.begin(), sounds.end(), "assets/Voice/Hello.ogg"), sounds.end()) << run.out;

    const platform::Value& second = run.states[1];
    EXPECT_EQ(namesOf(second.get("characters")), (std::vector<std::string>{"su"}));
    EXPECT_TRUE(second.get("voice").isNull());
    EXPECT_TRUE(run.states[1].get("trace").asArray()->elements.empty()) << run.out;

    // A new run restores the saved game: the characters come back.
    e2e::writeText(dir / "again.txt", "wait 700\ntap 继续游戏\nwait 1500\nstate\nquit\n");
    const e2e::RunResult again = play("again.txt");
    ASSERT_EQ(again.status, 0) << again.err;
    ASSERT_FALSE(again.states.empty()) << again.out;
    EXPECT_EQ(namesOf(again.lastState().get("characters")), (std::vector<std::string>{"su"})) << again.out;
}

}  // namespace
