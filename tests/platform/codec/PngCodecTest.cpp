/*
 * Checks PNG coding in both directions: exact round trips of a generated picture, decoding of two
 * small embedded files in less common pixel formats, and error handling. Damaged input must end in
 * a CodecError that starts with the name given by the caller. The file test also shows that a
 * refused picture leaves an earlier file under the same name untouched.
 */
#include "platform/codec/CodecError.h"
#include "platform/codec/PngCodec.h"
#include "platform/display/PixelData.h"

#include <gtest/gtest.h>

#include "ScratchDirectory.h"

using platform::CodecError;
using platform::PixelData;
using platform::PngCodec;

namespace {

// 2×2 indexed, 2 bits per pixel: red, green at tRNS alpha 128, blue at alpha 0, white.
const uint8_t INDEXED_2X2[] = {
    0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 0x00, 0x00, 0x00, 0x0D, 0x49, 0x48, 0x44, 0x52, 0x00, 0x00,
    0x00, 0x02, 0x00, 0x00, 0x00, 0x02, 0x02, 0x03, 0x00, 0x00, 0x00, 0x0F, 0xD8, 0xE5, 0xB7, 0x00, 0x00, 0x00,
    0x0C, 0x50, 0x4C, 0x54, 0x45, 0xFF, 0x00, 0x00, 0x00, 0xFF, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFB,
    0x00, 0x60, 0xF6, 0x00, 0x00, 0x00, 0x03, 0x74, 0x52, 0x4E, 0x53, 0xFF, 0x80, 0x00, 0x7F, 0x6D, 0x68, 0x78,
    0x00, 0x00, 0x00, 0x0C, 0x49, 0x44, 0x41, 0x54, 0x78, 0x9C, 0x63, 0x10, 0x60, 0xD8, 0x00, 0x00, 0x00, 0xE4,
    0x00, 0xC1, 0x27, 0xA8, 0xE8, 0x57, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4E, 0x44, 0xAE, 0x42, 0x60, 0x82};

// 2×1 greyscale, 16 bits per sample: black, white.
const uint8_t GREY16_2X1[] = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 0x00, 0x00, 0x00, 0x0D, 0x49, 0x48,
                              0x44, 0x52, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x01, 0x10, 0x00, 0x00, 0x00,
                              0x00, 0x81, 0xD9, 0xFC, 0x15, 0x00, 0x00, 0x00, 0x0D, 0x49, 0x44, 0x41, 0x54, 0x78,
                              0x9C, 0x63, 0x60, 0x60, 0xF8, 0xFF, 0x1F, 0x00, 0x03, 0x02, 0x01, 0xFF, 0xE6, 0x77,
                              0x0B, 0xAE, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4E, 0x44, 0xAE, 0x42, 0x60, 0x82};

// Fills a picture in which neighbouring pixels differ and alpha varies from column to column: at y
// = 0 it runs 0, 37, 74 and wraps at x = 7, where 259 & 0xFF is 3. Only alpha is masked; red and
// green stay within their own byte up to x = 51 and y = 36, which covers the 41×23 and 5×3
// pictures that are compared pixel by pixel.
std::shared_ptr<PixelData> gradient(int width, int height) {
    auto pixels = PixelData::make(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            pixels->setPixel(x, y,
                             uint32_t((x * 37 + y) & 0xFF) << 24 | uint32_t(x * 5) << 16 | uint32_t(y * 7) << 8 | 0x5A);
    return pixels;
}

}  // namespace

TEST(PngCodec, RoundTripKeepsEveryPixelExactly) {
    auto original = gradient(41, 23);
    std::vector<uint8_t> png = PngCodec::encode(*original);
    auto decoded = PngCodec::decode(png.data(), png.size());
    ASSERT_EQ(decoded->width(), 41);
    ASSERT_EQ(decoded->height(), 23);
    // Compares the stored premultiplied words, not the colours read back. PNG holds
    // unpremultiplied colour, so this also demands that the conversion out and back loses nothing,
    // even at low alpha.
    EXPECT_TRUE(std::equal(original->data(), original->data() + 41 * 23, decoded->data()));
}

