/*
 * Carries a type and a value through the event system; clone() builds a new event from just those
 * two.
 */
#include "platform/ads/AdEvent.h"

#include <utility>

namespace platform {

AdEvent::AdEvent(std::string type, Value data) : Event(std::move(type)), _data(std::move(data)) {}

std::shared_ptr<Event> AdEvent::clone() const { return std::make_shared<AdEvent>(type(), _data); }

std::string AdEvent::toString() const { return formatStart("AdEvent") + " data=" + _data.toString() + "]"; }

}  // namespace platform
