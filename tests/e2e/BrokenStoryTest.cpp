// A story document that cannot be read at all, as the author meets it: reported at its place in
// Main.xml in the story check's words, in the state's "error", and the home screen's buttons open
// no play screen.
#include "HuabenRun.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using e2e::fs::path;

// Replaces a story's Main.xml with a document that cannot be read and checks that the program
// stays on its home screen and says where the problem is. Each BrokenCase pairs the markup with
// the place and message expected for it, and the parameterised test runs once for each. It prints
// the state on arriving home and after each of the two buttons, and looks for the same finding
// every time.
struct BrokenCase {
    const char* name;
    std::string markup;
    int line;
    // 0 means the finding has no column; its place is then printed as "assets/Main.xml:1: error:
    // ".
    int column;
    const char* message;  // a part of the finding's message
};

const std::string HEAD = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<data title=\"坏\" id=\"test.broken\">\n";

class BrokenStory : public ::testing::TestWithParam<BrokenCase> {};

TEST_P(BrokenStory, IsReportedAtItsPlaceAndNoGameStarts) {
    const BrokenCase& c = GetParam();
    const path dir = e2e::testDirectory();
    const e2e::Story story(dir, "branch");
    e2e::writeText(story.assets() / "Main.xml", c.markup);
    e2e::writeText(dir / "steps.txt",
                   "wait 700\nstate\ntap 开始游戏\nwait 2000\nstate\ntap 继续游戏\nwait 2000\nstate\nquit\n");
    const e2e::RunResult run =
        e2e::runHuaben(dir, {"--headless", "--dev", "--steps", "steps.txt", "--assets", "assets", "--data", "data"});
    // Unlike a missing Main.xml, an unreadable one does not fail the run: it goes on to quit and
    // ends with 0.
    ASSERT_EQ(run.status, 0) << run.err;
    ASSERT_EQ(run.states.size(), 3u) << run.out;
    const std::string placed = "assets/Main.xml:" + std::to_string(c.line) +
                               (c.column > 0 ? ":" + std::to_string(c.column) : std::string()) + ": error: ";
    for (size_t i = 0; i < run.states.size(); ++i) {
        const platform::Value& state = run.states[i];
        SCOPED_TRACE("state " + std::to_string(i));
        EXPECT_EQ(state.get("screen").toString(), "HomeView") << "no play screen opens";
        const platform::Value error = state.get("error");
        ASSERT_TRUE(error.isMap()) << state.toJson();
        EXPECT_EQ(error.get("file").toString(), "assets/Main.xml");
        EXPECT_EQ(error.get("line").toNumber(), c.line);
        EXPECT_EQ(error.get("col").toNumber(), c.column);
        EXPECT_NE(error.get("message").toString().find(c.message), std::string::npos) << state.toJson();
        // Reported when the home screen came, and again by each button.
        bool reported = false;
        for (const std::string& line : e2e::texts(state.get("trace")))
            reported = reported || (line.starts_with(placed) && line.find(c.message) != std::string::npos);
        EXPECT_TRUE(reported) << placed << "\n" << state.get("trace").toJson();
    }
    // A placed report has a digit right after the colon, so a colon and a space here would mean a
    // second report without its line.
    EXPECT_EQ(run.err.find("assets/Main.xml: "), std::string::npos) << "reported once, at its place:\n" << run.err;
    EXPECT_EQ(run.err.find("uncaught"), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find("文字测试"), std::string::npos) << run.err;
}

// BareLessThan points to the second of the two signs: 12 characters up to the code and 7 more
// before it give column 20. UnclosedMotion is placed at its opening tag, not where the document
// ends. The case names become test names, so they hold letters and digits only.
INSTANTIATE_TEST_SUITE_P(
    Documents, BrokenStory,
    ::testing::Values(
        BrokenCase{"BareLessThan", HEAD + "    <motion>if (1 << 2) talk(\"\", \"a\");</motion>\n</data>\n", 3, 20,
                   "a < in a motion is written &lt;"},
        BrokenCase{"UnclosedMotion",
                   HEAD + "    <motion>talk(\"\", \"a\");</motion>\n    <motion>talk(\"\", \"b\");\n</data>\n", 4, 5,
                   "<motion> is never closed"},
        BrokenCase{"NotUtf8", HEAD + "    <motion>talk(\"\", \"\xC4\xE3\xBA\xC3\");</motion>\n</data>\n", 3, 23,
                   "the story is not saved in UTF-8"},
        BrokenCase{"Empty", "", 1, 1, "not well-formed XML"},
        BrokenCase{"RootNotData", "<story>\n    <motion>talk(\"\", \"a\");</motion>\n</story>\n", 1, 0,
                   "the root element is <story>"}),
    [](const ::testing::TestParamInfo<BrokenCase>& info) { return std::string(info.param.name); });

}  // namespace
