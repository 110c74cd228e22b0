#pragma once

#include "platform/core/Value.h"

#include <memory>
#include <string>

namespace platform {

// A date: a time value in milliseconds since 1970-01-01 UTC, NaN for an invalid date.
class Date {
public:
    static DatePtr make(double timeMs) { return std::make_shared<Date>(timeMs); }
    static DatePtr now();  // from the event loop's clock when one runs, else the system clock
    explicit Date(double timeMs) : time(timeMs) {}
    double time;

    // Whether a time value lies within 8.64e15 ms of the epoch (ECMA-262 TimeClip).
    static bool validTime(double ms);
    // "Fri Jan 2 11:04:05 GMT+0800 2026", in the process's local time zone; "Invalid Date" for
    // a time value that is not valid.
    static std::string localText(double ms);
    // "2026-01-02T03:04:05.000Z"; years outside 0..9999 as ±YYYYYY (ECMA-262
    // Date.prototype.toISOString).
    static std::string isoText(double ms);
};

}  // namespace platform
