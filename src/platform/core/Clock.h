// The program's clock. The host supplies it: real time in a window, a virtual clock that only
// moves when told to in tests and headless runs, so nothing that reads the time ever sleeps.
#pragma once

#include <memory>

namespace platform {

class Clock {
public:
    virtual ~Clock() = default;
    // Milliseconds since 1970-01-01 UTC, for dates and file names.
    virtual double epochMs() const = 0;
    // Milliseconds since the clock started, never going back, for timers and frames.
    virtual double elapsedMs() const = 0;

    // The clock the program reads; a system clock until a host installs another.
    static Clock& current();
    static void setCurrent(std::shared_ptr<Clock> clock);
};

class SystemClock : public Clock {
public:
    SystemClock();
    double epochMs() const override;
    double elapsedMs() const override;

private:
    double _startMonotonicMs;
};

// Moves only through advance(); starts at a fixed date so that runs are repeatable.
class VirtualClock : public Clock {
public:
    // 2026-01-02 03:04:05 UTC by default.
    explicit VirtualClock(double startEpochMs = 1767323045000.0) : _startEpochMs(startEpochMs) {}
    double epochMs() const override { return _startEpochMs + _elapsedMs; }
    double elapsedMs() const override { return _elapsedMs; }
    void advance(double ms) { _elapsedMs += ms; }
    void setElapsed(double ms) { _elapsedMs = ms; }

private:
    double _startEpochMs;
    double _elapsedMs = 0;
};

}  // namespace platform
