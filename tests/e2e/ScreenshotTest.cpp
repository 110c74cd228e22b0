// The space bar writes a dated JPEG of the screen to the user's desktop.
#include "HuabenRun.h"

#include "platform/codec/PngCodec.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using e2e::fs::path;

TEST(Screenshot, TheSpaceBarWritesTheScreenToTheDesktop) {
    const path dir = e2e::testDirectory();
    const e2e::Story story(dir, "branch");
    const path desktop = dir / "desktop";
    e2e::fs::create_directories(desktop);
    e2e::fs::create_directories(dir / "config");
    e2e::writeText(dir / "steps.txt",
                   "wait 700\n"
                   "key 32\n"
                   "wait 300\n"
                   "key 32\n"
                   "state\n");
    // An empty configuration directory, so the desktop comes from XDG_DESKTOP_DIR; the virtual
    // clock starts at 2026-01-02 03:04:05 UTC.
    const e2e::RunResult run = e2e::runHuaben(
        dir, {"--headless", "--steps", "steps.txt", "--assets", story.assets().string(), "--data", "data"},
        {"XDG_CONFIG_HOME=" + (dir / "config").string(), "XDG_DESKTOP_DIR=" + desktop.string(), "TZ=UTC"});
    ASSERT_EQ(run.status, 0) << run.err;
    std::vector<std::string> files;
    for (const auto& entry : e2e::fs::directory_iterator(desktop)) files.push_back(entry.path().filename().string());
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, (std::vector<std::string>{"20260102030405.jpg", "20260102030406.jpg"}));
    const auto picture = platform::JpegCodec::decodeFile((desktop / "20260102030405.jpg").string());
    EXPECT_EQ(picture->width(), 1280);
    EXPECT_EQ(picture->height(), 720);
    for (const std::string& line : e2e::traceOf(run)) EXPECT_EQ(line.find("uncaught"), std::string::npos) << line;
}

// The headless host keeps its picture as a window does, drawn where the screen changed; a shot
// of it is what a whole redraw of every frame (--full-redraw) shows, pixel for pixel.
TEST(Screenshot, ShotsOfTheDamageDrawnPictureMatchWholeRedraws) {
    const path dir = e2e::testDirectory();
    const e2e::Story story(dir, "branch");
    std::string steps = "wait 700\nshot home.png\ntap 开始游戏\nwait 300\nshot start.png\nwait 1000\nshot typing.png\n";
    steps += "click 640 600\nwait 4000\nshot line.png\nresize 900 500\nwait 200\nshot resized.png\n";
    e2e::writeText(dir / "steps.txt", steps);
    const std::vector<std::string> shots = {"home.png", "start.png", "typing.png", "line.png", "resized.png"};
    for (const char* mode : {"damage", "whole"}) {
        std::vector<std::string> args = {"--headless", "--steps", "../steps.txt", "--assets", story.assets().string(),
                                         "--data",     "data"};
        if (std::string(mode) == "whole") args.push_back("--full-redraw");
        e2e::fs::create_directories(dir / mode);
        const e2e::RunResult run = e2e::runHuaben(dir / mode, args);
        ASSERT_EQ(run.status, 0) << mode << ": " << run.err;
    }
    for (const std::string& shot : shots) {
        const auto damage = platform::PngCodec::decodeFile((dir / "damage" / shot).string());
        const auto whole = platform::PngCodec::decodeFile((dir / "whole" / shot).string());
        ASSERT_EQ(damage->width(), whole->width()) << shot;
        ASSERT_EQ(damage->height(), whole->height()) << shot;
        EXPECT_EQ(std::memcmp(damage->data(), whole->data(), static_cast<size_t>(damage->stride()) * damage->height()),
                  0)
            << shot;
    }
}

}  // namespace
