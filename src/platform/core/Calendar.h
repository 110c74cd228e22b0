// The proleptic Gregorian calendar over day numbers counted from 1970-01-01, as date texts and
// date arithmetic both need it.
#pragma once

#include <cstdint>

namespace platform {

class Calendar {
public:
    Calendar() = delete;

    struct CivilDate {
        int64_t year;
        int month;  // 1 for January
        int day;    // 1 to 31
    };

    // Division rounding towards negative infinity, so that times before the epoch fall on the
    // day (or second) they belong to.
    static int64_t floorDiv(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

    // Days since 1970-01-01 of a date (month 1 to 12).
    static int64_t daysFromCivil(int64_t year, int64_t month, int64_t day);
    // The date of a day number since 1970-01-01.
    static CivilDate civilFromDays(int64_t days);
    static bool isLeapYear(int64_t year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }
};

}  // namespace platform
