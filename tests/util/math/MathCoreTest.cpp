/*
 * Checks MathCore's arithmetic at the places where it is easiest to get wrong: halves, negative
 * numbers, swapped or missing bounds, NaN, infinity and the ends of the integer range. Tables of
 * cases feed the functions and print a label or the inputs on failure. The stepping functions take
 * the target first and the current value second. Random results come from the generator that
 * SystemInfo seeds, so those tests set a seed before drawing.
 */
#include "util/math/MathCore.h"

#include "platform/system/SystemInfo.h"
#include "util/math/Directions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <set>

using util::MathCore;

namespace {

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double INF = std::numeric_limits<double>::infinity();

struct IntervalCase {
    const char* name;
    // A function pointer lets floor, round and ceil share one table. Default arguments are lost
    // through a pointer, so the one-argument form of floor is called directly after the loop.
    double (*op)(double, double);
    double number;
    double interval;
    double expected;
};

TEST(MathCoreRounding, RoundsToIntervals) {
    // Halves go up, towards positive infinity, so 2.5 gives 3 but -2.5 gives -2, unlike
    // std::round. The case just below a half guards against computing floor(x + 0.5): that sum
    // rounds to exactly 1 in a double and would give 1 instead of 0. With an interval, 7.5 / 5 is
    // 1.5, which rounds to 2 and gives 10.
    const IntervalCase cases[] = {
        {"floor 17.9", MathCore::floor, 17.9, 1, 17},
        {"floor 17 by 5", MathCore::floor, 17, 5, 15},
        {"floor -0.5", MathCore::floor, -0.5, 1, -1},
        {"round 7.5 by 5", MathCore::round, 7.5, 5, 10},
        {"round 2.5", MathCore::round, 2.5, 1, 3},
        {"round -2.5 goes up", MathCore::round, -2.5, 1, -2},
        {"round -2.6", MathCore::round, -2.6, 1, -3},
        {"round just below a half", MathCore::round, 0.49999999999999994, 1, 0},
        {"round 12 by 0.5", MathCore::round, 12.3, 0.5, 12.5},
        {"ceil 11 by 5", MathCore::ceil, 11, 5, 15},
        {"ceil 10 by 5", MathCore::ceil, 10, 5, 10},
        {"ceil -1.5", MathCore::ceil, -1.5, 1, -1},
    };
    for (const IntervalCase& c : cases) EXPECT_DOUBLE_EQ(c.op(c.number, c.interval), c.expected) << c.name;
    EXPECT_EQ(MathCore::floor(17.9), 17);
    EXPECT_TRUE(std::isnan(MathCore::round(1, 0)));
}

TEST(MathCoreRanges, ClampsWithSwappedAndOpenBounds) {
    struct Case {
        double number, min, max, expected;
    };
    const Case cases[] = {
        {5, 10, 0, 5},                          // bounds swapped to 0..10
        {50, NaN, 10, 10},                      // NaN min is open
        {-50, NaN, 10, -50}, {50, 0, NaN, 50},  // NaN max is open
        {-3, 0, 10, 0},      {13, 0, 10, 10},  {1e300, 0, INF, 1e300},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MathCore::getRangedNumber(c.number, c.min, c.max), c.expected)
            << c.number << " in " << c.min << ".." << c.max;
    }
    EXPECT_EQ(MathCore::getRangedNumber(-4, 0), 0);  // default max +infinity
    EXPECT_EQ(MathCore::getRangedNumber(1e9, 0), 1e9);
    // A NaN bound leaves its side open, but a NaN number stays NaN and is not moved to a bound.
    EXPECT_TRUE(std::isnan(MathCore::getRangedNumber(NaN, 0, 10)));
}

