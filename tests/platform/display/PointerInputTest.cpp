/*
 * Drives a stage with simulated pointer moves, presses and releases, and checks which nodes hear
 * about them and in what order. SetUp builds one small scene and hooks a logging listener for six
 * event types to the screen and both buttons. Each test then feeds stage coordinates in and
 * compares the log with the exact sequence expected. The stage remembers what the pointer is over
 * and what was last pressed, so the calls within a test depend on those before them.
 */
#include "platform/display/Stage.h"
#include "platform/events/PointerEvent.h"

#include "TestNodes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace platform;
using namespace displaytest;

namespace {

// stage > screen (own setting off) > left button, right button; the buttons take every hit in
// their subtree. A log records "<node>:<type>" for each pointer event a node receives.
struct PointerInput : ::testing::Test {
    StagePtr stage = Stage::make(400, 300);
    DisplayContainerPtr screen = named(std::make_shared<DisplayContainer>(), "screen");
    DisplayContainerPtr left = panel("left", 0, 0, 100, 100);
    DisplayContainerPtr right = panel("right", 200, 0, 100, 100);
    std::vector<std::string> log;

    void SetUp() override {
        screen->setMouseEnabled(false);
        for (auto& b : {left, right}) {
            b->addChild(block("face", 10, 10, 20, 20));
            // The face covers stage points 10 to 30 of the left button, but with children off a
            // hit there still counts as the button's.
            b->setMouseChildren(false);
            screen->addChild(b);
        }
        stage->addChild(screen);
        for (auto* node : {static_cast<DisplayNode*>(screen.get()), static_cast<DisplayNode*>(left.get()),
                           static_cast<DisplayNode*>(right.get())}) {
            for (const char* type : {PointerEvent::PRESS, PointerEvent::RELEASE, PointerEvent::CLICK,
                                     PointerEvent::ENTER, PointerEvent::LEAVE, PointerEvent::RELEASE_OUTSIDE}) {
                node->addEventListener(type, [this, node](Event& e) {
                    // Bubbled events are logged with the node they reached.
                    auto* target = static_cast<DisplayNode*>(e.target());
                    std::string entry = node->name() + ":" + e.type();
                    // A "<" suffix marks an event that bubbled up from another node. Enter and
                    // leave entries on the screen carry no suffix, because those events are sent
                    // to each node separately.
                    if (target != node) entry += "<" + target->name();
                    log.push_back(entry);
                });
            }
        }
    }

    // Empties the log as it returns it, so each expectation covers only what happened since the
    // previous call.
    std::vector<std::string> take() {
        std::vector<std::string> out;
        out.swap(log);
        return out;
    }
};

TEST_F(PointerInput, PressAndReleaseOnOneTargetClicks) {
    // No move comes first, so the press itself has to bring the hover up to date: the enters
    // precede the press.
    stage->pointerDown(50, 50);
    EXPECT_EQ(take(), (std::vector<std::string>{"screen:enter", "left:enter", "left:press", "screen:press<left"}));
    // The pointer has shifted by (2, 1) but is still on the left button. A click depends on the
    // target being the same, not the point.
    stage->pointerUp(52, 51);
    EXPECT_EQ(take(),
              (std::vector<std::string>{"left:release", "screen:release<left", "left:click", "screen:click<left"}));
}

TEST_F(PointerInput, ReleaseOverAnotherTargetOrNothingIsReleaseOutside) {
    stage->pointerDown(50, 50);
    take();
    // The hover moves first, then the node under the pointer gets the release, and last the
    // pressed node learns that it ended elsewhere. Neither button gets a click.
    stage->pointerUp(250, 50);
    EXPECT_EQ(take(), (std::vector<std::string>{"left:leave", "right:enter", "right:release", "screen:release<right",
                                                "left:releaseOutside", "screen:releaseOutside<left"}));
    stage->pointerDown(250, 50);
    take();
    // With no node under the pointer there is no plain release, only the leaves and the pressed
    // button's releaseOutside.
    stage->pointerUp(150, 250);  // over nothing
    EXPECT_EQ(take(), (std::vector<std::string>{"right:leave", "screen:leave", "right:releaseOutside",
                                                "screen:releaseOutside<right"}));
}

TEST_F(PointerInput, EnterAndLeaveFollowTheTargetAndItsAncestors) {
    stage->pointerMove(50, 50);  // outermost first
    EXPECT_EQ(take(), (std::vector<std::string>{"screen:enter", "left:enter"}));
    stage->pointerMove(60, 60);  // same target: nothing new
    EXPECT_TRUE(take().empty());
    stage->pointerMove(250, 50);  // the screen stays entered
    EXPECT_EQ(take(), (std::vector<std::string>{"left:leave", "right:enter"}));
    stage->pointerMove(350, 250);  // innermost first
    EXPECT_EQ(take(), (std::vector<std::string>{"right:leave", "screen:leave"}));
}

TEST_F(PointerInput, AHandCursorWhileOverANodeThatAsksForIt) {
    // The flag is set on the screen while the hit lands on the left button, so the stage must look
    // at the target's ancestors too.
    screen->setHandCursor(true);
    stage->pointerMove(50, 50);  // over a child of the screen
    EXPECT_TRUE(stage->showsHandCursor());
    stage->pointerMove(350, 250);
    EXPECT_FALSE(stage->showsHandCursor());
}

TEST_F(PointerInput, APressOverNothingForgetsTheEarlierPress) {
    stage->pointerDown(50, 50);
    stage->pointerDown(150, 250);
    take();
    // The button does get the release it lies under, but with no press remembered neither click
    // nor releaseOutside follows.
    stage->pointerUp(50, 50);  // no click: the last press was over nothing
    EXPECT_EQ(take(), (std::vector<std::string>{"screen:enter", "left:enter", "left:release", "screen:release<left"}));
}

TEST_F(PointerInput, AClickListenerMayRemoveItsTarget) {
    // The listener holds a raw pointer because a captured shared_ptr would make the button own
    // itself and it could never expire.
    DisplayContainer* raw = left.get();
    left->addEventListener(PointerEvent::CLICK, [this, raw](Event&) { screen->removeChild(raw); });
    std::weak_ptr<DisplayContainer> weakLeft = left;
    // Dropping the fixture's handle leaves the screen as the button's owner, so removing it there
    // lets it be destroyed once the click has been delivered.
    left.reset();
    stage->pointerDown(50, 50);
    stage->pointerUp(50, 50);
    EXPECT_TRUE(weakLeft.expired());
    // Only the bubbling click still reaches the screen: the tree was fixed when the click started.
    EXPECT_EQ(log.back(), "screen:click<left");
    take();
    // The point is now empty, so the screen, still entered until then, gets its leave.
    stage->pointerMove(50, 50);  // the removed button gets no leave
    EXPECT_EQ(take(), (std::vector<std::string>{"screen:leave"}));
}

TEST_F(PointerInput, EventsCarryStageAndLocalCoordinates) {
    std::vector<double> seen;
    right->addEventListener(PointerEvent::PRESS, [&](Event& e) {
        auto& p = static_cast<PointerEvent&>(e);
        seen = {p.stageX(), p.stageY(), p.localX(), p.localY()};
    });
    // Scaling happens about the button's origin at x = 200, so stage x 260 becomes local (260 -
    // 200) / 2 = 30. The y axis is unscaled and 40 stays 40.
    right->setScaleX(2);
    stage->pointerDown(260, 40);
    EXPECT_EQ(seen, (std::vector<double>{260, 40, 30, 40}));
}

}  // namespace
