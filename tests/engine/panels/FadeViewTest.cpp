// The fade overlay over a 1280 × 720 stage, stepped frame by frame on the virtual clock. The
// fades use the tweening library's default easing, quadratic ease-out: halfway through a fade
// the overlay has moved three quarters of the way.
#include "engine/view/FadeView.h"

#include "app/events/GameEvent.h"
#include "platform/time/EventLoop.h"
#include "ui/components/Button.h"

#include <gtest/gtest.h>

#include "support/StageFixture.h"

#include <functional>
#include <memory>
#include <string>

using engine::FadeView;

namespace {

// 60 frames a second: 15 frames are a quarter of a second.
constexpr int QUARTER_SECOND = 15;

// Steps a fade overlay frame by frame and checks its opacity, its completion event and its hit
// testing. The constructor stretches the overlay over the stage and registers a listener that
// counts completions and keeps the opacity seen at the last one. Tests set a starting opacity,
// start a fade, then call frames(), where each flush is one frame. Because that listener is
// registered before a test adds its own, the count is already raised when a test's listener runs.
class FadeViewTest : public ::testing::Test {
protected:
    FadeViewTest() {
        fade->setPercentWidth(1);
        fade->setPercentHeight(1);
        stage.stage->addChild(fade);
        fade->addEventListener(FadeView::FADE_COMPLETE, [this](platform::Event& e) {
            ++completions;
            EXPECT_NE(dynamic_cast<app::GameEvent*>(&e), nullptr);
            EXPECT_FALSE(e.bubbles());
            alphaAtCompletion = fade->alpha();
        });
        stage.flush();
    }

    void frames(int n) {
        for (int i = 0; i < n; ++i) stage.flush();
    }

