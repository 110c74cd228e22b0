/*
 * Draws small trees with opacity, colour transforms and filters, and checks single pixels against
 * colours worked out by hand. A test builds its nodes, sets the effects and renders once with a
 * new Renderer, so no state passes between tests. drawToPixels starts from white unless given
 * another background, while render draws over the pixels already in its target.
 */
#include "platform/display/Bitmap.h"
#include "platform/display/ColorMatrixFilter.h"
#include "platform/display/DisplayContainer.h"
#include "platform/display/Shape.h"
#include "platform/render/Renderer.h"

#include <gtest/gtest.h>

#include "Pixels.h"

using namespace platform;

namespace {

// x and y place the rectangle in the shape's own coordinates; the node itself stays at (0, 0).
std::shared_ptr<Shape> box(double x, double y, double w, double h, uint32_t rgb) {
    auto shape = std::make_shared<Shape>();
    shape->graphics().beginFill(rgb);
    shape->graphics().drawRect(x, y, w, h);
    shape->graphics().endFill();
    return shape;
}

}  // namespace

TEST(Effects, ContainerOpacityBlendsOverlappingChildrenOnce) {
    auto container = std::make_shared<DisplayContainer>();
    container->addChild(box(0, 0, 30, 20, 0xFF0000));
    container->addChild(box(20, 0, 30, 20, 0xFF0000));
    // The boxes overlap from 20 to 30. Half red over white leaves green and blue at 127.5, rounded
    // to 0x80; blending the children one by one would bring the overlap down to about 0x40.
    container->setAlpha(0.5);
    auto pixels = Renderer().drawToPixels(*container, 60, 20);
    EXPECT_PIXEL(*pixels, 10, 10, 0xFFFF8080);
    EXPECT_PIXEL(*pixels, 25, 10, 0xFFFF8080) << "the overlap is no darker than the rest";
    EXPECT_PIXEL(*pixels, 55, 10, 0xFFFFFFFF);
}

TEST(Effects, ShapeOpacityCoversOverlappingFillsOnce) {
    struct Case {
        const char* what;
        int fills;
    };
    for (Case c : {Case{"one fill, drawn directly", 1}, Case{"two overlapping fills", 2}}) {
        auto shape = std::make_shared<Shape>();
        for (int i = 0; i < c.fills; ++i) {
            // A new beginFill for each rectangle matters: two equal rectangles in one fill would
            // cancel out under the even-odd rule.
            shape->graphics().beginFill(0x0000FF);
            shape->graphics().drawRect(0, 0, 20, 20);
        }
        // A quarter of blue over white leaves 255 * 0.75 = 191 = 0xBF in red and green. Applied to
        // two fills in turn it would leave about 143.
        shape->setAlpha(0.25);
        auto pixels = Renderer().drawToPixels(*shape, 20, 20);
        EXPECT_PIXEL(*pixels, 10, 10, 0xFFBFBFFF) << c.what;
    }
}

TEST(Effects, ColourTransformDarkensAndKeepsEmptySpaceEmpty) {
    auto shape = box(0, 0, 10, 10, 0xC86432);
    ColorTransform dark;
    // 200, 100 and 50 become 140, 70 and 35, which is 0x8C4623.
    dark.redMultiplier = dark.greenMultiplier = dark.blueMultiplier = 0.7;
    shape->setColorTransform(dark);
    auto pixels = Renderer().drawToPixels(*shape, 20, 10);
    EXPECT_PIXEL(*pixels, 5, 5, 0xFF8C4623, 1);
    EXPECT_PIXEL(*pixels, 15, 5, 0xFFFFFFFF);

    // An alpha offset shows the circle, not the transparent corners of its box.
    auto circle = std::make_shared<Shape>();
    circle->graphics().beginFill(0x00FF00, 0.2);
    circle->graphics().drawCircle(10, 10, 10);
    ColorTransform solid;
    // The circle's alpha, 0.2 * 255 = 51, plus 255 is capped at 255, so it turns opaque. The same
    // sum in an empty corner would give an opaque pixel there.
    solid.alphaOffset = 255;
    circle->setColorTransform(solid);
    auto target = PixelData::make(20, 20);
    Renderer().render(*circle, *target);
    EXPECT_PIXEL(*target, 10, 10, 0xFF00FF00);
    EXPECT_EQ(target->getPixel(0, 0), 0u);
}

TEST(Effects, GreyscaleFilterTurnsRedGreyIncludingChildren) {
    auto container = std::make_shared<DisplayContainer>();
    container->graphics().beginFill(0xFF0000);
    container->graphics().drawRect(0, 0, 10, 10);
    container->addChild(box(10, 0, 10, 10, 0xFF0000));
    container->setFilters({std::make_shared<ColorMatrixFilter>(ColorMatrixFilter::greyscale())});
    // The container's own square now covers 5..15 and the child's 15..25, so the pixels at 8 and
    // 20 test one each.
    container->setX(5);
    auto target = PixelData::make(30, 10, 0xFF0000FF);
    Renderer().render(*container, *target);
    // 0.33 × 255 = 84.15.
    EXPECT_PIXEL(*target, 8, 5, 0xFF545454, 1);
    EXPECT_PIXEL(*target, 20, 5, 0xFF545454, 1);
    EXPECT_PIXEL(*target, 2, 5, 0xFF0000FF) << "what lies outside the node is not filtered";
    EXPECT_PIXEL(*target, 27, 5, 0xFF0000FF);
}

TEST(Effects, TransformRunsBeforeFiltersInOrder) {
    auto shape = box(0, 0, 10, 10, 0x000000);
    ColorTransform toRed;
    toRed.redOffset = 200;
    shape->setColorTransform(toRed);
    // First copy red into green, then drop red: the result is green only because the transform
    // made red before the filters ran, and the filters ran in their order.
    ColorMatrixFilter::Matrix redToGreen{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0};
    // Five numbers make a row: the weights of red, green, blue and alpha, then an offset. Black
    // becomes (200, 0, 0), then (200, 200, 0), then (0, 200, 0). With the filters swapped, red
    // would be gone before it was copied and the result black.
    ColorMatrixFilter::Matrix dropRed{0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0};
    shape->setFilters({std::make_shared<ColorMatrixFilter>(redToGreen), std::make_shared<ColorMatrixFilter>(dropRed)});
    auto pixels = Renderer().drawToPixels(*shape, 10, 10);
    EXPECT_PIXEL(*pixels, 5, 5, 0xFF00C800, 1);
}

TEST(Effects, TransformedBitmapInATranslucentContainer) {
    auto bitmap = std::make_shared<Bitmap>(PixelData::make(10, 10, 0xFFFFFFFF));
    ColorTransform half;
    half.redMultiplier = half.greenMultiplier = half.blueMultiplier = 0.5;
    bitmap->setColorTransform(half);
    auto container = std::make_shared<DisplayContainer>();
    container->addChild(bitmap);
    // White halved by the transform is 128, and half of that over black is 64 = 0x40.
    container->setAlpha(0.5);
    auto pixels = Renderer().drawToPixels(*container, 10, 10, 0xFF000000);
    EXPECT_PIXEL(*pixels, 5, 5, 0xFF404040);
}
