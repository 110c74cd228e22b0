// What the program does with input it cannot use: a clear message naming the file and the
// problem, and an exit status that says so; never a crash or a hang.
#include "HuabenRun.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using e2e::fs::path;

// Gives the program input it cannot use and checks how the run ends. Each Case prepares its files
// and returns the arguments; the table test runs the program with them and compares the status, a
// part of standard error and the number of state lines. That number tells how far the run got: 0
// if it was refused before the first state step, 1 if a later step failed. Two further tests fix
// how a good run ends. The last one opens a window on a virtual display and looks for the message
// in a picture of it.
struct Case {
    const char* name;
    // Prepares `dir` (its story in dir/assets) and gives the arguments after "--headless".
    std::function<std::vector<std::string>(const path& dir)> prepare;
    // In the table below, 2 goes with arguments that cannot be used and 1 with a run that failed
    // on its files or steps.
    int status;
    // Found in stderr, with "DIR" standing for the test's directory.
    std::string message;
    size_t states;  // state lines printed before the run stopped
};

// The step file is passed as written, so messages name it as "steps.txt:3", while the directories
// are joined to dir and show up as "DIR/...". An empty name leaves its option out altogether,
// which is why the cases about empty names build their own list.
std::vector<std::string> headless(const path& dir, const std::string& steps, const std::string& assets,
                                  const std::string& data) {
    std::vector<std::string> args{"--headless", "--steps", steps};
    if (!assets.empty()) args.insert(args.end(), {"--assets", (dir / assets).string()});
    if (!data.empty()) args.insert(args.end(), {"--data", (dir / data).string()});
    return args;
}

// Only the first DIR is replaced, and text without one comes back unchanged. With a directory
// /tmp/t, "DIR/gone: no such directory" becomes "/tmp/t/gone: no such directory".
std::string replaceDir(std::string text, const path& dir) {
    const size_t at = text.find("DIR");
    if (at != std::string::npos) text.replace(at, 3, dir.string());
    return text;
}

