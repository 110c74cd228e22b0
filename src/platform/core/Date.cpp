/*
 * Turns time values into local and UTC date texts. Local text relies on the C library for the time
 * zone, while ISO text is computed with Calendar and integer arithmetic alone.
 */
#include "platform/core/Date.h"

#include "platform/core/Calendar.h"
#include "platform/core/Clock.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace platform {

namespace {

// Dates are valid within 8.64e15 ms of the epoch (ECMA-262 TimeClip).
constexpr double MAX_TIME_MS = 8.64e15;
constexpr int64_t MS_PER_DAY = 86400000;

const char* const DAY_NAMES[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
const char* const MONTH_NAMES[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

std::string twoDigits(long v) {
    std::string s = std::to_string(v);
    return s.size() < 2 ? "0" + s : s;
}

}  // namespace

// Flooring drops the fraction of a millisecond the clock may report.
DatePtr Date::now() { return make(std::floor(Clock::current().epochMs())); }

bool Date::validTime(double ms) { return std::isfinite(ms) && std::fabs(ms) <= MAX_TIME_MS; }

std::string Date::localText(double ms) {
    if (!validTime(ms)) return "Invalid Date";
    // Flooring keeps times before the epoch in their own second: -1 ms becomes second -1, where
    // truncation would give 0.
    const auto seconds = static_cast<time_t>(std::floor(ms / 1000));
    std::tm tm{};
    if (!localtime_r(&seconds, &tm)) return "Invalid Date";
    const long offsetMinutes = tm.tm_gmtoff / 60;
    // The sign is written separately, so hours and minutes are split from the absolute value: -210
    // minutes gives "GMT-0330".
    const long absOffset = std::labs(offsetMinutes);
    std::string out = DAY_NAMES[tm.tm_wday];
    out += ' ';
    out += MONTH_NAMES[tm.tm_mon];
    out += ' ' + std::to_string(tm.tm_mday) + ' ' + twoDigits(tm.tm_hour) + ':' + twoDigits(tm.tm_min) + ':' +
           twoDigits(tm.tm_sec);
    out += offsetMinutes < 0 ? " GMT-" : " GMT+";
    out += twoDigits(absOffset / 60) + twoDigits(absOffset % 60);
    out += ' ' + std::to_string(static_cast<long>(tm.tm_year) + 1900);
    return out;
}

// The caller must pass a valid time, as there is no check here and converting NaN to an integer is
// undefined.
std::string Date::isoText(double ms) {
    const auto t = static_cast<int64_t>(std::floor(ms));
    const int64_t days = Calendar::floorDiv(t, MS_PER_DAY);
    // The floored day keeps the remainder between 0 and 86399999: -1 ms is day -1 with remainder
    // 86399999, so 1969-12-31T23:59:59.999Z.
    const int64_t rem = t - days * MS_PER_DAY;
    const Calendar::CivilDate date = Calendar::civilFromDays(days);
    const int64_t year = date.year;
    char buf[48];
    const char* yearFormat = (year >= 0 && year <= 9999) ? "%04lld" : (year < 0 ? "-%06lld" : "+%06lld");
    int n = std::snprintf(buf, sizeof buf, yearFormat, static_cast<long long>(year < 0 ? -year : year));
    std::snprintf(buf + n, sizeof buf - static_cast<size_t>(n), "-%02d-%02dT%02lld:%02lld:%02lld.%03lldZ", date.month,
                  date.day, static_cast<long long>(rem / 3600000), static_cast<long long>(rem / 60000 % 60),
                  static_cast<long long>(rem / 1000 % 60), static_cast<long long>(rem % 1000));
    return buf;
}

}  // namespace platform
