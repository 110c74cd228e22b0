// A story with save slots, played as a player plays it: the slot screen from 保存 and 读取, the
// question before saving over a slot or loading, F6 and F9, 继续游戏 continuing the newest save,
// and the one saved game of the story before it had slots kept as slot 1.
#include "HuabenRun.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using e2e::fs::path;
using platform::Value;

constexpr const char* START = "wait 700\ntap 开始游戏\nwait 1200\n";
constexpr const char* PAUSE_MENU = "click 1200 40\nwait 100\n";

e2e::RunResult play(const path& dir, const e2e::Story& story, const std::string& name, const std::string& steps) {
    const path file = e2e::writeText(dir / (name + ".txt"), steps);
    return e2e::runHuaben(dir, {"--headless", "--steps", file.string(), "--assets", story.assets().string(), "--data",
                                (dir / "data").string()});
}

std::vector<int> usedSlots(const Value& state) {
    std::vector<int> used;
    for (const Value& slot : state.get("slots").asArray()->elements) used.push_back(slot.get("slot").toInt32());
    return used;
}

TEST(SaveSlots, SavingAndLoadingGoThroughTheSlotScreenAndAskFirst) {
    const path dir = e2e::testDirectory();
    const e2e::Story story(dir, "slots");
    const e2e::RunResult run = play(
        dir, story, "first",
        std::string(START) + PAUSE_MENU + "tap 保存\nwait 100\nstate\ntap 1  空\nwait 100\nstate\n" +
            // Over a used slot: asked first; 取消 keeps the old save.
            "click 640 600\nwait 1000\n" + PAUSE_MENU + "tap 保存\nkey 40\nkey 13\nwait 100\nstate\ntap 取消\n" +
            "key 27\nwait 100\nstate\n" +
            // F6 to the quick slot; then loading slot 1 asks and restores its line.
            "key 117\nwait 100\n" + PAUSE_MENU + "tap 读取\nkey 40\nkey 13\nstate\ntap 确定\nwait 1200\nstate\nquit\n");
    ASSERT_EQ(run.status, 0) << run.err;
    ASSERT_EQ(run.states.size(), 6u);
    EXPECT_EQ(run.states[0].get("slotScreen").toString(), "save");
    EXPECT_TRUE(run.states[0].get("settings").isNull()) << "a story without settings has none";
    EXPECT_TRUE(usedSlots(run.states[0]).empty());
    EXPECT_TRUE(run.states[1].get("slotScreen").isNull()) << "closed by the save";
    ASSERT_EQ(usedSlots(run.states[1]), (std::vector<int>{1}));
    EXPECT_EQ(run.states[1].get("slots").asArray()->at(0).get("line").toString(), "你好。");
    EXPECT_FALSE(run.states[1].get("slots").asArray()->at(0).get("date").toString().empty());
    EXPECT_EQ(run.states[2].get("question").toString(), "覆盖存档 1？");
    EXPECT_EQ(run.states[2].get("focus").toString(), "取消");
    EXPECT_TRUE(run.states[3].get("slotScreen").isNull()) << "Esc closes the slot screen";
    EXPECT_EQ(run.states[3].get("slots").asArray()->at(0).get("line").toString(), "你好。") << "not overwritten";
    EXPECT_NE(run.states[4].get("question").toString().find("读取存档 1"), std::string::npos);
    EXPECT_EQ(run.states[5].get("dialog").toString(), "你好。");
    EXPECT_EQ(run.states[5].get("count").toNumber(), 0);

    // 继续游戏 in the next run continues the newest save: the quick one, on the second line.
    const e2e::RunResult next = play(dir, story, "second", "wait 700\ntap 继续游戏\nwait 1500\nstate\nquit\n");
    ASSERT_EQ(next.status, 0) << next.err;
    ASSERT_EQ(next.states.size(), 1u);
    EXPECT_EQ(next.states[0].get("count").toNumber(), 1);
    EXPECT_EQ(next.states[0].get("dialog").toString(), "海风吹过。");
}