TEST(BadInput, EachProblemIsNamedAndEndsTheRunWithAFailingStatus) {
    const Case cases[] = {
        {"missing assets directory",
         [](const path& dir) {
             // The step file is valid and "gone" is not created, so the directory is the one thing
             // left to complain about.
             e2e::writeText(dir / "steps.txt", "state\n");
             return headless(dir, "steps.txt", "gone", "data");
         },
         1, "DIR/gone: no such directory", 0},
        {"missing Main.xml",
         [](const path& dir) {
             e2e::writeText(dir / "steps.txt", "state\n");
             // The assets directory itself stays, which separates a missing document from a
             // missing directory.
             e2e::fs::remove(e2e::Story(dir, "branch").assets() / "Main.xml");
             return headless(dir, "steps.txt", "assets", "data");
         },
         1, "DIR/assets/Main.xml: missing", 0},
        {"a bad step line",
         [](const path& dir) {
             // The Story is a temporary that ends with this statement; its files stay on disk for
             // the run.
             e2e::Story(dir, "branch");
             e2e::writeText(dir / "steps.txt", "state\nwait 10\njump 3\n");
             return headless(dir, "steps.txt", "assets", "data");
         },
         1, "steps.txt:3: unknown step 'jump'", 0},
        {"a missing step file",
         [](const path& dir) {
             e2e::Story(dir, "branch");
             return headless(dir, "nothing.txt", "assets", "data");
         },
         1, "cannot read 'nothing.txt'", 0},
        {"a data directory that cannot be written",
         [](const path& dir) {
             e2e::Story(dir, "branch");
             e2e::writeText(dir / "steps.txt", "state\n");
             // A regular file where a parent directory is needed makes file/data impossible to
             // create, whatever rights the user has.
             e2e::writeText(dir / "file", "a file, not a directory");
             return headless(dir, "steps.txt", "assets", "file/data");
         },
         1, "the data directory cannot be used: cannot create directory 'DIR/file/data'", 0},
        {"a tap on a button that is not there",
         [](const path& dir) {
             e2e::Story(dir, "branch");
             // This step is well formed, so it fails only when it is reached: the first state is
             // printed and the second is not.
             e2e::writeText(dir / "steps.txt", "wait 700\nstate\ntap 不存在\nstate\n");
             return headless(dir, "steps.txt", "assets", "data");
         },
         1, "steps.txt:3: no visible button is captioned '不存在'", 1},
        // A caption of a megabyte is named by its start and its length, on a line of its own.
        {"a tap on a huge caption",
         [](const path& dir) {
             e2e::Story(dir, "branch");
             // 60 bytes of x and 1048576 of y make the 1048636 in the message. The change of
             // letter shows that exactly the first 60 are quoted.
             e2e::writeText(dir / "steps.txt",
                            "wait 700\ntap " + std::string(60, 'x') + std::string(1 << 20, 'y') + "\n");
             return headless(dir, "steps.txt", "assets", "data");
         },
         1, "steps.txt:2: no visible button is captioned '" + std::string(60, 'x') + "… (1048636 bytes)'\n", 0},
        {"a tap on a button that is hidden",
         [](const path& dir) {
             e2e::Story(dir, "branch");
             // The pause menu's buttons exist from the start but show only once it is opened.
             e2e::writeText(dir / "steps.txt", "wait 700\ntap 开始游戏\nwait 600\nstate\ntap 保存\n");
             return headless(dir, "steps.txt", "assets", "data");
         },
         1, "steps.txt:5: no visible button is captioned '保存'", 1},
        {"a picture that cannot be written",
         [](const path& dir) {
             e2e::Story(dir, "branch");
             // The folders on the way to the picture are not created for it, so the shot fails
             // after one state.
             e2e::writeText(dir / "steps.txt", "state\nshot no/such/dir/a.png\n");
             return headless(dir, "steps.txt", "assets", "data");
         },
         1, "steps.txt:2: cannot write the picture 'no/such/dir/a.png'", 1},
        {"a step file that is a device",
         [](const path& dir) {
             e2e::Story(dir, "branch");
             // Reading /dev/zero would never come to an end, so it has to be turned down for what
             // it is and not read first.
             return headless(dir, "/dev/zero", "assets", "data");
         },
         1, "step file: cannot read '/dev/zero': not a regular file", 0},
        {"a wait longer than a day",
         [](const path& dir) {
             e2e::Story(dir, "branch");
             // 1e300 is a readable number but far over the limit of 24 * 60 * 60 * 1000 =
             // 86400000. The range is checked with the rest of the file, so the state step before
             // it does not run.
             e2e::writeText(dir / "steps.txt", "state\nwait 1e300\n");
             return headless(dir, "steps.txt", "assets", "data");
         },
         1, "steps.txt:2: 'wait' takes a number of milliseconds from 0 to 86400000 (one day), got '1e300'", 0},
        {"a picture onto a directory",
         [](const path& dir) {
             e2e::Story(dir, "branch");
             // The directory takes the picture's name, so this fails on the target itself and not
             // on the way to it.
             e2e::fs::create_directories(dir / "out.png");
             e2e::writeText(dir / "steps.txt", "state\nshot out.png\n");
             return headless(dir, "steps.txt", "assets", "data");
         },
         1, "steps.txt:2: cannot write the picture 'out.png': out.png: cannot write: a directory is there", 1},
        {"an empty data directory name",
         [](const path& dir) {
             e2e::Story(dir, "branch");
             e2e::writeText(dir / "steps.txt", "state\n");
             return std::vector<std::string>{"--headless", "--steps", "steps.txt", "--assets", "assets", "--data", ""};
         },
         2, "'--data' needs a directory, not an empty name", 0},
        {"an empty assets directory name",
         [](const path& dir) {
             // No story is made here: the empty name is refused as an argument, with status 2.
             e2e::writeText(dir / "steps.txt", "state\n");
             return std::vector<std::string>{"--headless", "--steps", "steps.txt", "--assets", ""};
         },
         2, "'--assets' needs a directory, not an empty name", 0},
        {"no step file for a headless run", [](const path&) { return std::vector<std::string>{"--headless"}; }, 2,
         "--headless needs --steps FILE", 0},
        {"an unknown argument",
         [](const path&) {
             // s.txt is not written either; the unknown argument has to be what ends the run.
             return std::vector<std::string>{"--headless", "--steps", "s.txt", "--speed", "2"};
         },
         2, "unknown argument '--speed'", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const path dir = e2e::testDirectory() / "case";
        e2e::fs::create_directories(dir);
        // This has to come before the run, since it writes the files that the arguments name.
        const std::vector<std::string> args = c.prepare(dir);
        const e2e::RunResult run = e2e::runHuaben(dir, args);
        EXPECT_EQ(run.status, c.status) << run.err;
        // The message only has to occur somewhere in standard error, so other lines may surround
        // it.
        EXPECT_NE(run.err.find(replaceDir(c.message, dir)), std::string::npos) << run.err;
        EXPECT_EQ(run.states.size(), c.states) << run.out;
    }
}

TEST(BadInput, AGoodRunWithoutQuitEndsWithSuccess) {
    const path dir = e2e::testDirectory();
    const e2e::Story story(dir, "branch");
    // The line starting with # is a comment in the step file. With no quit step, reaching the end
    // of the file ends the run.
    e2e::writeText(dir / "steps.txt", "# nothing but a look\nwait 100\nstate\n");
    const e2e::RunResult run = e2e::runHuaben(dir, headless(dir, "steps.txt", "assets", "data"));
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.states.size(), 1u);
}

