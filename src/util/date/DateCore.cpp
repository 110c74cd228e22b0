/*
 * Breaks a time value in milliseconds into calendar fields, prints those fields as text, and reads
 * one fixed text form back into a time value. Both field readers start in timeValue, which throws
 * for an invalid date; localFields serves format and getMaxDateLength in the local time zone,
 * utcFields serves toW3CDTF by plain day arithmetic. praseW3CDTF goes the other way and reports
 * bad text as a date with time NaN instead of throwing, so the error surfaces once such a date
 * reaches a field reader. No state is kept between calls.
 */
#include "util/date/DateCore.h"

#include "platform/core/Calendar.h"
#include "util/NumberCore.h"

#include <cmath>
#include <ctime>
#include <limits>
#include <stdexcept>

namespace util {

namespace {

// ECMA-262 time values lie within 100 000 000 days of the epoch.
constexpr double MAX_TIME_VALUE = 8.64e15;
// Held in 64 bits because it multiplies day counts: 25 days are already 2160000000 ms, more than
// an int32_t can hold.
constexpr int64_t MS_PER_DAY = 86400000;

// localFields fills this by position, so the member order must match its initialiser. Month and
// weekday count from 0 so that they index the name and length tables directly.
struct Fields {
    int64_t year;
    int month;    // 0 for January
    int day;      // 1 to 31
    int weekday;  // 0 for Sunday
    int hours;
    int minutes;
    int seconds;
    int milliseconds;
};

// `month` must lie in 0 to 11, as it indexes the table without a check. February (1) of a leap
// year is the one case that departs from the table.
int32_t daysInMonth(int64_t year, int month) {
    return month == 1 && platform::Calendar::isLeapYear(year) ? 29 : DateCore::DAYSINMONTH[static_cast<size_t>(month)];
}

// The time value as whole milliseconds; throws for an invalid date.
int64_t timeValue(const platform::Date& date, const char* operation) {
    // The negated <= also rejects NaN, for which a plain "> MAX_TIME_VALUE" test would be false.
    if (!(std::fabs(date.time) <= MAX_TIME_VALUE)) {
        throw std::invalid_argument(std::string("DateCore.") + operation + ": the date is invalid");
    }
    return static_cast<int64_t>(std::trunc(date.time));
}

Fields utcFields(const platform::Date& date, const char* operation) {
    int64_t t = timeValue(date, operation);
    // Rounding down keeps the rest of the day non-negative before 1970: t = -1 gives day -1 and
    // 86399999 ms, which is 23:59:59.999. Truncation would give day 0 and -1 ms.
    int64_t days = platform::Calendar::floorDiv(t, MS_PER_DAY);
    int64_t msInDay = t - days * MS_PER_DAY;
    Fields f{};
    const platform::Calendar::CivilDate civil = platform::Calendar::civilFromDays(days);
    f.year = civil.year;
    f.month = civil.month - 1;
    f.day = civil.day;
    // Day 0 gives 11 % 7 = 4, Thursday. Adding 11 instead of 4 keeps the sum positive when days %
    // 7 is negative: day -6 gives 5, Friday.
    f.weekday = static_cast<int>(((days % 7) + 11) % 7);  // 1970-01-01 was a Thursday
    f.hours = static_cast<int>(msInDay / 3600000);
    f.minutes = static_cast<int>(msInDay / 60000 % 60);
    f.seconds = static_cast<int>(msInDay / 1000 % 60);
    f.milliseconds = static_cast<int>(msInDay % 1000);
    return f;
}

Fields localFields(const platform::Date& date, const char* operation) {
    int64_t t = timeValue(date, operation);
    // Rounds down for the same reason as in utcFields: -1 ms becomes second -1 with 999 ms left
    // over.
    auto seconds = static_cast<std::time_t>(platform::Calendar::floorDiv(t, 1000));
    std::tm tm{};
    if (localtime_r(&seconds, &tm) == nullptr) {
        throw std::invalid_argument(std::string("DateCore.") + operation +
                                    ": the date lies outside the local calendar's range");
    }
    return Fields{static_cast<int64_t>(tm.tm_year) + 1900,
                  tm.tm_mon,
                  tm.tm_mday,
                  tm.tm_wday,
                  tm.tm_hour,
                  tm.tm_min,
                  tm.tm_sec,
                  static_cast<int>(t - platform::Calendar::floorDiv(t, 1000) * 1000)};
}

// `token` must not be empty, or the search would match without end. The search resumes behind the
// inserted value, so a pass does not rescan what it has just written.
void replaceAll(std::string& text, std::string_view token, const std::string& value) {
    size_t pos = 0;
    while ((pos = text.find(token, pos)) != std::string::npos) {
        text.replace(pos, token.size(), value);
        pos += value.size();
    }
}

std::string twoDigits(int64_t n) { return NumberCore::digit(static_cast<double>(n), 2); }

// GCC 12 warns falsely (-Wrestrict) about the string copies below in optimised builds.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wrestrict"
#endif
std::string padded(int n) { return n < 10 ? "0" + std::to_string(n) : std::to_string(n); }
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

}  // namespace

std::string DateCore::format(const platform::Date& date, std::string_view str) {
    Fields f = localFields(date, "format");
    int hours12 = f.hours % 12;
    std::string text(str);
    replaceAll(text, "%ampm", f.hours < 12 ? "am" : "pm");
    replaceAll(text, "%AMPM", f.hours < 12 ? "AM" : "PM");
    replaceAll(text, "%DN", std::string(DAY_NAMES[static_cast<size_t>(f.weekday)]));
    replaceAll(text, "%D2", twoDigits(f.day));
    replaceAll(text, "%D", std::to_string(f.day));
    replaceAll(text, "%Mn", std::string(MONTHS_NAMES[static_cast<size_t>(f.month)]));
    replaceAll(text, "%M2", twoDigits(f.month + 1));
    // Has to follow "%Mn" and "%M2": run earlier in March, it would turn "%M2" into "32" instead
    // of "03".
    replaceAll(text, "%M", std::to_string(f.month + 1));
    replaceAll(text, "%Y2", twoDigits(f.year));
    replaceAll(text, "%Y", std::to_string(f.year));
    replaceAll(text, "%hh2", twoDigits(hours12));
    replaceAll(text, "%h2", twoDigits(f.hours));
    replaceAll(text, "%hh", std::to_string(hours12));
    replaceAll(text, "%h", std::to_string(f.hours));
    replaceAll(text, "%md", std::to_string(daysInMonth(f.year, f.month)));
    replaceAll(text, "%m2", twoDigits(f.minutes));
    replaceAll(text, "%m", std::to_string(f.minutes));
    replaceAll(text, "%s2", twoDigits(f.seconds));
    replaceAll(text, "%s", std::to_string(f.seconds));
    replaceAll(text, "%day", std::to_string(f.weekday));
    return text;
}

int32_t DateCore::getMaxDateLength(const platform::Date& date) {
    Fields f = localFields(date, "getMaxDateLength");
    return daysInMonth(f.year, f.month);
}

platform::DatePtr DateCore::praseW3CDTF(std::string_view time) {
    static constexpr std::string_view SHAPE = "dddd-dd-ddTdd:dd:ddZ";
    auto invalid = [] { return platform::Date::make(std::numeric_limits<double>::quiet_NaN()); };
    if (time.size() != SHAPE.size()) return invalid();
    for (size_t i = 0; i < SHAPE.size(); ++i) {
        // A "d" in SHAPE stands for one digit and other characters stand for themselves, so
        // field() below can convert without checks.
        bool ok = SHAPE[i] == 'd' ? (time[i] >= '0' && time[i] <= '9') : time[i] == SHAPE[i];
        if (!ok) return invalid();
    }
    auto field = [&](size_t pos, size_t len) {
        int64_t v = 0;
        for (size_t i = pos; i < pos + len; ++i) v = v * 10 + (time[i] - '0');
        return v;
    };
    // Out-of-range fields carry over as in date arithmetic: the month first into the year, then
    // days, hours, minutes and seconds into one count of milliseconds.
    int64_t month = field(5, 2) - 1;
    // Month text "13" arrives as 12 and adds one year; "00" arrives as -1 and goes to December of
    // the year before. The year must be computed before the next line reduces the month.
    int64_t year = field(0, 4) + platform::Calendar::floorDiv(month, 12);
    month -= platform::Calendar::floorDiv(month, 12) * 12;
    // Counting from the first of the month lets the day overflow: 2023-02-30 is February 1 plus 29
    // days, March 2.
    int64_t days = platform::Calendar::daysFromCivil(year, month + 1, 1) + field(8, 2) - 1;
    int64_t ms = days * MS_PER_DAY + ((field(11, 2) * 60 + field(14, 2)) * 60 + field(17, 2)) * 1000;
    return platform::Date::make(static_cast<double>(ms));
}

// GCC 12 warns falsely (-Wrestrict) about the string copies below in optimised builds.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wrestrict"
#endif
std::string DateCore::toW3CDTF(const platform::Date& d, bool includeMilliseconds) {
    Fields f = utcFields(d, "toW3CDTF");
    std::string text = std::to_string(f.year) + "-" + padded(f.month + 1) + "-" + padded(f.day) + "T" +
                       padded(f.hours) + ":" + padded(f.minutes) + ":" + padded(f.seconds);
    if (includeMilliseconds && f.milliseconds > 0) {
        std::string ms = std::to_string(f.milliseconds);
        // Pads to three digits, so 7 ms becomes ".007". The value is at most 999, which keeps 3 -
        // ms.size() from wrapping below zero.
        text += "." + std::string(3 - ms.size(), '0') + ms;
    }
    return text + "-00:00";
}
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

}  // namespace util
