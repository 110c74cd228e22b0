// The choice panel on a 1280 × 720 stage: its eight buttons, their fixed layout, refills that
// take buttons off and put them back, and the "select" a click sends.
#include "engine/view/OptionsPanel.h"

#include "platform/core/Value.h"
#include "ui/ZuvelTheme.h"

#include <gtest/gtest.h>

#include "SelectRecorder.h"
#include "support/StageFixture.h"

#include <memory>
#include <string>
#include <vector>

using engine::OptionsPanel;
using platform::Array;
using platform::Value;

namespace {

// Fills the choice panel from lists of texts and checks which buttons are on it, where they stand
// and what a click reports. This helper builds the list, showOptions() hands it to the panel, and
// shownCaptions() reads back the buttons that are children at that moment. Button positions are
// read, and clicks made, after a flush of the stage. Selections are collected by a SelectRecorder
// created on the panel before the clicks.
Value texts(std::vector<std::string> entries) {
    auto list = Array::make();
    for (auto& entry : entries) list->push(Value(std::move(entry)));
    return list;
}

// Places the panel in the same box that the pause menu's test expects of its own panel: 768 × 288
// at (256, 108).
class OptionsPanelTest : public ::testing::Test {
protected:
    OptionsPanelTest() {
        panel->setLeft(256);
        panel->setTop(108);
        panel->setWidth(768);
        panel->setHeight(288);
        stage.stage->addChild(panel);
        stage.flush();
    }

    // The buttons on the panel, bottom to top, by their captions.
    std::vector<std::string> shownCaptions() const {
        std::vector<std::string> captions;
        for (const auto& child : panel->children())
            if (auto button = std::dynamic_pointer_cast<ui::Button>(child)) captions.push_back(button->text());
        return captions;
    }

    // The index counts within btns(), which holds all eight buttons whether shown or not, so the
    // caller must pick one that is on the panel and already laid out.
    void click(int index) {
        panelstest::clickMiddleOf(*stage.stage, *panel->btns()[index]);
        stage.flush();
    }

    testsupport::StageFixture stage{{.theme = std::make_shared<ui::ZuvelTheme>()}};
    engine::OptionsPanelPtr panel = ui::Component::create<OptionsPanel>();
};

TEST_F(OptionsPanelTest, NewPanelHasEightButtonsAndShowsNone) {
    ASSERT_EQ(panel->btns().size(), 8u);
    EXPECT_TRUE(shownCaptions().empty());
    for (const auto& button : panel->btns()) EXPECT_EQ(button->text(), "");
}

TEST_F(OptionsPanelTest, TwoTextsShowTheFirstTwoButtonsAtMinusTenAndH) {
    panel->showOptions(texts({"去学校", "回家"}));
    stage.flush();
    EXPECT_EQ(shownCaptions(), (std::vector<std::string>{"去学校", "回家"}));

    // The third button's 2 · 57.6 + 10 = 125.2 becomes 125: positions are rounded to whole pixels,
    // while the height keeps its fraction.
    const double h = 0.08 * 720;  // 57.6
    const auto& btns = panel->btns();
    EXPECT_EQ(btns[0]->y(), -10);
    EXPECT_EQ(btns[1]->y(), 58);   // h, rounded to a whole pixel
    EXPECT_EQ(btns[2]->y(), 125);  // 2h + 10, though not shown
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(btns[i]->x(), 0);
        EXPECT_DOUBLE_EQ(btns[i]->height(), h);
        EXPECT_EQ(btns[i]->width(), 768);  // as wide as the panel
    }
}

