/*
 * Checks the transitions that swap, add and remove views by stepping a simulated clock and reading
 * positions, alpha and parents at chosen moments. A transition sets its starting values during the
 * call, moves for half a second by default, and takes the old view out of the tree at the end.
 * Time runs forwards, so the checks within a test are ordered by time. Most tests share a fixture
 * with the old view already on the stage; the table of effects builds a new stage for each run.
 */
#include "platform/core/Value.h"
#include "platform/display/DisplayContainer.h"
#include "ui/components/Page.h"
#include "ui/tween/AnimationCore.h"

#include <gtest/gtest.h>

#include "support/StageFixture.h"

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

using platform::Map;
using platform::Value;
using ui::AnimationCore;
using ui::Component;
using ui::Page;

namespace {

// The size of the fixture's default stage. A sliding view starts or ends exactly one stage width
// or height away.
constexpr double W = 1280;
constexpr double H = 720;
// One frame in milliseconds at 60 frames a second, about 16.67. The tests count in seconds, hence
// the division by 1000 where it is used.
constexpr double FRAME = 1000.0 / 60;

class AnimationCoreTest : public testing::Test {
protected:
    // The start time is read after the flush, so the time that settling may take is not counted as
    // part of a transition.
    AnimationCoreTest() {
        stage.stage->addChild(oldView);
        stage.flush();
        start = stage.loop->now();
    }

    // Runs the loop until `seconds` after `start` (the time of the transition's call).
    void at(double seconds) { stage.advance(start + seconds * 1000 - stage.loop->now()); }

    // A higher index is drawn above a lower one.
    int indexOf(const std::shared_ptr<Page>& view) { return stage.stage->getChildIndex(view.get()); }

