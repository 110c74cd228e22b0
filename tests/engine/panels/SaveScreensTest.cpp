// The screens of a story's own features, driven by the pointer and by their focus as the keys
// drive it: the slot screen, the question before something that cannot be undone, the settings
// screen and the quick menu.
#include "app/events/GameEvent.h"
#include "engine/view/ConfirmDialog.h"
#include "engine/view/QuickMenu.h"
#include "engine/view/SettingsScreen.h"
#include "engine/view/SlotScreen.h"
#include "ui/ZuvelTheme.h"

#include <gtest/gtest.h>

#include "SelectRecorder.h"
#include "support/StageFixture.h"

#include <memory>
#include <string>
#include <vector>

namespace {

using engine::SaveSlots;
using engine::SlotScreen;

// Fixture for the screen tests. Each test shows one component on a themed stage, attaches
// listeners with record(), and drives the screen by clicks or through its focus. All listeners
// append to the one `events` list, so events of different types appear there in the order they
// were dispatched, and a test can check both content and order with a single comparison.
class SaveScreensTest : public ::testing::Test {
protected:
    // The component is on the stage and flushed before it is returned. Listeners are attached
    // afterwards, so nothing dispatched while it was being added can reach `events`.
    template <class T>
    std::shared_ptr<T> show() {
        auto screen = ui::Component::create<T>();
        stage.stage->addChild(screen);
        stage.flush();
        return screen;
    }
    void click(const platform::DisplayNode& node) {
        panelstest::clickMiddleOf(*stage.stage, node);
        stage.flush();
    }
    // The events of `type` that `source` dispatches, by their data's `key` (or "" without data).
    std::vector<std::string> record(platform::EventDispatcher& source, const std::string& type, const char* key) {
        // An event that is not a GameEvent is recorded by its type, whatever `key` is; the tests
        // for closing, confirming and cancelling read those type names. The listener keeps the
        // bare `key` pointer, so it must outlive the source; the callers pass string literals.
        // Results are read from `events`.
        source.addEventListener(type, [this, key](platform::Event& e) {
            const auto* game = dynamic_cast<app::GameEvent*>(&e);
            events.push_back(game ? game->data().get(key).toString() : e.type());
        });
        return {};
    }

