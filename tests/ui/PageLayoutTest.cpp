// The play screen's layout, built from plain containers that carry its elements' anchors: a page
// whose own calcSize stands the name plate and the character view on the dialogue box.
#include "ui/ZuvelUI.h"
#include "ui/components/Container.h"
#include "ui/components/Page.h"

#include <gtest/gtest.h>

#include "support/StageFixture.h"

#include <memory>
#include <string>
#include <vector>

using ui::Component;
using ui::Container;
using ui::ContainerPtr;

namespace {

// createChildren gives the elements their anchors once, and calcSize runs at each layout to do
// what anchors cannot: stand one element on the top edge of another.
class PlayScreenStandIn : public ui::Page {
public:
    // The elements are built by the member initialisers, so they exist before createChildren adds
    // them.
    ContainerPtr bg = Component::create<Container>();
    ContainerPtr dialogText = Component::create<Container>();
    ContainerPtr charView = Component::create<Container>();
    ContainerPtr nameLable = Component::create<Container>();
    ContainerPtr fadeView = Component::create<Container>();
    ContainerPtr picView = Component::create<Container>();
    ContainerPtr pauseBtn = Component::create<Container>();
    ContainerPtr saveTipLabel = Component::create<Container>();
    ContainerPtr optionsPanel = Component::create<Container>();
    ContainerPtr pauseMenuView = Component::create<Container>();

    // The order matters. The page takes its own size first, the dialogue box is then laid out
    // against it, and only then is its y valid for the two elements standing on it. The children
    // are laid out by direct calls because their queued layouts might not have run yet. Neither
    // the name plate nor the character view has a vertical anchor, so setY decides their place: in
    // 1280 x 720 the box is at 494, giving 494 - 57.6 = 436.4, rounded to 436, and 494 - 360 =
    // 134.
    void calcSize() override {
        ui::Page::calcSize();
        dialogText->calcSize();
        nameLable->calcSize();
        nameLable->setY(dialogText->y() - nameLable->height());
        charView->calcSize();
        charView->setY(dialogText->y() - charView->height());
    }

protected:
    void createChildren() override {
        ui::Page::createChildren();
        // Read once, at creation. The button and the save tip are sized from it in pixels and so
        // keep their size when the stage changes later.
        const double s = ui::ZuvelUI::stageHeight();
        // The order is the stacking order, from the background at the bottom to the pause menu on
        // top.
        addElements({bg, dialogText, charView, nameLable, fadeView, picView, pauseBtn, saveTipLabel, optionsPanel,
                     pauseMenuView});
        fadeView->setPercentWidth(1);
        fadeView->setPercentHeight(1);
        dialogText->setLeft(10);
        dialogText->setRight(10);
        dialogText->setPercentHeight(0.3);
        dialogText->setBottom(10);
        bg->setPercentWidth(1);
        bg->setPercentHeight(1);
        // Left must be set before percentWidth, because setLeft clears that fraction. The name
        // plate below follows the same rule.
        charView->setLeft(10);
        charView->setPercentHeight(0.5);
        charView->setPercentWidth(0.4);
        nameLable->setLeft(10);
        nameLable->setPercentWidth(0.2);
        nameLable->setPercentHeight(0.08);
        optionsPanel->setCenterX(0);
        optionsPanel->setPercentCenterY(-0.15);
        optionsPanel->setPercentHeight(0.4);
        optionsPanel->setPercentWidth(0.6);
        picView->setCenterX(0);
        picView->setPercentCenterY(-0.1);
        picView->setPercentWidth(0.4);
        picView->setPercentHeight(0.5);
        // On the 720 high stage this is 0.16 * 720 + 10 = 125.2 wide and 0.08 * 720 = 57.6 high.
        pauseBtn->setWidth(0.16 * s + 10);
        pauseBtn->setHeight(0.08 * s);
        pauseBtn->setRight(10);
        pauseBtn->setTop(10);
        pauseMenuView->setPercentWidth(1);
        pauseMenuView->setPercentHeight(1);
        saveTipLabel->setWidth(0.16 * s + 10);
        saveTipLabel->setHeight(0.08 * s);
        saveTipLabel->setLeft(10);
        saveTipLabel->setTop(10);
    }
};

struct Place {
    double x, y, w, h;
};

TEST(PageLayout, ThePlayScreensElementsLandInPlaceAndFollowTheStage) {
    // The fixture has to exist before the screen is created, since createChildren asks for the
    // stage height.
    testsupport::StageFixture stage;
    auto screen = Component::create<PlayScreenStandIn>();
    stage.stage->addChild(screen);

    struct Row {
        const char* element;
        ContainerPtr node;
        Place at1280x720;
        Place at800x600;
    };
    // The pause button's x comes from 1280 - 10 - 125.2 = 1144.8, rounded to 1145, and from 800 -
    // 10 - 125.2 = 664.8, rounded to 665. The picture view's y on the small stage is (600 - 300) /
    // 2 - 0.1 * 600 = 90.
    const std::vector<Row> rows = {
        {"background", screen->bg, {0, 0, 1280, 720}, {0, 0, 800, 600}},
        {"dialogue box", screen->dialogText, {10, 494, 1260, 216}, {10, 410, 780, 180}},
        {"name plate", screen->nameLable, {10, 436, 256, 57.6}, {10, 362, 160, 48}},
        {"character view", screen->charView, {10, 134, 512, 360}, {10, 110, 320, 300}},
        {"picture view", screen->picView, {384, 108, 512, 360}, {240, 90, 320, 300}},
        {"choice panel", screen->optionsPanel, {256, 108, 768, 288}, {160, 90, 480, 240}},
        {"pause button", screen->pauseBtn, {1145, 10, 125.2, 57.6}, {665, 10, 125.2, 57.6}},
        {"save tip", screen->saveTipLabel, {10, 10, 125.2, 57.6}, {10, 10, 125.2, 57.6}},
        {"fade overlay", screen->fadeView, {0, 0, 1280, 720}, {0, 0, 800, 600}},
        {"pause menu", screen->pauseMenuView, {0, 0, 1280, 720}, {0, 0, 800, 600}},
    };
    // The pointer to member selects which of the two expected columns is compared, so one loop
    // serves both stage sizes.
    auto check = [&](const char* stageSize, Place Row::*expected) {
        for (const Row& row : rows) {
            const Place& p = row.*expected;
            const std::string what = std::string(row.element) + " at " + stageSize;
            EXPECT_EQ(row.node->x(), p.x) << what;
            EXPECT_EQ(row.node->y(), p.y) << what;
            EXPECT_NEAR(row.node->width(), p.w, 1e-9) << what;
            EXPECT_NEAR(row.node->height(), p.h, 1e-9) << what;
        }
    };

    stage.flush();
    check("1280x720", &Row::at1280x720);

    stage.resizeStage(800, 600);
    stage.flush();
    check("800x600", &Row::at800x600);
    // This exact sum holds here because the plate is 48 high: 362 + 48 = 410. At 1280 x 720 the
    // rounded y would give 436 + 57.6 = 493.6 against 494.
    EXPECT_EQ(screen->nameLable->y() + screen->nameLable->height(), screen->dialogText->y())
        << "the name plate still stands on the dialogue box";
    EXPECT_EQ(screen->charView->y() + screen->charView->height(), screen->dialogText->y());
}

}  // namespace