TEST(MathCoreRanges, CyclesIntoTheRange) {
    struct Case {
        double number, a, b, expected;
    };
    // The upper end belongs to the next cycle, so 360 in 0..360 gives 0, and the bounds may come
    // in either order. For -725, adding three cycles of 360 gives 355. A range of no width has no
    // answer and gives NaN.
    const Case cases[] = {
        {370, 0, 360, 10},
        {-10, 0, 360, 350},
        {360, 0, 360, 0},
        {720, 360, 0, 0},
        {5, 10, 20, 15},
        {25, 10, 20, 15},
        {-725, 0, 360, 355},
        {0.25, -1, 1, 0.25},
        // A range far from zero is reached in whole cycles, not one cycle at a time.
        {5, 1e9, 1e9 + 10, 1e9 + 5},
        {-5, -1e9 - 10, -1e9, -1e9 - 5},
    };
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(MathCore::getCycledNumber(c.number, c.a, c.b), c.expected)
            << c.number << " between " << c.a << " and " << c.b;
    }
    EXPECT_TRUE(std::isnan(MathCore::getCycledNumber(5, 3, 3)));
    EXPECT_EQ(MathCore::getCycledNumber(-30, 100), 70);  // b defaults to 0
    // Far from zero, one cycle at a time would take some 10^15 steps.
    double far = MathCore::getCycledNumber(1, 1e17, 1e17 + 64);
    // Doubles near 1e17 lie 16 apart, so the result is rounded and may land on the upper end. That
    // is why both ends are allowed here.
    EXPECT_GE(far, 1e17);
    EXPECT_LE(far, 1e17 + 64);
}

TEST(MathCoreSteps, StepsAnglesTheShortWay) {
    // Going from 10 to 350 is 20 degrees backwards through 0, so a step of 1 gives 9. The result
    // is not brought back into 0..360, as the 360 below shows. When the fourth argument is false,
    // the third is a share of the distance: half of 100 is 50.
    EXPECT_EQ(MathCore::stepDegree(350, 10), 9);  // through 0
    EXPECT_EQ(MathCore::stepDegree(10, 350), 351);
    EXPECT_EQ(MathCore::stepDegree(20, 10), 11);
    EXPECT_EQ(MathCore::stepDegree(10.5, 10), 10.5);          // a short way is reached at once
    EXPECT_EQ(MathCore::stepDegree(100, 0, 0.5, false), 50);  // a fraction of the way
    EXPECT_EQ(MathCore::stepDegree(0, 180, 1000), 360);       // -180 becomes +180
    EXPECT_EQ(MathCore::stepDegree(725, 0, 1000), 5);         // whole turns drop out
    EXPECT_NEAR(MathCore::stepRadian(0.5, 0), std::numbers::pi / 180, 1e-15);
    // The direct way from 3 to -3 is -6, longer than half a turn, so the step is 2π - 6, about
    // 0.283, in the other direction.
    EXPECT_NEAR(MathCore::stepRadian(-3, 3, 1, false), 3 + (2 * std::numbers::pi - 6), 1e-12);
    EXPECT_DOUBLE_EQ(MathCore::stepRadian(0, std::numbers::pi, 10), 2 * std::numbers::pi);
    // Huge and infinite differences return instead of reducing turn by turn forever.
    EXPECT_FALSE(std::isnan(MathCore::stepDegree(1e300, 0)));
    EXPECT_TRUE(std::isnan(MathCore::stepDegree(INF, 0)));
}

TEST(MathCoreSteps, StepsNumbersAndSnapsOntoTheTarget) {
    struct Case {
        double target, current, stepValue, stepPercent, minDis, expected;
    };
    // The step is taken first and the snap decided afterwards. With target and current both 10 the
    // step leads to 9, which is exactly minDis away and still snaps back to 10. A step of 20 ends
    // 10 past the target, too far to snap, so 20 stays.
    const Case cases[] = {
        {10, 9.5, 1, 0, 1, 10},  // snaps
        {10, 0, 1, 0, 1, 1},     {0, 10, 1, 0, 1, 9},
        {10, 10, 1, 0, 1, 10},    // no distance: the negative step lands within minDis
        {10, 0, 0, 0.5, 1, 5},    // half the way
        {10, 0, 20, 0, 1, 20},    // a big step passes the target
        {10, 0, 10.5, 0, 1, 10},  // overshooting by less than minDis snaps
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MathCore::stepNumber(c.target, c.current, c.stepValue, c.stepPercent, c.minDis), c.expected)
            << c.current << " -> " << c.target;
    }
}

