// One listener registration that its owner holds as a member: the registration goes when the
// ScopedListener is reset, replaced or destroyed, so an owner that goes away leaves nothing
// behind on a dispatcher that lives on. The dispatcher is held weakly; one that is gone already
// took its listeners with it.
#pragma once

#include "platform/events/EventDispatcher.h"

#include <memory>
#include <string>

namespace platform {

class ScopedListener {
public:
    ScopedListener() = default;
    // Registers `listener` on `dispatcher` as EventDispatcher::addEventListener does, tied to
    // `owner` when one is given. Throws std::invalid_argument for a null dispatcher.
    ScopedListener(const std::shared_ptr<EventDispatcher>& dispatcher, const std::string& type,
                   EventDispatcher::Listener listener, std::weak_ptr<void> owner = {});
    ~ScopedListener() { reset(); }
    ScopedListener(ScopedListener&& other) noexcept;
    ScopedListener& operator=(ScopedListener&& other) noexcept;
    ScopedListener(const ScopedListener&) = delete;
    ScopedListener& operator=(const ScopedListener&) = delete;

    // Removes the registration now; nothing when there is none.
    void reset();
    // Whether a registration is held and its dispatcher still lives.
    bool active() const { return _id != 0 && !_dispatcher.expired(); }

private:
    std::weak_ptr<EventDispatcher> _dispatcher;
    ListenerId _id = 0;
};

}  // namespace platform
