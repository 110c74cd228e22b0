// Each game keeps its own saved game: a game with an id in a directory of its own under the
// user's data directory, and a save records the game that wrote it, so that "继续游戏" never
// restores another game's save, wherever the two share a store.
#include "HuabenRun.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using e2e::fs::path;

const path STEPS = path(HUABEN_E2E_FIXTURES) / "steps";

// The branch fixture under `directory`, with the root element `root` in place of its own.
e2e::Story storyWithRoot(const path& directory, const std::string& root) {
    e2e::Story story(directory, "branch");
    std::string markup = e2e::readText(story.assets() / "Main.xml");
    const size_t begin = markup.find("<data");
    markup.replace(begin, markup.find('>', begin) + 1 - begin, root);
    e2e::writeText(story.assets() / "Main.xml", markup);
    return story;
}

// Another story altogether: none of its motions is one of the branch fixture's.
e2e::Story otherStory(const path& directory, const std::string& root) {
    e2e::Story story(directory, "branch");
    e2e::writeText(
        story.assets() / "Main.xml",
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + root +
            "\n<motion>talk(\"\", \"另一个故事的开头。\");</motion>\n"
            "<motion>talk(\"\", \"另一个故事的第二句。\");</motion>\n<motion>gameOver();</motion>\n</data>\n");
    return story;
}

e2e::RunResult play(const path& dir, const e2e::Story& story, const char* steps, std::vector<std::string> extra = {},
                    const std::vector<std::string>& environment = {}) {
    std::vector<std::string> args = {"--headless", "--steps", (STEPS / steps).string(), "--assets",
                                     story.assets().string()};
    args.insert(args.end(), extra.begin(), extra.end());
    return e2e::runHuaben(dir, args, environment);
}

bool restored(const e2e::RunResult& run) { return run.states.back().get("loads").toNumber() == 1; }

std::string joinedTrace(const e2e::RunResult& run) {
    std::string text;
    for (const std::string& line : e2e::traceOf(run)) text += line + "\n";
    return text;
}

TEST(GameSaves, AGameWithAnIdKeepsItsSavesInItsOwnDirectory) {
    const path dir = e2e::testDirectory();
    const e2e::Story first = storyWithRoot(dir / "first", R"(<data title="一" id="com.example.first">)");
    const e2e::Story second = storyWithRoot(dir / "second", R"(<data title="二" id="com.example.second">)");
    const std::vector<std::string> home = {"XDG_DATA_HOME=" + (dir / "home").string()};

    ASSERT_EQ(play(dir, first, "save-and-quit.txt", {}, home).status, 0);
    EXPECT_TRUE(e2e::fs::exists(dir / "home" / "huaben" / "com.example.first" / "store.sqlite"));
    EXPECT_FALSE(e2e::fs::exists(dir / "home" / "huaben" / "store.sqlite")) << "nothing in the shared directory";

    // The same story in another game: the second game has no save of its own, and never sees the
    // first one's, which comes back in its own game.
    const e2e::RunResult other = play(dir, second, "continue.txt", {}, home);
    ASSERT_EQ(other.status, 0) << other.err;
    EXPECT_FALSE(restored(other));
    EXPECT_EQ(other.lastState().get("dialog").toString(), "你好。");
    const e2e::RunResult own = play(dir, first, "continue.txt", {}, home);
    ASSERT_EQ(own.status, 0) << own.err;
    EXPECT_TRUE(restored(own));
    EXPECT_EQ(own.lastState().get("statusData").get("talkContent").toString(), "海风吹过。");
}

// Where two games share a store (one --data directory, or two stories without an id in the
// shared directory), a save is restored only by the game that wrote it, and stays on disk.
TEST(GameSaves, AnotherGamesSaveIsNeverRestoredAndStaysAsItIs) {
    struct Case {
        const char* what;
        std::string saverRoot;
        bool otherIsAnotherStory;  // else the same motions under another root
        std::string otherRoot;
        const char* traced;
    };
    const std::vector<Case> cases = {
        {"ids differ", R"(<data id="com.example.first">)", false, R"(<data id="com.example.second">)",
         "the saved game belongs to the game \"com.example.first\"; it is not restored"},
        {"a game with an id, a story without", R"(<data id="com.example.first">)", false, "<data>",
         "the saved game belongs to the game \"com.example.first\""},
        {"two stories without an id", "<data>", true, "<data>",
         "the saved game belongs to another story (none of its motions is in this one)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const path dir = e2e::testDirectory();
        const e2e::Story saver = storyWithRoot(dir / "saver", c.saverRoot);
        const e2e::Story other =
            c.otherIsAnotherStory ? otherStory(dir / "other", c.otherRoot) : storyWithRoot(dir / "other", c.otherRoot);
        const std::vector<std::string> data = {"--data", (dir / "data").string()};
        ASSERT_EQ(play(dir, saver, "save-and-quit.txt", data).status, 0);
        const std::string saved = e2e::readText(dir / "data" / "store.sqlite");

        const e2e::RunResult refused = play(dir, other, "continue.txt", data);
        ASSERT_EQ(refused.status, 0) << refused.err;
        EXPECT_FALSE(restored(refused));
        EXPECT_EQ(refused.lastState().get("count").toNumber(), 0) << "a new game began";
        EXPECT_NE(joinedTrace(refused).find(c.traced), std::string::npos) << joinedTrace(refused);
        EXPECT_EQ(e2e::readText(dir / "data" / "store.sqlite"), saved) << "the other game's save is untouched";

        const e2e::RunResult own = play(dir, saver, "continue.txt", data);
        ASSERT_EQ(own.status, 0) << own.err;
        EXPECT_TRUE(restored(own)) << joinedTrace(own);
        EXPECT_EQ(own.lastState().get("statusData").get("talkContent").toString(), "海风吹过。");
    }
}

// A save written before saves recorded their game has no id: it comes back in the story it
// belongs to, with or without an id, and in an edited version of it.
TEST(GameSaves, ASaveWithoutAnIdComesBackInItsOwnStory) {
    const path dir = e2e::testDirectory();
    const e2e::Story story = storyWithRoot(dir / "story", "<data>");
    const std::vector<std::string> data = {"--data", (dir / "data").string()};
    ASSERT_EQ(play(dir, story, "save-and-quit.txt", data).status, 0);

    std::string markup = e2e::readText(story.assets() / "Main.xml");
    markup.replace(markup.find("<data>"), 6, R"(<data id="com.example.branch">)");
    markup.replace(markup.find("<motion>"), 0, "<motion>talk(\"\", \"新加的开头。\");</motion>\n");
    e2e::writeText(story.assets() / "Main.xml", markup);
    const e2e::RunResult run = play(dir, story, "continue.txt", data);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(restored(run)) << joinedTrace(run);
    EXPECT_EQ(run.lastState().get("count").toNumber(), 2) << "found again below the new first motion";
    EXPECT_EQ(run.lastState().get("statusData").get("talkContent").toString(), "海风吹过。");
}

}  // namespace
