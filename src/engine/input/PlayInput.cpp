/*
 * Turns raw key codes, wheel deltas and clicks into Command values and passes each to the one
 * handler given at construction. listenTo() registers stage listeners that forward to keyDown(),
 * keyUp() and wheel(), or call the handler directly for the right and middle buttons. Keys go
 * through the binding table, except for the digits, which keyDown() takes first. The stage is held
 * weakly together with the ids of its listeners, so that detach() can take them off again.
 */
#include "engine/input/PlayInput.h"

#include "platform/display/Stage.h"
#include "platform/events/KeyEvent.h"
#include "platform/events/PointerEvent.h"
#include "platform/events/WheelEvent.h"
#include "platform/time/EventLoop.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace engine {

using platform::KeyEvent;

namespace {

constexpr uint32_t KEY_TAB = 9;
constexpr uint32_t KEY_PAGE_UP = 33;
constexpr uint32_t KEY_PAGE_DOWN = 34;
constexpr uint32_t KEY_A = 65;
constexpr uint32_t KEY_H = 72;
constexpr uint32_t KEY_1 = 49;
constexpr uint32_t KEY_8 = 56;
constexpr uint32_t KEY_F6 = 117;
constexpr uint32_t KEY_F9 = 120;

}  // namespace

PlayInput::PlayInput(Handler handler) : _handler(std::move(handler)) {}

// Calls detach() and not stopListening(), so the handler gets no ReleaseSkip while this object is
// being destroyed.
PlayInput::~PlayInput() { detach(); }

// The table is built on the first call and shared by all instances. The digits 1 to 8 are not in
// it, so bindingOf() gives none for them.
const std::vector<PlayInput::KeyBinding>& PlayInput::keyBindings() {
    static const std::vector<KeyBinding> bindings = {
        // Moving on, and scrolling the backlog: a held key goes on doing it.
        {KeyEvent::ENTER, Action::Advance, true},
        {KEY_PAGE_DOWN, Action::PageForward, true},
        {KEY_PAGE_UP, Action::PageBack, true},
        {KeyEvent::UP, Action::LineBack, true},
        {KeyEvent::DOWN, Action::LineForward, true},
        {KeyEvent::LEFT, Action::FocusBack, true},
        {KeyEvent::RIGHT, Action::FocusForward, true},
        // Switches: a held key switches once.
        {KeyEvent::ESCAPE, Action::Back, false},
        {KEY_A, Action::ToggleAuto, false},
        {KEY_TAB, Action::ToggleSkip, false},
        {KeyEvent::CONTROL, Action::HoldSkip, false},
        {KEY_H, Action::HideText, false},
        {KEY_F6, Action::QuickSave, false},
        {KEY_F9, Action::QuickLoad, false},
    };
    return bindings;
}

std::optional<PlayInput::KeyBinding> PlayInput::bindingOf(uint32_t keyCode) {
    const std::vector<KeyBinding>& bindings = keyBindings();
    const auto found = std::find_if(bindings.begin(), bindings.end(),
                                    [keyCode](const KeyBinding& binding) { return binding.keyCode == keyCode; });
    if (found == bindings.end()) return std::nullopt;
    return *found;
}

void PlayInput::keyDown(uint32_t keyCode, bool repeat) {
    // The index counts from 0: key 3 has code 51, and 51 - 49 gives index 2. A repeat of a digit
    // is swallowed here and never reaches the table.
    if (keyCode >= KEY_1 && keyCode <= KEY_8) {
        if (!repeat) _handler(Command{Action::Choose, false, 0, static_cast<int>(keyCode - KEY_1)});
        return;
    }
    const std::optional<KeyBinding> binding = bindingOf(keyCode);
    // A held key's repeat passes only when its binding allows it, so holding Ctrl gives one
    // HoldSkip, not a stream of them.
    if (!binding || (repeat && !binding->repeats)) return;
    _handler(Command{binding->action, repeat});
}

void PlayInput::keyUp(uint32_t keyCode) {
    if (keyCode == KeyEvent::CONTROL) _handler(Command{Action::ReleaseSkip});
}

void PlayInput::wheel(double deltaY) {
    // The direction goes into the action and the size into the count: -2 becomes WheelBack with 2
    // notches. A result of 0 sends nothing.
    const int notches = _wheel.turn(deltaY, platform::EventLoop::current().now());
    if (notches != 0)
        _handler(Command{notches < 0 ? Action::WheelBack : Action::WheelForward, false, std::abs(notches)});
}

// The listener captures this object and its id is not kept, so detach() does not remove it. The
// owner must therefore expire no later than this object.
void PlayInput::bindClick(platform::DisplayNode& node, Action action, const std::weak_ptr<void>& owner) {
    node.addEventListener(
        platform::PointerEvent::CLICK, [this, action](platform::Event&) { _handler(Command{action}); }, owner);
}

void PlayInput::listenTo(platform::Stage& stage, const std::weak_ptr<void>& owner) {
    // A stage that has been destroyed locks to null, so a new stage is never mistaken for it, even
    // at the same address.
    if (_stage.lock().get() == &stage) return;
    // Must come before the two members are overwritten, since detach() needs the old stage and the
    // old ids. It also sends ReleaseSkip, so the handler runs inside this call.
    stopListening();
    _stage = stage.sharedNode();
    _stageListeners = {
        stage.addEventListener(
            KeyEvent::KEY_DOWN,
            [this](platform::Event& e) {
                const auto& key = static_cast<const KeyEvent&>(e);
                keyDown(key.keyCode(), key.repeat());
            },
            owner),
        stage.addEventListener(
            KeyEvent::KEY_UP, [this](platform::Event& e) { keyUp(static_cast<const KeyEvent&>(e).keyCode()); }, owner),
        stage.addEventListener(
            platform::WheelEvent::WHEEL,
            [this](platform::Event& e) { wheel(static_cast<const platform::WheelEvent&>(e).deltaY()); }, owner),
        stage.addEventListener(
            platform::PointerEvent::RIGHT_CLICK, [this](platform::Event&) { _handler(Command{Action::Back}); }, owner),
        stage.addEventListener(
            platform::PointerEvent::MIDDLE_CLICK, [this](platform::Event&) { _handler(Command{Action::HideText}); },
            owner),
    };
}

void PlayInput::stopListening() {
    detach();
    _handler(Command{Action::ReleaseSkip});
}

void PlayInput::detach() {
    // The ids mean something only to the stage that gave them; when it is gone there is nothing to
    // remove, and both members are just cleared.
    if (const std::shared_ptr<platform::DisplayNode> stage = _stage.lock()) {
        for (const platform::ListenerId id : _stageListeners) stage->removeEventListener(id);
    }
    _stageListeners.clear();
    _stage.reset();
}

}  // namespace engine
