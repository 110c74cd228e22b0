// The author's tools as an author runs them: --check, --from and --new.
#include "HuabenRun.h"
#include "host/session/AuthorTools.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using e2e::fs::path;

// Starts a new game and lets its first motion run.
const char* const START_STEPS = "wait 700\ntap 开始游戏\nwait 1000\nstate\n";

// Runs the program with the author's options in a test directory and compares exit status, output
// and error text with what is expected. The --check and --new tests go through runTool; the --from
// tests play a step file headless through runHuaben and read the game from the printed states.
// Relative names such as "assets" or "mine" resolve in the directory given to the run, so its
// files have to be written first. Status 0 means done, 1 that the story or the work failed, 2 that
// the request was refused. The last test calls the error formatting function directly.
TEST(AuthorTools, CheckPrintsOneLinePerFindingAndASummary) {
    const path dir = e2e::testDirectory();
    const e2e::Story story(dir, "branch");
    // Lines and columns count from 1: four spaces and the eight characters of the motion tag put
    // the first command at column 13. Nine characters up to the bracket, 28 for the quoted name
    // and three more before tlak put that at column 53.
    e2e::writeText(story.assets() / "Main.xml",
                   "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                   "<data id=\"test.branch\">\n"
                   "    <motion>changeBg(\"assets/Background/room.png\"); tlak(\"\", \"你好\");</motion>\n"
                   "    <motion>talk(\"只有名字\");</motion>\n"
                   "</data>\n");
    const e2e::RunResult run = e2e::runTool(dir, {"--check", "--assets", "assets"});
    // The two errors give status 1; warnings alone leave it at 0, as the next test shows. Findings
    // are the result of a check, so they go to standard output.
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_EQ(run.out,
              "assets/Main.xml:3:13: error: \"assets/Background/room.png\" is not among the story's files; "
              "\"assets/Background/Room.png\" is, with other upper and lower case\n"
              "assets/Main.xml:3:53: error: \"tlak\" is neither a command, a standard function nor a function "
              "declared in the story; did you mean \"talk\"?\n"
              "assets/Main.xml:4:13: warning: talk with one argument shows it as the speaker's name, with an empty "
              "line; narration is talk(\"\", \"...\")\n"
              "assets/Main.xml:4:13: warning: the story's last motion neither ends the game (gameOver) nor jumps "
              "(runScript): the player is stuck there\n"
              "2 errors, 2 warnings\n");
    EXPECT_TRUE(run.err.empty()) << run.err;
}

TEST(AuthorTools, CheckExitStatusSaysWhetherTheStoryCanBePlayed) {
    const path dir = e2e::testDirectory();
    const e2e::Story story(dir, "branch");
    const e2e::RunResult clean = e2e::runTool(dir, {"--check", "--assets", story.assets().string()});
    EXPECT_EQ(clean.status, 0) << clean.out;
    EXPECT_EQ(clean.out, "no errors, no warnings\n");

    e2e::writeText(story.assets() / "Main.xml",
                   "<data id=\"t\"><motion>talk(\"\", \"a\");</motion><motion>x</motion></data>");
    // The trailing slash matters: findings must still print assets/Main.xml with a single slash.
    // The document is one line with 13 + 8 + 14 + 9 + 8 = 52 characters before x, hence column 53.
    // Being both the last motion and an undefined name, x earns two warnings at one place.
    const e2e::RunResult warned = e2e::runTool(dir, {"--check", "--assets", "assets/"});
    EXPECT_EQ(warned.status, 0) << warned.out;
    EXPECT_EQ(warned.out,
              "assets/Main.xml:1:53: warning: the story's last motion neither ends the game (gameOver) nor jumps "
              "(runScript): the player is stuck there\n"
              "assets/Main.xml:1:53: warning: \"x\" is defined nowhere in the story, so reading it gives null\n"
              "no errors, 2 warnings\n");

    // A directory that cannot be checked gives 2 rather than 1, which tells it apart from a story
    // with errors, and not even a summary is printed.
    const e2e::RunResult missing = e2e::runTool(dir, {"--check", "--assets", "nowhere"});
    EXPECT_EQ(missing.status, 2);
    EXPECT_NE(missing.err.find("nowhere: no such directory"), std::string::npos) << missing.err;
    EXPECT_TRUE(missing.out.empty());

    // A check and a headless run do not go together. s.txt is not written, and only the status is
    // compared.
    const e2e::RunResult misused = e2e::runTool(dir, {"--check", "--headless", "--steps", "s.txt"});
    EXPECT_EQ(misused.status, 2);
}

