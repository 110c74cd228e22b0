/*
 * Checks how a button is found on a stage by its caption, and where its centre lies. The tests put
 * buttons and containers on a StageFixture's stage, call flush() and then ask ButtonLocator. A
 * search gives the topmost visible match, or null if there is none, and the centre comes in stage
 * coordinates.
 */
#include "host/session/ButtonLocator.h"
#include "support/StageFixture.h"
#include "ui/components/Button.h"
#include "ui/components/Container.h"

#include <gtest/gtest.h>

namespace {

using host::ButtonLocator;

// The fixed size of 100 × 40 puts the centre 50 right of and 20 below the given corner.
std::shared_ptr<ui::Button> button(const char* caption, double x, double y) {
    auto b = ui::Component::create<ui::Button>(caption);
    b->setWidth(100);
    b->setHeight(40);
    b->setX(x);
    b->setY(y);
    return b;
}

TEST(ButtonLocator, FindsTheTopmostVisibleButtonOfThatCaption) {
    testsupport::StageFixture stage;
    auto below = ui::Component::create<ui::Container>();
    auto above = ui::Component::create<ui::Container>();
    stage.stage->addChild(below);
    stage.stage->addChild(above);
    auto first = button("继续", 10, 10);
    auto nested = button("继续", 200, 10);
    auto other = button("退出", 10, 100);
    below->addChild(first);
    above->addChild(nested);
    above->addChild(other);
    stage.flush();

    EXPECT_EQ(ButtonLocator::find(*stage.stage, "继续"), nested.get()) << "a later subtree lies above an earlier one";
    EXPECT_EQ(ButtonLocator::find(*stage.stage, "退出"), other.get());
    EXPECT_EQ(ButtonLocator::find(*stage.stage, "保存"), nullptr);

    above->setVisible(false);
    EXPECT_EQ(ButtonLocator::find(*stage.stage, "继续"), first.get()) << "a hidden ancestor hides the button";
    EXPECT_EQ(ButtonLocator::find(*stage.stage, "退出"), nullptr);

    // With above still hidden, this leaves no visible match at all.
    first->setVisible(false);
    EXPECT_EQ(ButtonLocator::find(*stage.stage, "继续"), nullptr);

    // The earlier button stays hidden, so nested would be the only match. It is still held here by
    // its pointer, so the null result comes from its having left the stage.
    above->setVisible(true);
    above->removeChild(nested);
    EXPECT_EQ(ButtonLocator::find(*stage.stage, "继续"), nullptr) << "a button off the stage is not there";
}

TEST(ButtonLocator, TheCentreIsOnTheStageWhateverTheNesting) {
    testsupport::StageFixture stage;
    auto panel = ui::Component::create<ui::Container>();
    panel->setX(300);
    panel->setY(200);
    stage.stage->addChild(panel);
    auto b = button("开始游戏", 20, 30);
    panel->addChild(b);
    stage.flush();
    // The offsets of panel and button add up: 300 + 20 + 50 = 370 across and 200 + 30 + 20 = 250
    // down.
    const platform::Point centre = ButtonLocator::centreOf(*b, *stage.stage);
    // The skin may reach half a pixel past the logical size.
    EXPECT_NEAR(centre.x, 300 + 20 + 50, 1);
    EXPECT_NEAR(centre.y, 200 + 30 + 20, 1);
    EXPECT_EQ(stage.stage->pointerTargetAt(centre.x, centre.y), b.get()) << "a click there reaches the button";
}

}  // namespace
