// The play screen's input on its own: which action each key, a held key's repeat, the wheel and
// a click give, and that the stage's keys reach it only while it listens.
#include "engine/input/PlayInput.h"

#include "platform/display/DisplayContainer.h"
#include "platform/display/Stage.h"
#include "platform/events/KeyEvent.h"
#include "platform/events/PointerEvent.h"
#include "platform/events/WheelEvent.h"
#include "support/StageFixture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {
namespace {

using Action = PlayInput::Action;
using platform::KeyEvent;

// Feeds keys, wheel turns and clicks to a PlayInput and checks the commands its callback collects.
// Input arrives by two routes: tests call keyDown, keyUp and wheel directly to check the bindings
// alone, or send events through the stage, which needs listenTo first. The commands vector gathers
// the results of both, so tests clear it between steps to count only what the next step gives. The
// owner pointer stands for the screen whose lifetime limits the listeners.
class PlayInputBindingsTest : public ::testing::Test {
protected:
    // Goes through the stage rather than to the input, so it gives a command only after listenTo.
    void press(uint32_t keyCode, bool repeat = false) {
        stage.stage->dispatchEvent(std::make_shared<KeyEvent>(KeyEvent::KEY_DOWN, keyCode, 0, repeat));
    }

    testsupport::StageFixture stage{testsupport::StageOptions{.initToolkit = false}};
    std::vector<PlayInput::Command> commands;
    // Declared after commands, which its callback writes to, so the vector is built before the
    // input and destroyed after it.
    PlayInput input{[this](const PlayInput::Command& command) { commands.push_back(command); }};
    // What the input's listeners live as long as.
    std::shared_ptr<int> owner = std::make_shared<int>(0);
};

struct KeyCase {
    // Also the suffix of the generated test's name, so it must be unique and hold only characters
    // that a test name allows.
    const char* name;
    uint32_t keyCode;
    Action action;
    // Whether a held key's repeat gives the action again. Moves through the text or the focus do;
    // toggles, saving, loading and Back do not.
    bool repeats;
};

class KeyBindingTest : public PlayInputBindingsTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(KeyBindingTest, APressGivesItsActionAndARepeatOnlyWhereItRepeats) {
    const KeyCase& c = GetParam();
    input.keyDown(c.keyCode);
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(commands[0].action, c.action);
    EXPECT_FALSE(commands[0].repeat);

    // Without this the first press would still be counted when the repeat is judged.
    commands.clear();
    input.keyDown(c.keyCode, true);
    if (!c.repeats) {
        EXPECT_TRUE(commands.empty()) << "a held key's repeat toggles nothing again";
        return;
    }
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(commands[0].action, c.action);
    EXPECT_TRUE(commands[0].repeat) << "the screen tells a repeat from a press";
}

INSTANTIATE_TEST_SUITE_P(
    Keys, KeyBindingTest,
    ::testing::Values(
        KeyCase{"Enter", KeyEvent::ENTER, Action::Advance, true}, KeyCase{"PageDown", 34, Action::PageForward, true},
        KeyCase{"PageUp", 33, Action::PageBack, true}, KeyCase{"Up", KeyEvent::UP, Action::LineBack, true},
        KeyCase{"Down", KeyEvent::DOWN, Action::LineForward, true},
        KeyCase{"Escape", KeyEvent::ESCAPE, Action::Back, false}, KeyCase{"A", 65, Action::ToggleAuto, false},
        KeyCase{"Tab", 9, Action::ToggleSkip, false}, KeyCase{"Control", KeyEvent::CONTROL, Action::HoldSkip, false},
        KeyCase{"Left", KeyEvent::LEFT, Action::FocusBack, true},
        KeyCase{"Right", KeyEvent::RIGHT, Action::FocusForward, true}, KeyCase{"H", 72, Action::HideText, false},
        KeyCase{"F6", 117, Action::QuickSave, false}, KeyCase{"F9", 120, Action::QuickLoad, false}),
    [](const ::testing::TestParamInfo<KeyCase>& info) { return std::string(info.param.name); });

TEST_F(PlayInputBindingsTest, OtherKeysDoNothingAndOnlyControlGoingUpLetsGoOfSkip) {
    // Keys 48 and 57 lie just outside the range 49 to 56 that chooses entries, so they catch a
    // range that is one too wide at either end.
    for (const uint32_t key : {uint32_t{KeyEvent::SPACE}, uint32_t{66}, uint32_t{48}, uint32_t{57}, uint32_t{0}})
        input.keyDown(key);
    input.keyUp(KeyEvent::ENTER);
    input.keyUp(65);
    EXPECT_TRUE(commands.empty());
    // No Control press came before, and the release is still reported: the key going up is enough.
    input.keyUp(KeyEvent::CONTROL);
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(commands[0].action, Action::ReleaseSkip);
}

// The number keys 1 to 8 choose the entry of their number, counted from 0; their repeats do not.
TEST_F(PlayInputBindingsTest, NumberKeysChooseByIndexAndTheOtherButtonsAreBackAndHide) {
    // Sixteen calls must leave eight commands, since each press is followed by a repeat that gives
    // nothing.
    for (uint32_t key = 49; key <= 56; ++key) {
        input.keyDown(key);
        input.keyDown(key, true);
    }
    ASSERT_EQ(commands.size(), 8u);
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(commands[static_cast<size_t>(i)].action, Action::Choose);
        // The index is the key code less 49, so key 49 gives 0 and key 56 gives 7.
        EXPECT_EQ(commands[static_cast<size_t>(i)].index, i);
    }
    // The other buttons are reported by the stage, so the input has to listen to it before they
    // can arrive.
    input.listenTo(*stage.stage, owner);
    commands.clear();
    stage.stage->otherClick(10, 10, platform::Stage::Button::Right);
    stage.stage->otherClick(10, 10, platform::Stage::Button::Middle);
    ASSERT_EQ(commands.size(), 2u);
    EXPECT_EQ(commands[0].action, Action::Back);
    EXPECT_EQ(commands[1].action, Action::HideText);
}