    testsupport::StageFixture stage{{.theme = std::make_shared<ui::ZuvelTheme>()}};
    std::vector<std::string> events;
};

// Builds slots numbered 1 to `count`. Those listed in `used` get a time and a line, while the rest
// keep the defaults of Slot.
std::vector<SaveSlots::Slot> slots(int count, std::vector<int> used) {
    std::vector<SaveSlots::Slot> out;
    for (int n = 1; n <= count; ++n) {
        SaveSlots::Slot slot;
        slot.number = n;
        slot.used = std::find(used.begin(), used.end(), n) != used.end();
        if (slot.used) {
            // The time grows with the number, so no two used slots share one: slot 2 gets
            // 1798848120000.
            slot.savedAt = 1798848000000.0 + n * 60000;
            slot.line = "第" + std::to_string(n) + "句";
        }
        out.push_back(slot);
    }
    return out;
}

// Fourteen slots take three pages of six; a used slot shows its line, an unused one "空" and,
// when loading, cannot be chosen.
TEST_F(SaveScreensTest, TheSlotScreenPagesThroughTheSlotsAndChoosesOne) {
    auto screen = show<SlotScreen>();
    record(*screen, SlotScreen::SELECT, "slot");
    screen->show(SlotScreen::Mode::LOAD, slots(14, {2, 13}));
    stage.flush();
    EXPECT_EQ(screen->pageCount(), 3);
    EXPECT_NE(screen->cells()[1]->text().find("第2句"), std::string::npos) << screen->cells()[1]->text();
    EXPECT_EQ(screen->cells()[0]->text(), "1  空");
    // While loading, the click on unused slot 1 must add nothing; only the next click, on slot 2,
    // is recorded.
    click(*screen->cells()[0]);
    click(*screen->cells()[1]);
    EXPECT_EQ(events, (std::vector<std::string>{"2"}));

    // Pages count from 0, so three turns go 0 → 1 → 2 → 2.
    screen->turnPage(1);
    screen->turnPage(1);
    screen->turnPage(1);
    stage.flush();
    EXPECT_EQ(screen->page(), 2) << "stops at the last page";
    EXPECT_TRUE(screen->cells()[0]->visible());
    EXPECT_TRUE(screen->cells()[1]->visible());
    EXPECT_FALSE(screen->cells()[2]->visible()) << "slots 13 and 14 only";
    // Cells are indexed within the page: cell 0 of page 2 is slot 2 * 6 + 0 + 1 = 13.
    click(*screen->cells()[0]);
    EXPECT_EQ(events, (std::vector<std::string>{"2", "13"}));

    events.clear();
    // Showing the slots again also goes back to the first page. The screen was left on page 2, yet
    // cell 0 now answers as slot 1.
    screen->show(SlotScreen::Mode::SAVE, slots(14, {2, 13}));
    stage.flush();
    click(*screen->cells()[0]);
    EXPECT_EQ(events, (std::vector<std::string>{"1"})) << "an unused slot is where a game is saved";
}

TEST_F(SaveScreensTest, TheSlotScreenIsWorkedByItsFocusAndClosesByBack) {
    auto screen = show<SlotScreen>();
    record(*screen, SlotScreen::SELECT, "slot");
    record(*screen, SlotScreen::CLOSE, "");
    screen->show(SlotScreen::Mode::LOAD, slots(6, {1, 3}));
    stage.flush();
    // Nothing is focused at first, so the first step lands on index 0. The second passes index 1,
    // which is the unused slot 2, and stops at index 2, which is slot 3.
    ASSERT_TRUE(screen->focus().move(1));
    EXPECT_EQ(screen->focus().focused(), 0);
    ASSERT_TRUE(screen->focus().move(1));
    EXPECT_EQ(screen->focus().focused(), 2) << "an unused slot cannot be loaded, so the focus passes it";
    EXPECT_TRUE(screen->focus().activate());
    // From index 2 the first step back reaches 0 and the second wraps round the end. Indices 0 to
    // 5 are the six cells and 6 and 7 the page buttons, which leaves 8 for the way back.
    screen->focus().move(-1);
    screen->focus().move(-1);
    EXPECT_EQ(screen->focus().focused(), 8) << "wrapping back to 返回, past the page buttons one page cannot use";
    screen->focus().activate();
    EXPECT_EQ(events, (std::vector<std::string>{"3", "close"}));
}

TEST_F(SaveScreensTest, TheQuestionStartsOnCancelAndAnswersByEitherButton) {
    auto dialog = show<engine::ConfirmDialog>();
    record(*dialog, engine::ConfirmDialog::CONFIRM, "");
    record(*dialog, engine::ConfirmDialog::CANCEL, "");
    dialog->ask("覆盖存档 3？");
    stage.flush();
    // Index 1 is the cancel button: activating it below records "cancel".
    EXPECT_EQ(dialog->focus().focused(), 1) << "Enter alone never confirms";
    dialog->focus().activate();
    // The dialog is not asked again after the cancel, yet this click still answers. Giving an
    // answer therefore does not by itself stop the dialog from answering; whoever listens has to
    // put it away.
    click(*dialog->yesButton());
    click(*dialog);
    EXPECT_EQ(events, (std::vector<std::string>{"cancel", "confirm"})) << "a click on the veil answers nothing";
}

// Each row steps through its values and stops at both ends; only a real change is announced.
TEST_F(SaveScreensTest, SettingsStepWithinTheirValuesAndAnnounceEachChange) {
    auto screen = show<engine::SettingsScreen>();
    record(*screen, engine::SettingsScreen::CHANGE, "");
    screen->show(engine::GameSettings{});
    using S = engine::SettingsScreen;
    // One run of clicks: `times` presses of the step button of `row` in direction `delta`, after
    // which the row must read `shown`.
    struct Case {
        int row;
        int delta;
        int times;
        std::string shown;
    };
    // The cases share one screen and run in order, so a row starts from what earlier cases left.
    // The second case begins at the instant speed the first one reached. Twenty clicks are more
    // than either speed case needs, which is what tests the stops at both ends.
    for (const Case& c : std::vector<Case>{{S::TEXT_SPEED, 1, 20, "立即"},
                                           {S::TEXT_SPEED, -1, 20, "10 字/秒"},
                                           {S::MUSIC_VOLUME, -1, 3, "70%"},
                                           {S::SOUND_VOLUME, 1, 5, "100%"},
                                           {S::AUTO_SPEED, 1, 1, "75%"},
                                           {S::DISPLAY, 1, 2, "全屏"},
                                           {S::SKIP, 1, 1, "全部文字"}}) {
        for (int i = 0; i < c.times; ++i) click(*screen->stepButton(c.row, c.delta));
        EXPECT_EQ(S::valueOf(c.row, screen->settings()), c.shown) << S::nameOf(c.row);
    }
    // The screen shows text, but the settings hold plain numbers: "10 字/秒" is 10 and "70%" is 0.7.
    EXPECT_EQ(screen->settings().textSpeed, 10);
    EXPECT_DOUBLE_EQ(screen->settings().musicVolume, 0.7);
    // Speeds: 20 → instant is 6 steps, back to 10 is 7; 3 + 0 + 1 + 1 + 1 more.
    EXPECT_EQ(events.size(), 6u + 7u + 3u + 0u + 1u + 1u + 1u);

    // Writing the settings to a value and reading them back must lose nothing, including the
    // changes made above.
    const auto kept = engine::GameSettings::fromValue(*screen->settings().toValue());
    EXPECT_EQ(kept, screen->settings());
    // Entries are judged one by one, and a bad one does not make the read fail: 7 is not an
    // offered speed and gives 20, a volume of 3 comes back as 1, and the string "yes" does not
    // count as true.
    auto damaged = platform::Map::make({{"textSpeed", 7}, {"musicVolume", 3}, {"fullScreen", "yes"}});
    const auto read = engine::GameSettings::fromValue(*damaged);
    EXPECT_EQ(read.textSpeed, 20) << "a speed that is not offered reads as the default";
    EXPECT_DOUBLE_EQ(read.musicVolume, 1);
    EXPECT_FALSE(read.fullScreen);
}

TEST_F(SaveScreensTest, TheQuickMenuIsARowOfItsEntries) {
    auto menu = show<engine::QuickMenu>();
    // The recorder casts each "select" event to GameEvent by reference, so an event of another
    // class would throw instead of being passed over.
    panelstest::SelectRecorder selected(*menu);
    menu->setEntries({engine::QuickMenu::HISTORY, engine::QuickMenu::AUTO, engine::QuickMenu::SAVE});
    stage.flush();
    ASSERT_EQ(menu->buttons().size(), 3u);
    // BUTTON_HEIGHT is a fraction of the height, so it is multiplied by 720 to compare with the
    // button's own height.
    const double h = engine::QuickMenu::BUTTON_HEIGHT * 720;
    EXPECT_DOUBLE_EQ(menu->buttons()[1]->height(), h);
    // Strictly greater: neighbouring buttons must have a gap between them, not just avoid
    // overlapping.
    EXPECT_GT(menu->buttons()[1]->x(), menu->buttons()[0]->x() + menu->buttons()[0]->width());
    click(*menu->buttons()[2]);
    ASSERT_EQ(selected.selections.size(), 1u);
    EXPECT_EQ(selected.selections[0].text, "保存");
}

// A slot keeps its game, its time, the start of its line and a small picture; a game saved before
// the story had slots is slot 1 with its line from the scene.
TEST(SaveSlots, ASlotKeepsItsGameTimeLineAndPictureAndTheNewestIsFound) {
    // A single colour throughout means that scaling the picture down cannot change it, so one
    // pixel of the thumbnail can be compared exactly.
    auto screen = platform::PixelData::make(1280, 720, 0xFF336699);
    platform::Map record;
    SaveSlots::write(
        record, [](platform::Map& game) { game.set("count", 4); }, 1798848000000.0,
        "窗外的海风一阵一阵地吹进来，带着盐和阳光的味道。", screen.get());
    // The slot's number is passed in alongside the record.
    const SaveSlots::Slot slot = SaveSlots::summary(3, record);
    EXPECT_TRUE(slot.used);
    // The line is cut after 20 characters, not bytes; cutting by bytes could split a Chinese
    // character, which takes three bytes in UTF-8.
    EXPECT_EQ(slot.line, "窗外的海风一阵一阵地吹进来，带着盐和阳光");
    ASSERT_TRUE(slot.thumbnail);
    EXPECT_EQ(slot.thumbnail->width(), SaveSlots::THUMBNAIL_WIDTH);
    EXPECT_EQ(slot.thumbnail->getPixel(50, 50), 0xFF336699u);

    // This record has neither time, line nor picture of its own. It still counts as used, takes
    // its line from the scene's talkContent, and reports time 0.
    platform::Map legacy;
    legacy.set("count", 2);
    legacy.set("statusData", platform::Map::make({{"talkContent", "海风吹过。"}}));
    const SaveSlots::Slot old = SaveSlots::summary(1, legacy);
    EXPECT_TRUE(old.used);
    EXPECT_EQ(old.line, "海风吹过。");
    EXPECT_EQ(old.savedAt, 0);
    EXPECT_FALSE(old.thumbnail);

    platform::Map empty, later;
    // One more than the time of `record`, the smallest lead that must make the automatic slot win.
    later.set("count", 1);
    later.set("savedAt", 1798848000000.0 + 1);
    // The empty record is passed over as unused, and the old save's time of 0 loses to slot 3.
    // With only empty records there is no answer at all, rather than a default slot.
    EXPECT_EQ(SaveSlots::mostRecent({{1, &legacy}, {2, &empty}, {3, &record}}), 3);
    EXPECT_EQ(SaveSlots::mostRecent({{1, &legacy}, {SaveSlots::AUTO, &later}, {3, &record}}), SaveSlots::AUTO);
    EXPECT_EQ(SaveSlots::mostRecent({{1, &legacy}}), 1) << "an old save counts, just older than any other";
    EXPECT_FALSE(SaveSlots::mostRecent({{2, &empty}}).has_value());

    record.set("thumbnail", "not a picture");
    EXPECT_FALSE(SaveSlots::summary(3, record).thumbnail) << "a damaged picture is left out";
}

}  // namespace
