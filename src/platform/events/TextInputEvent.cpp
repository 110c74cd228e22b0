/*
 * Hands both strings to the event by move and copies it with its current type as well, so a custom
 * type survives cloning.
 */
#include "platform/events/TextInputEvent.h"

namespace platform {

TextInputEvent::TextInputEvent(std::string text, std::string type)
    : Event(std::move(type), true, true), _text(std::move(text)) {}

std::shared_ptr<Event> TextInputEvent::clone() const { return std::make_shared<TextInputEvent>(_text, type()); }

std::string TextInputEvent::toString() const { return formatStart("TextInputEvent") + " text=\"" + _text + "\"]"; }

}  // namespace platform