TEST(MathCoreGeometry, AnglesOfPoints) {
    using platform::Point;
    // The y axis points down, so a positive y gives a positive angle. The result has to match π/2
    // almost to the last bit, which smartAtan2 with its 0.0001 in place of a zero x would miss by
    // about 0.00002.
    EXPECT_DOUBLE_EQ(MathCore::getPointRadians(Point{0, 5}), std::numbers::pi / 2);  // straight below
    EXPECT_EQ(MathCore::getPointRadians(Point{3, 4}, Point{3, 4}), 0);
    EXPECT_EQ(MathCore::getPointRadians(Point{0, -5}), -1.5707963267948966);
    // A missing first point counts as the origin, so the difference to (0, 1) is (0, -1).
    EXPECT_EQ(MathCore::getPointRadians(std::nullopt, Point{0, 1}), -1.5707963267948966);
    EXPECT_DOUBLE_EQ(MathCore::getPointRadians(Point{1, 1}), std::numbers::pi / 4);
    EXPECT_DOUBLE_EQ(MathCore::getPointRadians(Point{-1, 0}), std::numbers::pi);

    EXPECT_DOUBLE_EQ(MathCore::smartAtan2(1, 0), std::atan2(1, 0.0001));
    EXPECT_DOUBLE_EQ(MathCore::smartAtan2(1, -0.0), std::atan2(1, 0.0001));
    EXPECT_DOUBLE_EQ(MathCore::smartAtan2(1, -1), std::atan2(1, -1));

    EXPECT_EQ(MathCore::radiansToDegree(std::numbers::pi), 180);
    EXPECT_EQ(MathCore::degreeToRadians(180), std::numbers::pi);
    // Compared exactly, so the order of dividing and multiplying matters: another order may round
    // the last bit differently.
    EXPECT_EQ(MathCore::radiansToDegree(1), 1 / std::numbers::pi * 180);

    EXPECT_FALSE(MathCore::averagePoint({}).has_value());
    EXPECT_EQ(MathCore::averagePoint({{0, 0}, {2, 4}, {4, 2}}), (Point{2, 2}));
}

TEST(MathCoreGeometry, RectanglesHitWhenTheyTouchOrOverlap) {
    using platform::Rect;
    struct Case {
        const char* name;
        Rect a, b;
        bool hit;
    };
    const Case cases[] = {
        {"overlap", {0, 0, 10, 10}, {5, 5, 10, 10}, true},
        {"right edge touches", {0, 0, 10, 10}, {10, 0, 5, 5}, true},
        {"bottom edge touches", {0, 0, 10, 10}, {0, 10, 5, 5}, true},
        {"left of", {20, 0, 10, 10}, {0, 0, 5, 5}, false},
        {"second to the left, touching", {5, 0, 10, 10}, {0, 0, 5, 5}, true},
        {"apart in y only", {0, 0, 10, 10}, {0, 11, 5, 5}, false},
        {"inside", {0, 0, 10, 10}, {2, 2, 1, 1}, true},
    };
    for (const Case& c : cases) {
        // Both orders are checked, because a test of only one rectangle's edges against the other
        // could pass in one order and fail in the other.
        EXPECT_EQ(MathCore::rectHitTest(c.a, c.b), c.hit) << c.name;
        EXPECT_EQ(MathCore::rectHitTest(c.b, c.a), c.hit) << c.name << " (swapped)";
    }
    EXPECT_FALSE(MathCore::rectHitTest(std::nullopt, Rect{0, 0, 1, 1}));
    EXPECT_FALSE(MathCore::rectHitTest(Rect{0, 0, 1, 1}, std::nullopt));
}

