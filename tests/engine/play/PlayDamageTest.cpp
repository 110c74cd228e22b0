// The play screen drawn by damage, frame after frame, against a whole redraw of the same screen:
// a line typing out while the screen shakes, a fade out and in, a picture and a choice appearing,
// and a fade over a screen that changes beneath it now and then.
#include "PlayFixture.h"
#include "platform/display/Bitmap.h"
#include "platform/display/PixelData.h"
#include "platform/render/Renderer.h"
#include "platform/render/ScaledPictureCache.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

namespace play_test {
namespace {

class PlayDamageTest : public PlayFixture {
protected:
    // One frame of the clock, drawn by damage; "" when it matches a whole redraw.
    std::string frameMatches() {
        stage->flush();
        damaged.renderStage(*stage->stage, *frame);
        area = 0;
        for (const platform::Rect& r : damaged.repainted()) area += r.width * r.height;
        platform::Renderer().drawStage(*stage->stage, *whole);
        for (int y = 0; y < frame->height(); ++y)
            if (std::memcmp(frame->data() + y * frame->width(), whole->data() + y * whole->width(),
                            static_cast<size_t>(frame->stride())) != 0)
                return "row " + std::to_string(y) + " differs";
        return "";
    }

    std::shared_ptr<platform::PixelData> frame = platform::PixelData::make(1280, 720);
    std::shared_ptr<platform::PixelData> whole = platform::PixelData::make(1280, 720);
    platform::Renderer damaged;
    double area = 0;
};

TEST_F(PlayDamageTest, TypingShakingFadingAndAChoice) {
    useStory("damage.xml");
    PlayViewPtr play = makePlay();
    play->start();
    const double full = 1280.0 * 720.0;
    int typingFrames = 0, smallFrames = 0;
    // The line types out while the screen shakes, then goes on typing when the shake is over.
    for (int i = 0; i < 150; ++i) {
        ASSERT_EQ(frameMatches(), "") << "typing, frame " << i;
        // A shake may jump to the origin on one axis; only frames after it count as typing alone.
        if (typing(*play) && !play->shakeManager->shaking() && play->x() == 0 && play->y() == 0 && area > 0) {
            ++typingFrames;
            if (area <= 0.15 * full) ++smallFrames;
        }
    }
    EXPECT_GT(typingFrames, 20);
    // Starting the line and breaking onto a new one repaint the whole dialogue text.
    EXPECT_GE(smallFrames, typingFrames - 3) << "a typed character repaints a small part of the screen";
    ASSERT_FALSE(typing(*play)) << "the line is out";
    ASSERT_EQ(frameMatches(), "");
    EXPECT_EQ(area, 0) << "nothing moves, nothing is drawn";

    clickScene();  // the fade out
    for (int i = 0; i < 60; ++i) ASSERT_EQ(frameMatches(), "") << "fading out, frame " << i;
    typeOut();
    clickScene();  // the fade in, the picture and the choice
    for (int i = 0; i < 60; ++i) ASSERT_EQ(frameMatches(), "") << "fading in, frame " << i;
    typeOut();
    ASSERT_EQ(frameMatches(), "");
    EXPECT_EQ(play->optionsPanel->numChildren() > 0, true) << "the choice is up";
    clickCentre(*play->optionsPanel->getChildAt(0));
    for (int i = 0; i < 10; ++i) ASSERT_EQ(frameMatches(), "") << "after the choice, frame " << i;
    EXPECT_TRUE(errors.empty());
}

TEST_F(PlayDamageTest, AFadeKeepsTheScreenBeneathItOnlyWhileNothingThereChanges) {
    useStory("fade-beneath.xml");
    PlayViewPtr play = makePlay();
    play->start();
    typeOut();
    ASSERT_EQ(frameMatches(), "");
    const size_t kept = size_t{1280} * 720 * 4;

    clickScene();  // the fade out, over a line that types out beneath it
    int frames = 0, dropped = 0;
    while (typing(*play)) {
        ASSERT_EQ(frameMatches(), "") << "typing under the fade, frame " << frames;
        if (damaged.beneathBytes() == 0) ++dropped;
        ASSERT_LT(++frames, 80) << "the line types out within the fade";
    }
    EXPECT_GE(dropped, 16) << "each character typed beneath the fade drops the kept screen";
    EXPECT_LT(dropped, frames - 10) << "between characters the screen beneath is kept";
    for (int i = 0; i < 3; ++i) ASSERT_EQ(frameMatches(), "") << "the line typed, frame " << i;
    EXPECT_EQ(damaged.beneathBytes(), kept);
    const double fading = play->fadeView->alpha();
    ASSERT_GT(fading, 0.3);
    ASSERT_LT(fading, 0.95);

    play->charView->setX(play->charView->x() + 40);
    ASSERT_EQ(frameMatches(), "") << "the character moved under the fade";
    EXPECT_EQ(damaged.beneathBytes(), 0u);
    for (int i = 0; i < 3; ++i) ASSERT_EQ(frameMatches(), "") << "after the move, frame " << i;
    EXPECT_EQ(damaged.beneathBytes(), kept);
    EXPECT_GT(play->fadeView->alpha(), fading);

    for (int i = 0; i < 60 && play->fadeView->alpha() < 1; ++i)
        ASSERT_EQ(frameMatches(), "") << "the rest of the fade out, frame " << i;
    ASSERT_EQ(play->fadeView->alpha(), 1);
    EXPECT_EQ(damaged.beneathBytes(), 0u) << "the screen is black: nothing is kept";

    // The fade in starts as the fade out ends, with a new line typing beneath it.
    for (int i = 0; i < 100 && play->fadeView->alpha() > 0; ++i)
        ASSERT_EQ(frameMatches(), "") << "fading in, frame " << i;
    ASSERT_EQ(play->fadeView->alpha(), 0);
    ASSERT_EQ(frameMatches(), "");
    EXPECT_EQ(damaged.beneathBytes(), 0u) << "the fade is over";
    EXPECT_TRUE(errors.empty());
}

// The overlay's picture is stretched over the screen; a scaled copy of it would cost as much
// memory as the screen, and it needs none, filtered or not.
TEST_F(PlayDamageTest, AFadeKeepsNoScaledCopyOfItsOverlay) {
    for (const bool smoothing : {false, true}) {
        SCOPED_TRACE(smoothing ? "smoothed" : "not smoothed");
        useStory("fade-beneath.xml");
        PlayViewPtr play = makePlay();
        auto overlay = std::dynamic_pointer_cast<platform::Bitmap>(play->fadeView->bgSkin());
        ASSERT_TRUE(overlay);
        overlay->setSmoothing(smoothing);
        play->start();
        typeOut();
        ASSERT_EQ(frameMatches(), "");
        const platform::ScaledPictureCache& scaled = damaged.scaledPictures();
        const size_t before = scaled.bytes();

        clickScene();  // the fade out and then in
        int fading = 0;
        for (int i = 0; i < 200 && (fading == 0 || play->fadeView->alpha() > 0); ++i) {
            ASSERT_EQ(frameMatches(), "") << "frame " << i;
            if (play->fadeView->alpha() > 0) ++fading;
            ASSERT_FALSE(scaled.holds(*overlay)) << "frame " << i;
            ASSERT_LE(scaled.bytes(), before) << "frame " << i;
        }
        EXPECT_GT(fading, 30);
        EXPECT_EQ(play->fadeView->alpha(), 0);
    }
    EXPECT_TRUE(errors.empty());
}

}  // namespace
}  // namespace play_test
