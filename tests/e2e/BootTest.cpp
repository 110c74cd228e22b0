// Start-up of the whole program: loading, the home screen, which files become sounds.
#include "HuabenRun.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

namespace {

using e2e::fs::path;

// Whether two colours differ by at most `tolerance` in each channel (pictures go through JPEG).
bool near(uint32_t a, uint32_t b, int tolerance = 12) {
    // Covers all four bytes, the top one included. With the default tolerance 0x20 matches 0x2C,
    // 12 apart, but not 0x2D.
    for (int shift = 0; shift < 32; shift += 8) {
        // Made signed before subtracting; the difference of two unsigned values would wrap to a
        // huge number whenever the second is larger.
        const int x = static_cast<int>((a >> shift) & 0xFF);
        const int y = static_cast<int>((b >> shift) & 0xFF);
        if (std::abs(x - y) > tolerance) return false;
    }
    return true;
}

TEST(Boot, TheHomeScreenComesOnceEveryFileHasLoaded) {
    const path dir = e2e::testDirectory();
    const e2e::Story story(dir, "branch");
    // Many files, so the menu picture is not the only thing the loader works through.
    for (int i = 0; i < 24; ++i) {
        // The loop counter goes into the lowest byte of an opaque black, so each of the 24
        // pictures differs slightly from the others.
        platform::PngCodec::encodeFile(
            *platform::PixelData::make(64, 64, 0xFF000000u | static_cast<uint32_t>(i)),
            (story.assets() / "Background" / ("Extra" + std::to_string(i) + ".png")).string());
    }
    // Three looks: at once, after 1 ms and 700 ms later. The last wait has to outlast the slide
    // that brings in the home screen.
    e2e::writeText(dir / "steps.txt",
                   "state\n"
                   "wait 1\n"
                   "state\n"
                   "wait 700\n"
                   "state\n"
                   "shot home.png\n");
    const e2e::RunResult run = e2e::runHuaben(
        dir, {"--headless", "--steps", "steps.txt", "--assets", story.assets().string(), "--data", "data"});
    ASSERT_EQ(run.status, 0) << run.err;
    // The checks below index three states, so a smaller number must end the test here.
    ASSERT_EQ(run.states.size(), 3u);
    EXPECT_EQ(run.states[0].get("screen").toString(), "LoadingView");
    EXPECT_EQ(run.states[1].get("screen").toString(), "LoadingView") << "the home screen is still sliding in";
    EXPECT_EQ(run.states[2].get("screen").toString(), "HomeView");
    EXPECT_EQ(e2e::texts(run.states[2].get("sounds")), std::vector<std::string>{"assets/MenuBgm.mp3"});
    // A file that fails to load would be named in the trace by its assets/ path, so no line may
    // contain one.
    for (const std::string& line : e2e::traceOf(run)) {
        EXPECT_EQ(line.find("assets/"), std::string::npos) << "no file failed: " << line;
    }

    // The home screen took the menu picture from the loader when it was made: the picture had
    // loaded by then, and covers the screen.
    const auto shot = platform::PngCodec::decodeFile((dir / "home.png").string());
    ASSERT_EQ(shot->width(), 1280);
    ASSERT_EQ(shot->height(), 720);
    // Two opposite corners are sampled, so a picture that fills only part of the screen fails at
    // one of them.
    EXPECT_TRUE(near(shot->getPixel(5, 5), e2e::Story::MENU_COLOUR)) << std::hex << shot->getPixel(5, 5);
    EXPECT_TRUE(near(shot->getPixel(1275, 715), e2e::Story::MENU_COLOUR)) << std::hex << shot->getPixel(1275, 715);
    EXPECT_FALSE(near(shot->getPixel(640, 360), e2e::Story::MENU_COLOUR)) << "the start button lies over it";
}

// The menu picture is decoded on a worker while the story loads, and its pixels are found broken
// there; that is still told as it is when the home screen asks for the picture and decodes it
// itself: once, when the home screen comes, as a picture the screen waited for.
TEST(Boot, ABrokenMenuPictureIsReportedWhenTheHomeScreenComes) {
    const path dir = e2e::testDirectory();
    const e2e::Story story(dir, "branch");
    std::vector<uint8_t> jpeg =
        platform::JpegCodec::encode(*platform::PixelData::make(1280, 720, e2e::Story::MENU_COLOUR), 90);
    jpeg.resize(jpeg.size() / 2);
    std::ofstream((story.assets() / "MenuBg.jpg"), std::ios::binary)
        .write(reinterpret_cast<const char*>(jpeg.data()), static_cast<std::streamsize>(jpeg.size()));
    e2e::writeText(dir / "steps.txt", "state\nwait 700\nstate\nwait 700\nstate\n");
    const e2e::RunResult run = e2e::runHuaben(
        dir, {"--headless", "--steps", "steps.txt", "--assets", story.assets().string(), "--data", "data"});
    ASSERT_EQ(run.status, 0) << run.err;
    ASSERT_EQ(run.states.size(), 3u);
    const auto naming = [](const platform::Value& state) {
        std::vector<std::string> lines;
        for (const std::string& line : e2e::texts(state.get("trace")))
            if (line.find("assets/MenuBg.jpg") != std::string::npos) lines.push_back(line);
        return lines;
    };
    EXPECT_EQ(run.states[0].get("screen").toString(), "LoadingView");
    EXPECT_EQ(naming(run.states[0]), std::vector<std::string>{}) << "nothing is told before the home screen";
    EXPECT_EQ(run.states[1].get("screen").toString(), "HomeView");
    EXPECT_EQ(e2e::texts(run.states[1].get("picturesWaited")), std::vector<std::string>{"assets/MenuBg.jpg"});
    const std::vector<std::string> told = naming(run.states[1]);
    ASSERT_EQ(told.size(), 1u) << run.err;
    EXPECT_NE(told[0].find("JPEG"), std::string::npos) << told[0];
    EXPECT_EQ(naming(run.states[2]), std::vector<std::string>{}) << "told once";
}

TEST(Boot, AResizedStageLaysTheHomeScreenOutAgain) {
    const path dir = e2e::testDirectory();
    const e2e::Story story(dir, "branch");
    // The resize comes only once the home screen stands, so the screen has to be laid out a second
    // time rather than start at the new size.
    e2e::writeText(dir / "steps.txt",
                   "wait 700\n"
                   "resize 1000 600\n"
                   "wait 100\n"
                   "shot home.png\n"
                   "tap 开始游戏\n"
                   "wait 600\n"
                   "state\n");
    const e2e::RunResult run = e2e::runHuaben(
        dir, {"--headless", "--steps", "steps.txt", "--assets", story.assets().string(), "--data", "data"});
    ASSERT_EQ(run.status, 0) << run.err;
    const auto shot = platform::PngCodec::decodeFile((dir / "home.png").string());
    ASSERT_EQ(shot->width(), 1000);
    ASSERT_EQ(shot->height(), 600);
    // On a 1000 × 600 screen the start button spans x 400 to 600 and y 276 to 324.
    EXPECT_FALSE(near(shot->getPixel(500, 300), e2e::Story::MENU_COLOUR));
    // These two points lie just outside the button, 20 pixels to its left and 8 above it. Had the
    // layout stayed as for 1280 × 720, a centred button of the same 200 × 48 would span x 540 to
    // 740 and y 336 to 384, and the check at (500, 300) would fail.
    EXPECT_TRUE(near(shot->getPixel(380, 300), e2e::Story::MENU_COLOUR)) << std::hex << shot->getPixel(380, 300);
    EXPECT_TRUE(near(shot->getPixel(500, 268), e2e::Story::MENU_COLOUR)) << std::hex << shot->getPixel(500, 268);
    EXPECT_EQ(run.lastState().get("screen").toString(), "PlayView") << "the tap found the button where it now stands";
}

TEST(Boot, LowerCaseMp3FilesAnywhereAreSoundsAndCapitalisedOnesAreNot) {
    const path dir = e2e::testDirectory();
    const e2e::Story story(dir, "sounds");
    const path chime = path(HUABEN_SOURCE_DIR) / "assets" / "SE" / "Chime.mp3";
    story.addFile(chime, "SE/deep/Low.mp3");
    story.addFile(chime, "SE/Loud.MP3");
    e2e::writeText(dir / "steps.txt",
                   "wait 700\n"
                   "tap 开始游戏\n"
                   "wait 100\n"
                   "state\n");
    const e2e::RunResult run = e2e::runHuaben(
        dir, {"--headless", "--steps", "steps.txt", "--assets", story.assets().string(), "--data", "data"});
    ASSERT_EQ(run.status, 0) << run.err;
    const std::vector<std::string> sounds = e2e::texts(run.lastState().get("sounds"));
    EXPECT_NE(std::find(sounds.begin(), sounds.end(), "assets/SE/deep/Low.mp3"), sounds.end())
        << "a sound in a subdirectory plays";
    EXPECT_EQ(std::find(sounds.begin(), sounds.end(), "assets/SE/Loud.MP3"), sounds.end())
        << "an MP3 file went to the loader, so there is no such sound";
    const std::vector<std::string> trace = e2e::traceOf(run);
    EXPECT_TRUE(std::any_of(trace.begin(), trace.end(), [](const std::string& line) {
        return line.find("no sound is loaded for") != std::string::npos &&
               line.find("assets/SE/Loud.MP3") != std::string::npos;
    })) << run.out;
}

}  // namespace
