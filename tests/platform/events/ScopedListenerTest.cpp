/*
 * Checks that a listener stays on an event dispatcher just as long as the object holding its
 * registration. Each test counts how often one event reaches a callback and reads the counter
 * after dispatching again. The registration is ended in turn by leaving a scope, by reset, by
 * replacement, by an expired owner and by the loss of the dispatcher.
 */
#include "platform/events/Event.h"
#include "platform/events/EventDispatcher.h"
#include "platform/events/ScopedListener.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <utility>

using platform::Event;
using platform::EventDispatcher;
using platform::ScopedListener;

namespace {

class ScopedListenerTest : public ::testing::Test {
protected:
    // The callback keeps a reference to `calls`, so the counter must outlive the registration.
    ScopedListener listen(int& calls, std::weak_ptr<void> owner = {}) {
        return ScopedListener(
            dispatcher, "ping", [&calls](Event&) { ++calls; }, std::move(owner));
    }
    void ping() { dispatcher->dispatchEvent(std::make_shared<Event>("ping")); }

    std::shared_ptr<EventDispatcher> dispatcher = std::make_shared<EventDispatcher>();
};

TEST_F(ScopedListenerTest, TheRegistrationLastsAsLongAsTheScopedListener) {
    int calls = 0;
    {
        ScopedListener listener = listen(calls);
        ping();
        EXPECT_TRUE(listener.active());
    }
    ping();
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(dispatcher->hasEventListener("ping"));
}

TEST_F(ScopedListenerTest, ResetMoveAndReplaceEachKeepExactlyOneRegistration) {
    int first = 0, second = 0;
    ScopedListener listener = listen(first);
    ScopedListener moved = std::move(listener);
    EXPECT_FALSE(listener.active());
    listener.reset();  // the moved-from one no longer owns the registration
    ping();
    EXPECT_EQ(first, 1);

    moved = listen(second);  // the earlier registration goes
    ping();
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 1);

    moved.reset();
    moved.reset();
    ping();
    EXPECT_EQ(second, 1);
    EXPECT_FALSE(dispatcher->hasEventListener("ping"));
}

TEST_F(ScopedListenerTest, ADispatcherOrAnOwnerThatGoesFirstIsNoFault) {
    int calls = 0;
    auto owner = std::make_shared<int>(0);
    // The parameter is a weak pointer, so `owner` stays the sole strong reference and its reset
    // expires the owner.
    ScopedListener owned = listen(calls, owner);
    owner.reset();
    ping();
    EXPECT_EQ(calls, 0) << "an owner that is gone drops the listener";

    ScopedListener listener = listen(calls);
    // This drops the fixture's strong reference; active() turning false shows that the listener
    // keeps none of its own.
    dispatcher.reset();
    EXPECT_FALSE(listener.active());
    listener.reset();
}

TEST_F(ScopedListenerTest, ANullDispatcherIsRefused) {
    EXPECT_THROW(ScopedListener(nullptr, "ping", [](Event&) {}), std::invalid_argument);
}

}  // namespace
