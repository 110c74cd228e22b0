/*
 * Fixes the type to WHEEL, bubbling but not cancelable, so that a clone needs just the three
 * numbers, where a text event must also pass on its type.
 */
#include "platform/events/WheelEvent.h"

#include "platform/core/Value.h"

namespace platform {

WheelEvent::WheelEvent(double stageX, double stageY, double deltaY)
    : Event(WHEEL, true, false), _stageX(stageX), _stageY(stageY), _deltaY(deltaY) {}

std::shared_ptr<Event> WheelEvent::clone() const { return std::make_shared<WheelEvent>(_stageX, _stageY, _deltaY); }

std::string WheelEvent::toString() const {
    return formatStart("WheelEvent") + " stageX=" + numberToString(_stageX) + " stageY=" + numberToString(_stageY) +
           " deltaY=" + numberToString(_deltaY) + "]";
}

}  // namespace platform
