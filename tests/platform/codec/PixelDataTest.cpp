/*
 * Pins down the pixel store: size limits, premultiplied storage behind a plain colour interface,
 * clipping, and the version counter. Tests compare getPixel, which gives unpremultiplied colour,
 * with data(), which shows the stored words, and use the version to see whether a call counted as
 * a change.
 */
#include "platform/display/PixelData.h"
#include "platform/display/Rect.h"

#include <gtest/gtest.h>

#include <stdexcept>

using platform::PixelData;
using platform::Rect;

TEST(PixelData, MakeRejectsBadSizes) {
    struct Case {
        int width, height;
    };
    // Each case breaks one side only, by a negative size or by one more than the limit.
    for (Case c : {Case{-1, 10}, Case{10, -1}, Case{PixelData::MAX_SIZE + 1, 1}, Case{1, PixelData::MAX_SIZE + 1}}) {
        EXPECT_THROW(PixelData::make(c.width, c.height), std::invalid_argument) << c.width << "x" << c.height;
    }
    // Zero is a valid size, unlike -1: the picture is empty and reading from it gives 0.
    auto empty = PixelData::make(0, 5);
    EXPECT_TRUE(empty->empty());
    EXPECT_EQ(empty->getPixel(0, 0), 0u);
}

TEST(PixelData, StoresPremultipliedAndReadsUnpremultiplied) {
    auto pixels = PixelData::make(3, 2, 0x80FF0000);
    // The stride is in bytes, 3 pixels of 4 bytes, while data() is indexed by pixel.
    EXPECT_EQ(pixels->stride(), 12);
    // Half-transparent red: the red channel is stored at half strength.
    EXPECT_EQ(pixels->data()[0], 0x80800000u);
    EXPECT_EQ(pixels->getPixel(2, 1), 0x80FF0000u);

    pixels->setPixel(1, 0, 0x00123456);  // fully transparent keeps no colour
    EXPECT_EQ(pixels->data()[1], 0u);
    pixels->setPixel(2, 0, 0xFF123456);
    EXPECT_EQ(pixels->data()[2], 0xFF123456u);
    // Reads outside give 0 instead of throwing; 3 and 2 are the first column and row past the
    // edge.
    EXPECT_EQ(pixels->getPixel(-1, 0), 0u);
    EXPECT_EQ(pixels->getPixel(3, 0), 0u);
    EXPECT_EQ(pixels->getPixel(0, 2), 0u);
}

TEST(PixelData, PremultiplyRoundTripsEveryAlpha) {
    for (uint32_t alpha = 1; alpha < 256; ++alpha) {
        uint32_t premultiplied = PixelData::premultiply(alpha << 24 | 0xFF8001);
        // At alpha 1 a stored channel can only be 0 or 1, so the original colour cannot always
        // return. What must hold is that a stored value survives the way out and back unchanged.
        EXPECT_EQ(PixelData::premultiply(PixelData::unpremultiply(premultiplied)), premultiplied) << alpha;
        // Full red is the channel that has to come back exactly at each alpha.
        EXPECT_EQ(PixelData::unpremultiply(premultiplied) >> 16 & 0xFF, 0xFFu) << alpha;
    }
}

TEST(PixelData, FillRectClipsAndRounds) {
    auto pixels = PixelData::make(4, 4, 0xFF000000);
    // The top edge 1.4 rounds to 1, and the bottom edge 101.4 is cut to the picture's 4 rows.
    pixels->fillRect(Rect{-2, 1.4, 4.6, 100}, 0xFFFFFFFF);
    // Columns 0..2 (the right edge 2.6 rounds to 3), rows 1..3.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(pixels->getPixel(x, y), (x < 3 && y >= 1) ? 0xFFFFFFFFu : 0xFF000000u) << x << "," << y;

    uint64_t before = pixels->version();
    pixels->fillRect(Rect{1, 1, -3, 2}, 0xFFFF0000);
    pixels->fillRect(Rect{10, 10, 2, 2}, 0xFFFF0000);
    EXPECT_EQ(pixels->version(), before) << "an empty or outside rectangle changes nothing";
}

TEST(PixelData, VersionCountsChangesAndCopyIsIndependent) {
    auto pixels = PixelData::make(2, 2);
    uint64_t v0 = pixels->version();
    pixels->setPixel(0, 0, 0xFF00FF00);
    pixels->fill(0xFF0000FF);
    pixels->markChanged();
    // One step for each of the three calls, markChanged included.
    EXPECT_EQ(pixels->version(), v0 + 3);
    pixels->setPixel(5, 5, 0xFFFFFFFF);
    EXPECT_EQ(pixels->version(), v0 + 3) << "a point outside changes nothing";

    auto copy = pixels->copy();
    copy->setPixel(0, 0, 0xFFFFFFFF);
    // The copy was taken after the blue fill, so the original stays blue at the point changed in
    // the copy.
    EXPECT_EQ(pixels->getPixel(0, 0), 0xFF0000FFu);
    EXPECT_EQ(copy->getPixel(1, 1), 0xFF0000FFu);
}
