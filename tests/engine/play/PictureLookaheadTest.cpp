// The pictures of the coming motions are decoded before the story shows them; one whose pixels
// turn out to be broken is reported and shown as the empty stand-in.
#include "engine/utils/PictureLookahead.h"

#include "PlayFixture.h"
#include "platform/display/Bitmap.h"
#include "platform/fs/FileSystem.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace play_test {
namespace {

using engine::PictureLookahead;

// The empty lists matter as much as the full ones. An escaped quote inside a literal becomes part
// of the path, a commented-out call is skipped, a path passed through a variable is not followed,
// a music path is left out, and a string that never closes gives no path instead of an error.
TEST(PictureLookaheadLiterals, ReadsTheLiteralPicturePathsOfAProgram) {
    const struct {
        const char* program;
        std::vector<std::string> paths;
    } cases[] = {
        {R"(changeBg("assets/a.png"); talk('林夏', "x"))", {"assets/a.png"}},
        {R"(showChar('assets/it\'s.png'); showPic("assets/p.jpg"))", {"assets/it's.png", "assets/p.jpg"}},
        {"// showPic('assets/c.png')\nshowPic(\"assets/d.png\")", {"assets/d.png"}},
        {"var bg = 'assets/e.png'; changeBg(bg); playMusic('assets/BGM/a.mp3')", {}},
        {R"(changeBg("open)", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(PictureLookahead::picturePaths(c.program), c.paths) << c.program;
}

class PictureLookaheadTest : public PlayFixture {
protected:
    void SetUp() override {
        PlayFixture::SetUp();
        // Each line from the loader lands in reports, so a case can demand both exactly one report
        // for a broken picture and none at all for whole ones.
        app::SingletonManager::bulkLoader()->setReporter([this](const std::string& line) { reports.push_back(line); });
    }
    platform::PictureCache& cache() { return app::SingletonManager::bulkLoader()->pictures(); }

    std::vector<std::string> reports;
};

TEST_F(PictureLookaheadTest, PicturesOfTheNextMotionsAreDecodedBeforeTheyAreShown) {
    useStory("lookahead.xml");
    PictureLookahead lookahead(runner(), app::SingletonManager::bulkLoader());
    PlayViewPtr play = makePlay();

    play->start();
    // Read straight after start(), because the wait on the next line lets the pending decodes
    // finish and the number would no longer show what was asked for.
    EXPECT_EQ(cache().pendingCount(), 2) << "motion 2's two pictures; the commented one is a literal no loader knows";
    stage->loop->waitForBackgroundWork();
    EXPECT_TRUE(cache().isCached(NIGHT));
    EXPECT_TRUE(cache().isCached(GIRL));
    EXPECT_FALSE(cache().isCached(LETTER)) << "motion 5 is further ahead";

    // Kept to compare with what the background shows later: the check below is on the pointer, so
    // a second decode with equal pixels would still fail it.
    const std::shared_ptr<platform::PixelData> ahead = app::SingletonManager::bulkLoader()->getPixelData(NIGHT);
    // Each pair completes the line and goes on by one motion, so two pairs lead from motion 0 to
    // motion 2. Motion 5 was five ahead and not decoded; from motion 2 it is three ahead and is.
    typeOut();
    clickScene();
    typeOut();
    clickScene();
    const auto background = std::dynamic_pointer_cast<platform::Bitmap>(play->bg->content());
    ASSERT_TRUE(background);
    EXPECT_EQ(background->pixelData(), ahead) << "shown from the picture decoded ahead";
    EXPECT_EQ(background->pixelData()->getPixel(5, 5), NIGHT_SKY);
    stage->loop->waitForBackgroundWork();
    EXPECT_TRUE(cache().isCached(LETTER)) << "now within reach";
    EXPECT_TRUE(reports.empty());
}

// The story's way on: where its literal jumps land, never the motion after one that always jumps,
// and the home picture once the game's end is within reach.
TEST_F(PictureLookaheadTest, PicturesAreLookedAheadAlongTheJumpsAndUpToTheEnd) {
    useStory("lookahead-jumps.xml");
    PictureLookahead lookahead(runner(), app::SingletonManager::bulkLoader(), {LETTER});
    PlayViewPtr play = makePlay();

    play->start();
    stage->loop->waitForBackgroundWork();
    EXPECT_TRUE(cache().isCached(NIGHT)) << "where the jump that always runs lands";
    EXPECT_TRUE(cache().isCached(ROOM)) << "where the jump that may run lands";
    EXPECT_FALSE(cache().isCached(GIRL)) << "after a jump that always runs, never reached";
    EXPECT_TRUE(cache().isCached(LETTER)) << "the end is three steps on";

    typeOut();
    clickScene();
    typeOut();
    const auto background = std::dynamic_pointer_cast<platform::Bitmap>(play->bg->content());
    ASSERT_TRUE(background);
    EXPECT_EQ(background->pixelData()->getPixel(5, 5), NIGHT_SKY);
    EXPECT_EQ(cache().waitCount(), 0u) << "nothing the story showed was decoded as it was asked for";
    EXPECT_TRUE(reports.empty());
}

// In a story with rollback, a step back over a change of background finds the earlier one
// decoded, and a step forward again the later one, though nothing else keeps them.
TEST_F(PictureLookaheadTest, AStepBackFindsThePicturesOfTheLineBehind) {
    writeStory(R"(<?xml version="1.0" encoding="UTF-8"?>
<data rollback="true">
    <motion>changeBg("assets/Background/room.png"); showChar("assets/Face/girl.png"); talk("林夏", "一");</motion>
    <motion>changeBg("assets/Background/night.png"); hideChar(); talk("林夏", "二");</motion>
    <motion>talk("林夏", "三");</motion>
</data>
)");
    newProgramRun();
    PlayViewPtr play = makePlay();
    play->start();
    cache().setBudget(1);  // the cache itself keeps nothing
    typeOut();
    clickScene();
    typeOut();
    const uint64_t waited = cache().waitCount();
    ASSERT_TRUE(play->rollBack());
    const auto background = std::dynamic_pointer_cast<platform::Bitmap>(play->bg->content());
    ASSERT_TRUE(background);
    EXPECT_NE(background->pixelData()->getPixel(5, 5), NIGHT_SKY) << "the room again";
    EXPECT_EQ(cache().waitCount(), waited) << "the room and the girl were held for the step back";
    cache().setBudget(1);  // whatever the cache still had
    ASSERT_TRUE(play->rollForward());
    EXPECT_EQ(cache().waitCount(), waited) << "the night was held for the step forward";
}

TEST_F(PictureLookaheadTest, ABrokenPictureIsReportedAndShownAsTheEmptyStandIn) {
    expectErrors = true;
    useStory("lookahead.xml");
    // The header stays whole, so the picture loads; its pixels are cut off.
    const std::filesystem::path night = dir / NIGHT;
    std::vector<uint8_t> bytes = platform::FileSystem::readFile(night.string());
    bytes.resize(bytes.size() / 2);
    platform::FileSystem::writeFileAtomic(night.string(), bytes);
    PlayViewPtr play = makePlay();

    play->start();
    typeOut();
    clickScene();
    typeOut();
    clickScene();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].rfind(std::string(NIGHT) + ": PNG decode failed", 0), 0u) << reports[0];
    EXPECT_TRUE(diagnosed(std::string("no picture is loaded for \"") + NIGHT + "\""));
    const auto background = std::dynamic_pointer_cast<platform::Bitmap>(play->bg->content());
    ASSERT_TRUE(background);
    EXPECT_EQ(background->pixelData()->getPixel(0, 0), 0u) << "the stand-in shows nothing";
    EXPECT_TRUE(typing(*play)) << "the rest of the motion ran";
}

}  // namespace
}  // namespace play_test
