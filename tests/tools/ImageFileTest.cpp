/*
 * Draws small Cairo canvases, encodes them to PNG or JPEG in memory and reads the bytes back with
 * libspng or TurboJPEG, so the encoders are judged by independent decoders. The PNG test compares
 * pixels within a tolerance that widens as alpha falls; the JPEG test compares the header and one
 * pixel of a plain colour. The last test covers the size check in the canvas constructor.
 */
#include "Canvas.h"
#include "ImageFile.h"

#include <gtest/gtest.h>
#include <spng.h>
#include <turbojpeg.h>

#include <cstdint>
#include <vector>

using tools::Canvas;
using tools::ImageFile;

namespace {

// Returns four bytes per pixel, rows packed without padding, so pixel (x, y) starts at (y * width
// + x) * 4. A failed expectation marks the test as failed but does not stop the decoding.
std::vector<std::uint8_t> decodePng(const std::vector<std::uint8_t>& png, std::uint32_t& width, std::uint32_t& height) {
    spng_ctx* ctx = spng_ctx_new(0);
    spng_set_png_buffer(ctx, png.data(), png.size());
    spng_ihdr ihdr{};
    EXPECT_EQ(spng_get_ihdr(ctx, &ihdr), 0);
    width = ihdr.width;
    height = ihdr.height;
    std::size_t size = 0;
    spng_decoded_image_size(ctx, SPNG_FMT_RGBA8, &size);
    std::vector<std::uint8_t> pixels(size);
    EXPECT_EQ(spng_decode_image(ctx, pixels.data(), pixels.size(), SPNG_FMT_RGBA8, 0), 0);
    spng_ctx_free(ctx);
    return pixels;
}

}  // namespace

// Cairo stores colour premultiplied by alpha; PNG stores it straight. A half-transparent red must
// come out as full red at half alpha, not as dark red.
TEST(ImageFileTest, PngStoresStraightAlpha) {
    struct Case {
        double r, g, b, a;
        std::uint8_t expected[4];
    };
    const Case cases[] = {
        {1, 0, 0, 1, {255, 0, 0, 255}},
        {1, 0, 0, 128 / 255.0, {255, 0, 0, 128}},
        {0.2, 0.4, 1, 0.25, {51, 102, 255, 64}},
        {1, 1, 1, 0, {0, 0, 0, 0}},
    };
    const int count = static_cast<int>(std::size(cases));
    Canvas canvas(count, 2);
    // SOURCE writes colour and alpha as given instead of blending them with what the canvas
    // already holds.
    cairo_set_operator(canvas.cr(), CAIRO_OPERATOR_SOURCE);
    for (int i = 0; i < count; ++i) {
        cairo_set_source_rgba(canvas.cr(), cases[i].r, cases[i].g, cases[i].b, cases[i].a);
        // Each case fills a column one pixel wide. Whole coordinates keep antialiasing from mixing
        // neighbouring cases.
        cairo_rectangle(canvas.cr(), i, 0, 1, 2);
        cairo_fill(canvas.cr());
    }

    std::uint32_t width = 0;
    std::uint32_t height = 0;
    const std::vector<std::uint8_t> pixels = decodePng(ImageFile::encodePng(canvas), width, height);
    ASSERT_EQ(width, static_cast<std::uint32_t>(count));
    ASSERT_EQ(height, 2u);
    for (int i = 0; i < count; ++i) {
        // Premultiplied 8-bit colour loses precision as alpha falls: one step of a premultiplied
        // channel is 255 / alpha steps of the straight one.
        const std::uint8_t alpha = cases[i].expected[3];
        // Alpha 255 allows a difference of 2, alpha 128 about 3 and alpha 64 about 5. At alpha 0
        // no colour survives, so the pixel must be exactly zero.
        const double tolerance = alpha == 0 ? 0 : 1.0 + 255.0 / alpha;
        // Reads the second row, so a wrong row stride shows up too: with four cases, case 2 starts
        // at byte (4 + 2) * 4 = 24.
        for (int channel = 0; channel < 4; ++channel)
            EXPECT_NEAR(pixels[(width + i) * 4 + channel], cases[i].expected[channel], tolerance)
                << "case " << i << ", channel " << channel;
    }
}

TEST(ImageFileTest, JpegKeepsSizeAndColour) {
    Canvas canvas(64, 48);
    // One colour over the whole canvas leaves no edges for chroma subsampling to blur, so a
    // tolerance of 3 is enough for the lossy format.
    cairo_set_source_rgb(canvas.cr(), 0.2, 0.5, 0.8);
    cairo_paint(canvas.cr());
    const std::vector<std::uint8_t> jpeg = ImageFile::encodeJpeg(canvas, 85);

    tjhandle handle = tjInitDecompress();
    int width = 0;
    int height = 0;
    int subsampling = 0;
    int colorspace = 0;
    ASSERT_EQ(tjDecompressHeader3(handle, jpeg.data(), jpeg.size(), &width, &height, &subsampling, &colorspace), 0);
    EXPECT_EQ(width, 64);
    EXPECT_EQ(height, 48);
    EXPECT_EQ(subsampling, TJSAMP_420);
    std::vector<unsigned char> rgb(static_cast<std::size_t>(width) * height * 3);
    ASSERT_EQ(tjDecompress2(handle, jpeg.data(), jpeg.size(), rgb.data(), width, 0, height, TJPF_RGB, 0), 0);
    tjDestroy(handle);
    // Red, green and blue in that order: a swapped channel order would put 204 first.
    EXPECT_NEAR(rgb[0], 51, 3);
    EXPECT_NEAR(rgb[1], 128, 3);
    EXPECT_NEAR(rgb[2], 204, 3);
}

TEST(ImageFileTest, CanvasRefusesEmptySize) {
    EXPECT_THROW(Canvas(0, 10), std::invalid_argument);
    EXPECT_THROW(Canvas(10, -1), std::invalid_argument);
}