TEST(AuthorTools, FromStartsANewGameAtAKeyOrANumber) {
    const path dir = e2e::testDirectory();
    const e2e::Story story(dir, "branch");
    e2e::writeText(dir / "steps.txt", START_STEPS);
    // The scene is the one a player has on reaching the motion: the first motion's background and
    // music, and the choice the path takes.
    struct Case {
        const char* from;
        int count;
        const char* dialog;
        const char* lastSelect;
        const char* place;
    };
    // A number counts motions from 0, so "0" shows the opening line with a count of 0 and "1" the
    // next. A key leads to the motion that carries it. nullptr marks a start that lies before any
    // choice.
    for (const Case& c : {Case{"home", 6, "到家了。", "回家", "home"}, Case{"sea", 4, "海真蓝。", "去海边", "sea"},
                          Case{"1", 1, "海风吹过。", nullptr, nullptr}, Case{"0", 0, "你好。", nullptr, nullptr}}) {
        SCOPED_TRACE(c.from);
        const e2e::RunResult run = e2e::runHuaben(
            dir, {"--headless", "--steps", "steps.txt", "--assets", "assets", "--data", "data", "--from", c.from});
        ASSERT_EQ(run.status, 0) << run.err;
        const platform::MapPtr state = run.lastState().asMap();
        EXPECT_EQ(state->get("count").toNumber(), c.count);
        EXPECT_EQ(state->get("dialog").toString(), c.dialog);
        EXPECT_EQ(state->get("statusData").asMap()->get("bgUrl").toString(), "assets/Background/Room.png");
        EXPECT_EQ(state->get("lastSelect").toString(), c.lastSelect ? c.lastSelect : "null");
        const platform::MapPtr values = state->get("userValues").asMap();
        // Before the choice, place must be absent from the values, not merely empty.
        if (c.place)
            EXPECT_EQ(values->get("place").toString(), c.place);
        else
            EXPECT_FALSE(values->has("place"));
        // The theme has to be the only sound, so menu music still playing would fail here. The
        // size is asserted because elements[0] is read next.
        const platform::ArrayPtr sounds = state->get("sounds").asArray();
        ASSERT_EQ(sounds->elements.size(), 1u);
        EXPECT_EQ(sounds->elements[0].toString(), "assets/BGM/Theme.mp3");
    }
}

TEST(AuthorTools, FromRefusesAKeyOrNumberTheStoryDoesNotHave) {
    const path dir = e2e::testDirectory();
    const e2e::Story story(dir, "branch");
    e2e::writeText(dir / "steps.txt", START_STEPS);
    for (const std::string from : {"beach", "99"}) {
        const e2e::RunResult run = e2e::runHuaben(
            dir, {"--headless", "--steps", "steps.txt", "--assets", "assets", "--data", "data", "--from", from});
        EXPECT_EQ(run.status, 1);
        EXPECT_NE(run.err.find("--from " + from + ": "), std::string::npos) << run.err;
        // Digits are looked up as a motion number and other text as a key, each with its own
        // wording.
        EXPECT_NE(run.err.find(from == "beach" ? "no motion with the key \"beach\"" : "no motion number 99"),
                  std::string::npos)
            << run.err;
        // START_STEPS ends in a state step, so an empty list shows that the run stopped before
        // reaching it.
        EXPECT_TRUE(run.states.empty());
    }
}