    // Declared ahead of the views: members are initialised in this order, so the toolkit is set up
    // before the pages are created, and it outlives the fixture's own pointers to them.
    testsupport::StageFixture stage;
    std::shared_ptr<Page> oldView = Component::create<Page>();
    std::shared_ptr<Page> newView = Component::create<Page>();
    double start = 0;
};

TEST_F(AnimationCoreTest, MoveWithADelayWaitsThenPushesTheOldViewOff) {
    // The half second of delay comes before the default half second of motion, so the switch ends
    // at 1.0.
    auto result = AnimationCore::switchView(oldView, newView, "move", Map::make({{"delay", 0.5}}));
    EXPECT_EQ(result, newView);
    // The new view goes directly beneath the old one, whose place in the order is kept.
    EXPECT_EQ(indexOf(newView), indexOf(oldView) - 1);
    // The old view stops taking pointer input at the call itself, before the delay has run out.
    EXPECT_FALSE(oldView->mouseEnabled());
    EXPECT_FALSE(oldView->mouseChildren());
    EXPECT_TRUE(newView->mouseChildren());

    struct Checkpoint {
        double seconds;
        std::optional<double> newY;  // not checked when unset
        std::optional<double> oldY;
        bool oldAttached;
    };
    // Halfway through the motion is 0.5 + 0.25 = 0.75 seconds, where the views stand at 360 and
    // -360. One frame before the end just the attachment is checked, which shows that the removal
    // does not come early. The times must ascend, as the clock is not turned back.
    const std::vector<Checkpoint> checkpoints{
        {0, H, 0, true},
        {0.5, H, 0, true},            // the delay has just passed
        {0.75, H / 2, -H / 2, true},  // halfway: the cubic curve gives exactly one half
        {1.0 - FRAME / 1000, std::nullopt, std::nullopt, true},
        {1.0, 0, -H, false},
    };
    for (const Checkpoint& c : checkpoints) {
        SCOPED_TRACE(c.seconds);
        at(c.seconds);
        if (c.newY) {
            EXPECT_EQ(newView->y(), *c.newY);
        }
        if (c.oldY) {
            EXPECT_EQ(oldView->y(), *c.oldY);
        }
        EXPECT_EQ(oldView->parent() != nullptr, c.oldAttached);
    }
    // Taken out of the tree, the old screen tore down its subtree.
    EXPECT_EQ(oldView->numChildren(), 0);
    EXPECT_EQ(newView->parent(), stage.stage.get());
}

// One row of the table below. The new view's values are those set by the call; the old view's are
// those it reaches after 0.5 seconds, even where its removal comes later.
struct EffectCase {
    const char* effect;
    const char* direction;  // nullptr: no parameter record
    // The new view right after the call.
    double newX, newY, newAlpha;
    bool newAbove;
    // The old view when its motion ends (0.5 s).
    double oldX, oldY, oldAlpha;
    // When the old view leaves the tree: 0 at once, -1 never.
    double removedAt;
};

TEST(AnimationCoreEffects, EveryEffectAndDirection) {
    // In "move" both views travel the named way, so "left" starts the new view at W and ends the
    // old one at -W. In "cover", "left" also enters from the right, but "up" enters from above and
    // travels down. An unknown direction such as "sideways" counts as "up". "fadeOutIn" removes
    // the old view at 1.0, half a second after it has faded out. An unknown effect places the new
    // view underneath and leaves the old one attached.
    const std::vector<EffectCase> cases{
        {"none", nullptr, 0, 0, 1, false, 0, 0, 1, 0},
        {"move", "left", W, 0, 1, false, -W, 0, 1, 0.5},
        {"move", "right", -W, 0, 1, false, W, 0, 1, 0.5},
        {"move", "up", 0, H, 1, false, 0, -H, 1, 0.5},
        {"move", "down", 0, -H, 1, false, 0, H, 1, 0.5},
        {"move", "sideways", 0, H, 1, false, 0, -H, 1, 0.5},
        {"cover", nullptr, 0, -H, 1, true, 0, 0, 1, 0.5},  // no direction is "up": from above
        {"cover", "left", W, 0, 1, true, 0, 0, 1, 0.5},
        {"cover", "right", -W, 0, 1, true, 0, 0, 1, 0.5},
        {"cover", "up", 0, -H, 1, true, 0, 0, 1, 0.5},
        {"cover", "down", 0, H, 1, true, 0, 0, 1, 0.5},
        {"uncover", "left", 0, 0, 1, false, -W, 0, 1, 0.5},
        {"uncover", "right", 0, 0, 1, false, W, 0, 1, 0.5},
        {"uncover", "up", 0, 0, 1, false, 0, -H, 1, 0.5},
        {"uncover", nullptr, 0, 0, 1, false, 0, -H, 1, 0.5},  // no direction is "up" here too
        {"uncover", "down", 0, 0, 1, false, 0, H, 1, 0.5},
        {"fadeIn", "left", 0, 0, 0, true, 0, 0, 1, 0.5},
        {"fadeOut", nullptr, 0, 0, 1, false, 0, 0, 0, 0.5},
        {"fadeOutIn", nullptr, 0, 0, 1, false, 0, 0, 0, 1.0},
        {"sparkle", "left", 0, 0, 1, false, 0, 0, 1, -1},
    };
    // Off the stage, the slides take the size of the toolkit's stage, the display area.
    for (const bool onStage : {true, false})
        for (const EffectCase& c : cases) {
            SCOPED_TRACE(std::string(c.effect) + " " + (c.direction ? c.direction : "(none)") +
                         (onStage ? " on the stage" : " off the stage"));
            // Each run gets its own stage, clock and views, so no animation is carried over from
            // the previous row.
            testsupport::StageFixture stage;
            auto oldView = Component::create<Page>();
            auto newView = Component::create<Page>();
            // The cast gives both arms of the conditional the same pointer type. The second
            // container is never added to the stage.
            const auto parent = onStage ? std::static_pointer_cast<platform::DisplayContainer>(stage.stage)
                                        : std::make_shared<platform::DisplayContainer>();
            parent->addChild(oldView);
            stage.flush();
            const double start = stage.loop->now();
            auto at = [&](double seconds) { stage.advance(start + seconds * 1000 - stage.loop->now()); };
            auto params = c.direction ? Map::make({{"direction", c.direction}}) : nullptr;

            AnimationCore::switchView(oldView, newView, c.effect, params);
            // No time has passed since the call, so these are the starting values and not the
            // result of a first frame.
            EXPECT_EQ(newView->x(), c.newX);
            EXPECT_EQ(newView->y(), c.newY);
            EXPECT_EQ(newView->alpha(), c.newAlpha);
            EXPECT_FALSE(oldView->mouseEnabled());
            // "none" finishes inside the call: the new view is already alone in the parent, at
            // index 0, and there is no motion to follow.
            if (c.removedAt == 0) {
                EXPECT_EQ(oldView->parent(), nullptr);
                EXPECT_EQ(parent->getChildIndex(newView.get()), 0);
                continue;
            }
            const int newIndex = parent->getChildIndex(newView.get());
            const int oldIndex = parent->getChildIndex(oldView.get());
            EXPECT_EQ(newIndex > oldIndex, c.newAbove);

            // One frame before its removal the old view is still there.
            const double lastAttached = c.removedAt - FRAME / 1000;
            // A lambda because the right moment for it differs by row: it moves the clock, so it
            // must run in time order with the check at 0.5.
            auto checkStillAttached = [&] {
                at(lastAttached);
                EXPECT_NE(oldView->parent(), nullptr);
            };
            // For a removal at 0.5 this moment is about 0.483, so it has to be visited before the
            // clock reaches 0.5.
            if (c.removedAt > 0 && lastAttached < 0.5) checkStillAttached();
            // The old view may have just left the tree, but the test's own pointer keeps it alive
            // and its final values can still be read.
            at(0.5);
            EXPECT_EQ(oldView->x(), c.oldX);
            EXPECT_EQ(oldView->y(), c.oldY);
            EXPECT_EQ(oldView->alpha(), c.oldAlpha);
            EXPECT_EQ(newView->x(), 0);
            EXPECT_EQ(newView->y(), 0);
            if (c.removedAt < 0) {
                // Ten times the default duration, long enough to show that no removal is pending.
                at(5);
                EXPECT_EQ(oldView->parent(), parent.get());
                EXPECT_LT(parent->getChildIndex(newView.get()), parent->getChildIndex(oldView.get()));
                continue;
            }
            // For a removal at 1.0 this moment is about 0.983 and comes after the check at 0.5.
            if (lastAttached >= 0.5) checkStillAttached();
            at(c.removedAt);
            EXPECT_EQ(oldView->parent(), nullptr);
            EXPECT_EQ(newView->alpha(), 1);
            EXPECT_EQ(newView->parent(), parent.get());
        }
}

TEST_F(AnimationCoreTest, ParametersAreTakenByTheirRules) {
    // Set beforehand so that ignoring the "x" of 0 can be told apart from applying it.
    newView->setX(40);
    AnimationCore::switchView(oldView, newView, "move",
                              Map::make({{"duration", 0}, {"delay", 0}, {"x", 0}, {"y", 24}, {"direction", ""}}));
    // The slide runs from 720 to the given 24, so its halfway point is (720 + 24) / 2 = 372.
    at(0.25);
    EXPECT_EQ(newView->x(), 40);            // an "x" of 0 is not applied
    EXPECT_EQ(newView->y(), (H + 24) / 2);  // "up" by default, ending at the given "y"
    at(0.5);                                // a "duration" of 0 is the default half second
    EXPECT_EQ(newView->y(), 24);
    EXPECT_EQ(oldView->parent(), nullptr);
}

TEST_F(AnimationCoreTest, CoverKeepsANewViewThatAlreadyStandsAbove) {
    // Added after the old view, so it already stands above it. The switch must accept it there
    // instead of moving it, and still start it from above the stage.
    stage.stage->addChild(newView);
    AnimationCore::switchView(oldView, newView, "cover");
    EXPECT_GT(indexOf(newView), indexOf(oldView));
    EXPECT_EQ(newView->y(), -H);
}

TEST_F(AnimationCoreTest, OverlappingSwitchesEachRemoveTheirOwnOldView) {
    auto third = Component::create<Page>();
    // The first switch runs from 0 to 0.5 and the second from 0.25 to 0.75. The same page is the
    // new view of one and the old view of the other, so the end of the first must not remove it.
    AnimationCore::switchView(oldView, newView);
    at(0.25);
    AnimationCore::switchView(newView, third);
    at(0.5);
    EXPECT_EQ(oldView->parent(), nullptr);
    EXPECT_EQ(newView->parent(), stage.stage.get());
    at(0.75);
    EXPECT_EQ(newView->parent(), nullptr);
    EXPECT_EQ(third->parent(), stage.stage.get());
    EXPECT_EQ(third->y(), 0);
}

TEST_F(AnimationCoreTest, MissingViewsAndDetachedOldViewsChangeNothing) {
    auto detached = Component::create<Page>();
    // In these three calls the second argument comes back as it was given, null included, and no
    // view is attached or loses its pointer input.
    EXPECT_EQ(AnimationCore::switchView(nullptr, newView), newView);
    EXPECT_EQ(AnimationCore::switchView(oldView, nullptr), nullptr);
    EXPECT_EQ(AnimationCore::switchView(detached, newView), newView);
    EXPECT_EQ(newView->parent(), nullptr);
    EXPECT_TRUE(oldView->mouseEnabled());
    EXPECT_TRUE(detached->mouseChildren());
}

TEST_F(AnimationCoreTest, MisuseIsRefusedBeforeAnythingChanges) {
    // A new view that belongs to another parent is refused and not moved over. Passing one view as
    // both old and new is refused too.
    auto elsewhere = std::make_shared<platform::DisplayContainer>();
    elsewhere->addChild(newView);
    EXPECT_THROW(AnimationCore::switchView(oldView, newView), std::invalid_argument);
    EXPECT_THROW(AnimationCore::switchView(oldView, oldView), std::invalid_argument);
    EXPECT_EQ(newView->parent(), elsewhere.get());
    EXPECT_TRUE(oldView->mouseEnabled());

    // Sliding a view in or out needs the size of the stage it is on.
    auto offStage = Component::create<Page>();
    auto holder = std::make_shared<platform::DisplayContainer>();
    holder->addChild(offStage);
    // Unlike switchView(), which slides off the stage by using the toolkit's size, addView() and
    // removeView() need a holder that is on a stage. The child count shows that the page was not
    // added before the check.
    EXPECT_THROW(AnimationCore::addView(holder, Component::create<Page>()), std::logic_error);
    EXPECT_EQ(holder->numChildren(), 1);
    EXPECT_THROW(AnimationCore::removeView(offStage), std::logic_error);
}

TEST(AnimationCoreOffStage, WithoutAToolkitStageASlideOffTheStageIsRefused) {
    // With the toolkit not initialised there is no stage size to fall back on, so a slide in a
    // loose container has no distance to travel.
    testsupport::StageFixture stage(testsupport::StageOptions{.initToolkit = false});
    auto holder = std::make_shared<platform::DisplayContainer>();
    auto oldView = Component::create<Page>();
    holder->addChild(oldView);
    EXPECT_THROW(AnimationCore::switchView(oldView, Component::create<Page>(), "move"), std::logic_error);
    EXPECT_EQ(holder->numChildren(), 1);
    EXPECT_TRUE(oldView->mouseEnabled());
    // Effects that do not slide need no size.
    auto newView = Component::create<Page>();
    AnimationCore::switchView(oldView, newView, "fadeIn");
    EXPECT_EQ(newView->parent(), holder.get());
}

TEST_F(AnimationCoreTest, AddViewSlidesInAndRemoveViewSlidesOutAndRemoves) {
    // Both calls are made at the same moment, so one clock serves both slides: at 0.25 they are
    // halfway, at 640 and 360. The given "x" of 30 is applied to the leaving view at once, while
    // its "y" runs to 720.
    AnimationCore::addView(stage.stage, newView, "fadeIn", Map::make({{"direction", "left"}}));
    EXPECT_EQ(stage.stage->getChildAt(stage.stage->numChildren() - 1), newView);
    EXPECT_EQ(newView->x(), W);  // every call slides, whatever the effect
    AnimationCore::removeView(oldView, Map::make({{"x", 30}}));
    EXPECT_EQ(oldView->x(), 30);
    at(0.25);
    EXPECT_EQ(newView->x(), W / 2);
    EXPECT_EQ(oldView->y(), H / 2);  // "down" by default
    at(0.5);
    EXPECT_EQ(newView->x(), 0);
    EXPECT_EQ(oldView->parent(), nullptr);
    EXPECT_EQ(oldView->y(), H);
}

}  // namespace