// The story saved once before it had slots; with slots its save is slot 1, shown and continued.
TEST(SaveSlots, TheSaveOfAStoryWithoutSlotsIsSlotOne) {
    const path dir = e2e::testDirectory();
    const e2e::Story before(dir / "before", "branch");
    const e2e::RunResult saved =
        play(dir, before, "before",
             std::string(START) + "click 640 600\nwait 1000\n" + PAUSE_MENU + "tap 保存\nwait 100\nstate\nquit\n");
    ASSERT_EQ(saved.status, 0) << saved.err;
    EXPECT_TRUE(saved.states[0].get("slots").isNull()) << "one saved game";
    const e2e::Story after(dir / "after", "slots");
    const e2e::RunResult run = play(dir, after, "after", "wait 700\ntap 继续游戏\nwait 1500\nstate\nquit\n");
    ASSERT_EQ(run.status, 0) << run.err;
    ASSERT_EQ(run.states.size(), 1u);
    EXPECT_EQ(usedSlots(run.states[0]), (std::vector<int>{1}));
    EXPECT_EQ(run.states[0].get("slots").asArray()->at(0).get("line").toString(), "海风吹过。");
    EXPECT_EQ(run.states[0].get("count").toNumber(), 1);
}

// With autosave, leaving keeps the game without 保存: quitting the program on the second line, and
// the choice offered, are where 继续游戏 continues; 退出 keeps it too.
TEST(SaveSlots, AutosaveKeepsTheGameWhenThePlayerLeavesAndAtEveryChoice) {
    const path dir = e2e::testDirectory();
    const e2e::Story story(dir, "autosave");
    struct Case {
        const char* name;
        std::string steps;
        int count;
        bool choice;
    };
    for (const Case& c : std::vector<Case>{
             {"quit on the second line", std::string(START) + "click 640 600\nwait 1000\nquit\n", 1, false},
             {"a choice, then the window closed",
              std::string(START) + "click 640 600\nwait 1000\nclick 640 600\nwait 1000\nquit\n", 2, true},
             {"退出 on the first line", std::string(START) + PAUSE_MENU + "tap 退出\nwait 1000\nquit\n", 0, false}}) {
        SCOPED_TRACE(c.name);
        e2e::fs::remove_all(dir / "data");
        const e2e::RunResult left = play(dir, story, "left", c.steps);
        ASSERT_EQ(left.status, 0) << left.err;
        const e2e::RunResult back = play(dir, story, "back", "wait 700\ntap 继续游戏\nwait 1500\nstate\nquit\n");
        ASSERT_EQ(back.status, 0) << back.err;
        ASSERT_EQ(back.states.size(), 1u);
        EXPECT_EQ(back.states[0].get("count").toNumber(), c.count);
        EXPECT_EQ(back.states[0].get("options").asArray()->length() > 0, c.choice);
        EXPECT_TRUE(back.states[0].get("slots").isNull()) << "one saved game shown, as without slots";
    }
}

// The quick menu's buttons on the dialogue box reach the backlog, auto, skip and the slot screen.
TEST(SaveSlots, TheQuickMenuReachesTheBacklogAutoSkipAndTheSlots) {
    const path dir = e2e::testDirectory();
    const e2e::Story story(dir, "features");
    const e2e::RunResult run =
        play(dir, story, "quick",
             std::string(START) + "tap 历史\nstate\nkey 27\ntap 自动\nstate\ntap 自动\ntap 读取\nstate\nquit\n");
    ASSERT_EQ(run.status, 0) << run.err;
    ASSERT_EQ(run.states.size(), 3u);
    EXPECT_TRUE(run.states[0].get("backlog").isArray());
    EXPECT_TRUE(run.states[1].get("auto").toBoolean());
    EXPECT_EQ(run.states[2].get("slotScreen").toString(), "load");
    EXPECT_FALSE(run.states[2].get("auto").toBoolean());
}

