// Draw: the command lists its operations leave on a canvas, and the pixels of rect on pictures.
#include "util/Draw.h"

#include "platform/core/Value.h"
#include "platform/display/Bitmap.h"
#include "platform/display/DisplayContainer.h"
#include "platform/display/Graphics.h"
#include "platform/display/GraphicsCommand.h"
#include "platform/display/PixelData.h"
#include "platform/display/Shape.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

namespace draw_test {

using Kind = platform::GraphicsCommand::Kind;
using platform::Graphics;
using platform::GraphicsCommand;
using util::Draw;

// Strips the arguments, so that a test can compare the whole sequence of commands in one go and
// check single arguments by index afterwards.
std::vector<Kind> kinds(const Graphics& g) {
    std::vector<Kind> out;
    for (const GraphicsCommand& c : g.commands()) out.push_back(c.kind);
    return out;
}

size_t countOf(const Graphics& g, Kind kind) {
    size_t n = 0;
    for (const GraphicsCommand& c : g.commands()) n += c.kind == kind;
    return n;
}

// Googletest builds a new fixture for each test, so the command list starts empty every time;
// within one test the commands pile up until g.clear().
class DrawOnShape : public ::testing::Test {
protected:
    std::shared_ptr<platform::Shape> shape = std::make_shared<platform::Shape>();
    // Refers into the shape, so it has to stay declared below it: members are initialised in the
    // order of their declaration.
    Graphics& g = shape->graphics();
};

TEST_F(DrawOnShape, SectorDefaultsAreAQuarterDisc) {
    Draw::sector(g);
    const auto& c = g.commands();
    // Fill, the centre, 91 arc corners (0..90 degrees), the line back, end of the fill.
    ASSERT_EQ(c.size(), 1u + 1 + 91 + 1 + 1);
    EXPECT_EQ(c[0].kind, Kind::BeginFill);
    EXPECT_EQ(c[0].color, 0xFF0000u);
    EXPECT_EQ(c[1].kind, Kind::MoveTo);
    EXPECT_EQ(countOf(g, Kind::LineTo), 92u);
    // Index 2 is the corner at 0 degrees, index 92 the one at 90 degrees and index 93 the line
    // back to the centre. The cosine of 90 degrees is not exactly zero in floating point, hence
    // the tolerance.
    EXPECT_DOUBLE_EQ(c[2].args[0], 100);
    EXPECT_NEAR(c[2].args[1], 0, 1e-9);
    EXPECT_NEAR(c[92].args[0], 0, 1e-9);
    EXPECT_DOUBLE_EQ(c[92].args[1], 100);
    EXPECT_EQ(c[93].args[0], 0);
    EXPECT_EQ(c[93].args[1], 0);
    EXPECT_EQ(c.back().kind, Kind::EndFill);
}

TEST_F(DrawOnShape, SectorCornerCounts) {
    struct Case {
        double start, end;
        size_t lines;  // arc corners plus the line back, if any
        const char* what;
    };
    // Corners stand at whole degrees with both ends included, so 0 to 360 gives 361 of them and no
    // line back. From -360 to 0 there are also 361, but there the line back is drawn as well,
    // which makes 362.
    const Case cases[] = {
        {0, 360, 361, "a full turn closes by the fill alone"},
        {0, 400, 361, "an end past 360 is a full turn"},
        {0, -400, 361, "an end of -400 becomes +360"},
        {0, -300, 1, "an end of -300 stays: no corner, only the line back"},
        {45, 10, 1, "a start past the end draws only the line back"},
        {10.9, 12, 4, "the start's fraction is dropped: 10, 11, 12, then back"},
        {-1e300, 0, 361 + 1, "a start below -360 is raised to -360"},
        {std::nan(""), 90, 1, "no corner from a NaN start"},
    };
    for (const Case& c : cases) {
        // All cases share one canvas; without this the counts of earlier cases would add up.
        g.clear();
        Draw::sector(g, c.start, c.end);
        EXPECT_EQ(countOf(g, Kind::LineTo), c.lines) << c.what;
    }
}

TEST_F(DrawOnShape, SectorColourAndPlacement) {
    // Start and end are both 90, which leaves a single corner: centre (5, 6) plus radius 10
    // straight along y gives (5, 16). The colour keeps only its low 24 bits, so 0x1234567 becomes
    // 0x234567.
    Draw::sector(g, 90, 90, 0x1234567, 10, 5, 6, 0.5);
    const auto& c = g.commands();
    EXPECT_EQ(c[0].color, 0x234567u);
    EXPECT_EQ(c[0].alpha, 0.5);
    EXPECT_EQ(c[1].args[0], 5);
    EXPECT_EQ(c[1].args[1], 6);
    EXPECT_NEAR(c[2].args[0], 5, 1e-9);
    EXPECT_NEAR(c[2].args[1], 16, 1e-9);
}

TEST_F(DrawOnShape, GridLines) {
    EXPECT_FALSE(Draw::gridLines(nullptr));
    // Zero columns and rows still give one line each way, both shrunk to the single point (3, 4).
    EXPECT_TRUE(Draw::gridLines(&g, 0, 0, 10, 10, 3, 4));
    ASSERT_EQ(kinds(g), (std::vector<Kind>{Kind::MoveTo, Kind::LineTo, Kind::MoveTo, Kind::LineTo}));
    for (const GraphicsCommand& c : g.commands()) {
        EXPECT_EQ(c.args[0], 3);
        EXPECT_EQ(c.args[1], 4);
    }
    g.clear();
    Draw::gridLines(&g, 2, 1, 10, 20);
    const auto& c = g.commands();
    // Two columns and one row need three vertical and two horizontal lines, each a MoveTo and a
    // LineTo. The horizontal ones come first, so index 3 ends the second of them and index 9 the
    // last vertical.
    ASSERT_EQ(c.size(), 2u * (2 + 3));
    EXPECT_EQ(c[3].args[0], 20);  // second horizontal line ends at x = 2 × 10
    EXPECT_EQ(c[3].args[1], 20);  // at y = 1 × 20
    EXPECT_EQ(c[9].args[0], 20);  // last vertical line at x = 20
    EXPECT_EQ(c[9].args[1], 20);
}

TEST_F(DrawOnShape, FilledFigures) {
    Draw::ellipse(g, 1, 2, 30, 40, -1);
    Draw::cirlce(g, 10, 10, 5);
    Draw::drawGraphics(g, &Graphics::drawRoundRect, 0x333333, 0.0, 0.0, 100.0, 96.0, 4.0, 4.0);
    EXPECT_EQ(kinds(g),
              (std::vector<Kind>{Kind::BeginFill, Kind::Ellipse, Kind::EndFill, Kind::BeginFill, Kind::Ellipse,
                                 Kind::EndFill, Kind::BeginFill, Kind::RoundRect, Kind::EndFill}));
    const auto& c = g.commands();
    EXPECT_EQ(c[0].color, 0xFFFFFFu);
    EXPECT_EQ(c[3].color, 0xFF0000u);
    EXPECT_EQ(c[4].args[0], 5);  // circle around (10, 10) of radius 5: box from (5, 5)
    EXPECT_EQ(c[4].args[2], 10);
    EXPECT_EQ(c[6].color, 0x333333u);
    EXPECT_EQ(c[6].alpha, 1);
    EXPECT_EQ(c[7].args[3], 96);
    EXPECT_EQ(c[7].args[4], 4);
}

TEST(Draw, MadeObjects) {
    int calls = 0;
    auto shape = Draw::getShape([&](Graphics& g) {
        ++calls;
        Draw::rect(g);
    });
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(shape->graphics().commands().size(), 3u);
    // The arguments after the callback are handed on to it, and the sprite's size then follows
    // from what it drew.
    auto sprite = Draw::getSprite([](Graphics& g, double w, double h) { Draw::rect(g, 0, 0, w, h); }, 20.0, 30.0);
    EXPECT_EQ(sprite->width(), 20);
    EXPECT_EQ(sprite->height(), 30);
    EXPECT_TRUE(Draw::getSprite()->graphics().empty());

    auto box = Draw::getBoxSp(40, 50, 0x00FF00, 0.25);
    const auto& c = box->graphics().commands();
    ASSERT_EQ(c.size(), 3u);
    EXPECT_EQ(c[0].color, 0x00FF00u);
    EXPECT_EQ(c[0].alpha, 0.25);
    EXPECT_EQ(box->width(), 40);

    auto pixels = platform::PixelData::make(8, 4);
    auto bitmap = Draw::bitmap(pixels, 2, 10, 5);
    // The position is scaled along with the picture: 10 × 2 and 5 × 2. The width is 8 × 2 = 16,
    // while the pixels stay the same shared object.
    EXPECT_EQ(bitmap->x(), 20);
    EXPECT_EQ(bitmap->y(), 10);
    EXPECT_EQ(bitmap->scaleX(), 2);
    EXPECT_EQ(bitmap->width(), 16);
    EXPECT_EQ(bitmap->pixelData(), pixels);
    auto holder = Draw::spriteBmp(pixels, 2, 10, 5);
    ASSERT_EQ(holder->numChildren(), 1);
    EXPECT_EQ(holder->getChildAt(0)->x(), 20);
}

TEST(Draw, RectTargets) {
    auto container = std::make_shared<platform::DisplayContainer>();
    auto shape = std::make_shared<platform::Shape>();
    Draw::rect(container, 1, 2, 3, 4);
    Draw::rect(shape, 1, 2, 3, 4, 0x0000FF, 0.5);
    Draw::rect(platform::Value(shape));
    EXPECT_EQ(kinds(container->graphics()), (std::vector<Kind>{Kind::BeginFill, Kind::Rect, Kind::EndFill}));
    // The plain pointer and the one wrapped in a Value reach the same canvas, and the second rect
    // adds its three commands behind the first.
    EXPECT_EQ(shape->graphics().commands().size(), 6u);
    EXPECT_EQ(shape->graphics().commands()[0].alpha, 0.5);
    EXPECT_EQ(shape->graphics().commands()[1].args[2], 3);

    // Targets that carry no canvas and no pixels keep nothing.
    Draw::rect(platform::Value(5));
    Draw::rect(platform::Value::null());
    Draw::rect(std::shared_ptr<platform::PixelData>());
    Draw::rect(std::make_shared<platform::Bitmap>());
}

TEST(Draw, RectOnPixelsBlendsByOpacity) {
    auto pixels = platform::PixelData::make(20, 10, 0xFFFFFFFF);
    Draw::rect(pixels, 2, 3, 4, 5, 0xFF0000, 1);
    // The box covers x from 2 to 5 and y from 3 to 7. The three white pixels lie just outside it:
    // x = 1 on the left, x = 6 on the right and y = 8 below.
    EXPECT_EQ(pixels->getPixel(3, 4), 0xFFFF0000u);
    EXPECT_EQ(pixels->getPixel(1, 4), 0xFFFFFFFFu);
    EXPECT_EQ(pixels->getPixel(6, 4), 0xFFFFFFFFu);
    EXPECT_EQ(pixels->getPixel(3, 8), 0xFFFFFFFFu);

    Draw::rect(pixels, 10, 0, 5, 5, 0x000000, 0.5);
    const uint32_t half = pixels->getPixel(12, 2);
    EXPECT_EQ(half >> 24, 0xFFu);
    // Half black over white is 127.5 a channel; the tolerance leaves room for rounding. Alpha
    // stays full because the ground was opaque.
    EXPECT_NEAR(static_cast<int>((half >> 16) & 0xFF), 128, 2);
    EXPECT_NEAR(static_cast<int>(half & 0xFF), 128, 2);

    auto picture = std::make_shared<platform::Bitmap>(platform::PixelData::make(4, 4));
    const uint64_t before = picture->pixelData()->version();
    Draw::rect(picture, 0, 0, 2, 2, 0x00FF00);
    EXPECT_EQ(picture->pixelData()->getPixel(1, 1), 0xFF00FF00u);
    EXPECT_EQ(picture->pixelData()->getPixel(3, 3), 0u);
    // Drawing through the bitmap writes into its own pixel data, and the version has to change
    // with it, so that a change can be noticed without comparing pixels.
    EXPECT_NE(picture->pixelData()->version(), before);
}

}  // namespace draw_test
