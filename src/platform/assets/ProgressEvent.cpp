/*
 * Adds two load counts to an event; clone() passes them on with the type, so a field added later
 * must be copied there too.
 */
#include "platform/assets/ProgressEvent.h"

namespace platform {

ProgressEvent::ProgressEvent(std::string type, int loaded, int total)
    : Event(std::move(type)), _loaded(loaded), _total(total) {}

std::shared_ptr<Event> ProgressEvent::clone() const { return std::make_shared<ProgressEvent>(type(), _loaded, _total); }

std::string ProgressEvent::toString() const {
    return formatStart("ProgressEvent") + " loaded=" + std::to_string(_loaded) + " total=" + std::to_string(_total) +
           "]";
}

}  // namespace platform