// The settings screen from the quick menu and from the pause menu: each step is kept at once, the
// next line types at the chosen speed, the music goes on at its new volume, and the next run starts
// with the same settings, where skip then passes lines never read.
TEST(SaveSlots, SettingsApplyAtOnceAndComeBackAtTheNextStart) {
    const path dir = e2e::testDirectory();
    const e2e::Story story(dir, "features");
    // On the 1280×720 headless screen: ">" of the text speed, "<" of the music, ">" of skip.
    const std::string faster = "click 1058 148\n", quieter = "click 615 313\n", skipAll = "click 1058 562\n";
    const e2e::RunResult run =
        play(dir, story, "set",
             std::string(START) + "tap 设置\nstate\n" + faster + faster + faster + faster + faster + faster + faster +
                 quieter + quieter + quieter + skipAll + "state\nkey 27\nstate\nclick 640 600\nstate\n" + PAUSE_MENU +
                 "key 40\nkey 40\nkey 40\nkey 40\nstate\nkey 13\nstate\ntap 返回\nquit\n");
    ASSERT_EQ(run.status, 0) << run.err;
    ASSERT_EQ(run.states.size(), 6u);
    EXPECT_TRUE(run.states[0].get("settingsScreen").toBoolean());
    EXPECT_EQ(run.states[0].get("settings").get("textSpeed").toNumber(), 20);
    const Value changed = run.states[1].get("settings");
    EXPECT_EQ(changed.get("textSpeed").toNumber(), 0) << "past the fastest speed: instant, and no further";
    EXPECT_DOUBLE_EQ(changed.get("musicVolume").toNumber(), 0.7);
    EXPECT_TRUE(changed.get("skipUnread").toBoolean());
    EXPECT_EQ(run.states[1].get("sounds").asArray()->length(), 1u) << "the music goes on at its new volume";
    EXPECT_FALSE(run.states[2].get("settingsScreen").toBoolean()) << "Esc closes the screen";
    EXPECT_EQ(run.states[3].get("dialog").toString(), "海风吹过。") << "an instant line is whole at once";
    EXPECT_EQ(run.states[4].get("focus").toString(), "设置");
    EXPECT_TRUE(run.states[5].get("settingsScreen").toBoolean()) << "设置 of the pause menu";
    EXPECT_FALSE(run.states[5].get("pauseMenu").toBoolean());

    // The home screen's 设置 shows and changes the same settings.
    const e2e::RunResult next =
        play(dir, story, "again",
             "wait 700\ntap 设置\n" + quieter + "tap 返回\n" + START + "state\ntap 快进\nwait 1000\nstate\nquit\n");
    ASSERT_EQ(next.status, 0) << next.err;
    ASSERT_EQ(next.states.size(), 2u);
    const Value restored = next.states[0].get("settings");
    EXPECT_EQ(restored.get("textSpeed").toNumber(), 0);
    EXPECT_DOUBLE_EQ(restored.get("musicVolume").toNumber(), 0.6);
    EXPECT_TRUE(restored.get("skipUnread").toBoolean());
    EXPECT_EQ(next.states[0].get("dialog").toString(), "你好。");
    EXPECT_GT(next.states[1].get("options").asArray()->length(), 0u) << "skip passed the unread line to the choice";
}

// While the slot screen or the settings screen covers the game, F9 loads nothing beneath it and H
// hides nothing, so Esc then closes the screen; from the pause menu F9 loads and the menu goes.
TEST(SaveSlots, QuickLoadAndHideWaitWhileAScreenCoversTheGame) {
    const path dir = e2e::testDirectory();
    const e2e::Story story(dir, "features");
    const e2e::RunResult run = play(dir, story, "covered",
                                    std::string(START) +
                                        "key 117\nwait 500\nkey 13\nwait 1200\n"
                                        "tap 读取\nkey 120\nwait 1500\nstate\nkey 72\nkey 27\nstate\n"
                                        "tap 设置\nkey 120\nwait 1500\nkey 72\nkey 27\nstate\n"
                                        "key 27\nkey 120\nwait 1500\nstate\nquit\n");
    ASSERT_EQ(run.status, 0) << run.err;
    ASSERT_EQ(run.states.size(), 4u);
    const auto line = [&](size_t i) { return run.states[i].get("statusData").get("talkContent").toString(); };
    EXPECT_EQ(run.states[0].get("slotScreen").toString(), "load");
    EXPECT_EQ(line(0), "海风吹过。") << "F9 loaded nothing beneath the slot screen";
    EXPECT_TRUE(run.states[1].get("slotScreen").isNull()) << "H hid nothing, and Esc closed the slot screen";
    EXPECT_FALSE(run.states[1].get("textHidden").toBoolean());
    EXPECT_FALSE(run.states[2].get("settingsScreen").toBoolean()) << "H hid nothing, and Esc closed the settings";
    EXPECT_EQ(line(2), "海风吹过。") << "F9 loaded nothing beneath the settings screen";
    EXPECT_EQ(line(3), "你好。") << "F9 from the pause menu loads the quick slot";
    EXPECT_FALSE(run.states[3].get("pauseMenu").toBoolean());
}