    testsupport::StageFixture stage;
    engine::FadeViewPtr fade = ui::Component::create<FadeView>();
    int completions = 0;
    // Lies outside the 0 to 1 opacity range, so a completion that was never heard cannot match an
    // expected value.
    double alphaAtCompletion = -1;
};

TEST_F(FadeViewTest, NewOverlayIsOpaqueBlackOverItsWholeBox) {
    EXPECT_EQ(fade->alpha(), 1);
    auto skin = fade->bgSkin();
    EXPECT_EQ(fade->getChildAt(0), skin);
    EXPECT_DOUBLE_EQ(skin->width(), 1280);
    EXPECT_DOUBLE_EQ(skin->height(), 720);
}

struct FadeCase {
    const char* name;
    std::function<void(FadeView&)> start;
    double from;
    // Opacity after each quarter second; the fade ends at the last one.
    std::vector<double> quarters;
};

class FadeCurveTest : public FadeViewTest, public ::testing::WithParamInterface<FadeCase> {};

// Stops one frame short of each quarter and then takes the last frame, so the completion is pinned
// to an exact frame: for a half-second fade it must be absent after 29 frames and present after
// 30.
TEST_P(FadeCurveTest, OpacityAtEachQuarterAndOneCompletionAtTheEnd) {
    const FadeCase& c = GetParam();
    fade->setAlpha(c.from);
    c.start(*fade);
    for (size_t q = 0; q < c.quarters.size(); ++q) {
        frames(QUARTER_SECOND - 1);
        EXPECT_EQ(completions, 0) << "before quarter " << q + 1;
        frames(1);
        EXPECT_NEAR(fade->alpha(), c.quarters[q], 1e-6) << "at quarter " << q + 1;
    }
    EXPECT_EQ(completions, 1);
    EXPECT_NEAR(alphaAtCompletion, c.quarters.back(), 1e-6);
    // Another full second, in which neither a second completion nor a late change of opacity may
    // appear.
    frames(4 * QUARTER_SECOND);
    EXPECT_EQ(completions, 1);
    EXPECT_NEAR(fade->alpha(), c.quarters.back(), 1e-6);
}

INSTANTIATE_TEST_SUITE_P(
    Fades, FadeCurveTest,
    ::testing::Values(
        FadeCase{"FadeoutHalfSecond", [](FadeView& f) { f.fadeout(0.5); }, 0, {0.75, 1}},
        FadeCase{"FadeinHalfSecond", [](FadeView& f) { f.fadein(0.5); }, 1, {0.25, 0}},
        FadeCase{"FadeoutinOneSecond", [](FadeView& f) { f.fadeoutin(1); }, 0, {0.75, 1, 0.25, 0}},
        FadeCase{"FadeoutinDefaultIsOneSecond", [](FadeView& f) { f.fadeoutin(); }, 0.5, {0.875, 1, 0.25, 0}},
        FadeCase{"FadeoutOfAnOpaqueOverlayWaitsItsDuration", [](FadeView& f) { f.fadeout(); }, 1, {1, 1}}),
    [](const auto& info) { return info.param.name; });

TEST_F(FadeViewTest, FadeoutThenFadeinCompleteHalfASecondAfterEachCall) {
    fade->setAlpha(0);
    fade->fadeout(0.5);
    frames(2 * QUARTER_SECOND);
    EXPECT_EQ(completions, 1);
    fade->fadein(0.5);
    frames(2 * QUARTER_SECOND - 1);
    EXPECT_EQ(completions, 1);
    frames(1);
    EXPECT_EQ(completions, 2);
    EXPECT_EQ(fade->alpha(), 0);
}

TEST_F(FadeViewTest, ANewFadeReplacesTheRunningOne) {
    fade->setAlpha(0);
    fade->fadeoutin(1);
    frames(QUARTER_SECOND);
    // Called at opacity 0.75, halfway through the first half. The 120 frames that follow outlast
    // both fades, so a surviving first fade would show up as an extra completion.
    fade->fadein(0.5);
    frames(8 * QUARTER_SECOND);
    // Only the second fade ran to its end, and the first one's second half never started.
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(fade->alpha(), 0);
}

TEST_F(FadeViewTest, AListenerMayStartTheNextFadeFromTheCompletion) {
    fade->setAlpha(0);
    fade->addEventListener(FadeView::FADE_COMPLETE, [this](platform::Event&) {
        // The guard keeps the fade-in's own completion from starting yet another fade.
        if (completions == 1) fade->fadein(0.5);
    });
    fade->fadeout(0.5);
    frames(8 * QUARTER_SECOND);
    EXPECT_EQ(completions, 2);
    EXPECT_EQ(fade->alpha(), 0);
}

TEST_F(FadeViewTest, ClicksGoThroughTheOverlayToWhatLiesBeneath) {
    auto button = ui::Component::create<ui::Button>("菜单");
    button->setLeft(100);
    button->setTop(100);
    // Index 0 puts the button beneath the overlay, which covers the whole stage.
    stage.stage->addChildAt(button, 0);
    // Neither the overlay nor a child added to it may catch the pointer, even while a fade is
    // running.
    fade->addChild(std::make_shared<platform::DisplayContainer>());
    fade->fadeout(0.1);
    stage.flush();

    int clicks = 0;
    button->addEventListener("click", [&](platform::Event&) { ++clicks; });
    EXPECT_EQ(stage.stage->pointerTargetAt(150, 120), button.get());
    stage.stage->pointerDown(150, 120);
    stage.stage->pointerUp(150, 120);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(stage.stage->pointerTargetAt(1000, 600), nullptr);
}

TEST_F(FadeViewTest, NoCompletionOnceTheOverlayIsGone) {
    fade->fadeout(0.5);
    stage.stage->removeChild(fade);
    // The stage's child list and the fixture's pointer are let go of here, so expiry proves that a
    // running fade does not own its overlay.
    std::weak_ptr<FadeView> gone = fade;
    fade.reset();
    EXPECT_TRUE(gone.expired());
    frames(4 * QUARTER_SECOND);
    EXPECT_EQ(completions, 0);
}

}  // namespace