TEST(PngCodec, DecodesIndexedWithTransparencyAndSixteenBitGrey) {
    auto indexed = PngCodec::decode(INDEXED_2X2, sizeof INDEXED_2X2);
    EXPECT_EQ(indexed->getPixel(0, 0), 0xFFFF0000u);
    EXPECT_EQ(indexed->getPixel(1, 0), 0x8000FF00u);
    // Blue with alpha 0 reads as plain zero, since a fully transparent pixel keeps no colour.
    EXPECT_EQ(indexed->getPixel(0, 1), 0x00000000u);
    EXPECT_EQ(indexed->getPixel(1, 1), 0xFFFFFFFFu);

    // Sixteen-bit samples are reduced to eight and the single grey value fills all three colour
    // channels; black and white are the two ends of that range.
    auto grey = PngCodec::decode(GREY16_2X1, sizeof GREY16_2X1);
    EXPECT_EQ(grey->getPixel(0, 0), 0xFF000000u);
    EXPECT_EQ(grey->getPixel(1, 0), 0xFFFFFFFFu);
}

TEST(PngCodec, BrokenDataThrowsCodecErrorWithName) {
    // A picture of this size puts the middle of the encoded bytes inside the image data, which two
    // of the cases below rely on.
    std::vector<uint8_t> good = PngCodec::encode(*gradient(64, 64));
    // Damage goes into a copy, because the truncation cases need the intact bytes.
    std::vector<uint8_t> corrupt = good;
    // XOR with 0xFF flips all eight bits, so the byte is sure to change whatever it was.
    corrupt[good.size() / 2] ^= 0xFF;  // inside the image data: CRC and inflate both fail
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    // Twelve bytes hold the 8-byte signature and the length field of the first chunk, but not yet
    // its type.
    const Case cases[] = {
        {"truncated in the image data", {good.begin(), good.begin() + good.size() / 2}},
        {"truncated in the header", {good.begin(), good.begin() + 12}},
        {"a corrupted byte", corrupt},
        {"text", {'h', 'e', 'l', 'l', 'o'}},
        {"nothing", {}},
    };
    for (const Case& c : cases) {
        try {
            PngCodec::decode(c.bytes.data(), c.bytes.size(), "pictures/broken.png");
            ADD_FAILURE() << c.what << ": decoded";
        } catch (const CodecError& e) {
            // The prefix must carry the name passed as the third argument; the reason after it may
            // differ from case to case.
            EXPECT_EQ(std::string(e.what()).rfind("pictures/broken.png: PNG decode failed: ", 0), 0u)
                << c.what << ": " << e.what();
        }
    }
}

TEST(PngCodec, EncodeFileWritesADecodableFileAndRejectsAnEmptyPicture) {
    ScratchDirectory dir;
    auto original = gradient(5, 3);
    PngCodec::encodeFile(*original, dir.file("shot.png"));
    // A single entry means that no temporary file outlived the successful write.
    EXPECT_EQ(dir.entries(), std::vector<std::string>{"shot.png"});
    auto decoded = PngCodec::decodeFile(dir.file("shot.png"));
    EXPECT_TRUE(std::equal(original->data(), original->data() + 15, decoded->data()));

    // Here the width is zero, and in the file case below the height, so either one alone makes a
    // picture empty.
    EXPECT_THROW(PngCodec::encode(*PixelData::make(0, 4)), CodecError);
    try {
        // The path is that of the good file written above, which the refusal must not truncate or
        // remove.
        PngCodec::encodeFile(*PixelData::make(4, 0), dir.file("shot.png"));
        ADD_FAILURE() << "an empty picture was encoded";
    } catch (const CodecError& e) {
        EXPECT_NE(std::string(e.what()).find("shot.png: "), std::string::npos) << e.what();
    }
    // Width 5 belongs to the first picture; the refused one was 4 wide.
    EXPECT_EQ(PngCodec::decodeFile(dir.file("shot.png"))->width(), 5) << "the old file stays as it was";
}