// PageUp and the wheel open no backlog over the settings screen or the slot screen: Esc then
// closes the screen the player sees.
TEST(SaveSlots, TheBacklogWaitsWhileAScreenCoversTheGame) {
    const path dir = e2e::testDirectory();
    const e2e::Story story(dir, "features");
    const e2e::RunResult run = play(dir, story, "backlog",
                                    std::string(START) +
                                        "tap 设置\nkey 33\nwheel -1\nwait 300\nstate\nkey 27\nstate\n"
                                        "tap 读取\nkey 33\nwheel -1\nwait 300\nstate\nkey 27\nstate\nquit\n");
    ASSERT_EQ(run.status, 0) << run.err;
    ASSERT_EQ(run.states.size(), 4u);
    for (const Value& state : run.states) EXPECT_TRUE(state.get("backlog").isNull());
    EXPECT_TRUE(run.states[0].get("settingsScreen").toBoolean());
    EXPECT_FALSE(run.states[1].get("settingsScreen").toBoolean());
    EXPECT_EQ(run.states[2].get("slotScreen").toString(), "load");
    EXPECT_TRUE(run.states[3].get("slotScreen").isNull());
}

// Tab and a held Ctrl do not skip read lines beneath the settings screen or the slot screen.
TEST(SaveSlots, SkipWaitsWhileAScreenCoversTheGame) {
    const path dir = e2e::testDirectory();
    const e2e::Story story(dir, "features");
    const std::string read = std::string(START) + "key 13\nwait 1200\nkey 13\nwait 1200\n" + PAUSE_MENU +
                             "tap 退出\nwait 2500\ntap 开始游戏\nwait 1200\n";
    const e2e::RunResult run = play(dir, story, "skip",
                                    read +
                                        "state\ntap 设置\nkey 9\nwait 1000\nstate\nkey 27\n"
                                        "tap 读取\nkeydown 17\nwait 1000\nstate\nkeyup 17\nquit\n");
    ASSERT_EQ(run.status, 0) << run.err;
    ASSERT_EQ(run.states.size(), 3u);
    const int first = run.states[0].get("count").toInt32();
    EXPECT_TRUE(run.states[1].get("settingsScreen").toBoolean());
    EXPECT_EQ(run.states[2].get("slotScreen").toString(), "load");
    for (size_t i = 1; i < 3; ++i) {
        EXPECT_EQ(run.states[i].get("count").toInt32(), first) << "state " << i;
        EXPECT_FALSE(run.states[i].get("skip").toBoolean()) << "state " << i;
    }
}

// The home screen's settings screen takes the keys as the play screen's does: the arrows frame
// its buttons, Enter takes the framed one and Esc closes it, so 开始游戏 is reached again; the
// right button closes it too.
TEST(SaveSlots, TheHomeScreensSettingsTakeTheKeys) {
    const path dir = e2e::testDirectory();
    const e2e::Story story(dir, "features");
    // Right twice: "<" then ">" of the text speed.
    const e2e::RunResult keys =
        play(dir, story, "keys",
             "wait 700\ntap 设置\nkey 39\nkey 39\nkey 13\nkey 27\n" + std::string(START) + "state\nquit\n");
    ASSERT_EQ(keys.status, 0) << keys.err;
    ASSERT_EQ(keys.states.size(), 1u);
    EXPECT_EQ(keys.states[0].get("screen").toString(), "PlayView") << "Esc closed the settings screen";
    EXPECT_EQ(keys.states[0].get("settings").get("textSpeed").toNumber(), 30) << "Enter took the framed \">\"";

    const e2e::RunResult right =
        play(dir, story, "right", "wait 700\ntap 设置\nclick 100 100 right\n" + std::string(START) + "state\nquit\n");
    ASSERT_EQ(right.status, 0) << right.err;
    ASSERT_EQ(right.states.size(), 1u);
    EXPECT_EQ(right.states[0].get("screen").toString(), "PlayView") << "the right button closed the settings screen";
}

}  // namespace
