// Dates as texts: a small pattern language of "%" tokens read in local time, the W3CDTF
// date-time form read and written in UTC, and the length of a date's month.
//
// The pattern tokens, each replaced everywhere in this order (a longer token before any token
// it begins with): %ampm %AMPM %DN %D2 %D %Mn %M2 %M %Y2 %Y %hh2 %h2 %hh %h %md %m2 %m %s2 %s
// %day. "2" means two digits; %h counts 0 to 23 and %hh 0 to 11; %M is the month, %m the
// minutes; %md is the number of days of the month; %day the weekday from 0 for Sunday.
#pragma once

#include "platform/core/Value.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace util {

class DateCore final {
public:
    DateCore() = delete;

    static constexpr int32_t ONE_MILLISECOND = 1;
    static constexpr int32_t MAX_MILLISECOND = 1000;
    static constexpr int32_t ONE_SECOND = 1000;
    static constexpr int32_t MAX_SECOND = 60;
    static constexpr int32_t ONE_MINUTE = 60000;
    static constexpr int32_t MAX_MINUTE = 60;
    static constexpr int32_t ONE_HOUR = 3600000;
    static constexpr int32_t MAX_HOUR = 24;
    static constexpr int32_t ONE_DAY = 86400000;

    static constexpr std::array<std::string_view, 12> MONTHS_NAMES = {"January",   "February", "March",    "April",
                                                                      "May",       "June",     "July",     "August",
                                                                      "September", "October",  "November", "December"};
    static constexpr std::array<std::string_view, 12> MONTHS_ABBREVIATED_NAMES = {
        "Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    static constexpr std::array<std::string_view, 7> DAY_NAMES = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                                                  "Thursday", "Friday", "Saturday"};
    static constexpr std::array<std::string_view, 7> DAYS_ABBREVIATED_NAMES = {"Sun",   "Mon", "Tues", "Wed",
                                                                               "Thurs", "Fri", "Sat"};
    // The days of each month of a year that is not a leap year.
    static constexpr std::array<int32_t, 12> DAYSINMONTH = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

    // `str` with every token replaced by its value for `date` in local time. Throws
    // std::invalid_argument for an invalid date.
    static std::string format(const platform::Date& date, std::string_view str = "%Y-%M2-%D2 %h2:%m2:%s2");
    // The number of days (28 to 31) of the month of `date` in local time. Throws
    // std::invalid_argument for an invalid date.
    static int32_t getMaxDateLength(const platform::Date& date);
    // The moment that a text of exactly the form YYYY-MM-DDThh:mm:ssZ names in UTC; fields out of
    // range carry over (month 13 is January of the next year). Any other form gives an invalid
    // date (time NaN).
    static platform::DatePtr praseW3CDTF(std::string_view time);
    // The date in UTC as YYYY-MM-DDThh:mm:ss, then ".mmm" when asked for and the milliseconds are
    // above 0, then "-00:00". Throws std::invalid_argument for an invalid date.
    static std::string toW3CDTF(const platform::Date& d, bool includeMilliseconds = false);
};

}  // namespace util
