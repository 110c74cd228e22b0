// The window's size: a game resized while it plays looks as one started at that size, and the
// window fills the screen and comes back without help from a window manager.
#include "HuabenRun.h"

#include "platform/codec/PngCodec.h"

#include <gtest/gtest.h>

namespace {

using e2e::fs::path;

struct Size {
    int width = 0;
    int height = 0;
    bool operator==(const Size&) const = default;
};

Size pictureSize(const path& png) {
    const auto picture = platform::PngCodec::decodeFile(png.string());
    return {picture->width(), picture->height()};
}

bool samePixels(const path& a, const path& b) {
    const auto first = platform::PngCodec::decodeFile(a.string());
    const auto second = platform::PngCodec::decodeFile(b.string());
    if (first->width() != second->width() || first->height() != second->height()) return false;
    for (int y = 0; y < first->height(); ++y)
        for (int x = 0; x < first->width(); ++x)
            if (first->getPixel(x, y) != second->getPixel(x, y)) return false;
    return true;
}

// Started at 1280×720 and resized to 800×450 on the home screen or while a line is shown, the
// line (three lines of text at that size) and the choices that follow are drawn pixel for pixel as
// in a run started at 800×450.
TEST(Window, AfterAResizeTheScreenIsDrawnAsIfStartedAtThatSize) {
    const path dir = e2e::testDirectory();
    const e2e::Story story(dir, "resize");
    const auto play = [&](const std::string& name, const std::string& size, const std::string& onHome,
                          const std::string& onLine) {
        const path steps =
            e2e::writeText(dir / (name + ".txt"),
                           "wait 700\n" + onHome + "tap 开始游戏\nwait 1500\n" + onLine + "wait 10000\nshot " + name +
                               "-line.png\nclick 400 400\nwait 500\nshot " + name + "-choices.png\nquit\n");
        const e2e::RunResult run =
            e2e::runHuaben(dir, {"--headless", "--steps", steps.string(), "--assets", story.assets().string(), "--data",
                                 (dir / ("data-" + name)).string(), "--size", size});
        ASSERT_EQ(run.status, 0) << run.err;
    };
    play("small", "800x450", "", "");
    play("home", "1280x720", "resize 800 450\n", "");
    play("line", "1280x720", "", "resize 800 450\n");
    for (const char* shot : {"line", "choices"}) {
        const path expected = dir / ("small-" + std::string(shot) + ".png");
        for (const char* run : {"home", "line"})
            EXPECT_TRUE(samePixels(dir / (std::string(run) + "-" + shot + ".png"), expected))
                << "resized on the " << run << " screen: " << shot;
    }
}

// F11 fills the 1600×900 screen with the window and lays the game out at that size; the second
// press gives the window back its own size, every time.
TEST(Window, FullScreenFillsTheScreenAndTheSecondPressRestoresTheWindow) {
    const char* const xvfb = "/usr/bin/xvfb-run";
    if (!e2e::fs::exists(xvfb)) GTEST_SKIP() << "no virtual X server";
    const path dir = e2e::testDirectory();
    const e2e::Story story(dir, "branch");
    const path steps = e2e::writeText(dir / "steps.txt",
                                      "wait 2000\nkey 122\nwait 800\nshot full1.png\nkey 122\nwait 800\n"
                                      "shot window1.png\nkey 122\nwait 800\nshot full2.png\nkey 122\nwait 800\n"
                                      "shot window2.png\nquit\n");
    const e2e::RunResult run = e2e::runHuaben(
        dir, {"--assets", story.assets().string(), "--data", (dir / "data").string(), "--window", "960x540"},
        {"HUABEN_DESKTOP_SCRIPT=" + steps.string(), "SDL_AUDIODRIVER=dummy"},
        {xvfb, "-a", "-s", "-screen 0 1600x900x24"});
    ASSERT_EQ(run.status, 0) << run.err;
    for (const char* full : {"full1.png", "full2.png"}) EXPECT_EQ(pictureSize(dir / full), (Size{1600, 900})) << full;
    for (const char* window : {"window1.png", "window2.png"})
        EXPECT_EQ(pictureSize(dir / window), (Size{960, 540})) << window;
}

// The settings screen's 显示 row follows F11: after the key gave the window back, its "全屏" fills
// the screen again rather than finding it already full.
TEST(Window, TheSettingsDisplayRowFollowsTheWindowsOwnKey) {
    const char* const xvfb = "/usr/bin/xvfb-run";
    if (!e2e::fs::exists(xvfb)) GTEST_SKIP() << "no virtual X server";
    const path dir = e2e::testDirectory();
    const e2e::Story story(dir, "features");
    // On the 960×540 window: 设置 of the home screen, then ">" of the 显示 row (at the same place
    // of the window's picture whatever its size).
    const std::string settings = "click 480 378\n", full = "click 793 358\n";
    const path steps = e2e::writeText(dir / "steps.txt", "wait 2000\n" + settings + "wait 300\n" + full +
                                                             "wait 800\nkey 122\nwait 800\n" + "shot window.png\n" +
                                                             full + "wait 800\nshot full.png\nquit\n");
    const e2e::RunResult run = e2e::runHuaben(
        dir, {"--assets", story.assets().string(), "--data", (dir / "data").string(), "--window", "960x540"},
        {"HUABEN_DESKTOP_SCRIPT=" + steps.string(), "SDL_AUDIODRIVER=dummy"},
        {xvfb, "-a", "-s", "-screen 0 1600x900x24"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(pictureSize(dir / "window.png"), (Size{960, 540})) << "F11 gave the window back";
    EXPECT_EQ(pictureSize(dir / "full.png"), (Size{1600, 900})) << "全屏 filled the screen again";
}

}  // namespace
