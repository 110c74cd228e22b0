/*
 * Builds events, writes them out as text and clears their delivery state. The base clone() carries
 * over only type, bubbling and cancelability.
 */
#include "platform/events/Event.h"

namespace platform {

Event::Event(std::string type, bool bubbles, bool cancelable)
    : _type(std::move(type)), _bubbles(bubbles), _cancelable(cancelable) {}

std::shared_ptr<Event> Event::clone() const { return std::make_shared<Event>(_type, _bubbles, _cancelable); }

std::string Event::formatStart(const std::string& className) const {
    std::string s = "[" + className + " type=\"" + _type + "\"";
    s += _bubbles ? " bubbles=true" : " bubbles=false";
    s += _cancelable ? " cancelable=true" : " cancelable=false";
    s += " eventPhase=" + std::to_string(_eventPhase);
    return s;
}

std::string Event::toString() const { return formatStart("Event") + "]"; }

// Run on each clone before it is delivered, so a clone() override that copies the delivery flags
// too cannot start out with its propagation already stopped.
void Event::resetDelivery() {
    _eventPhase = NONE;
    _target = nullptr;
    _currentTarget = nullptr;
    _propagationStopped = false;
    _immediatePropagationStopped = false;
    _defaultPrevented = false;
    _delivered = false;
}

}  // namespace platform