TEST(MathCoreIntegers, ParityUnitsAndPowersOfTwo) {
    // The number is first cut to a 32-bit integer: 2.5 becomes 2, while NaN and infinity become 0
    // and so count as even.
    EXPECT_TRUE(MathCore::isEven(2.5));
    EXPECT_FALSE(MathCore::isEven(-3));
    EXPECT_TRUE(MathCore::isEven(NaN));
    EXPECT_TRUE(MathCore::isEven(INF));
    EXPECT_FALSE(MathCore::isEven(4294967297.0));  // wraps to 1

    // A point is 1/72 inch and the default is 96 pixels per inch, so 12 * 96 / 72 is 16.
    EXPECT_EQ(MathCore::pointToPixel(12), 16);
    EXPECT_EQ(MathCore::pixelToPoint(16), 12);
    EXPECT_EQ(MathCore::pointToPixel(72, 72), 72);
    EXPECT_EQ(MathCore::pointToPixel(1), 1);  // 1.33 rounded down

    struct Case {
        uint32_t v, expected;
    };
    // Powers of two stay as they are. Above 0x80000000 the next power would be 2^32, which does
    // not fit in 32 bits, so the result is 0.
    const Case cases[] = {{0, 0},           {1, 1},          {2, 2},       {3, 4},
                          {5, 8},           {1024, 1024},    {1025, 2048}, {0x80000000u, 0x80000000u},
                          {0x80000001u, 0}, {0xFFFFFFFFu, 0}};
    for (const Case& c : cases) EXPECT_EQ(MathCore::nextPowerOfTwo(c.v), c.expected) << c.v;
}

TEST(MathCoreIntegers, IntVectors) {
    EXPECT_EQ(MathCore::getIntVector(3, 1), (std::vector<int32_t>{3, 2, 1}));
    EXPECT_EQ(MathCore::getIntVector(4, 4), (std::vector<int32_t>{4}));
    EXPECT_EQ(MathCore::getIntVector(-1, 1), (std::vector<int32_t>{-1, 0, 1}));
    std::vector<int32_t> all = MathCore::getIntVector();
    ASSERT_EQ(all.size(), 100u);
    EXPECT_EQ(all.front(), 0);
    EXPECT_EQ(all.back(), 99);
    // The last value is INT32_MAX, so a loop that steps once more before comparing would overflow.
    EXPECT_EQ(MathCore::getIntVector(INT32_MAX - 1, INT32_MAX), (std::vector<int32_t>{INT32_MAX - 1, INT32_MAX}));
}

TEST(MathCoreRandom, StaysInRangeAndFollowsTheSeed) {
    platform::SystemInfo::seedRandom(42);
    std::set<int32_t> seen;
    for (int i = 0; i < 2000; ++i) {
        // Whole numbers include both ends, whereas getRandomNumber below leaves out the upper one.
        // ASSERT stops at the first bad draw instead of reporting up to 2000.
        int32_t n = MathCore::getRandomInt(-2, 2);
        ASSERT_GE(n, -2);
        ASSERT_LE(n, 2);
        seen.insert(n);
        double r = MathCore::getRandomNumber(5, 7);
        ASSERT_GE(r, 5);
        ASSERT_LT(r, 7);
    }
    EXPECT_EQ(seen.size(), 5u);  // both ends are reached

    platform::SystemInfo::seedRandom(7);
    double first = MathCore::getRandomNumber(0, 1);
    platform::SystemInfo::seedRandom(7);
    EXPECT_EQ(MathCore::getRandomNumber(0, 1), first);
}

TEST(MathCoreRandom, SelectsElements) {
    platform::SystemInfo::seedRandom(1);
    platform::Value array(platform::Array::make({platform::Value("a"), platform::Value("b"), platform::Value("c")}));
    std::set<std::string> seen;
    for (int i = 0; i < 200; ++i) seen.insert(MathCore::randomSelect(array).asString());
    EXPECT_EQ(seen, (std::set<std::string>{"a", "b", "c"}));
    // An empty array gives undefined and an empty vector gives no value, but a value that is not
    // an array is an error, even a string.
    EXPECT_TRUE(MathCore::randomSelect(platform::Value(platform::Array::make())).isUndefined());
    EXPECT_THROW(MathCore::randomSelect(platform::Value("abc")), std::invalid_argument);

    EXPECT_FALSE(MathCore::randomSelect(std::vector<int>{}).has_value());
    EXPECT_EQ(MathCore::randomSelect(std::vector<int>{7}), 7);
}

TEST(MathCoreConstants, ValuesAndDirectionNames) {
    EXPECT_EQ(MathCore::DEGREE_RADIAN_RATIO, 57.29577951308232);
    EXPECT_EQ(MathCore::RADIAN_DEGREE_RATIO, 0.017453292519943295);
    EXPECT_EQ(util::Directions::UPWARD, "upward");
    EXPECT_EQ(util::Directions::BACKWARD, "backward");
    EXPECT_EQ(util::Directions::ANY, "any");
}

}  // namespace
