/*
 * Builds, copies and prints pointer events, choosing whether they bubble from the type unless the
 * caller says so. None of them is cancelable, so preventDefault() has no effect on them.
 */
#include "platform/events/PointerEvent.h"

#include "platform/core/Value.h"

namespace platform {

namespace {

bool bubblesByDefault(const std::string& type) { return type != PointerEvent::ENTER && type != PointerEvent::LEAVE; }

}  // namespace

// type is read twice in this call, so it is not moved.
PointerEvent::PointerEvent(std::string type, double stageX, double stageY, double localX, double localY)
    : PointerEvent(type, bubblesByDefault(type), stageX, stageY, localX, localY) {}

PointerEvent::PointerEvent(std::string type, bool bubbles, double stageX, double stageY, double localX, double localY)
    : Event(std::move(type), bubbles, false), _stageX(stageX), _stageY(stageY), _localX(localX), _localY(localY) {}

std::shared_ptr<Event> PointerEvent::clone() const {
    // Passes bubbles() explicitly; the shorter constructor would put an overridden setting back to
    // the type's default.
    return std::make_shared<PointerEvent>(type(), bubbles(), _stageX, _stageY, _localX, _localY);
}

std::string PointerEvent::toString() const {
    return formatStart("PointerEvent") + " stageX=" + numberToString(_stageX) + " stageY=" + numberToString(_stageY) +
           " localX=" + numberToString(_localX) + " localY=" + numberToString(_localY) + "]";
}

}  // namespace platform
