// A player's game recorded by the window and replayed without one: the recording reaches the same
// screens, lines, choices and values, and warns when the story is no longer the recorded one.
// The window runs under a virtual X server, driven by its test hook.
#include "HuabenRun.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <sstream>

namespace {

using e2e::fs::path;

const char* const XVFB = "/usr/bin/xvfb-run";

// A state is taken just before each press the player makes, and at the end.
std::string withStates(const std::string& recording) {
    std::istringstream lines(recording);
    std::string out;
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("press ", 0) == 0 || line == "quit") out += "state\n";
        out += line + "\n";
    }
    return out;
}

void expectSameGame(const platform::Value& played, const platform::Value& replayed) {
    for (const char* field : {"screen", "count", "dialog", "options", "userValues", "lastSelect", "pauseMenu"}) {
        EXPECT_EQ(replayed.get(field).toJson(), played.get(field).toJson()) << field;
    }
}

TEST(Recording, AGameRecordedInTheWindowReplaysHeadlessToTheSameStates) {
    if (!e2e::fs::exists(XVFB)) GTEST_SKIP() << "no virtual X server";
    const path dir = e2e::testDirectory();
    const e2e::Story story(dir, "branch");
    // Generous waits: the window runs in real time on a shared machine, and each state is taken
    // where the game stands still, so the replay's moment in the same stillness matches it.
    const path player = e2e::writeText(dir / "player.txt",
                                       "wait 3000\nstate\ntap 开始游戏\nwait 2500\nstate\nclick 640 600\n"
                                       "wait 1500\nstate\nclick 640 600\nwait 1000\nstate\ntap 去海边\nwait 1500\n"
                                       "state\nquit\n");
    const path recording = dir / "recording.txt";
    const e2e::RunResult window = e2e::runHuaben(
        dir,
        {"--assets", story.assets().string(), "--data", (dir / "window-data").string(), "--record", recording.string()},
        {"HUABEN_DESKTOP_SCRIPT=" + player.string(), "SDL_AUDIODRIVER=dummy"}, {XVFB, "-a"});
    ASSERT_EQ(window.status, 0) << window.err;
    ASSERT_EQ(window.states.size(), 5u) << window.out;
    EXPECT_EQ(window.states[4].get("dialog").toString(), "海真蓝。");

    const std::string recorded = e2e::readText(recording);
    EXPECT_EQ(recorded.rfind("# huaben ", 0), 0u) << recorded;
    EXPECT_NE(recorded.find("recording of \"分岔路\", Main.xml fingerprint "), std::string::npos) << recorded;
    EXPECT_NE(recorded.find("\nresize 1280 720\n"), std::string::npos);
    EXPECT_EQ(recorded.substr(recorded.size() - 5), "quit\n");

    const path replay = e2e::writeText(dir / "replay.txt", withStates(recorded));
    const e2e::RunResult headless =
        e2e::runHuaben(dir, {"--headless", "--steps", replay.string(), "--assets", story.assets().string(), "--data",
                             (dir / "replay-data").string()});
    ASSERT_EQ(headless.status, 0) << headless.err;
    ASSERT_EQ(headless.states.size(), window.states.size()) << headless.out;
    for (size_t i = 0; i < window.states.size(); ++i) {
        SCOPED_TRACE("state " + std::to_string(i));
        expectSameGame(window.states[i], headless.states[i]);
    }
    EXPECT_EQ(headless.err.find("another version"), std::string::npos) << headless.err;

    // The author changed a line since: the replay says so and still runs.
    std::string markup = e2e::readText(story.assets() / "Main.xml");
    markup.replace(markup.find("海真蓝。"), std::string("海真蓝。").size(), "海好蓝。");
    e2e::writeText(story.assets() / "Main.xml", markup);
    const e2e::RunResult edited =
        e2e::runHuaben(dir, {"--headless", "--steps", replay.string(), "--assets", story.assets().string(), "--data",
                             (dir / "edited-data").string()});
    EXPECT_EQ(edited.status, 0) << edited.err;
    EXPECT_NE(edited.err.find("was recorded on another version of the story"), std::string::npos) << edited.err;
    ASSERT_FALSE(edited.states.empty());
    EXPECT_EQ(edited.states.back().get("dialog").toString(), "海好蓝。");
}

TEST(Recording, ARecordingThatCannotBeWrittenIsRefusedBeforeTheWindowOpens) {
    const path dir = e2e::testDirectory();
    const e2e::Story story(dir, "branch");
    // Only a regular file is replaced: a pipe would hang the start and a link's target would be
    // overwritten.
    ASSERT_EQ(mkfifo((dir / "pipe").c_str(), 0600), 0);
    e2e::writeText(dir / "kept.txt", "kept");
    e2e::fs::create_symlink(dir / "kept.txt", dir / "link.txt");
    e2e::fs::create_directory(dir / "folder");
    const std::vector<std::string> targets = {(dir / "no-such-directory" / "r.txt").string(), "/dev/full",
                                              (dir / "pipe").string(), (dir / "link.txt").string(),
                                              (dir / "folder").string()};
    for (const std::string& target : targets) {
        SCOPED_TRACE(target);
        // No display is given: the refusal comes before any window would be needed.
        const e2e::RunResult run = e2e::runHuaben(
            dir, {"--assets", story.assets().string(), "--data", (dir / "data").string(), "--record", target},
            {"DISPLAY=", "WAYLAND_DISPLAY="}, {"/usr/bin/timeout", "60"});
        EXPECT_EQ(run.status, 1);
        EXPECT_NE(run.err.find("cannot write the recording '" + target + "'"), std::string::npos) << run.err;
    }
    EXPECT_EQ(e2e::readText(dir / "kept.txt"), "kept");
}

}  // namespace
