/*
 * Checks JPEG coding by encoding small flat pictures, decoding them again and comparing colours
 * within a tolerance, since the format is lossy. Other tests pin down the flattening of
 * translucent pixels, the accepted quality values, and the error type and message prefix for
 * damaged data.
 */
#include "platform/codec/CodecError.h"
#include "platform/codec/JpegCodec.h"
#include "platform/display/PixelData.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <stdexcept>

using platform::CodecError;
using platform::JpegCodec;
using platform::PixelData;

namespace {

// Four flat 16×16 quadrants: flat blocks survive lossy coding within a few levels.
std::shared_ptr<PixelData> quadrants() {
    auto pixels = PixelData::make(32, 32);
    const uint32_t colours[] = {0xFFE03020, 0xFF20C040, 0xFF3040D0, 0xFFF0F0F0};
    // The index is the quadrant number, row by row: (20, 5) gives 0 * 2 + 1 = 1 and (5, 20) gives
    // 1 * 2 + 0 = 2.
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) pixels->setPixel(x, y, colours[(y / 16) * 2 + x / 16]);
    return pixels;
}

// Compares the four bytes one by one, alpha included, so a large error in one channel cannot be
// hidden by the others. With tolerance 6, E0 against E6 passes and E0 against E7 does not.
bool near(uint32_t actual, uint32_t expected, int tolerance) {
    for (int shift = 0; shift < 32; shift += 8) {
        int a = int(actual >> shift & 0xFF);
        int e = int(expected >> shift & 0xFF);
        if (std::abs(a - e) > tolerance) return false;
    }
    return true;
}

}  // namespace

TEST(JpegCodec, RoundTripKeepsFlatColoursAndIsOpaque) {
    auto original = quadrants();
    std::vector<uint8_t> jpeg = JpegCodec::encode(*original, 95);
    auto decoded = JpegCodec::decode(jpeg.data(), jpeg.size());
    ASSERT_EQ(decoded->width(), 32);
    ASSERT_EQ(decoded->height(), 32);
    // One point in each quadrant, kept away from the borders at 16 where lossy coding may mix
    // neighbours.
    for (auto [x, y] : {std::pair{4, 4}, {27, 4}, {4, 27}, {27, 27}})
        EXPECT_TRUE(near(decoded->getPixel(x, y), original->getPixel(x, y), 6))
            << x << "," << y << ": " << std::hex << decoded->getPixel(x, y);
    for (int i = 0; i < 32 * 32; ++i) ASSERT_EQ(decoded->data()[i] >> 24, 0xFFu);
}

TEST(JpegCodec, TranslucentPixelsComeOutOverBlack) {
    // White at alpha 0x80 over black gives 255 * 128 / 255 = 128, hence 0x80 in each colour
    // channel and full alpha.
    auto pixels = PixelData::make(16, 16, 0x80FFFFFF);
    std::vector<uint8_t> jpeg = JpegCodec::encode(*pixels);
    EXPECT_TRUE(near(JpegCodec::decode(jpeg.data(), jpeg.size())->getPixel(8, 8), 0xFF808080, 3));
}

TEST(JpegCodec, QualityOutsideRangeAndEmptyPictureAreRefused) {
    auto pixels = quadrants();
    EXPECT_THROW(JpegCodec::encode(*pixels, 0), std::invalid_argument);
    EXPECT_THROW(JpegCodec::encode(*pixels, 101), std::invalid_argument);
    // A bad quality is a bad argument, while a picture without pixels is a CodecError.
    EXPECT_THROW(JpegCodec::encode(*PixelData::make(0, 0)), CodecError);
    EXPECT_LT(JpegCodec::encode(*pixels, 10).size(), JpegCodec::encode(*pixels, 100).size());
}

TEST(JpegCodec, BrokenDataThrowsCodecErrorWithName) {
    std::vector<uint8_t> good = JpegCodec::encode(*quadrants(), 90);
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    // The first case drops the last quarter of the bytes. A decoder that filled in the lost part
    // and carried on would fail here, since an exception is required.
    const Case cases[] = {
        {"truncated in the scan", {good.begin(), good.end() - good.size() / 4}},
        {"truncated in the header", {good.begin(), good.begin() + 20}},
        {"a PNG signature", {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'}},
        {"nothing", {}},
    };
    for (const Case& c : cases) {
        try {
            JpegCodec::decode(c.bytes.data(), c.bytes.size(), "photo.jpg");
            ADD_FAILURE() << c.what << ": decoded";
        } catch (const CodecError& e) {
            EXPECT_EQ(std::string(e.what()).rfind("photo.jpg: JPEG decode failed: ", 0), 0u)
                << c.what << ": " << e.what();
        }
    }
}
