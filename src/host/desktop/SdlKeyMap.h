// SDL's keys in our key codes (platform::KeyEvent: space 32, letters 65-90, digits 48-57, arrows
// 37-40, enter 13, backspace 8, delete 46, escape 27, shift 16, ...) and back, for the synthetic
// key events of a desktop step script.
#pragma once

#include <SDL.h>

#include <cstdint>

namespace host {

class SdlKeyMap {
public:
    SdlKeyMap() = delete;

    // Our code of an SDL key; 0 for a key we have no code for.
    static uint32_t keyCode(SDL_Keycode key);
    // The SDL key of one of our codes; SDLK_UNKNOWN when none has it.
    static SDL_Keycode sdlKey(uint32_t keyCode);
    // The character the key types with these modifiers (capitals with shift or caps lock), or 0.
    static uint32_t charCode(SDL_Keycode key, Uint16 modifiers);
};

}  // namespace host
