// The program's one keyboard registry: which keys are held down, and one shortcut function per
// key code, run on every key-down of that key (repeats included).
//
// It listens on one stage at a time for "keyDown", "keyUp" and "focusOut". Key events reach the
// stage by bubbling from the focus, so a key pressed while a text field has the focus still
// counts. Keyboard focus leaving any object forgets every held key, because the key-up that
// follows may go elsewhere. The stage is held weakly: once it is destroyed the registry is no
// longer listening.
#pragma once

#include <cstdint>
#include <functional>

namespace platform {
class DisplayNode;
}

namespace app {

class KeyboardManager final {
public:
    using Shortcut = std::function<void()>;

    KeyboardManager() = delete;

    // Starts listening on the stage of `displayObj`. Listening again on the same stage changes
    // nothing; listening on another stage moves the listeners there and forgets the held keys.
    // Throws std::logic_error with the object's text form followed by " stage not found!" when
    // the object is not on a stage.
    static void startListen(const platform::DisplayNode& displayObj);
    // Detaches the listeners and forgets the stage and every held key; the shortcuts stay.
    // Does nothing while not listening.
    static void stopListen();
    static bool isListening();

    // Registers `fun` as the shortcut of `keyCode`. Throws std::logic_error when the key already
    // has one ("重复对<keyCode>进行按键注册方法…", the registered one stays) and, after that check,
    // when not listening ("start listen first!"); std::invalid_argument for an empty function.
    static void regFunction(Shortcut fun, uint32_t keyCode);
    // Removes the shortcut of `keyCode`, if any, so the key can be registered again.
    static void unregFunction(uint32_t keyCode);
    static void unregAllFunction();

    // True from a key-down of `keyCode` until its key-up, keyUp(keyCode), allKeyUp(), a focus
    // change or stopListen().
    static bool keyIsDown(uint32_t keyCode);
    static void keyUp(uint32_t keyCode);
    static void allKeyUp();
};

}  // namespace app
