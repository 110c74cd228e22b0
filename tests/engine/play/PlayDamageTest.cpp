// The play screen drawn by damage, frame after frame, against a whole redraw of the same screen:
// a line typing out while the screen shakes, a fade out and in, a picture and a choice appearing.
#include "PlayFixture.h"
#include "platform/display/PixelData.h"
#include "platform/render/Renderer.h"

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

}  // namespace
}  // namespace play_test
