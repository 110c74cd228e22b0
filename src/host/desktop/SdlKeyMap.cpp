/*
 * Translates between SDL key codes and the program's own, and works out the character a key types.
 * Letters, digits and keypad digits are computed from ranges; the remaining keys come from one
 * table that keyCode() and sdlKey() read in opposite directions. Several SDL keys can share a
 * code, so going there and back may yield a different key: the right shift becomes 16, and 16
 * becomes the left shift. charCode() does not use the table.
 */
#include "host/desktop/SdlKeyMap.h"

namespace host {

namespace {

struct Pair {
    SDL_Keycode sdl;
    uint32_t code;
};

// Everything but letters, digits and keypad digits, which are ranges.
constexpr Pair KEYS[] = {
    {SDLK_BACKSPACE, 8},     {SDLK_TAB, 9},         {SDLK_RETURN, 13},        {SDLK_KP_ENTER, 13},
    {SDLK_LSHIFT, 16},       {SDLK_RSHIFT, 16},     {SDLK_LCTRL, 17},         {SDLK_RCTRL, 17},
    {SDLK_LALT, 18},         {SDLK_RALT, 18},       {SDLK_PAUSE, 19},         {SDLK_CAPSLOCK, 20},
    {SDLK_ESCAPE, 27},       {SDLK_SPACE, 32},      {SDLK_PAGEUP, 33},        {SDLK_PAGEDOWN, 34},
    {SDLK_END, 35},          {SDLK_HOME, 36},       {SDLK_LEFT, 37},          {SDLK_UP, 38},
    {SDLK_RIGHT, 39},        {SDLK_DOWN, 40},       {SDLK_INSERT, 45},        {SDLK_DELETE, 46},
    {SDLK_KP_MULTIPLY, 106}, {SDLK_KP_PLUS, 107},   {SDLK_KP_MINUS, 109},     {SDLK_KP_PERIOD, 110},
    {SDLK_KP_DIVIDE, 111},   {SDLK_F1, 112},        {SDLK_F2, 113},           {SDLK_F3, 114},
    {SDLK_F4, 115},          {SDLK_F5, 116},        {SDLK_F6, 117},           {SDLK_F7, 118},
    {SDLK_F8, 119},          {SDLK_F9, 120},        {SDLK_F10, 121},          {SDLK_F11, 122},
    {SDLK_F12, 123},         {SDLK_SEMICOLON, 186}, {SDLK_EQUALS, 187},       {SDLK_COMMA, 188},
    {SDLK_MINUS, 189},       {SDLK_PERIOD, 190},    {SDLK_SLASH, 191},        {SDLK_BACKQUOTE, 192},
    {SDLK_LEFTBRACKET, 219}, {SDLK_BACKSLASH, 220}, {SDLK_RIGHTBRACKET, 221}, {SDLK_QUOTE, 222},
};

// The index is the digit. A list is needed because SDL numbers the keypad's 0 after its 9, so the
// keys cannot be computed from the first one.
constexpr SDL_Keycode KEYPAD_DIGITS[] = {SDLK_KP_0, SDLK_KP_1, SDLK_KP_2, SDLK_KP_3, SDLK_KP_4,
                                         SDLK_KP_5, SDLK_KP_6, SDLK_KP_7, SDLK_KP_8, SDLK_KP_9};
constexpr uint32_t KEYPAD_0 = 96;

}  // namespace

uint32_t SdlKeyMap::keyCode(SDL_Keycode key) {
    // SDL names letter keys by their lower-case character and our codes use capitals: SDLK_c is
    // two past SDLK_a and gives 'A' + 2 = 67.
    if (key >= SDLK_a && key <= SDLK_z) return static_cast<uint32_t>('A' + (key - SDLK_a));
    if (key >= SDLK_0 && key <= SDLK_9) return static_cast<uint32_t>(key);
    for (uint32_t i = 0; i < 10; ++i) {
        // Keypad 7 gives 96 + 7 = 103, which keeps it apart from the 7 of the main row, code 55.
        if (key == KEYPAD_DIGITS[i]) return KEYPAD_0 + i;
    }
    for (const Pair& p : KEYS) {
        if (p.sdl == key) return p.code;
    }
    return 0;
}

SDL_Keycode SdlKeyMap::sdlKey(uint32_t keyCode) {
    if (keyCode >= 'A' && keyCode <= 'Z') return static_cast<SDL_Keycode>(SDLK_a + (keyCode - 'A'));
    if (keyCode >= '0' && keyCode <= '9') return static_cast<SDL_Keycode>(keyCode);
    if (keyCode >= KEYPAD_0 && keyCode < KEYPAD_0 + 10) return KEYPAD_DIGITS[keyCode - KEYPAD_0];
    // The first pair of a code is its main key (enter before the keypad's, left shift before right).
    for (const Pair& p : KEYS) {
        if (p.code == keyCode) return p.sdl;
    }
    return SDLK_UNKNOWN;
}

uint32_t SdlKeyMap::charCode(SDL_Keycode key, Uint16 modifiers) {
    switch (key) {
        case SDLK_BACKSPACE: return 8;
        case SDLK_TAB: return 9;
        case SDLK_RETURN:
        case SDLK_KP_ENTER: return 13;
        case SDLK_ESCAPE: return 27;
        default: break;
    }
    for (uint32_t i = 0; i < 10; ++i) {
        if (key == KEYPAD_DIGITS[i]) return '0' + i;
    }
    if (key >= SDLK_a && key <= SDLK_z) {
        // Shift and caps lock cancel each other out: the A key gives 65 with either one and 97
        // with both or neither.
        const bool capital = ((modifiers & KMOD_SHIFT) != 0) != ((modifiers & KMOD_CAPS) != 0);
        return static_cast<uint32_t>(capital ? 'A' + (key - SDLK_a) : key);
    }
    // Other printable keys give their unshifted character; what shift makes of them depends on
    // the layout, which the text input event reports.
    if (key >= 32 && key < 127) return static_cast<uint32_t>(key);
    return 0;
}

}  // namespace host
