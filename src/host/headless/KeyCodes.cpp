/*
 * Maps a key code to the character it types: 'A' (65) gives 'a' (97), and a code not listed gives
 * 0.
 */
#include "host/headless/KeyCodes.h"

namespace host {

uint32_t KeyCodes::charCodeOf(uint32_t keyCode) {
    switch (keyCode) {
        case 8:
        case 9:
        case 13:
        case 27:
        case 32: return keyCode;
        default: break;
    }
    if (keyCode >= '0' && keyCode <= '9') return keyCode;
    if (keyCode >= 'A' && keyCode <= 'Z') return keyCode - 'A' + 'a';
    return 0;
}

}  // namespace host
