// Dissolving one picture into the next in a resizer, on the virtual clock: what is on screen
// halfway (the pixels of a true cross-dissolve over an opaque picture), the end state, a click's
// completion, changes that overlap, fading to nothing and from a hidden resizer.
#include "engine/view/PictureDissolve.h"

#include "platform/display/Bitmap.h"
#include "platform/display/PixelData.h"
#include "platform/render/Renderer.h"
#include "ui/components/Component.h"

#include <gtest/gtest.h>

#include "support/StageFixture.h"

#include <memory>

namespace {

using engine::PictureDissolve;
using Mode = PictureDissolve::Mode;

// Both colours are opaque ARGB: the top byte is alpha, red sits in bits 16 to 23 and blue in bits
// 0 to 7. Each has nothing in the other's channel, so a mixed pixel tells how much of either
// picture went into it.
constexpr uint32_t RED = 0xFFFF0000;
constexpr uint32_t BLUE = 0xFF0000FF;

platform::BitmapPtr plain(uint32_t argb) {
    return std::make_shared<platform::Bitmap>(platform::PixelData::make(40, 40, argb));
}

class PictureDissolveTest : public ::testing::Test {
protected:
    // Every test starts with red shown whole and no dissolve running, because a change of 0
    // seconds takes effect at once.
    PictureDissolveTest() {
        box->setWidth(200);
        box->setHeight(100);
        // Stretches the square 40 × 40 pictures over the whole 200 × 100 box, so that the point
        // (100, 50) read by the pixel checks lies in the middle of a picture.
        box->setContentScaleMode("exactFit");
        stage.stage->addChild(box);
        dissolve = std::make_unique<PictureDissolve>(*box);
        dissolve->change(red, 0, Mode::Cover);
        stage.flush();
    }
    // Flushes first so that pending layout is in the picture, then draws the stage into a new
    // buffer with a forced redraw, so no pixel of an earlier call can be read back.
    uint32_t pixelAt(int x, int y) {
        stage.flush();
        auto pixels = platform::PixelData::make(1280, 720);
        platform::Renderer().renderStage(*stage.stage, *pixels, platform::Renderer::Redraw::Always);
        return pixels->getPixel(x, y);
    }
    static int channel(uint32_t argb, int shift) { return int((argb >> shift) & 0xFF); }

