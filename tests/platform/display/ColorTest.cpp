/*
 * Checks, on packed ARGB pixels with known results, how colour transforms combine and how a
 * five-column colour matrix weighs, offsets and clamps the channels.
 */
#include "platform/display/ColorMatrixFilter.h"
#include "platform/display/ColorTransform.h"

#include <gtest/gtest.h>

using namespace platform;

namespace {

TEST(ColorTransform, ConcatAppliesTheInnerTransformFirst) {
    ColorTransform dark{0.5, 0.5, 0.5, 1, 0, 0, 0, 0};
    ColorTransform tint{1, 1, 1, 1, 100, 0, 0, 0};
    EXPECT_EQ(dark.concat(tint).applyArgb(0xFF000000), 0xFF320000u);  // 0 + 100, then halved
    EXPECT_EQ(tint.concat(dark).applyArgb(0xFF000000), 0xFF640000u);  // halved, then 100 added
    // After the tint the channels are 132, 64 and 96, all even, so halving in a separate step
    // loses nothing to rounding and both routes give 0x80422030.
    EXPECT_EQ(dark.applyArgb(tint.applyArgb(0x80204060)), dark.concat(tint).applyArgb(0x80204060));
    EXPECT_EQ(tint.concat(tint).applyArgb(0xFFC80000), 0xFFFF0000u);  // clamped to 255
    EXPECT_TRUE(ColorTransform{}.isIdentity());
    EXPECT_FALSE(dark.isIdentity());
}

TEST(ColorMatrixFilter, GreyscaleAndClamping) {
    ColorMatrixFilter grey = ColorMatrixFilter::greyscale();
    EXPECT_EQ(grey.applyArgb(0xFFFF0000), 0xFF545454u);  // 0.33 × 255 = 84.15
    EXPECT_EQ(grey.applyArgb(0x80FFFFFF), 0x80FCFCFCu);  // alpha kept
    ColorMatrixFilter brighten({2, 0, 0, 0, 10,          //
                                0, 1, 0, 0, 0,           //
                                0, 0, 1, 0, -20,         //
                                0, 0, 0, 1, 0});
    // Red gives 144 × 2 + 10 = 298 and stops at 255; blue gives 10 - 20 = -10 and stops at 0.
    EXPECT_EQ(brighten.applyArgb(0xFF900A0A), 0xFFFF0A00u);
    EXPECT_EQ(ColorMatrixFilter().applyArgb(0x12345678), 0x12345678u);
}

}  // namespace