TEST(AuthorTools, ANewStoryChecksCleanAndPlaysToItsEnd) {
    const path dir = e2e::testDirectory();
    const e2e::RunResult made = e2e::runTool(dir, {"--new", "mine"});
    ASSERT_EQ(made.status, 0) << made.err;
    // The author is told which command to run next; it names the same directory as the check
    // below.
    EXPECT_NE(made.out.find("huaben --check --assets mine/assets"), std::string::npos) << made.out;

    const e2e::RunResult checked = e2e::runTool(dir, {"--check", "--assets", "mine/assets"});
    EXPECT_EQ(checked.status, 0) << checked.out;
    EXPECT_EQ(checked.out, "no errors, no warnings\n");
    // Each new story is a game of its own.
    ASSERT_EQ(e2e::runTool(dir, {"--new", "yours"}).status, 0);
    // Cuts the id out of Main.xml: the five characters searched for are stepped over and the value
    // runs to the next quote. The leading space keeps a longer attribute name that ends in id from
    // matching.
    const auto idOf = [&](const char* story) {
        const std::string markup = e2e::readText(dir / story / "assets" / "Main.xml");
        const size_t at = markup.find(" id=\"") + 5;
        return markup.substr(at, markup.find('"', at) - at);
    };
    EXPECT_TRUE(idOf("mine").starts_with("local.mine.")) << idOf("mine");
    EXPECT_NE(idOf("mine"), idOf("yours"));

    // Start: the fade in, then the first line types out. Then the friend's line, the choice, the
    // branch's line, and the fade out before the slide back home.
    e2e::writeText(dir / "steps.txt",
                   "wait 700\ntap 开始游戏\nwait 4000\nstate\n"
                   "click 640 600\nwait 2500\nclick 640 600\nwait 500\n"
                   "tap Let's go\nwait 2500\nstate\nclick 640 600\nwait 2000\nstate\n");
    const e2e::RunResult run =
        e2e::runHuaben(dir, {"--headless", "--steps", "steps.txt", "--assets", "mine/assets", "--data", "data"});
    ASSERT_EQ(run.status, 0) << run.err;
    // One state for each state step: the first line, the branch's line, and home again.
    ASSERT_EQ(run.states.size(), 3u) << run.out;
    EXPECT_EQ(run.states[0].get("dialog").toString(), "A quiet morning. Someone knocks at the door.");
    EXPECT_EQ(run.states[1].get("lastSelect").toString(), "Let's go");
    EXPECT_EQ(run.states[1].get("dialog").toString(), "Then let's go before the sun gets high.");
    EXPECT_EQ(run.states[2].get("screen").toString(), "HomeView");
    // An empty trace passes, and so does this one line alone; any further line fails the test.
    EXPECT_TRUE(e2e::traceOf(run).empty() || e2e::traceOf(run) == std::vector<std::string>{"不支持旋转"});
}

TEST(AuthorTools, NewRefusesADirectoryThatHoldsAStory) {
    const path dir = e2e::testDirectory();
    e2e::writeText(dir / "mine" / "assets" / "Main.xml", "<data title=\"mine\"/>");
    const e2e::RunResult run = e2e::runTool(dir, {"--new", "mine"});
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find("already holds a story; nothing was written"), std::string::npos) << run.err;
    // The refusal has to come before any writing: the old document keeps its text and no menu
    // picture appears beside it.
    EXPECT_EQ(e2e::readText(dir / "mine" / "assets" / "Main.xml"), "<data title=\"mine\"/>");
    EXPECT_FALSE(e2e::fs::exists(dir / "mine" / "assets" / "MenuBg.jpg"));
}

// A disk that fills part way: the failure is reported and nothing of the story is left, neither
// in the target nor in the folder it was being written in.
TEST(AuthorTools, ANewStoryThatDoesNotFitLeavesNothingBehind) {
    const path dir = e2e::testDirectory();
    e2e::fs::create_directories(dir / "small");
    // Room for the menu music but not for the theme after it.
    const std::vector<std::string> launcher =
        e2e::inOwnMounts("mount -t tmpfs -o size=600k none small", "ls -A small small/mine > left.txt 2>&1");
    // An empty launcher means the mount cannot be made on this machine, so the test is skipped
    // instead of failing.
    if (launcher.empty()) GTEST_SKIP() << "no mount namespace for a small file system";
    // The mount exists only in the launcher's own namespace, so the test cannot look into small
    // itself. It reads the listing from left.txt, which lies outside the small file system and so
    // still has room.
    const e2e::RunResult run = e2e::runTool(dir, {"--new", "small/mine"}, {}, launcher);
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_NE(run.err.find("the new story was not written"), std::string::npos) << run.err;
    // ls -A lists names that start with a dot too, so a hidden working folder would show up. The
    // target directory mine may stay, but it has to be empty.
    EXPECT_EQ(e2e::readText(dir / "left.txt"), "small:\nmine\n\nsmall/mine:\n");
}

TEST(AuthorTools, AStoryErrorThatEscapesKeepsItsPlaceFirst) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"assets/Main.xml:57: TypeError: x is not a function", "assets/Main.xml:57: TypeError: x is not a function"},
        {"assets/Main.xml: the story document is not registered",
         "uncaught error: assets/Main.xml: the story document is not registered"},
        {"bad input", "uncaught error: bad input"},
    };
    // A message keeps its place in front only when the place has a line number, as in
    // assets/Main.xml:57. A path without a line, or no path at all, gets the "uncaught error: "
    // prefix.
    for (const auto& [message, line] : cases) EXPECT_EQ(host::AuthorTools::uncaughtErrorLine(message), line);
}

}  // namespace
