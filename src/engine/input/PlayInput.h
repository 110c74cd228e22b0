// The player's input on the play screen, turned into actions: keys and the wheel from the stage,
// and clicks on the elements that take them. The bindings are here, in one place; what an action
// does at a given moment (a backlog that is open, a fade that runs) is the screen's.
//
// Keys (platform::KeyEvent codes, the table keyBindings()): Enter Advance, PageDown PageForward,
// PageUp PageBack, Up LineBack, Down LineForward, each also on a held key's repeats; and, on a
// press only, Esc Back, A ToggleAuto, Tab ToggleSkip and Ctrl HoldSkip, with ReleaseSkip when
// Ctrl goes up or the stage stops being listened to (its key-up then goes elsewhere). Left
// FocusBack and Right FocusForward repeat; H HideText, F6 QuickSave, F9 QuickLoad and 1 to 8
// Choose (with the entry's index) act on a press only. The right button anywhere is Back, as Esc;
// the middle button is HideText.
// The wheel gives WheelBack (turned up) and WheelForward (down) for the whole notches of a turn
// (WheelTurn), with their number.
#pragma once

#include "engine/utils/WheelTurn.h"
#include "platform/display/DisplayNode.h"
#include "platform/events/EventDispatcher.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace platform {
class Stage;
}

namespace engine {

class PlayInput {
public:
    enum class Action {
        Next,       // a click on the scene
        PauseMenu,  // a click on the pause button
        Advance,
        PageForward,
        PageBack,
        LineForward,
        LineBack,
        Back,
        ToggleAuto,
        ToggleSkip,
        HoldSkip,
        ReleaseSkip,
        WheelForward,
        WheelBack,
        FocusBack,
        FocusForward,
        HideText,
        Choose,
        QuickSave,
        QuickLoad,
    };

    struct Command {
        Action action;
        bool repeat = false;  // from a held key's repeat
        int notches = 0;      // of a wheel action
        int index = 0;        // of Choose: 0 for the first entry
    };

    struct KeyBinding {
        uint32_t keyCode;
        Action action;
        bool repeats;  // whether a held key's repeats act too
    };

    using Handler = std::function<void(const Command&)>;

    explicit PlayInput(Handler handler);
    ~PlayInput();
    PlayInput(const PlayInput&) = delete;
    PlayInput& operator=(const PlayInput&) = delete;

    static const std::vector<KeyBinding>& keyBindings();
    // The binding of a key pressed; none for a key that does nothing here.
    static std::optional<KeyBinding> bindingOf(uint32_t keyCode);

    void keyDown(uint32_t keyCode, bool repeat = false);
    void keyUp(uint32_t keyCode);
    void wheel(double deltaY);
    // The rest of the wheel's turn in progress does nothing (WheelTurn::endTurn).
    void endWheelTurn() { _wheel.endTurn(); }

    // A click on `node` is `action`, for as long as `owner` lives.
    void bindClick(platform::DisplayNode& node, Action action, const std::weak_ptr<void>& owner);

    // Takes the keys and the wheel of `stage` (for as long as `owner` lives), leaving any stage
    // listened to before; nothing when it is that stage already.
    void listenTo(platform::Stage& stage, const std::weak_ptr<void>& owner);
    // Leaves the stage; a Ctrl held meanwhile is let go (ReleaseSkip), since its key-up goes
    // elsewhere.
    void stopListening();

private:
    void detach();

    Handler _handler;
    WheelTurn _wheel;
    std::weak_ptr<platform::DisplayNode> _stage;
    std::vector<platform::ListenerId> _stageListeners;
};

}  // namespace engine
