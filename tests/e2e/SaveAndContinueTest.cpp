// A game saved from the pause menu survives the program: the second run's "继续游戏" finds it.
// The runs are separate processes of the built program, and again both in this process through
// the headless host itself, which also shows that a run leaves nothing behind that the next one
// would trip over.
#include "HuabenRun.h"
#include "host/headless/HeadlessHost.h"
#include "host/session/CommandLine.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

using e2e::fs::path;

// What both ways of running give back, so that the same checks serve a separate process and a call
// in this one.
struct Outcome {
    int status;
    std::vector<platform::Value> states;
    std::string err;
};

// The program runs in the parent of the data directory, but the paths passed on are the caller's
// own. Two calls with the same `data` act as two runs by one player.
Outcome runHost(const path& steps, const e2e::Story& story, const path& data, bool inProcess = true) {
    if (!inProcess) {
        const e2e::RunResult run = e2e::runHuaben(
            data.parent_path(),
            {"--headless", "--steps", steps.string(), "--assets", story.assets().string(), "--data", data.string()});
        return {run.status, run.states, run.err};
    }
    // The fields are filled in directly, so parsing of arguments takes no part in this path; the
    // separate process goes through it.
    host::CommandLine line;
    line.headless = true;
    line.steps = steps.string();
    line.assets = story.assets().string();
    line.data = data.string();
    // The host writes to the streams it is handed, so its states and errors are caught without
    // redirecting this process's own output.
    std::ostringstream out, err;
    const int status = host::HeadlessHost::run(line, out, err);
    return {status, e2e::readStates(out.str()), err.str()};
}

TEST(SaveAndContinue, TheSavedGameComesBackInTheNextRun) {
    // Both runs of a pass get the same data directory. In the first pass they are separate
    // processes, so nothing kept in memory can carry the game over and it must come from disk.
    for (const bool inProcess : {false, true}) {
        SCOPED_TRACE(inProcess ? "in this process" : "in two processes");
        const path dir = e2e::testDirectory();
        const e2e::Story story(dir, "branch");
        const path steps = path(HUABEN_E2E_FIXTURES) / "steps";

        const Outcome first = runHost(steps / "save-and-quit.txt", story, dir / "data", inProcess);
        ASSERT_EQ(first.status, 0) << first.err;
        ASSERT_EQ(first.states.size(), 2u);
        const platform::Value& paused = first.states[0];
        EXPECT_TRUE(paused.get("pauseMenu").toBoolean());
        EXPECT_EQ(paused.get("dialog").toString(), "海风吹过。");
        EXPECT_EQ(first.states[1].get("screen").toString(), "HomeView");
        // The count of loads is 0 while no saved game has been restored, which gives the 1 after
        // continuing its meaning.
        EXPECT_EQ(first.states[1].get("loads").toNumber(), 0);
        EXPECT_TRUE(e2e::fs::exists(dir / "data" / "store.sqlite")) << "the store lives in the data directory";

        const Outcome second = runHost(steps / "continue.txt", story, dir / "data", inProcess);
        ASSERT_EQ(second.status, 0) << second.err;
        ASSERT_EQ(second.states.size(), 1u);
        const platform::Value& restored = second.states[0];
        EXPECT_EQ(restored.get("screen").toString(), "PlayView");
        EXPECT_EQ(restored.get("loads").toNumber(), 1) << "the boot view received the restore's \"load\"";
        // The count is compared with the paused state, not with a fixed number, so the step file
        // may save at another line as long as the texts below are changed with it.
        EXPECT_EQ(restored.get("count").toNumber(), paused.get("count").toNumber());
        EXPECT_EQ(restored.get("statusData").get("talkContent").toString(), "海风吹过。");
        EXPECT_EQ(restored.get("statusData").get("bgUrl").toString(), "assets/Background/Room.png");
        EXPECT_FALSE(restored.get("pauseMenu").toBoolean());
    }
}

TEST(SaveAndContinue, ContinueWithoutASavedGameStartsANewOne) {
    const path dir = e2e::testDirectory();
    const e2e::Story story(dir, "branch");
    // These are the same steps as in the test above, on a data directory where no game was saved.
    // "loads" stays 0 and the dialog is the story's first line "你好。", not the saved "海风吹过。".
    const Outcome run = runHost(path(HUABEN_E2E_FIXTURES) / "steps" / "continue.txt", story, dir / "empty-data");
    ASSERT_EQ(run.status, 0) << run.err;
    ASSERT_EQ(run.states.size(), 1u);
    EXPECT_EQ(run.states[0].get("screen").toString(), "PlayView");
    EXPECT_EQ(run.states[0].get("loads").toNumber(), 0);
    EXPECT_EQ(run.states[0].get("dialog").toString(), "你好。");
}

// The author inserts a motion at the top after the player saved: the saved line comes back, and
// the trace and standard error say where it was found.
TEST(SaveAndContinue, AnUpdatedStoryContinuesAtTheSavedLineAndSaysWhereItWent) {
    const path dir = e2e::testDirectory();
    const e2e::Story story(dir, "branch");
    const path steps = path(HUABEN_E2E_FIXTURES) / "steps";
    const Outcome first = runHost(steps / "save-and-quit.txt", story, dir / "data");
    ASSERT_EQ(first.status, 0) << first.err;
    // The expected numbers below build on this one: motions count from 0, so the saved line
    // "海风吹过。" is motion 1.
    ASSERT_EQ(first.states[0].get("count").toNumber(), 1);

    std::string markup = e2e::readText(story.assets() / "Main.xml");
    const std::string firstMotion = "<motion>";
    // The new motion goes before the first one and becomes motion 0, which moves the saved line
    // from 1 to 2. The story must contain a plain <motion> tag, because insert throws
    // std::out_of_range when find returns npos.
    markup.insert(markup.find(firstMotion), "<motion>talk(\"旁白\", \"新加的一句。\");</motion>\n    ");
    e2e::writeText(story.assets() / "Main.xml", markup);

    // The edit has to be on disk before this run starts. It is a separate process, so it reads the
    // changed Main.xml afresh and knows the old position just from the saved data.
    const Outcome second = runHost(steps / "continue.txt", story, dir / "data", false);
    ASSERT_EQ(second.status, 0) << second.err;
    ASSERT_EQ(second.states.size(), 1u);
    const platform::Value& restored = second.states[0];
    EXPECT_EQ(restored.get("count").toNumber(), 2);
    EXPECT_EQ(restored.get("dialog").toString(), "海风吹过。");
    // The same sentence is looked for in the state's trace and on standard error, so a change of
    // its wording must be made here too.
    const std::string report = "assets/Main.xml: the saved motion 1 is now motion 2, found by its text";
    EXPECT_NE(restored.get("trace").toJson().find(report), std::string::npos) << restored.get("trace").toJson();
    EXPECT_NE(second.err.find(report), std::string::npos) << second.err;
    EXPECT_EQ(restored.get("dialogVisible").toBoolean(), true);
}

}  // namespace
