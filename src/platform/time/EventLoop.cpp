#include "platform/time/EventLoop.h"

#include <algorithm>
#include <cmath>
#include <iostream>
#include <limits>
#include <stdexcept>

namespace platform {

namespace {

EventLoop* currentLoop = nullptr;

// Sums of fractional steps (say three advances of 1000/60 ms) can land a hair short of the frame
// they were meant to reach; an event within this much of the target still counts as due.
constexpr double DUE_TOLERANCE_MS = 1e-6;

// Frame k's offset from the loop's start, computed from k rather than summed, so it never drifts
// and whole multiples of 50 ms come out exact.
double frameOffset(std::uint64_t k) { return static_cast<double>(k) * 1000.0 / EventLoop::FRAMES_PER_SECOND; }

// Marks the loop as being driven, so that advance() or runDue() from inside a handler is caught
// instead of running events out of order.
class DrivingScope {
public:
    DrivingScope(bool& driving, const char* operation) : _driving(driving) {
        if (_driving) throw std::logic_error(std::string("EventLoop::") + operation + " called from inside a handler");
        _driving = true;
    }
    ~DrivingScope() { _driving = false; }
    DrivingScope(const DrivingScope&) = delete;
    DrivingScope& operator=(const DrivingScope&) = delete;

private:
    bool& _driving;
};

}  // namespace

EventLoop::EventLoop(std::shared_ptr<Clock> clock)
    : _clock(std::move(clock)),
      _virtualClock(dynamic_cast<VirtualClock*>(_clock.get())),
      _selfRef(this, [](EventLoop*) {}) {
    if (!_clock) throw std::invalid_argument("EventLoop needs a clock");
    _startMs = _clock->elapsedMs();
}

EventLoop::~EventLoop() {
    if (currentLoop == this) currentLoop = nullptr;
}

EventLoop& EventLoop::current() {
    if (!currentLoop) throw std::logic_error("no EventLoop is installed: make one and call makeCurrent()");
    return *currentLoop;
}

bool EventLoop::hasCurrent() { return currentLoop != nullptr; }

void EventLoop::makeCurrent() { currentLoop = this; }

double EventLoop::now() const { return _clock->elapsedMs(); }

// ---- timers -------------------------------------------------------------------------------------

double EventLoop::effectiveDelay(double requestedMs) {
    return std::isnan(requestedMs) || requestedMs < MIN_TIMER_DELAY_MS ? MIN_TIMER_DELAY_MS : requestedMs;
}

EventLoop::TimerId EventLoop::setTimeout(Callback fn, double delayMs) {
    return setTimeoutAt(std::move(fn), now() + effectiveDelay(delayMs));
}

EventLoop::TimerId EventLoop::setTimeoutAt(Callback fn, double timeMs) {
    if (!fn) throw std::invalid_argument("EventLoop::setTimeout: empty callback");
    if (std::isnan(timeMs)) throw std::invalid_argument("EventLoop::setTimeoutAt: time is NaN");
    TimerId id = _nextId++;
    _timers.emplace(TimerKey{timeMs, id}, std::move(fn));
    _timerTimes.emplace(id, timeMs);
    return id;
}

void EventLoop::clearTimeout(TimerId id) {
    auto found = _timerTimes.find(id);
    if (found == _timerTimes.end()) return;
    _timers.erase(TimerKey{found->second, id});
    _timerTimes.erase(found);
}

double EventLoop::nextTimerTime() const {
    return _timers.empty() ? std::numeric_limits<double>::infinity() : _timers.begin()->first.time;
}

void EventLoop::runNextTimer() {
    // The callback leaves the table before it runs, so clearing its own id inside is harmless.
    auto node = _timers.extract(_timers.begin());
    _timerTimes.erase(node.key().id);
    runGuarded(node.mapped());
}

// ---- frames -------------------------------------------------------------------------------------

EventLoop::FrameHandlerId EventLoop::addFrameHandler(Callback fn, std::function<bool()> wanted) {
    if (!fn) throw std::invalid_argument("EventLoop::addFrameHandler: empty callback");
    FrameHandlerId id = _nextId++;
    _frameHandlers.emplace(id, std::make_shared<Callback>(std::move(fn)));
    if (wanted) _frameWanted.emplace(id, std::move(wanted));
    return id;
}

void EventLoop::removeFrameHandler(FrameHandlerId id) {
    _frameHandlers.erase(id);
    _frameWanted.erase(id);
}

bool EventLoop::framesWanted() const {
    for (const auto& [id, handler] : _frameHandlers) {
        auto it = _frameWanted.find(id);
        if (it == _frameWanted.end() || it->second()) return true;
    }
    return false;
}

double EventLoop::nextFrameTime() const { return _startMs + frameOffset(_nextFrameIndex); }

void EventLoop::runFrame() {
    ++_nextFrameIndex;
    // Ids grow, so handlers with an id above this one were added during the frame.
    FrameHandlerId last = _nextId - 1;
    FrameHandlerId previous = 0;
    while (true) {
        auto it = _frameHandlers.upper_bound(previous);
        if (it == _frameHandlers.end() || it->first > last) break;
        previous = it->first;
        // Held while it runs: the handler may remove itself.
        std::shared_ptr<Callback> handler = it->second;
        runGuarded(*handler);
    }
}

// ---- work from other threads ----------------------------------------------------------------------

void EventLoop::post(Callback fn) {
    if (!fn) throw std::invalid_argument("EventLoop::post: empty callback");
    Callback wake;
    {
        // Notified under the lock: once a waiter can see the work, this thread no longer touches
        // the loop, which may then be destroyed.
        std::lock_guard lock(_mutex);
        _posted.push_back(std::move(fn));
        _backgroundChanged.notify_all();
        wake = _wakeHandler;
    }
    if (wake) wake();
}

bool EventLoop::hasPosted() const {
    std::lock_guard lock(_mutex);
    return !_posted.empty();
}

void EventLoop::runPending() {
    std::vector<Callback> work;
    {
        std::lock_guard lock(_mutex);
        work.swap(_posted);
    }
    for (const Callback& fn : work) runGuarded(fn);
}

void EventLoop::setWakeHandler(Callback fn) {
    std::lock_guard lock(_mutex);
    _wakeHandler = std::move(fn);
}

void EventLoop::beginBackgroundTask() {
    std::lock_guard lock(_mutex);
    ++_activeTasks;
}

void EventLoop::endBackgroundTask() {
    std::lock_guard lock(_mutex);
    if (_activeTasks == 0)
        throw std::logic_error("EventLoop::endBackgroundTask without a matching beginBackgroundTask");
    --_activeTasks;
    _backgroundChanged.notify_all();
}

void EventLoop::waitForBackgroundWork() {
    while (true) {
        {
            std::unique_lock lock(_mutex);
            _backgroundChanged.wait(lock, [this] { return _activeTasks == 0 || !_posted.empty(); });
            if (_activeTasks == 0 && _posted.empty()) return;
        }
        runPending();
    }
}

void EventLoop::waitAndDeliverBackground() {
    if (_backgroundPolicy == BackgroundPolicy::FinishBeforeClockMoves)
        waitForBackgroundWork();
    else
        runPending();
}

// ---- driving --------------------------------------------------------------------------------------

void EventLoop::advance(double ms) {
    if (!_virtualClock) throw std::logic_error("EventLoop::advance needs a VirtualClock");
    if (!std::isfinite(ms) || ms < 0) throw std::invalid_argument("EventLoop::advance: ms must be finite and >= 0");
    DrivingScope scope(_driving, "advance");

    const double target = now() + ms;
    while (true) {
        waitAndDeliverBackground();
        const double timerTime = nextTimerTime();
        const double frameTime = nextFrameTime();
        const double next = std::min(timerTime, frameTime);
        if (next > target + DUE_TOLERANCE_MS) break;
        // A timer set for a time already past runs now; the clock never goes back.
        if (next > now()) _virtualClock->setElapsed(next);
        if (timerTime <= frameTime)
            runNextTimer();
        else
            runFrame();
    }
    if (target > now()) _virtualClock->setElapsed(target);
}

void EventLoop::runDue() {
    DrivingScope scope(_driving, "runDue");

    runPending();
    const double t = now();
    // Skip to the latest due frame: a frame that is already late has nothing left to show.
    if (nextFrameTime() <= t) {
        auto latest = static_cast<std::uint64_t>(std::floor((t - _startMs) * FRAMES_PER_SECOND / 1000.0));
        while (_startMs + frameOffset(latest + 1) <= t) ++latest;
        while (_startMs + frameOffset(latest) > t) --latest;
        _nextFrameIndex = std::max(_nextFrameIndex, latest);
    }
    while (true) {
        const double timerTime = nextTimerTime();
        const double frameTime = nextFrameTime();
        if (std::min(timerTime, frameTime) > t) break;
        if (timerTime <= frameTime)
            runNextTimer();
        else
            runFrame();
    }
}

double EventLoop::msUntilNext() const {
    if (hasPosted()) return 0;
    const double next = framesWanted() ? std::min(nextTimerTime(), nextFrameTime()) : nextTimerTime();
    return std::max(0.0, next - now());
}

// ---- errors ---------------------------------------------------------------------------------------

void EventLoop::runGuarded(const Callback& fn) {
    try {
        fn();
    } catch (const std::exception& e) {
        report(e.what());
    } catch (...) {
        report("unknown exception");
    }
}

void EventLoop::setErrorReporter(ErrorReporter reporter) { _reporter = std::move(reporter); }

void EventLoop::report(const std::string& message) {
    if (_reporter) {
        try {
            _reporter(message);
            return;
        } catch (...) {
            // A reporter that fails must not take the loop down; the line still gets out below.
        }
    }
    std::cerr << "uncaught error: " << message << std::endl;
}

}  // namespace platform
