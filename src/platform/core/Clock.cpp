/*
 * Holds the installed clock in one shared slot and implements the real-time one, which takes dates
 * from the system clock and elapsed time from the steady clock.
 */
#include "platform/core/Clock.h"

#include <chrono>

namespace platform {

namespace {

std::shared_ptr<Clock>& installedClock() {
    static std::shared_ptr<Clock> clock = std::make_shared<SystemClock>();
    return clock;
}

double monotonicMs() {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

}  // namespace

// The reference is borrowed from the slot, so don't keep it across setCurrent(), which may destroy
// the clock.
Clock& Clock::current() { return *installedClock(); }

// Installing no clock puts a fresh system clock back.
void Clock::setCurrent(std::shared_ptr<Clock> clock) {
    installedClock() = clock ? std::move(clock) : std::make_shared<SystemClock>();
}

SystemClock::SystemClock() : _startMonotonicMs(monotonicMs()) {}

double SystemClock::epochMs() const {
    return std::chrono::duration<double, std::milli>(std::chrono::system_clock::now().time_since_epoch()).count();
}

double SystemClock::elapsedMs() const { return monotonicMs() - _startMonotonicMs; }

}  // namespace platform
