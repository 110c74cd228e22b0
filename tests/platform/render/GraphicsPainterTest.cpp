/*
 * Records drawing commands on a shape, renders it and checks pixels inside, outside and on the
 * edges of what was drawn. Most cases go through draw, which runs the commands on a new shape and
 * returns its pixels on white; the scaled hairline needs a transform and renders its own shape.
 */
#include "platform/display/Shape.h"
#include "platform/render/Renderer.h"

#include <gtest/gtest.h>

#include "Pixels.h"

using namespace platform;

namespace {

// The background drawToPixels uses when none is given, so it means nothing was drawn there.
constexpr uint32_t WHITE = 0xFFFFFFFF;

// The shape lives only for this call, so pen, fill and line style start afresh with each picture.
std::shared_ptr<PixelData> draw(const std::function<void(Graphics&)>& commands, int width = 40, int height = 40) {
    Shape shape;
    commands(shape.graphics());
    return Renderer().drawToPixels(shape, width, height);
}

}  // namespace

TEST(GraphicsPainter, FillsUseTheEvenOddRuleAndOverlapInOrder) {
    auto pixels = draw([](Graphics& g) {
        g.beginFill(0xFF0000);
        g.drawRect(0, 0, 30, 30);
        g.drawRect(10, 10, 10, 10);  // the same fill: a hole
        g.beginFill(0x0000FF, 0.5);  // a new fill ends the first
        g.drawCircle(30, 30, 5);
    });
    EXPECT_PIXEL(*pixels, 5, 5, 0xFFFF0000);
    EXPECT_PIXEL(*pixels, 15, 15, WHITE);
    // The point lies in the first rectangle and in the circle, so half blue over red gives
    // 0x800080. At (32, 32) only the circle is left, over white.
    EXPECT_PIXEL(*pixels, 27, 27, 0xFF800080) << "the second fill lies over the first";
    EXPECT_PIXEL(*pixels, 32, 32, 0xFF8080FF);
    EXPECT_PIXEL(*pixels, 37, 37, WHITE);
}

TEST(GraphicsPainter, EndFillClosesTheOutlinedPath) {
    // A right triangle drawn with two lines; ending the fill closes the hypotenuse, which gets
    // the outline too. The outline lies over the fill.
    auto pixels = draw([](Graphics& g) {
        g.lineStyle(2, 0x000000);
        g.beginFill(0x00FF00);
        g.moveTo(5, 5);
        g.lineTo(35, 5);
        g.lineTo(35, 35);
        g.endFill();
    });
    // A line of width 2 covers one pixel on either side of its path, so the edge along y = 5 fills
    // rows 4 and 5. The closing edge runs from (35, 35) back to (5, 5) through (20, 20).
    EXPECT_PIXEL(*pixels, 30, 10, 0xFF00FF00);
    EXPECT_PIXEL(*pixels, 20, 5, 0xFF000000);
    EXPECT_PIXEL(*pixels, 35, 20, 0xFF000000);
    EXPECT_PIXEL(*pixels, 20, 20, 0xFF000000) << "the closing edge is outlined";
    EXPECT_PIXEL(*pixels, 10, 30, WHITE);
}

TEST(GraphicsPainter, LinesWithoutFillAndHairlines) {
    auto pixels = draw([](Graphics& g) {
        g.lineStyle(4, 0xFF0000);
        g.lineTo(20, 0);  // from the pen's start at (0, 0)
        g.lineStyle(0, 0x0000FF);
        // y = 20.5 is the middle of pixel row 20, so the hairline falls on that row alone; at 20
        // it would lie on the border of two rows.
        g.moveTo(0, 20.5);
        g.lineTo(40, 20.5);
        g.lineStyle(std::numeric_limits<double>::quiet_NaN());
        g.moveTo(0, 30);
        g.lineTo(40, 30);  // no outline: nothing drawn
    });
    EXPECT_PIXEL(*pixels, 10, 1, 0xFFFF0000);
    EXPECT_PIXEL(*pixels, 30, 1, WHITE);
    EXPECT_PIXEL(*pixels, 20, 20, 0xFF0000FF);
    EXPECT_PIXEL(*pixels, 20, 19, WHITE) << "a hairline is one pixel wide";
    EXPECT_PIXEL(*pixels, 20, 21, WHITE);
    EXPECT_PIXEL(*pixels, 20, 30, WHITE);

    // A hairline stays one device pixel wide when the shape is scaled.
    Shape scaled;
    scaled.graphics().lineStyle(0, 0x0000FF);
    // 5.125 * 4 = 20.5, again the middle of row 20.
    scaled.graphics().moveTo(0, 5.125);
    scaled.graphics().lineTo(10, 5.125);
    scaled.setScaleX(4);
    scaled.setScaleY(4);
    auto target = PixelData::make(40, 40, WHITE);
    Renderer().render(scaled, *target);
    EXPECT_PIXEL(*target, 20, 20, 0xFF0000FF);
    EXPECT_PIXEL(*target, 20, 19, WHITE);
    EXPECT_PIXEL(*target, 20, 21, WHITE);
}

TEST(GraphicsPainter, RoundRectAndEllipseFollowTheirCurves) {
    auto pixels = draw([](Graphics& g) {
        g.beginFill(0x000000);
        g.drawRoundRect(0, 0, 40, 20, 20, 20);
        g.beginFill(0x000000);
        g.drawEllipse(0, 20, 40, 20);
    });
    EXPECT_PIXEL(*pixels, 0, 0, WHITE) << "corner cut off by a radius of 10";
    EXPECT_PIXEL(*pixels, 2, 10, 0xFF000000);
    EXPECT_PIXEL(*pixels, 20, 1, 0xFF000000);
    // The ellipse has its centre at (20, 30) and radii 20 and 10. For this pixel's middle, (16.5 /
    // 20)² + (7.5 / 10)² is about 1.24, more than 1 and so outside.
    EXPECT_PIXEL(*pixels, 3, 22, WHITE) << "outside the ellipse";
    EXPECT_PIXEL(*pixels, 20, 30, 0xFF000000);
    EXPECT_PIXEL(*pixels, 1, 30, 0xFF000000, 80) << "on the ellipse's flank";
}
