/*
 * Ties one listener registration to an object that can be moved and reset. It holds the dispatcher
 * weakly, so it does not keep it alive, and an id of 0 means nothing is registered.
 */
#include "platform/events/ScopedListener.h"

#include <stdexcept>
#include <utility>

namespace platform {

ScopedListener::ScopedListener(const std::shared_ptr<EventDispatcher>& dispatcher, const std::string& type,
                               EventDispatcher::Listener listener, std::weak_ptr<void> owner) {
    if (!dispatcher) throw std::invalid_argument("ScopedListener: no dispatcher to listen to for '" + type + "'");
    // An empty owner shares no control block with anything; an owner that has already died still does.
    const bool noOwner = !owner.owner_before(std::weak_ptr<void>{}) && !std::weak_ptr<void>{}.owner_before(owner);
    // An owner that has already died takes the second branch, so its listener never runs instead
    // of becoming an unowned one.
    _id = noOwner ? dispatcher->addEventListener(type, std::move(listener))
                  : dispatcher->addEventListener(type, std::move(listener), std::move(owner));
    _dispatcher = dispatcher;
}

ScopedListener::ScopedListener(ScopedListener&& other) noexcept
    : _dispatcher(std::move(other._dispatcher)), _id(std::exchange(other._id, 0)) {}

ScopedListener& ScopedListener::operator=(ScopedListener&& other) noexcept {
    if (this != &other) {
        // Drops the registration held so far, which would otherwise stay on its dispatcher with
        // its id lost.
        reset();
        _dispatcher = std::move(other._dispatcher);
        _id = std::exchange(other._id, 0);
    }
    return *this;
}

void ScopedListener::reset() {
    if (_id != 0) {
        if (const std::shared_ptr<EventDispatcher> dispatcher = _dispatcher.lock())
            dispatcher->removeEventListener(_id);
    }
    _id = 0;
    _dispatcher.reset();
}

}  // namespace platform
