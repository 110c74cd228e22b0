// The pause menu over a full 1280 × 720 stage: its veil, its panel's place, its four entries and
// the "select" it passes on.
#include "engine/view/PauseMenuView.h"

#include "platform/display/Bitmap.h"
#include "ui/ZuvelTheme.h"

#include <gtest/gtest.h>

#include "SelectRecorder.h"
#include "support/StageFixture.h"

#include <memory>
#include <string>
#include <vector>

namespace {

class PauseMenuViewTest : public ::testing::Test {
protected:
    PauseMenuViewTest() {
        stage.stage->addChild(menu);
        stage.flush();
    }

    testsupport::StageFixture stage{{.theme = std::make_shared<ui::ZuvelTheme>()}};
    engine::PauseMenuViewPtr menu = ui::Component::create<engine::PauseMenuView>();
};

TEST_F(PauseMenuViewTest, ShowsFourEntriesOnAPanelOverADarkVeil) {
    const auto& panel = menu->optionsPanel();
    EXPECT_EQ(panel->x(), 256);
    EXPECT_EQ(panel->y(), 108);
    EXPECT_EQ(panel->width(), 768);
    EXPECT_EQ(panel->height(), 288);

    const std::vector<std::string> entries{"继续", "保存", "读取", "退出"};
    double previousTop = -1e9;
    for (size_t i = 0; i < panel->btns().size(); ++i) {
        const auto& button = panel->btns()[i];
        if (i < entries.size()) {
            EXPECT_EQ(button->parent(), panel.get()) << i;
            EXPECT_EQ(button->text(), entries[i]);
            EXPECT_GT(button->y(), previousTop);
            previousTop = button->y();
        } else {
            EXPECT_EQ(button->parent(), nullptr) << i;
        }
    }

    auto veil = std::dynamic_pointer_cast<platform::Bitmap>(menu->bgSkin());
    ASSERT_NE(veil, nullptr);
    EXPECT_EQ(menu->getChildAt(0), veil);
    EXPECT_DOUBLE_EQ(veil->alpha(), 0.4);
    EXPECT_EQ(veil->pixelData()->getPixel(50, 50), 0xFF000000u);
    EXPECT_DOUBLE_EQ(veil->width(), 1280);
    EXPECT_DOUBLE_EQ(veil->height(), 720);
}

TEST_F(PauseMenuViewTest, ReDispatchesEverySelectAndWorksEachTime) {
    panelstest::SelectRecorder fromMenu(*menu);
    const auto& panel = menu->optionsPanel();
    const struct {
        int button;
        const char* text;
    } clicks[] = {{2, "读取"}, {0, "继续"}, {2, "读取"}, {3, "退出"}, {1, "保存"}};
    for (const auto& c : clicks) {
        panelstest::clickMiddleOf(*stage.stage, *panel->btns()[c.button]);
        stage.flush();
        // The panel is put back on top of the menu's children.
        EXPECT_EQ(menu->getChildAt(menu->numChildren() - 1), panel);
    }
    ASSERT_EQ(fromMenu.selections.size(), std::size(clicks));
    for (size_t i = 0; i < std::size(clicks); ++i) {
        EXPECT_EQ(fromMenu.selections[i].text, clicks[i].text) << i;
        EXPECT_EQ(fromMenu.selections[i].index, clicks[i].button) << i;
        EXPECT_EQ(fromMenu.selections[i].target, menu.get()) << i;
        EXPECT_FALSE(fromMenu.selections[i].bubbles) << i;
    }
}

TEST_F(PauseMenuViewTest, MenuAndPanelCarryTheSameData) {
    std::vector<platform::Value> data;
    auto keep = [&](platform::Event& e) { data.push_back(dynamic_cast<app::GameEvent&>(e).data()); };
    menu->optionsPanel()->addEventListener("select", keep);
    menu->addEventListener("select", keep);
    panelstest::clickMiddleOf(*stage.stage, *menu->optionsPanel()->btns()[1]);
    ASSERT_EQ(data.size(), 2u);
    EXPECT_TRUE(data[0].strictEquals(data[1]));
}

TEST_F(PauseMenuViewTest, TapOnTheVeilBesideTheButtonsFallsThrough) {
    // Shown as the play screen shows it: enabled, which leaves the menu's own pointer setting off
    // (never assigned). Only the buttons take pointer input; the veil and the panel's gaps do not.
    menu->setDisabled(false);
    EXPECT_EQ(stage.stage->pointerTargetAt(100, 600), nullptr);
    EXPECT_EQ(stage.stage->pointerTargetAt(640, 380), nullptr);  // on the panel, below the fourth button
    EXPECT_EQ(stage.stage->pointerTargetAt(640, 130), menu->optionsPanel()->btns()[0].get());
}

}  // namespace