TEST_F(PlayInputBindingsTest, TheWheelGivesItsWholeNotchesEachWay) {
    input.wheel(0.4);
    input.wheel(0.4);
    EXPECT_TRUE(commands.empty()) << "fractions of a notch add up first";
    // The sum goes from 0.8 to 1.2, which passes one whole notch and gives one command.
    input.wheel(0.4);
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(commands[0].action, Action::WheelForward);
    EXPECT_EQ(commands[0].notches, 1);

    stage.advance(1000);
    // The 0.2 left from the earlier turn must not count against this one: -2.8 would give only two
    // whole notches. The direction is in the action, so notches stays positive.
    input.wheel(-3);
    ASSERT_EQ(commands.size(), 2u);
    EXPECT_EQ(commands[1].action, Action::WheelBack);
    EXPECT_EQ(commands[1].notches, 3);

    // A turn let go of gives nothing more until the wheel rests.
    input.endWheelTurn();
    // A whole notch that would otherwise give a command is swallowed, because it still belongs to
    // the turn that was ended.
    input.wheel(-1);
    EXPECT_EQ(commands.size(), 2u);
    // The pause lets the wheel come to rest, after which the same notch counts as a new turn.
    stage.advance(1000);
    input.wheel(-1);
    EXPECT_EQ(commands.size(), 3u);
}

TEST_F(PlayInputBindingsTest, TheStagesKeysAndWheelArriveOnlyWhileItListens) {
    press(KeyEvent::ENTER);
    EXPECT_TRUE(commands.empty());

    input.listenTo(*stage.stage, owner);
    input.listenTo(*stage.stage, owner);
    commands.clear();
    press(KeyEvent::ENTER);
    // A repeat of Control gives no command, which is why two are expected below and not three. The
    // input still notes the key as held, and stopListening relies on that.
    press(KeyEvent::CONTROL, true);
    stage.stage->dispatchEvent(std::make_shared<platform::WheelEvent>(0, 0, 2));
    ASSERT_EQ(commands.size(), 2u) << "listening twice to one stage delivers each key once";
    EXPECT_EQ(commands[0].action, Action::Advance);
    EXPECT_EQ(commands[1].action, Action::WheelForward);
    EXPECT_EQ(commands[1].notches, 2);

    // Its key-up may go elsewhere: a Ctrl held is let go of when it stops listening.
    commands.clear();
    input.stopListening();
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(commands[0].action, Action::ReleaseSkip);
    // The count stays at the one release, so this press no longer reaches the input.
    press(KeyEvent::ENTER);
    EXPECT_EQ(commands.size(), 1u);
}

TEST_F(PlayInputBindingsTest, AClickOnABoundNodeIsItsActionWhileTheOwnerLives) {
    // The two nodes are not parent and child, so a click on one cannot bubble to the other and
    // each gives exactly one command.
    const auto scene = std::make_shared<platform::DisplayContainer>();
    const auto button = std::make_shared<platform::DisplayContainer>();
    input.bindClick(*scene, Action::Next, owner);
    input.bindClick(*button, Action::PauseMenu, owner);
    const auto click = [](platform::DisplayNode& node) {
        node.dispatchEvent(std::make_shared<platform::PointerEvent>(platform::PointerEvent::CLICK, 0, 0, 0, 0));
    };
    click(*button);
    click(*scene);
    ASSERT_EQ(commands.size(), 2u);
    EXPECT_EQ(commands[0].action, Action::PauseMenu);
    EXPECT_EQ(commands[1].action, Action::Next);

    // The listener stays on the node, but once the owner is gone its click gives nothing. The
    // binding therefore must not keep the owner alive itself.
    owner.reset();
    click(*scene);
    EXPECT_EQ(commands.size(), 2u);
}

}  // namespace
}  // namespace engine
