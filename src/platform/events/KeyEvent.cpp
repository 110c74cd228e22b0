/*
 * Builds, copies and prints key events, deriving cancelability from the type.
 */
#include "platform/events/KeyEvent.h"

namespace platform {

// type is copied rather than moved because the same call also compares it, and argument evaluation
// order is unspecified.
KeyEvent::KeyEvent(std::string type, uint32_t keyCode, uint32_t charCode, bool repeat)
    : Event(type, true, type == KEY_DOWN), _keyCode(keyCode), _charCode(charCode), _repeat(repeat) {}

std::shared_ptr<Event> KeyEvent::clone() const {
    return std::make_shared<KeyEvent>(type(), _keyCode, _charCode, _repeat);
}

std::string KeyEvent::toString() const {
    return formatStart("KeyEvent") + " keyCode=" + std::to_string(_keyCode) + " charCode=" + std::to_string(_charCode) +
           (_repeat ? " repeat=true]" : " repeat=false]");
}

}  // namespace platform
