#include "platform/display/Shape.h"
#include "platform/render/NineSlice.h"
#include "platform/render/Renderer.h"

#include <gtest/gtest.h>

#include "Pixels.h"

using namespace platform;

namespace {

constexpr uint32_t FACE = 0xFF48B7E0;
constexpr uint32_t STRIP = 0xFF1F6F90;

// A 100 × 100 skin: a rounded face 100 × 96 over a darker rounded box whose bottom 4 pixels show
// as a strip, with the grid (4, 4, 92, 92).
std::shared_ptr<Shape> skin() {
    auto shape = std::make_shared<Shape>();
    shape->graphics().beginFill(STRIP & 0xFFFFFF);
    shape->graphics().drawRoundRect(0, 0, 100, 100, 4, 4);
    shape->graphics().endFill();
    shape->graphics().beginFill(FACE & 0xFFFFFF);
    shape->graphics().drawRoundRect(0, 0, 100, 96, 4, 4);
    shape->graphics().endFill();
    shape->setScale9Grid(Rect{4, 4, 92, 92});
    return shape;
}

}  // namespace

TEST(NineSlice, MapsEachAxisPiecewise) {
    struct Case {
        const char* what;
        double scale;
        double in;
        double out;
    };
    // Content [0, 100], grid [4, 96] on both axes.
    const Case cases[] = {
        {"left margin keeps its size", 3, 2, 2},
        {"grid start", 3, 4, 4},
        {"middle stretches", 3, 50, 4 + 46 * (292.0 / 92)},
        {"right margin keeps its size", 3, 98, 298},
        {"end", 3, 100, 300},
        {"shrinking keeps the margins", 0.5, 97, 47},
        {"below the margins they shrink", 0.04, 100, 4},
        {"below the margins they shrink, start", 0.04, 2, 1},
        {"below the margins the middle vanishes", 0.04, 50, 2},
    };
    for (const Case& c : cases) {
        auto grid = NineSlice::make(Rect{0, 0, 100, 100}, Rect{4, 4, 92, 92}, c.scale, c.scale);
        ASSERT_TRUE(grid);
        Point p = grid->map({c.in, c.in});
        EXPECT_NEAR(p.x, c.out, 1e-9) << c.what;
        EXPECT_NEAR(p.y, c.out, 1e-9) << c.what;
    }

    // A grid outside the content on one axis leaves that axis plainly scaled; an offset content
    // box scales about the origin like the rest of the node.
    auto grid = NineSlice::make(Rect{10, 0, 100, 100}, Rect{200, 4, 10, 92}, 2, 2);
    ASSERT_TRUE(grid);
    EXPECT_NEAR(grid->map({12, 2}).x, 24, 1e-9);
    EXPECT_NEAR(grid->map({12, 2}).y, 2, 1e-9);
    EXPECT_FALSE(NineSlice::make(Rect{}, Rect{4, 4, 92, 92}, 2, 2));
}

TEST(NineSlice, ScaledSkinKeepsItsStripAndCorners) {
    Renderer renderer;
    auto reference = skin();
    auto plain = renderer.drawToPixels(*reference, 100, 100, 0);

    auto sized = skin();
    sized->setWidth(300);
    sized->setHeight(90);
    ASSERT_DOUBLE_EQ(sized->scaleX(), 3);
    ASSERT_DOUBLE_EQ(sized->scaleY(), 0.9);
    auto target = PixelData::make(300, 90);
    renderer.render(*sized, *target);

    // The strip is still 4 pixels high along the whole bottom edge.
    for (int x : {8, 150, 291}) {
        EXPECT_PIXEL(*target, x, 85, FACE);
        for (int y = 86; y < 90; ++y) EXPECT_PIXEL(*target, x, y, STRIP);
    }
    EXPECT_PIXEL(*target, 150, 40, FACE);
    // The four corner cells are the unscaled skin's corners, pixel for pixel.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) {
            EXPECT_PIXEL(*target, x, y, plain->getPixel(x, y));
            EXPECT_PIXEL(*target, 296 + x, y, plain->getPixel(96 + x, y));
            EXPECT_PIXEL(*target, x, 86 + y, plain->getPixel(x, 96 + y));
            EXPECT_PIXEL(*target, 296 + x, 86 + y, plain->getPixel(96 + x, 96 + y));
        }
    EXPECT_LT(target->getPixel(0, 0) >> 24, 0xC0u) << "the corner is rounded off";
}

TEST(NineSlice, MirroredAndRotatedSkinKeepsItsStrip) {
    // Flipped vertically and moved back into view: the strip is now along the top edge.
    auto shape = skin();
    shape->setScaleX(2);
    shape->setScaleY(-0.5);
    shape->setY(50);
    auto target = PixelData::make(200, 50);
    Renderer().render(*shape, *target);
    for (int y = 0; y < 4; ++y) EXPECT_PIXEL(*target, 100, y, STRIP);
    EXPECT_PIXEL(*target, 100, 4, FACE);

    // A quarter turn clockwise: the bottom edge faces left.
    auto turned = skin();
    turned->setScaleX(2);
    turned->setRotation(90);
    turned->setX(100);
    auto rotated = PixelData::make(100, 200);
    Renderer().render(*turned, *rotated);
    for (int x = 0; x < 4; ++x) EXPECT_PIXEL(*rotated, x, 100, STRIP);
    EXPECT_PIXEL(*rotated, 4, 100, FACE);
}
