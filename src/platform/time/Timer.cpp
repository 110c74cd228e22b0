/*
 * Builds a repeating timer from the event loop's one-shot timeouts: a tick books its successor
 * before it calls the handler and dispatches its event, so handlers can stop or retime it. The
 * loop is held weakly, and once it is gone the timer counts as not running. Starting and stopping
 * raise the generation, which shows a tick that a handler intervened.
 */
#include "platform/time/Timer.h"

#include "platform/time/TimerEvent.h"

#include <algorithm>
#include <stdexcept>

namespace platform {

namespace {

void checkRepeatCount(int repeatCount) {
    if (repeatCount < 0)
        throw std::invalid_argument("Timer: repeat count must be 0 (forever) or more, got " +
                                    std::to_string(repeatCount));
}

}  // namespace

Timer::Timer(double delayMs, int repeatCount) : _delay(EventLoop::effectiveDelay(delayMs)), _repeatCount(repeatCount) {
    checkRepeatCount(repeatCount);
}

Timer::~Timer() { cancelScheduled(); }

void Timer::start() {
    if (running()) return;
    EventLoop& loop = EventLoop::current();
    _loop = loop.weakRef();
    _running = true;
    ++_generation;
    schedule(loop, loop.now() + _delay);
}

void Timer::stop() {
    cancelScheduled();
    _running = false;
    ++_generation;
}

void Timer::reset() {
    stop();
    _currentCount = 0;
}

bool Timer::running() const { return _running && !_loop.expired(); }

void Timer::setDelay(double delayMs) {
    _delay = EventLoop::effectiveDelay(delayMs);
    if (!running()) return;
    cancelScheduled();
    EventLoop& loop = *_loop.lock();
    // The new delay counts in full from now: 400 ms into a 500 ms wait, setting 200 fires 200 ms
    // after this call.
    schedule(loop, loop.now() + _delay);
}

void Timer::setRepeatCount(int repeatCount) {
    checkRepeatCount(repeatCount);
    _repeatCount = repeatCount;
    if (running() && _repeatCount > 0 && _currentCount >= _repeatCount) stop();
}

void Timer::schedule(EventLoop& loop, double timeMs) {
    _scheduled = loop.setTimeoutAt([this, timeMs] { tick(timeMs); }, timeMs);
}

void Timer::cancelScheduled() {
    if (auto loop = _loop.lock(); loop && _scheduled) loop->clearTimeout(_scheduled);
    _scheduled = 0;
}

void Timer::tick(double dueMs) {
    // Declared first so it is released last: the timer outlives its handlers even when one of them
    // drops the owner's reference.
    std::shared_ptr<Object> protector = weak_from_this().lock();
    std::weak_ptr<int> alive = _lifetime;
    EventLoop& loop = *_loop.lock();

    _scheduled = 0;
    ++_currentCount;
    const bool last = _repeatCount > 0 && _currentCount >= _repeatCount;
    const std::uint64_t generation = _generation;
    if (last) {
        _running = false;
    } else {
        // A host that woke up late gets one tick now rather than a burst of the missed ones.
        schedule(loop, std::max(dueMs + _delay, loop.now()));
    }

    if (_tickHandler) {
        // A copy, since the handler may destroy the timer, and `_tickHandler` with it, while it
        // runs.
        auto handler = _tickHandler;
        handler();
        if (alive.expired()) return;
    }
    dispatchEvent(std::make_shared<TimerEvent>(TimerEvent::TIMER));
    // On the last tick `_running` is already false, so a handler can start the timer again; the
    // changed generation then drops the completion.
    if (alive.expired() || !last || _generation != generation) return;

    if (_completeHandler) {
        auto handler = _completeHandler;
        handler();
        if (alive.expired()) return;
    }
    dispatchEvent(std::make_shared<TimerEvent>(TimerEvent::TIMER_COMPLETE));
}

}  // namespace platform
