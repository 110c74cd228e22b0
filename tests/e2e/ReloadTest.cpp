// The headless step "reload" reloads the story where it plays, as F5 does in the window.
#include "HuabenRun.h"

#include <gtest/gtest.h>

namespace {

using e2e::fs::path;

TEST(Reload, TheStepReloadsWhereTheStoryIs) {
    const path dir = e2e::testDirectory();
    const e2e::Story story(dir, "branch");
    const path steps = e2e::writeText(dir / "steps.txt",
                                      "reload\nwait 700\ntap 开始游戏\nwait 1200\nclick 640 600\nwait 1000\n"
                                      "state\nreload\nstate\nreload\nwait 100\nstate\nquit\n");
    const e2e::RunResult run = e2e::runHuaben(dir, {"--headless", "--steps", steps.string(), "--assets",
                                                    story.assets().string(), "--data", (dir / "data").string()});
    ASSERT_EQ(run.status, 0) << run.err;
    ASSERT_EQ(run.states.size(), 3u);
    const platform::Value& before = run.states[0];
    const platform::Value& after = run.states[1];
    EXPECT_EQ(before.get("count").toNumber(), 1);
    EXPECT_EQ(after.get("count").toNumber(), 1);
    EXPECT_EQ(after.get("statusData").get("talkContent").toString(), "海风吹过。");
    EXPECT_EQ(after.get("statusData").get("bgUrl").toString(), "assets/Background/Room.png");
    EXPECT_EQ(after.get("fade").toNumber(), 0) << "no fade";
    EXPECT_NE(after.get("trace").toJson().find("reloaded; motion 1 goes on"), std::string::npos)
        << after.get("trace").toJson();
    // Nothing was edited: no reload, the first included, finds a changed file (the files are
    // looked at in the directory that --assets names, not where the run started).
    size_t reloads = 0;
    for (size_t at = run.err.find("reloaded with"); at != std::string::npos;
         at = run.err.find("reloaded with", at + 1)) {
        EXPECT_EQ(run.err.compare(at, 29, "reloaded with 0 changed files"), 0) << run.err.substr(at, 40);
        ++reloads;
    }
    EXPECT_EQ(reloads, 3u) << run.err;
    EXPECT_EQ(run.states[2].get("dialog").toString(), "海风吹过。") << "the line typed out stays typed out";
}

// A reload that leaves the line on screen as it was keeps its typing where it was.
TEST(Reload, AnUnchangedLineKeepsItsTyping) {
    const path dir = e2e::testDirectory();
    const e2e::Story story(dir, "branch");
    // The second line is typed at 50 ms a character: 75 ms in, one is shown.
    const path steps = e2e::writeText(dir / "steps.txt",
                                      "wait 700\ntap 开始游戏\nwait 1200\nclick 640 600\nwait 75\nstate\n"
                                      "reload\nwait 50\nstate\nquit\n");
    const e2e::RunResult run = e2e::runHuaben(dir, {"--headless", "--steps", steps.string(), "--assets",
                                                    story.assets().string(), "--data", (dir / "data").string()});
    ASSERT_EQ(run.status, 0) << run.err;
    ASSERT_EQ(run.states.size(), 2u);
    EXPECT_EQ(run.states[0].get("dialog").toString(), "海");
    EXPECT_EQ(run.states[1].get("dialog").toString(), "海风") << "typed on from where it was";
}

// F5 in the window, pressed by its test hook's step "reload", under a virtual X server; a
// recording writes it as the same step.
TEST(Reload, F5InTheWindowReloadsAndIsRecorded) {
    const char* const xvfb = "/usr/bin/xvfb-run";
    if (!e2e::fs::exists(xvfb)) GTEST_SKIP() << "no virtual X server";
    const path dir = e2e::testDirectory();
    const e2e::Story story(dir, "branch");
    // The wait after the reload is 1000 ms here, not 100, so the retyped line is complete when the
    // state is taken.
    const path steps = e2e::writeText(dir / "steps.txt",
                                      "wait 3000\ntap 开始游戏\nwait 2500\nclick 640 600\nwait 1500\nreload\n"
                                      "wait 1000\nstate\nquit\n");
    const path recording = dir / "recording.txt";
    // The window gets its steps from the environment rather than from --steps. The -a lets
    // xvfb-run pick a free display number, so a server already running does not get in the way.
    const e2e::RunResult run = e2e::runHuaben(
        dir, {"--assets", story.assets().string(), "--data", (dir / "data").string(), "--record", recording.string()},
        {"HUABEN_DESKTOP_SCRIPT=" + steps.string(), "SDL_AUDIODRIVER=dummy"}, {xvfb, "-a"});
    ASSERT_EQ(run.status, 0) << run.err;
    ASSERT_EQ(run.states.size(), 1u);
    EXPECT_EQ(run.states[0].get("count").toNumber(), 1);
    EXPECT_EQ(run.states[0].get("dialog").toString(), "海风吹过。");
    EXPECT_NE(run.states[0].get("trace").toJson().find("reloaded; motion 1 goes on"), std::string::npos)
        << run.states[0].get("trace").toJson();
    // The newlines on both sides make this match a whole line of the recording, not the word
    // inside another line.
    EXPECT_NE(e2e::readText(recording).find("\nreload\n"), std::string::npos) << e2e::readText(recording);
}

// A reload while the home screen slides away applies to the screen that is arriving: the game
// goes on, not the home screen with the story running behind it.
TEST(Reload, DuringAChangeOfScreensAppliesToTheArrivingScreen) {
    const path dir = e2e::testDirectory();
    const e2e::Story story(dir, "branch");
    const path steps = path(HUABEN_E2E_FIXTURES) / "steps";
    const std::vector<std::string> base = {
        "--headless", "--assets", story.assets().string(), "--data", (dir / "data").string(), "--steps"};
    auto run = [&](const path& file) {
        std::vector<std::string> args = base;
        args.push_back(file.string());
        return e2e::runHuaben(dir, args);
    };
    ASSERT_EQ(run(steps / "save-and-quit.txt").status, 0);
    struct Case {
        const char* button;
        const char* dialog;
    };
    for (const Case& c : {Case{"开始游戏", "你好。"}, Case{"继续游戏", "海风吹过。"}}) {
        SCOPED_TRACE(c.button);
        const path file = e2e::writeText(dir / "steps.txt", std::string("wait 700\ntap ") + c.button +
                                                                "\nwait 100\nreload\nwait 3000\nstate\nquit\n");
        const e2e::RunResult played = run(file);
        ASSERT_EQ(played.status, 0) << played.err;
        const platform::Value& state = played.lastState();
        EXPECT_EQ(state.get("screen").toString(), "PlayView");
        EXPECT_EQ(state.get("dialog").toString(), c.dialog);
        EXPECT_EQ(e2e::texts(state.get("sounds")), std::vector<std::string>{"assets/BGM/Theme.mp3"});
    }
}

// A reload that refuses the story names its file as the story's other reports do, each problem
// at its place and then the refusal, never by the absolute path; the state's "error" is its
// first problem.
TEST(Reload, ARefusedReloadNamesTheStoryAsItsOtherReportsDo) {
    const path dir = e2e::testDirectory();
    const e2e::Story story(dir, "branch");
    e2e::writeText(story.assets() / "Main.xml",
                   "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<data title=\"坏\" id=\"test.broken\">\n"
                   "    <motion>talk(\"\", \"a\");</motion>\n    <motion>talk(\"\", \"b\");\n</data>\n");
    e2e::writeText(dir / "steps.txt", "wait 700\nreload\nstate\nquit\n");
    const e2e::RunResult run =
        e2e::runHuaben(dir, {"--headless", "--dev", "--steps", "steps.txt", "--assets", "assets", "--data", "data"});
    ASSERT_EQ(run.status, 0) << run.err;
    ASSERT_EQ(run.states.size(), 1u) << run.out;
    const std::string refusal = "assets/Main.xml:4:5: error: <motion> is never closed";
    EXPECT_NE(run.err.find(refusal + ": add </motion> where it ends\nassets/Main.xml: not reloaded; the story that "
                                     "was playing goes on\n"),
              std::string::npos)
        << run.err;
    EXPECT_EQ(run.err.find(dir.string()), std::string::npos) << run.err;
    const platform::Value error = run.states[0].get("error");
    ASSERT_TRUE(error.isMap()) << run.states[0].toJson();
    EXPECT_EQ(error.get("file").toString(), "assets/Main.xml");
    EXPECT_EQ(error.get("line").toNumber(), 4);
    EXPECT_EQ(error.get("col").toNumber(), 5);
}

}  // namespace