TEST_F(OptionsPanelTest, RefillsOfThreeTwoThreeTakeTheThirdButtonOffAndPutItBack) {
    // Held separately so that the button can still be examined while it is off the panel, and
    // compared later with what btns() returns.
    const ui::ButtonPtr third = panel->btns()[2];
    panel->showOptions(texts({"a", "b", "c"}));
    const int partsOfTheButton = third->numChildren();
    EXPECT_EQ(shownCaptions(), (std::vector<std::string>{"a", "b", "c"}));

    panel->showOptions(texts({"d", "e"}));
    // No flush comes first: showOptions() changes the panel's children at once, and only the
    // layout waits.
    EXPECT_EQ(shownCaptions(), (std::vector<std::string>{"d", "e"}));
    EXPECT_EQ(third->parent(), nullptr);
    stage.flush();
    // Taken off, not destroyed: skin and caption are still there.
    EXPECT_EQ(third->numChildren(), partsOfTheButton);

    panel->showOptions(texts({"f", "g", "h"}));
    stage.flush();
    EXPECT_EQ(shownCaptions(), (std::vector<std::string>{"f", "g", "h"}));
    EXPECT_EQ(panel->btns()[2], third);
    EXPECT_EQ(third->y(), 125);

    // A single selection from this click shows that going off the panel and back neither lost the
    // button's click handling nor doubled it.
    panelstest::SelectRecorder recorder(*panel);
    click(2);
    ASSERT_EQ(recorder.selections.size(), 1u);
    EXPECT_EQ(recorder.selections[0].text, "h");
    EXPECT_EQ(recorder.selections[0].index, 2);
}

TEST_F(OptionsPanelTest, EqualTextsAreToldApartByTheirIndex) {
    panel->showOptions(texts({"是", "是"}));
    stage.flush();
    panelstest::SelectRecorder recorder(*panel);
    int heardOnTheStage = 0;
    stage.stage->addEventListener("select", [&](platform::Event&) { ++heardOnTheStage; });

    // Clicked in reverse order, so the reported index cannot be mistaken for a running count of
    // clicks.
    click(1);
    click(0);
    ASSERT_EQ(recorder.selections.size(), 2u);
    EXPECT_EQ(recorder.selections[0].text, "是");
    EXPECT_EQ(recorder.selections[0].index, 1);
    EXPECT_EQ(recorder.selections[1].text, "是");
    EXPECT_EQ(recorder.selections[1].index, 0);
    EXPECT_EQ(recorder.selections[0].target, panel.get());
    EXPECT_FALSE(recorder.selections[0].bubbles);
    // The stage is an ancestor of the panel, so a bubbling event would have been counted here.
    EXPECT_EQ(heardOnTheStage, 0);
}

// Ten entries meet eight buttons, so the last two are dropped without an error. The number 2 and
// the boolean true are turned into the captions "2" and "true".
TEST_F(OptionsPanelTest, EntriesBeyondTheEighthAreIgnoredAndEntriesShowAsText) {
    auto list = Array::make({Value("1"), Value(2), Value(true), Value("4"), Value("5"), Value("6"), Value("7"),
                             Value("8"), Value("9"), Value("10")});
    panel->showOptions(list);
    EXPECT_EQ(shownCaptions(), (std::vector<std::string>{"1", "2", "true", "4", "5", "6", "7", "8"}));
}

TEST_F(OptionsPanelTest, WithoutAListItFailsAndKeepsThePreviousButtons) {
    // Gives the failing calls something to lose: the check has to come before any button is
    // changed. Even "x,y" is refused rather than split, and so is a map.
    panel->showOptions(texts({"x", "y"}));
    for (const Value& notAList : {Value(), Value(nullptr), Value("x,y"), Value(platform::Map::make())})
        EXPECT_THROW(panel->showOptions(notAList), std::invalid_argument) << notAList.typeOf();
    EXPECT_EQ(shownCaptions(), (std::vector<std::string>{"x", "y"}));
}

TEST_F(OptionsPanelTest, DisabledPanelTakesNoClicks) {
    panel->showOptions(texts({"x"}));
    stage.flush();
    panelstest::SelectRecorder recorder(*panel);
    panel->setDisabled(true);
    click(0);
    EXPECT_TRUE(recorder.selections.empty());
    panel->setDisabled(false);
    // The same click now counts, which shows that the earlier silence came from the disabled state
    // and not from a click that missed the button.
    click(0);
    EXPECT_EQ(recorder.selections.size(), 1u);
}

}  // namespace
