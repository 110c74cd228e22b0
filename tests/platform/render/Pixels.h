// Pixel comparisons for rendering tests: colours as unpremultiplied 0xAARRGGBB, compared per
// channel within a tolerance, printed in hex when they differ.
#pragma once

#include "platform/display/PixelData.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

inline std::string hex(uint32_t argb) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", argb);
    return text;
}

inline testing::AssertionResult colourNear(uint32_t actual, uint32_t expected, int tolerance = 2) {
    for (int shift = 0; shift < 32; shift += 8) {
        int a = int(actual >> shift & 0xFF);
        int e = int(expected >> shift & 0xFF);
        if (std::abs(a - e) > tolerance)
            return testing::AssertionFailure()
                   << hex(actual) << " is not within " << tolerance << " of " << hex(expected);
    }
    return testing::AssertionSuccess();
}

// The pixel at (x, y) of `pixels` is `expected` within `tolerance`.
#define EXPECT_PIXEL(pixels, x, y, expected, ...)                                              \
    EXPECT_TRUE(colourNear((pixels).getPixel((x), (y)), (expected)__VA_OPT__(, ) __VA_ARGS__)) \
        << "at (" << (x) << ", " << (y) << ")"
