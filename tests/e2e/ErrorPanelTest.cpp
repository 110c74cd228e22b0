// The story's faults as the author meets them: the error panel over the play screen with the place,
// the message and the source line, its button that goes on, and the state line's "error".
#include "HuabenRun.h"
#include "host/session/ErrorLog.h"
#include "platform/system/Diagnostics.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

namespace {

using std::filesystem::path;

std::string errorOf(const platform::Value& state) {
    const platform::Value error = state.asMap()->get("error");
    if (error.isNull()) return "null";
    const platform::MapPtr fields = error.asMap();
    return fields->get("file").toString() + ":" + fields->get("line").toString() + ": " +
           fields->get("message").toString();
}

// Run from the build tree, the panel shows; a choice no case handles and a jump that lands nowhere
// are faults at their lines; going on runs the next motion, the panel comes back whole for the
// next fault, and the fault is gone once the story moves on without one.
TEST(ErrorPanel, ShowsEachFaultAndGoesOnToTheNextMotion) {
    const path dir = e2e::testDirectory();
    const e2e::Story story(dir, "faults");
    e2e::writeText(dir / "steps.txt",
                   "wait 700\ntap 开始游戏\nwait 1500\nstate\nclick 640 300\nwait 300\ntap 乙\nwait 300\nstate\n"
                   "shot panel.png\ntap 跳过，继续下一段\nwait 300\nstate\ntap 跳过，继续下一段\nwait 300\n"
                   "state\n");
    const e2e::RunResult run =
        e2e::runHuaben(dir, {"--headless", "--steps", "steps.txt", "--assets", "assets", "--data", "data"});
    ASSERT_EQ(run.status, 0) << run.err;
    ASSERT_EQ(run.states.size(), 4u) << run.out;
    EXPECT_EQ(errorOf(run.states[0]), "null");
    EXPECT_EQ(errorOf(run.states[1]),
              "assets/Main.xml:6: after the choice \"乙\" the story cannot move on: this motion shows no line, choice "
              "or fade and jumps nowhere (does a case of its switch handle \"乙\"?)");
    EXPECT_EQ(run.states[2].asMap()->get("count").toNumber(), 3) << "going on ran the next motion";
    EXPECT_EQ(errorOf(run.states[2]), "assets/Main.xml:11: runScript: no motion has the key \"nowhere\"");
    EXPECT_EQ(run.states[2].asMap()->get("dialog").toString(), "二") << "the rest of the motion ran";
    EXPECT_EQ(errorOf(run.states[3]), "null") << "the story moved on without a fault";
    EXPECT_EQ(run.states[3].asMap()->get("count").toNumber(), 4);
    EXPECT_TRUE(std::filesystem::is_regular_file(dir / "panel.png"));
}

// An installed game writes each fault placed in the story to errors.log, and nothing else.
TEST(ErrorPanel, AnInstalledGameLogsTheFaultsOfTheStory) {
    const path dir = e2e::testDirectory();
    {
        const host::ErrorLog log(dir.string());
        platform::Diagnostics::error("assets/Main.xml:12: runScript: no motion has the key \"x\"",
                                     {"assets/Main.xml", 12});
        platform::Diagnostics::warning("assets/Main.xml:3: a warning", {"assets/Main.xml", 3});
        platform::Diagnostics::error("the store is full");
    }
    platform::Diagnostics::error("assets/Main.xml:14: after the log is gone", {"assets/Main.xml", 14});
    std::ifstream in(dir / host::ErrorLog::FILE_NAME);
    std::ostringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(), "assets/Main.xml:12: runScript: no motion has the key \"x\"\n");
}

}  // namespace
