// The character a key of our key codes (platform::KeyEvent) types without modifiers, for the
// charCode of a synthetic key event.
#pragma once

#include <cstdint>

namespace host {

class KeyCodes {
public:
    KeyCodes() = delete;

    // Backspace, tab, enter, escape and space type their own codes, digits their digit, letters
    // the small letter; every other key types nothing (0).
    static uint32_t charCodeOf(uint32_t keyCode);
};

}  // namespace host
