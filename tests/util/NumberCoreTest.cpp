/*
 * Runs tables of inputs through the number formatting and compares the exact text. Grouping and
 * padding work on the finished text in the chosen radix, so what they do to a fraction or an
 * exponent follows from its place in that text. The conversion itself is checked on values whose
 * digits are known, and radix and figure count are checked at the edge of their range.
 */
#include "util/NumberCore.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>

using util::NumberCore;

namespace {

TEST(NumberCoreFormat, GroupsDigitsInThrees) {
    struct Case {
        double number;
        int32_t radix;
        const char* expected;
    };
    // Commas are set every three characters from the right, with a leading minus left out of the
    // count. 1e21 is first written 1e+21, whose last three characters are +21, which gives 1e,+21.
    const Case cases[] = {
        {1234567, 10, "1,234,567"}, {-1234, 10, "-1,234"}, {123, 10, "123"},
        {1000, 10, "1,000"},        {0, 10, "0"},          {-0.0, 10, "0"},
        {100000, 10, "100,000"},    {65536, 16, "10,000"}, {255, 16, "ff"},
        {-4096, 16, "-1,000"},      {5, 2, "101"},         {1e21, 10, "1e,+21"},
        {1234.5, 10, "123,4.5"},  // a fraction is grouped from the end of the whole text
    };
    for (const Case& c : cases) EXPECT_EQ(NumberCore::format(c.number, c.radix), c.expected) << c.number;
}

TEST(NumberCoreDigit, PadsAndCutsToTheFigure) {
    struct Case {
        double number;
        int32_t figure;
        int32_t radix;
        const char* expected;
    };
    // The text is filled up or cut on its left side: 2014 in two figures keeps 14. A figure count
    // of 0 leaves the text as it is.
    const Case
        cases
            [] =
                {
                    {5, 2, 10, "05"},  {2014, 2, 10, "14"}, {255, 4, 16, "00ff"},
                    {255, 1, 16, "f"}, {7, 3, 10, "007"},   {123, 0, 10, "123"},
                    {0, 2, 10, "00"},  {10, 2, 10, "10"},   {-5, 3, 10, "0-5"},  // zeros go in front of the sign
                };
    for (const Case& c : cases) {
        EXPECT_EQ(NumberCore::digit(c.number, c.figure, c.radix), c.expected)
            << c.number << " in " << c.figure << " figures, radix " << c.radix;
    }
}

TEST(NumberCoreRadix, WritesNumbersInAnyRadix) {
    struct Case {
        double number;
        int32_t radix;
        const char* expected;
    };
    const Case cases[] = {
        {0.5, 2, "0.1"},
        {0.1, 10, "0.1"},
        {-255.5, 16, "-ff.8"},
        {35, 36, "z"},
        {1e21, 16, "3635c9adc5dea00000"},  // large whole numbers are exact
        {18446744073709551616.0, 16, "10000000000000000"},
        {std::numeric_limits<double>::quiet_NaN(), 16, "NaN"},
        {-std::numeric_limits<double>::infinity(), 2, "-Infinity"},
    };
    for (const Case& c : cases) EXPECT_EQ(NumberCore::toRadixString(c.number, c.radix), c.expected) << c.number;
    EXPECT_EQ(NumberCore::toRadixString(std::pow(2.0, 100), 2), "1" + std::string(100, '0'));
    // 3^33 is below 2^53, so a double holds it exactly and the digits must be a 1 and 33 zeros.
    EXPECT_EQ(NumberCore::toRadixString(std::pow(3.0, 33), 3), "1" + std::string(33, '0'));
    // 0.1 is exactly this binary fraction; shorter texts would name a neighbour.
    EXPECT_EQ(NumberCore::toRadixString(0.1, 2), "0.0001100110011001100110011001100110011001100110011001101");
}

TEST(NumberCoreErrors, RefusesBadRadixAndFigure) {
    // 1 and 37 lie just outside the radix range of 2 to 36. For the figure count, 0 is allowed and
    // -1 refused.
    EXPECT_THROW(NumberCore::format(1, 1), std::invalid_argument);
    EXPECT_THROW(NumberCore::format(1, 37), std::invalid_argument);
    EXPECT_THROW(NumberCore::digit(1, 2, 0), std::invalid_argument);
    EXPECT_THROW(NumberCore::digit(1, -1), std::invalid_argument);
}

}  // namespace
