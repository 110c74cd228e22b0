// The space bar writes a dated JPEG of the screen to the user's desktop.
#include "HuabenRun.h"

#include <gtest/gtest.h>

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
    const e2e::RunResult run =
        e2e::runHuaben(dir, {"--headless", "--steps", "steps.txt", "--assets", story.assets().string(), "--data", "data"},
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

}  // namespace