    testsupport::StageFixture stage;
    ui::DisplayResizerPtr box = ui::Component::create<ui::DisplayResizer>();
    // Declared after the box, so it is destroyed before the box it was built from.
    std::unique_ptr<PictureDissolve> dissolve;
    platform::BitmapPtr red = plain(RED);
    platform::BitmapPtr blue = plain(BLUE);
    int ends = 0;
};

TEST_F(PictureDissolveTest, WithoutSecondsThePictureChangesAtOnce) {
    // NaN needs its own case: it compares false with everything, so a plain test for zero or less
    // would let it through as a duration.
    for (double seconds : {0.0, -1.0, std::nan("")}) {
        SCOPED_TRACE(seconds);
        dissolve->change(blue, seconds, Mode::Cover, [this] { ++ends; });
        EXPECT_FALSE(dissolve->running());
        EXPECT_EQ(box->content(), blue);
        EXPECT_EQ(red->parent(), nullptr);
        // Back to red without a callback, so that each duration adds exactly one to the count:
        // three durations, three ends.
        dissolve->change(red, 0, Mode::Cover);
    }
    EXPECT_EQ(ends, 3);
}

TEST_F(PictureDissolveTest, HalfwayTheScreenShowsBothPicturesEquallyAndAtTheEndOnlyTheNew) {
    struct Case {
        Mode mode;
        // Cover leaves the old picture whole beneath the new one, while Cross fades it out as the
        // new one fades in.
        double oldAlphaHalfway;
    };
    for (const Case& c : {Case{Mode::Cover, 1.0}, Case{Mode::Cross, 0.5}}) {
        SCOPED_TRACE(c.mode == Mode::Cover ? "cover" : "cross");
        dissolve->change(blue, 0.5, c.mode, [this] { ++ends; });
        EXPECT_TRUE(dissolve->running());
        // 250 ms is half of the 0.5 seconds. The tolerance of 0.05 leaves room for the clock's
        // steps.
        stage.advance(250);
        EXPECT_NEAR(blue->alpha(), 0.5, 0.05);
        EXPECT_NEAR(red->alpha(), c.oldAlphaHalfway, 0.05);
        ASSERT_EQ(red->parent(), box.get());
        EXPECT_LT(box->getChildIndex(red.get()), box->getChildIndex(blue.get())) << "the old picture lies beneath";
        // Half of blue over whole red gives about 128 in both channels. In Cross the red beneath
        // is itself at half, so only about a quarter of it (0.5 × 0.5) would remain and the same
        // numbers would not hold.
        if (c.mode == Mode::Cover) {
            // Over the opaque old picture: half of each.
            const uint32_t mid = pixelAt(100, 50);
            EXPECT_NEAR(channel(mid, 16), 128, 16);
            EXPECT_NEAR(channel(mid, 0), 128, 16);
        }
        EXPECT_EQ(ends, 0);
        // 550 ms in all, past the 500 ms of the dissolve; the callback must have run by now, and
        // only once.
        stage.advance(300);
        EXPECT_FALSE(dissolve->running());
        EXPECT_EQ(ends, 1);
        EXPECT_EQ(red->parent(), nullptr);
        EXPECT_EQ(box->content(), blue);
        EXPECT_DOUBLE_EQ(blue->alpha(), 1);
        EXPECT_EQ(pixelAt(100, 50), BLUE);
        // The next mode needs the same start: no ends counted and red alone in the box.
        ends = 0;
        dissolve->change(red, 0, Mode::Cover);
    }
}

TEST_F(PictureDissolveTest, CompleteAndAnotherChangeEndTheRunningDissolve) {
    dissolve->change(blue, 2, Mode::Cross, [this] { ++ends; });
    stage.advance(100);
    // Only 100 of 2000 ms have passed, so the end state checked below comes from this call and not
    // from the clock.
    dissolve->complete();
    EXPECT_FALSE(dissolve->running());
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(red->parent(), nullptr);
    EXPECT_DOUBLE_EQ(blue->alpha(), 1);
    dissolve->complete();
    EXPECT_EQ(ends, 1) << "nothing runs any more";

    // A change during a dissolve: the first ends, the second dissolves from its picture.
    const platform::BitmapPtr green = plain(0xFF00FF00);
    dissolve->change(red, 2, Mode::Cover, [this] { ++ends; });
    stage.advance(100);
    // Red is still fading in over blue here. The running dissolve is finished first, which calls
    // its callback and removes blue, and then red at full alpha becomes the old picture beneath
    // green.
    dissolve->change(green, 1, Mode::Cover);
    EXPECT_EQ(ends, 2);
    EXPECT_EQ(blue->parent(), nullptr);
    EXPECT_EQ(red->parent(), box.get());
    EXPECT_DOUBLE_EQ(red->alpha(), 1);
    stage.advance(1100);
    EXPECT_EQ(box->content(), green);
    EXPECT_EQ(red->parent(), nullptr);
}

TEST_F(PictureDissolveTest, ToNothingTheOldFadesOutAndFromAHiddenResizerTheNewFadesIn) {
    // With no new picture to put in its place, red remains the box's content while it fades and is
    // taken out only at the end.
    dissolve->change(nullptr, 0.4, Mode::Cross, [this] { ++ends; });
    stage.advance(200);
    EXPECT_NEAR(red->alpha(), 0.5, 0.05);
    EXPECT_EQ(box->content(), red);
    stage.advance(250);
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(box->content(), nullptr);
    EXPECT_EQ(red->parent(), nullptr);
    EXPECT_DOUBLE_EQ(red->alpha(), 1) << "a picture shown again comes back whole";

    dissolve->change(red, 0, Mode::Cover);
    box->setVisible(false);
    // While the box is hidden red is dropped at once instead of being kept beneath, yet blue still
    // runs its own fade: at 200 of 400 ms it is half there.
    dissolve->change(blue, 0.4, Mode::Cover);
    box->setVisible(true);
    EXPECT_EQ(red->parent(), nullptr) << "nothing was on screen to dissolve from";
    stage.advance(200);
    EXPECT_NEAR(blue->alpha(), 0.5, 0.05);
}

}  // namespace
