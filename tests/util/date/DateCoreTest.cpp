/*
 * Checks how DateCore turns millisecond times into text and back while the process runs in a known
 * time zone. format and getMaxDateLength follow the local calendar, so their tests call useZone
 * first; the W3CDTF reader and writer work in UTC and must give the same result in whichever zone
 * is set. TearDown then puts the process's own TZ back. The last tests need no zone and cover
 * out-of-range dates and the constants.
 */
#include "util/date/DateCore.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>

using util::DateCore;

namespace {

// Runs a test in a fixed local time zone and gives the process its own zone back afterwards.
class ZoneTest : public ::testing::Test {
protected:
    void TearDown() override {
        // An empty _saved means that TZ was not set at all, so it is removed rather than set to an
        // empty string. This holds only if the test has called useZone.
        if (_saved)
            setenv("TZ", _saved->c_str(), 1);
        else
            unsetenv("TZ");
        // The C library keeps the zone rules it has loaded; tzset makes it read TZ again.
        tzset();
    }

    void useZone(const char* zone) {
        // Only the first call may save TZ. Some tests switch zones several times, and a later save
        // would record a test zone as the process's own.
        if (!_remembered) {
            const char* current = std::getenv("TZ");
            // Copied at once, because the setenv below may invalidate the pointer from getenv.
            if (current) _saved = current;
            _remembered = true;
        }
        setenv("TZ", zone, 1);
        tzset();
    }

private:
    bool _remembered = false;
    std::optional<std::string> _saved;
};

platform::Date at(double ms) { return platform::Date(ms); }

// 2014-03-05, a Wednesday, in Asia/Shanghai (UTC+8, no daylight saving).
constexpr double SH_0907 = 1393981622000;  // 09:07:02
constexpr double SH_NOON = 1393992000000;  // 12:00:00
constexpr double SH_0030 = 1393950600000;  // 00:30:00
constexpr double SH_2305 = 1394031909000;  // 23:05:09

TEST_F(ZoneTest, FormatsTokensInLocalTime) {
    useZone("Asia/Shanghai");
    EXPECT_EQ(DateCore::format(at(SH_0907)), "2014-03-05 09:07:02");

    struct Case {
        double time;
        const char* pattern;
        const char* expected;
    };
    // %hh is 0 at both noon and midnight, while %h gives 12 and 0. Tokens share beginnings, so the
    // longer one has to win: were %D taken first, "%DN" would give "5N" instead of "Wednesday".
    // For -500, half a second before 1970 goes down to second -1, which is 23:59:59 UTC and
    // 07:59:59 in Shanghai.
    const Case cases[] = {
        {SH_NOON, "%hh2|%hh|%h2|%h|%ampm|%AMPM", "00|0|12|12|pm|PM"},
        {SH_0030, "%hh2|%hh|%h2|%h|%ampm|%AMPM", "00|0|00|0|am|AM"},
        {SH_0030 - 1800000, "%hh2|%h2:%m2:%s2|%ampm", "00|00:00:00|am"},  // midnight
        {SH_NOON - 1000, "%hh2|%h2:%m2:%s2|%ampm", "11|11:59:59|am"},
        {SH_2305, "%hh2|%hh|%h|%m|%s|%s2", "11|11|23|5|9|09"},
        {SH_0907, "%DN %md %day", "Wednesday 31 3"},
        {SH_0907, "%D %D2 %M %M2 %Mn %Y %Y2", "5 05 3 03 March 2014 14"},
        {SH_0907, "%d %%D %x", "%d %5 %x"},  // not tokens; "%d" is nothing
        {SH_0907, "%Y%M2%D2%h2%m2%s2", "20140305090702"},
        {1391133600000, "%M|%M2|%Mn|%md", "1|01|January|31"},     // 31 January 2014
        {-500, "%Y-%M2-%D2 %h2:%m2:%s2", "1970-01-01 07:59:59"},  // before the epoch rounds down
    };
    for (const Case& c : cases) EXPECT_EQ(DateCore::format(at(c.time), c.pattern), c.expected) << c.pattern;
}

TEST_F(ZoneTest, FormatsAcrossDaylightSaving) {
    useZone("America/New_York");
    EXPECT_EQ(DateCore::format(at(1404489600000), "%h2:%m2 %ampm"), "12:00 pm");  // 4 July, EDT
    EXPECT_EQ(DateCore::format(at(1388854800000), "%h2:%m2 %ampm"), "12:00 pm");  // 4 January, EST
    // Clocks went from 02:00 EST to 03:00 EDT at 07:00 UTC on 9 March 2014.
    EXPECT_EQ(DateCore::format(at(1394348400000), "%D %h2:%m2:%s2"), "9 03:00:00");
    // One second earlier the wall clock is an hour and a second behind, so the offset must belong
    // to the moment being formatted.
    EXPECT_EQ(DateCore::format(at(1394348400000 - 1000), "%D %h2:%m2:%s2"), "9 01:59:59");
}

TEST_F(ZoneTest, MonthLengthsFollowTheLocalDate) {
    useZone("Asia/Shanghai");
    EXPECT_EQ(DateCore::getMaxDateLength(at(1391133600000)), 31);  // 31 January 2014
    EXPECT_EQ(DateCore::getMaxDateLength(at(1455076800000)), 29);  // 10 February 2016
    EXPECT_EQ(DateCore::getMaxDateLength(at(1392004800000)), 28);  // 10 February 2014
    EXPECT_EQ(DateCore::getMaxDateLength(at(951782400000)), 29);   // 2000 is a leap year
    // 28 February 20:00 UTC is already 1 March in Shanghai, but still February in New York.
    EXPECT_EQ(DateCore::getMaxDateLength(at(1393617600000)), 31);
    useZone("America/New_York");
    EXPECT_EQ(DateCore::getMaxDateLength(at(1393639200000)), 28);  // 1 March 02:00 UTC
}

TEST_F(ZoneTest, ReadsW3cdtfInUtcWhateverTheLocalZone) {
    for (const char* zone : {"Asia/Shanghai", "America/New_York", "UTC"}) {
        useZone(zone);
        EXPECT_EQ(DateCore::praseW3CDTF("2014-03-05T09:07:02Z")->time, 1394010422000) << zone;
    }
    struct Case {
        const char* text;
        double expected;
    };
    // Fields out of range carry into the next larger one. In the third row 30 February is 2 March,
    // and 25:61:61 is 26:02:01, which moves on to 3 March.
    const Case carried[] = {
        {"2014-13-01T00:00:00Z", 1420070400000},    // month 13 is January of the next year
        {"2014-00-10T00:00:00Z", 1386633600000},    // month 0 is December of the year before
        {"2014-02-30T25:61:61Z", 1393812121000},    // 2014-03-03T02:02:01Z
        {"0000-01-01T00:00:00Z", -62167219200000},  // year 0, not 1900
    };
    for (const Case& c : carried) EXPECT_EQ(DateCore::praseW3CDTF(c.text)->time, c.expected) << c.text;

    const char* invalid[] = {
        "2014-03-05T09:07:02",
        "2014-03-05T09:07:02+08:00",
        "2014-03-05T09:07:02-00:00",
        "2014-03-05T09:07:02.005Z",
        "2014-03-05",
        " 2014-03-05T09:07:02Z",
        "2014-03-05T09:07:02Z ",
        "2014-3-05T09:07:02Z",
        "2014-03-05t09:07:02Z",
        "2014-03-05T09:07:02z",
        "",
        "２０14-03-05T09:07:02Z",
    };
    // Unreadable text still yields a date object, but its time is NaN, which equals nothing and so
    // needs isnan.
    for (const char* text : invalid) EXPECT_TRUE(std::isnan(DateCore::praseW3CDTF(text)->time)) << '"' << text << '"';
}

TEST_F(ZoneTest, WritesW3cdtfInUtc) {
    useZone("Asia/Shanghai");
    struct Case {
        double time;
        bool milliseconds;
        const char* expected;
    };
    const Case cases[] = {
        {1394010422005, true, "2014-03-05T09:07:02.005-00:00"}, {1394010422005, false, "2014-03-05T09:07:02-00:00"},
        {1394010422000, true, "2014-03-05T09:07:02-00:00"},  // no milliseconds to show
        {1394010422120, true, "2014-03-05T09:07:02.120-00:00"}, {-1, true, "1969-12-31T23:59:59.999-00:00"},
        {-30641760000000, false, "999-01-01T00:00:00-00:00"},  // no leading zeros on the year
        {-62167219200000, false, "0-01-01T00:00:00-00:00"},
    };
    for (const Case& c : cases) EXPECT_EQ(DateCore::toW3CDTF(at(c.time), c.milliseconds), c.expected) << c.time;

    // The writer's "-00:00" is not the reader's "Z".
    EXPECT_TRUE(std::isnan(DateCore::praseW3CDTF(DateCore::toW3CDTF(at(1394010422000)))->time));
}

TEST(DateCoreInvalid, RefusesInvalidDates) {
    const double invalid[] = {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                              8.64e15 + 1};
    // The last value is one millisecond past the largest accepted time, which is checked below.
    // The two stay distinct because doubles hold whole numbers exactly up to 2^53.
    for (double time : invalid) {
        EXPECT_THROW(DateCore::format(at(time)), std::invalid_argument) << time;
        EXPECT_THROW(DateCore::getMaxDateLength(at(time)), std::invalid_argument) << time;
        EXPECT_THROW(DateCore::toW3CDTF(at(time)), std::invalid_argument) << time;
    }
    EXPECT_NO_THROW(DateCore::toW3CDTF(at(8.64e15)));
}

TEST(DateCoreConstants, TablesAndUnits) {
    EXPECT_EQ(DateCore::ONE_DAY, 86400000);
    EXPECT_EQ(DateCore::ONE_HOUR, 3600000);
    EXPECT_EQ(DateCore::MAX_HOUR, 24);
    // The tables count from 0, so index 8 is September, whereas %M prints months from 1.
    EXPECT_EQ(DateCore::DAYS_ABBREVIATED_NAMES[2], "Tues");
    EXPECT_EQ(DateCore::DAYS_ABBREVIATED_NAMES[4], "Thurs");
    EXPECT_EQ(DateCore::MONTHS_ABBREVIATED_NAMES[8], "Sep");
    EXPECT_EQ(DateCore::MONTHS_NAMES[11], "December");
    EXPECT_EQ(DateCore::DAY_NAMES[0], "Sunday");
    EXPECT_EQ(DateCore::DAYSINMONTH[1], 28);
}

}  // namespace