TEST(BadInput, StepsAfterQuitDoNotRun) {
    const path dir = e2e::testDirectory();
    const e2e::Story story(dir, "branch");
    // Either later step would give itself away: the second state as another state line, the tap as
    // a failing status.
    e2e::writeText(dir / "steps.txt", "state\nquit\nstate\ntap 不存在\n");
    const e2e::RunResult run = e2e::runHuaben(dir, headless(dir, "steps.txt", "assets", "data"));
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.states.size(), 1u);
}

// A window run whose story is not there says so in the window as well as on standard error, over
// a plain screen, and ends with a failing status once the player closes it (here the test hook's
// "quit", or Esc).
TEST(BadInput, AWindowRunWithoutItsStorySaysSoInTheWindow) {
    const char* const xvfb = "/usr/bin/xvfb-run";
    if (!e2e::fs::exists(xvfb)) GTEST_SKIP() << "no virtual X server";
    struct WindowCase {
        const char* name;
        const char* assets;   // under the test's directory
        bool removeStory;     // the story's Main.xml is removed
        const char* close;    // the step that closes the window
        const char* message;  // with "DIR" standing for the test's directory
    };
    const WindowCase cases[] = {
        {"missing Main.xml, closed", "assets", true, "quit", "DIR/assets/Main.xml: missing"},
        {"missing Main.xml, Esc", "assets", true, "keydown 27", "DIR/assets/Main.xml: missing"},
        {"missing assets directory", "gone", false, "quit", "DIR/gone: no such directory"},
    };
    for (const WindowCase& c : cases) {
        SCOPED_TRACE(c.name);
        const path dir = e2e::testDirectory() / c.name;
        e2e::fs::create_directories(dir);
        // The story is made even for the case that points to "gone", where the program must not
        // find it.
        const e2e::Story story(dir, "branch");
        if (c.removeStory) e2e::fs::remove(story.assets() / "Main.xml");
        // The steps after the closing one are there to catch a window that stays open: it would
        // print a second state.
        const path steps = e2e::writeText(
            dir / "steps.txt", std::string("wait 500\nshot shown.png\nstate\n") + c.close + "\nwait 5000\nstate\n");
        // Without --headless a window opens, and the steps arrive through the environment variable
        // instead of --steps. The dummy driver lets SDL do without a sound device, and -a makes
        // xvfb-run pick a free display number.
        const e2e::RunResult run =
            e2e::runHuaben(dir, {"--assets", (dir / c.assets).string(), "--data", (dir / "data").string()},
                           {"HUABEN_DESKTOP_SCRIPT=" + steps.string(), "SDL_AUDIODRIVER=dummy"}, {xvfb, "-a"});
        const std::string message = replaceDir(c.message, dir);
        EXPECT_EQ(run.status, 1) << run.err;
        EXPECT_NE(run.err.find("huaben: " + message), std::string::npos) << run.err;
        ASSERT_EQ(run.states.size(), 1u) << "closed by its step:\n" << run.out;
        // The state's message has to begin with the problem; more text may follow it.
        EXPECT_TRUE(run.states[0].get("error").get("message").toString().starts_with(message)) << run.out;
        // The plain screen, with the message's light text on it.
        const auto shown = platform::PngCodec::decodeFile((dir / "shown.png").string());
        // The top left pixel stands for the plain screen, and the opposite corner has to match it
        // below.
        const uint32_t screen = shown->getPixel(0, 0);
        // Counts pixels whose lowest byte is above 0xC0 (192). More than 200 of them are taken as
        // text, so a few stray light pixels are not enough.
        int light = 0;
        for (int y = 0; y < shown->height(); ++y)
            for (int x = 0; x < shown->width(); ++x)
                if ((shown->getPixel(x, y) & 0xFF) > 0xC0) ++light;
        EXPECT_EQ(shown->getPixel(shown->width() - 1, shown->height() - 1), screen);
        EXPECT_GT(light, 200) << "no text in the window";
    }
}

}  // namespace
