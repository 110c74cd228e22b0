// A repeating timer on the current event loop.
//
// Ticks come every `delay` ms after start(); each tick's successor is due one delay after the
// tick's own due time, so on a virtual clock a 50 ms timer ticks exactly 4 times in 200 ms. On
// each tick the count goes up, the onTick callback runs and "timer" is dispatched; after the tick
// that reaches a positive repeat count the timer stops, the onComplete callback runs and
// "timerComplete" is dispatched. A repeat count of 0 ticks forever.
//
// Handlers may stop, reset, restart or drop the timer. Calling start(), stop() or reset() from a
// handler of the last tick takes the place of its completion. A timer dropped from its own
// handler is safe when it is owned by a std::shared_ptr (it is kept alive until the handler
// returns); a timer held by value may be dropped from its onTick callback, but not from an event
// listener.
#pragma once

#include "platform/events/EventDispatcher.h"
#include "platform/time/EventLoop.h"

#include <functional>
#include <memory>

namespace platform {

class Timer : public EventDispatcher {
public:
    // A delay of 0 or less (or NaN) becomes EventLoop::MIN_TIMER_DELAY_MS. A negative repeat
    // count throws std::invalid_argument.
    explicit Timer(double delayMs, int repeatCount = 0);
    ~Timer() override;
    Timer(const Timer&) = delete;
    Timer& operator=(const Timer&) = delete;

    // Starts ticking on the current event loop; does nothing while running.
    void start();
    // No tick comes after stop(); the count is kept.
    void stop();
    // Stops and sets the count back to 0.
    void reset();
    // False once stopped, completed, or when the loop it ran on is gone.
    bool running() const;
    int currentCount() const { return _currentCount; }

    double delay() const { return _delay; }
    // On a running timer the next tick comes one new delay after the change.
    void setDelay(double delayMs);
    int repeatCount() const { return _repeatCount; }
    // A running timer whose count already reaches the new positive limit stops, without
    // completing.
    void setRepeatCount(int repeatCount);

    // Direct callbacks, beside the events; an empty function removes one.
    void onTick(std::function<void()> fn) { _tickHandler = std::move(fn); }
    void onComplete(std::function<void()> fn) { _completeHandler = std::move(fn); }

private:
    void schedule(EventLoop& loop, double timeMs);
    void cancelScheduled();
    void tick(double dueMs);

    double _delay;
    int _repeatCount;
    int _currentCount = 0;
    bool _running = false;
    // Changes on every start, stop and reset, so a tick can tell that a handler took over.
    std::uint64_t _generation = 0;
    std::weak_ptr<EventLoop> _loop;
    EventLoop::TimerId _scheduled = 0;
    std::function<void()> _tickHandler;
    std::function<void()> _completeHandler;
    // Expires with the timer, so a tick can tell that a callback destroyed it.
    std::shared_ptr<int> _lifetime = std::make_shared<int>(0);
};

}  // namespace platform
