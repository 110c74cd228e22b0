// The program's one event loop: timers, the 60 Hz frame tick, work posted from other threads, and
// the guard that keeps one failing handler from stopping the program.
//
// Time comes from the clock the host supplies. A headless run or a test drives a VirtualClock
// with advance(), which visits every due timer and frame in time order and sets the clock to each
// one's time while it runs, so what a handler reads as now() is exact. A windowed host calls
// runDue() whenever it wakes and sleeps for msUntilNext(), or until the wake handler tells it that
// another thread posted work.
//
// Everything but post(), beginBackgroundTask() and endBackgroundTask() belongs to the loop's
// thread.
#pragma once

#include "platform/core/Clock.h"

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace platform {

// What advance() does with work that other threads are still doing.
enum class BackgroundPolicy {
    // Posted work is delivered at each step, as it happens to arrive.
    DeliverWhenReady,
    // Before the clock moves, every begun background task is waited for and its posted work
    // delivered, so a virtual-clock run behaves the same on a fast and a slow machine.
    FinishBeforeClockMoves,
};

class EventLoop {
public:
    using Callback = std::function<void()>;
    using ErrorReporter = std::function<void(const std::string& message)>;
    using TimerId = std::uint64_t;
    using FrameHandlerId = std::uint64_t;

    static constexpr int FRAMES_PER_SECOND = 60;
    static constexpr double FRAME_INTERVAL_MS = 1000.0 / FRAMES_PER_SECOND;
    // Timeouts and timer delays below this (0, negative, NaN) are raised to it: a timer never
    // fires within the handler that started it, and a repeating one cannot spin the loop.
    static constexpr double MIN_TIMER_DELAY_MS = 1.0;
    // The delay a timer uses for a requested one.
    static double effectiveDelay(double requestedMs);

    explicit EventLoop(std::shared_ptr<Clock> clock);
    // Uninstalls the loop if it is the current one. Threads that may still post to the loop must
    // have ended before it is destroyed.
    ~EventLoop();
    EventLoop(const EventLoop&) = delete;
    EventLoop& operator=(const EventLoop&) = delete;

    // The installed loop; throws std::logic_error when there is none.
    static EventLoop& current();
    static bool hasCurrent();
    // Installs this loop as the current one, in place of any other.
    void makeCurrent();

    // A reference that expires with the loop, for objects that may outlive it (timers and tweens
    // kept by long-lived registries). Lock it only for the length of a call.
    std::weak_ptr<EventLoop> weakRef() const { return _selfRef; }

    const std::shared_ptr<Clock>& clock() const { return _clock; }
    // Milliseconds on the clock (its elapsedMs).
    double now() const;

    // One-shot timers. `fn` runs once, `delayMs` after now (at least MIN_TIMER_DELAY_MS).
    TimerId setTimeout(Callback fn, double delayMs);
    // `fn` runs once at the loop time `timeMs`, or at the next step if that time has passed.
    // Timers due at the same time run in the order they were set.
    TimerId setTimeoutAt(Callback fn, double timeMs);
    // Does nothing for an id that already ran or was cleared.
    void clearTimeout(TimerId id);

    // Frame handlers run on every frame, in the order they were added. A handler added during a
    // frame first runs on the next one; one removed during a frame is not called afterwards.
    // `wanted`, when given, tells whether the handler has anything to do on the next frame
    // (animations running, a picture to draw); while no handler wants a frame, msUntilNext()
    // looks only at timers, so a host sleeps until an input, a timer or posted work. Frames still
    // fall on the same times, and virtual-clock runs still run every one.
    FrameHandlerId addFrameHandler(Callback fn, std::function<bool()> wanted = {});
    void removeFrameHandler(FrameHandlerId id);
    // The time of the next frame: frames fall at exact multiples of FRAME_INTERVAL_MS after the
    // loop was made, the first one interval after it.
    double nextFrameTime() const;

    // Thread-safe: `fn` runs on the loop, guarded, in posting order, at the next runPending(),
    // runDue() or step of advance().
    void post(Callback fn);
    // Runs the work posted so far. Work posted by that work waits for the next call.
    void runPending();
    // Called on the posting thread after each post(), so a sleeping host can wake up.
    void setWakeHandler(Callback fn);

    // Background tasks (decoding, loading) are counted so that waitForBackgroundWork() knows when
    // they are done. A task posts its results first and then ends.
    void beginBackgroundTask();
    void endBackgroundTask();  // throws std::logic_error without a matching begin
    // Blocks until every begun task has ended, delivering their posted work as it arrives
    // (which may begin further tasks, which are waited for too).
    void waitForBackgroundWork();
    void setBackgroundPolicy(BackgroundPolicy policy) { _backgroundPolicy = policy; }

    // Virtual time: moves the VirtualClock forward by `ms`, running every timer and frame that
    // falls due on the way, in time order (a timer before a frame of the same time). Throws
    // std::logic_error when the clock is not a VirtualClock or when called from a handler, and
    // std::invalid_argument for a negative or non-finite `ms`.
    void advance(double ms);

    // Real time: runs posted work and everything due at the clock's current time. A host that
    // fell more than a frame behind gets only the latest due frame, not a burst of missed ones.
    // Throws std::logic_error when called from a handler.
    void runDue();
    // Milliseconds until the next timer or wanted frame falls due; 0 while posted work is
    // waiting; infinity when nothing is due at all.
    double msUntilNext() const;
    // Whether a frame handler has work for the next frame.
    bool framesWanted() const;

    // Runs `fn`; an exception escaping it goes to the error reporter and the loop goes on.
    // Every timer, frame handler and posted task runs guarded, and hosts deliver input through it.
    void runGuarded(const Callback& fn);
    // An empty reporter restores the default, which prints "uncaught error: <what>" on stderr.
    void setErrorReporter(ErrorReporter reporter);

private:
    struct TimerKey {
        double time;
        TimerId id;  // ids grow, so equal times keep the order of setting
        bool operator<(const TimerKey& other) const {
            return time < other.time || (time == other.time && id < other.id);
        }
    };

    bool hasPosted() const;
    void waitAndDeliverBackground();
    double nextTimerTime() const;
    void runNextTimer();
    void runFrame();
    void report(const std::string& message);

    std::shared_ptr<Clock> _clock;
    VirtualClock* _virtualClock;
    std::shared_ptr<EventLoop> _selfRef;
    double _startMs;
    std::uint64_t _nextFrameIndex = 1;

    std::uint64_t _nextId = 1;
    std::map<TimerKey, Callback> _timers;
    std::unordered_map<TimerId, double> _timerTimes;
    std::map<FrameHandlerId, std::shared_ptr<Callback>> _frameHandlers;
    std::map<FrameHandlerId, std::function<bool()>> _frameWanted;  // handlers that may rest

    bool _driving = false;
    ErrorReporter _reporter;

    mutable std::mutex _mutex;
    std::condition_variable _backgroundChanged;
    std::vector<Callback> _posted;
    int _activeTasks = 0;
    Callback _wakeHandler;
    BackgroundPolicy _backgroundPolicy = BackgroundPolicy::DeliverWhenReady;
};

}  // namespace platform
