// A key going down or up. Key codes: space 32, letters A-Z 65-90, digits 48-57, arrows 37-40
// (left, up, right, down), backspace 8, enter 13, delete 46, escape 27, home 36, end 35, shift 16,
// ctrl 17. Hosts map their own key codes to these. Both types bubble; KEY_DOWN is cancelable, so
// a listener can keep a text field from handling the key.
#pragma once

#include "platform/events/Event.h"

#include <cstdint>

namespace platform {

class KeyEvent : public Event {
public:
    static constexpr const char* KEY_DOWN = "keyDown";
    static constexpr const char* KEY_UP = "keyUp";

    static constexpr uint32_t BACKSPACE = 8;
    static constexpr uint32_t ENTER = 13;
    static constexpr uint32_t SHIFT = 16;
    static constexpr uint32_t CONTROL = 17;
    static constexpr uint32_t ESCAPE = 27;
    static constexpr uint32_t SPACE = 32;
    static constexpr uint32_t END = 35;
    static constexpr uint32_t HOME = 36;
    static constexpr uint32_t LEFT = 37;
    static constexpr uint32_t UP = 38;
    static constexpr uint32_t RIGHT = 39;
    static constexpr uint32_t DOWN = 40;
    static constexpr uint32_t DELETE = 46;

    // `charCode` is the character the key types (0 for none); `repeat` marks a key-down the
    // platform repeats while the key is held.
    KeyEvent(std::string type, uint32_t keyCode, uint32_t charCode = 0, bool repeat = false);

    uint32_t keyCode() const { return _keyCode; }
    uint32_t charCode() const { return _charCode; }
    bool repeat() const { return _repeat; }

    std::shared_ptr<Event> clone() const override;
    std::string toString() const override;

private:
    uint32_t _keyCode;
    uint32_t _charCode;
    bool _repeat;
};

}  // namespace platform
