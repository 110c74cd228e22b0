/*
 * Draws small trees of shapes, bitmaps and custom-painted nodes into a pixel target and compares
 * chosen pixels with colours worked out by hand or by a second rendering. Without a background
 * argument a render draws over what the target already holds, so a target used again is cleared or
 * given a background first. Painters are registered by node type through a static call, before the
 * render that needs them. The stage test keeps one renderer across its frames, because whether a
 * frame can be skipped depends on what that renderer drew before.
 */
#include "platform/display/Bitmap.h"
#include "platform/display/DisplayContainer.h"
#include "platform/display/Shape.h"
#include "platform/display/Stage.h"
#include "platform/render/Renderer.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <functional>

#include "Pixels.h"

using namespace platform;

namespace {

constexpr uint32_t RED = 0xFFFF0000;
constexpr uint32_t WHITE = 0xFFFFFFFF;

// The fill colour has no alpha byte and the fill is opaque, so the default 0xFF0000 reads back as
// RED. The rectangle lies in the shape's own coordinates: box(10, 0, …) is offset by its drawing,
// and a later setX adds to that offset.
std::shared_ptr<Shape> box(double x, double y, double w, double h, uint32_t rgb = 0xFF0000) {
    auto shape = std::make_shared<Shape>();
    shape->graphics().beginFill(rgb);
    shape->graphics().drawRect(x, y, w, h);
    shape->graphics().endFill();
    return shape;
}

// A node type the renderer knows nothing of, drawn by a registered painter: a 10 × 10 square of
// its colour.
class Swatch : public DisplayNode {
public:
    explicit Swatch(uint32_t rgb) : rgb(rgb) {}
    Rect contentBounds() const override { return {0, 0, 10, 10}; }
    uint32_t rgb;
};
// Adds nothing but a distinct type, which lets a test see the painter lookup fall back to the base
// class and later prefer an exact match.
class LargeSwatch : public Swatch {
public:
    using Swatch::Swatch;
};

// Registration is static, tied to no Renderer object, so the temporary renderers created
// afterwards find this painter.
void registerSwatchPainter() {
    Renderer::registerPainter<Swatch>([](cairo_t* cr, const Swatch& swatch) {
        cairo_save(cr);
        // cairo takes channels from 0 to 1, so 0x0000FF becomes (0, 0, 1). The save and restore
        // around the drawing keep this colour from reaching whatever is drawn next.
        cairo_set_source_rgb(cr, (swatch.rgb >> 16 & 0xFF) / 255.0, (swatch.rgb >> 8 & 0xFF) / 255.0,
                             (swatch.rgb & 0xFF) / 255.0);
        cairo_rectangle(cr, 0, 0, 10, 10);
        cairo_fill(cr);
        cairo_restore(cr);
    });
}

}  // namespace

TEST(Renderer, PlacesPixelsThroughNestedTransforms) {
    struct Case {
        const char* what;
        std::function<void(Shape&, DisplayContainer&)> setUp;
        std::vector<std::pair<int, int>> inside;
        std::vector<std::pair<int, int>> outside;
    };
    // Points are the first and last pixels covered, and their neighbours just outside. In the last
    // case a corner goes through the shape and then the parent: (0, 0) → (5, 5) → (2·5 + 10, 2·5)
    // = (20, 10), and (20, 10) → (25, 15) → (60, 30). The far corner is exclusive, so the last
    // pixel inside is (59, 29).
    const Case cases[] = {
        {"translated",
         [](Shape& s, DisplayContainer&) { s.setX(50), s.setY(30); },
         {{50, 30}, {69, 39}},
         {{49, 35}, {70, 35}, {55, 29}, {55, 40}}},
        // Clockwise quarter turn about the origin: (x, y) → (-y, x), so [0,20]×[0,10] lands on
        // [40,50]×[50,70] once moved to (50, 50).
        {"rotated 90",
         [](Shape& s, DisplayContainer&) { s.setRotation(90), s.setX(50), s.setY(50); },
         {{41, 51}, {49, 69}},
         {{51, 60}, {39, 60}, {45, 71}}},
        {"parent scaled and moved",
         [](Shape& s, DisplayContainer& c) { s.setX(5), s.setY(5), c.setScaleX(2), c.setScaleY(2), c.setX(10); },
         {{20, 10}, {59, 29}},
         {{19, 15}, {60, 15}, {30, 9}, {30, 30}}},
    };
    for (const Case& c : cases) {
        auto container = std::make_shared<DisplayContainer>();
        auto shape = box(0, 0, 20, 10);
        container->addChild(shape);
        c.setUp(*shape, *container);
        auto target = PixelData::make(100, 100, WHITE);
        Renderer().render(*container, *target);
        for (auto [x, y] : c.inside) EXPECT_PIXEL(*target, x, y, RED) << c.what;
        for (auto [x, y] : c.outside) EXPECT_PIXEL(*target, x, y, WHITE) << c.what;
    }
}

TEST(Renderer, BaseMatrixAndBackground) {
    auto shape = box(0, 0, 10, 10);
    shape->setX(5);
    auto target = PixelData::make(40, 40, 0xFF00FF00);
    // The base matrix scales by 2 and then moves by 3 in x, outside the shape's own x of 5. The
    // box runs from 2·5 + 3 = 13 to 2·15 + 3 = 33 across and from 0 to 20 down, which makes (32,
    // 19) its last pixel. The target starts green so that a background left unpainted would show.
    Renderer().render(*shape, *target, Matrix::compose(2, 2, 0, 3, 0), 0xFF000000);
    EXPECT_PIXEL(*target, 13, 5, RED);
    EXPECT_PIXEL(*target, 32, 19, RED);
    EXPECT_PIXEL(*target, 12, 5, 0xFF000000) << "the background replaced what was there";
    EXPECT_PIXEL(*target, 34, 5, 0xFF000000);
}

TEST(Renderer, SkipsInvisibleTransparentAndCollapsedNodes) {
    auto container = std::make_shared<DisplayContainer>();
    auto hidden = container->addChild(box(0, 0, 10, 10));
    hidden->setVisible(false);
    auto clear = container->addChild(box(10, 0, 10, 10));
    clear->setAlpha(0);
    auto flat = container->addChild(box(20, 0, 10, 10));
    // A scale of 0 gives a matrix that cannot be inverted. cairo answers such a matrix with an
    // error that sticks to the context, so the node has to be skipped before its transform is
    // applied; the box added after it would otherwise be missing too.
    flat->setScaleY(0);
    auto shown = container->addChild(box(30, 0, 10, 10));
    auto target = PixelData::make(40, 10, WHITE);
    Renderer().render(*container, *target);
    for (int x : {5, 15, 25}) EXPECT_PIXEL(*target, x, 5, WHITE) << x;
    EXPECT_PIXEL(*target, 35, 5, RED);

    // An invisible container hides its whole subtree.
    container->setVisible(false);
    // Needed because this render has no background: the red box of the first pass would still be
    // there.
    target->fill(WHITE);
    Renderer().render(*container, *target);
    EXPECT_PIXEL(*target, 35, 5, WHITE);
}

TEST(Renderer, DrawToPixelsLeavesOutTheNodesOwnTransform) {
    auto container = std::make_shared<DisplayContainer>();
    container->addChild(box(0, 0, 10, 10))->setX(10);
    // The move by 300 would put the content far outside the 30 × 10 result, so red at 10 to 19
    // shows that the container's own transform was ignored while the child's x of 10 still
    // counted.
    container->setX(300);
    container->setScaleX(4);
    container->setRotation(30);
    auto pixels = Renderer().drawToPixels(*container, 30, 10);
    EXPECT_EQ(pixels->width(), 30);
    EXPECT_PIXEL(*pixels, 5, 5, WHITE);
    EXPECT_PIXEL(*pixels, 10, 0, RED);
    EXPECT_PIXEL(*pixels, 19, 9, RED);
    EXPECT_PIXEL(*pixels, 25, 5, WHITE);
    EXPECT_THROW(Renderer().drawToPixels(*container, -1, 10), std::invalid_argument);
}

// renderStage returns whether it drew. Drawing clears the stage's changed state, and the order of
// the calls matters here, since each expectation rests on the frame left by the one before.
TEST(Renderer, StageFramesAreDrawnOnlyWhenSomethingChanged) {
    auto stage = Stage::make(40, 20);
    stage->setColor(0x101010);
    auto shape = std::static_pointer_cast<Shape>(stage->addChild(box(0, 0, 10, 10)));
    auto frame = PixelData::make(40, 20);
    Renderer renderer;

    EXPECT_TRUE(renderer.renderStage(*stage, *frame));
    EXPECT_PIXEL(*frame, 5, 5, RED);
    EXPECT_PIXEL(*frame, 20, 15, 0xFF101010);
    EXPECT_FALSE(stage->changed());
    EXPECT_FALSE(renderer.renderStage(*stage, *frame)) << "nothing changed";

    // A move has to repaint two places: the old one goes back to the stage's colour and the new
    // one turns red.
    shape->setX(20);
    EXPECT_TRUE(renderer.renderStage(*stage, *frame));
    EXPECT_PIXEL(*frame, 5, 5, 0xFF101010);
    EXPECT_PIXEL(*frame, 25, 5, RED);

    // The stage itself has not changed here. The renderer must notice that the frame is no longer
    // as it left it, or the white pixel would stay.
    frame->setPixel(25, 5, WHITE);  // someone else drew into the frame
    EXPECT_TRUE(renderer.renderStage(*stage, *frame));
    EXPECT_PIXEL(*frame, 25, 5, RED);

    auto other = PixelData::make(40, 20);
    EXPECT_TRUE(renderer.renderStage(*stage, *other)) << "a new target holds no frame yet";
    // Same stage and same target as the call before, which would normally return false; Always
    // forces the drawing.
    EXPECT_TRUE(renderer.renderStage(*stage, *other, Renderer::Redraw::Always));
}

// With its x of 10 and a vertical scale of 2 the first swatch covers 10 to 19 across and 0 to 19
// down. Row 18 is blue only if the painter's context already carries the node's transform, since
// the painter itself draws a plain 10 × 10 square.
TEST(Renderer, RegisteredPainterDrawsInTheNodesSpace) {
    registerSwatchPainter();
    auto container = std::make_shared<DisplayContainer>();
    auto swatch = container->addChild(std::make_shared<Swatch>(0x0000FF));
    swatch->setX(10);
    swatch->setScaleY(2);
    auto large = container->addChild(std::make_shared<LargeSwatch>(0x00FF00));
    large->setX(30);
    large->setAlpha(0.5);
    auto target = PixelData::make(50, 20, WHITE);
    Renderer().render(*container, *target);
    EXPECT_PIXEL(*target, 15, 18, 0xFF0000FF);
    EXPECT_PIXEL(*target, 9, 5, WHITE);
    // Green at half opacity over white: red and blue keep half of 255, about 0x80, and green stays
    // 0xFF. The painter sets no opacity, so this comes from the renderer.
    EXPECT_PIXEL(*target, 35, 5, 0xFF80FF80) << "a subclass uses its base's painter, with the opacity";
    EXPECT_PIXEL(*target, 35, 15, WHITE);

    // A painter for the exact type wins over the base class's.
    Renderer::registerPainter<LargeSwatch>([](cairo_t* cr, const LargeSwatch&) {
        cairo_set_source_rgb(cr, 0, 0, 0);
        cairo_rectangle(cr, 0, 0, 20, 20);
        cairo_fill(cr);
    });
    large->setAlpha(1);
    // The identity matrix is passed just to reach the background argument, which wipes the first
    // drawing. Row 15 is then black only through the new 20 × 20 painter, as the base painter
    // stops at row 9.
    Renderer().render(*container, *target, {}, WHITE);
    EXPECT_PIXEL(*target, 35, 15, 0xFF000000);
    EXPECT_PIXEL(*target, 15, 18, 0xFF0000FF);
}

// The two pixels become 20 × 10 blocks. Smoothing blends between their centres, which land at x =
// 10 and x = 30, so x = 5 is still pure black and x = 34 pure white.
TEST(Renderer, ScaledBitmapIsSmoothAndReachesItsEdges) {
    auto picture = PixelData::make(2, 1);
    picture->setPixel(0, 0, 0xFF000000);
    picture->setPixel(1, 0, 0xFFFFFFFF);
    auto bitmap = std::make_shared<Bitmap>(picture, true);
    bitmap->setScaleX(20);
    bitmap->setScaleY(10);
    auto target = PixelData::make(40, 10);
    Renderer().render(*bitmap, *target);

    // The left half's centre is black, the right half's white, and between them a ramp.
    EXPECT_PIXEL(*target, 5, 5, 0xFF000000);
    EXPECT_PIXEL(*target, 34, 5, 0xFFFFFFFF);
    int previous = -1;
    int between = 0;
    // The blue channel serves as the grey level. It must not fall from left to right, and levels
    // strictly between 10 and 245 count as ramp. A linear ramp over 20 pixels gives about 18 of
    // them; asking for 10 leaves room for the filter while still failing on a hard edge.
    for (int x = 0; x < 40; ++x) {
        int level = int(target->getPixel(x, 5) & 0xFF);
        EXPECT_GE(level, previous) << x;
        previous = level;
        if (level > 10 && level < 245) ++between;
    }
    EXPECT_GE(between, 10);
    // The edges stay opaque: the picture is not faded into transparency at its border.
    for (auto [x, y] : {std::pair{0, 0}, {39, 0}, {0, 9}, {39, 9}}) EXPECT_EQ(target->getPixel(x, y) >> 24, 0xFFu);

    bitmap->setSmoothing(false);
    target->fill(0);
    Renderer().render(*bitmap, *target);
    // Without smoothing the colours are exact, so they are compared without a tolerance: black up
    // to x = 19, white from x = 20.
    for (int x = 0; x < 40; ++x) EXPECT_EQ(target->getPixel(x, 5), x < 20 ? 0xFF000000u : 0xFFFFFFFFu) << x;
}

TEST(Renderer, BitmapOpacityAndRotation) {
    auto bitmap = std::make_shared<Bitmap>(PixelData::make(10, 20, 0xFF0000FF));
    // The 10 × 20 picture turns into 20 × 10 and lands on y from -10 to 0, so the move by 10
    // brings it back into the target. A pixel at x = 18 would lie outside the picture if it were
    // not turned.
    bitmap->setRotation(-90);  // counter-clockwise: (x, y) → (y, -x)
    bitmap->setY(10);
    bitmap->setAlpha(0.5);
    auto target = PixelData::make(30, 10, WHITE);
    Renderer().render(*bitmap, *target);
    EXPECT_PIXEL(*target, 1, 1, 0xFF8080FF);
    EXPECT_PIXEL(*target, 18, 8, 0xFF8080FF);
    EXPECT_PIXEL(*target, 21, 5, WHITE);
}

TEST(Renderer, APainterThatBreaksCairoIsReported) {
    class Broken : public DisplayNode {
    public:
        Rect contentBounds() const override { return {0, 0, 10, 10}; }
    };
    // Scaling by 0 puts the cairo context into its error state without any exception, so the
    // renderer has to ask for the status and throw. The class is local to this test, which keeps
    // the broken painter away from other nodes.
    Renderer::registerPainter<Broken>([](cairo_t* cr, const Broken&) { cairo_scale(cr, 0, 0); });
    auto target = PixelData::make(10, 10);
    uint64_t before = target->version();
    try {
        Renderer().render(Broken(), *target);
        ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Renderer: cairo failed while drawing: invalid matrix (not invertible)");
    }
    // The version must rise even when the render throws, because pixels may have been written
    // before the error, and whoever relies on the version has to see that.
    EXPECT_GT(target->version(), before);
}

// A translucent subtree gives the pixels of its content drawn opaque and then laid over what is
// beneath at the subtree's opacity, whether it draws one picture (a fade's stretched overlay,
// drawn without a group) or several that overlap (which must still go through one).
TEST(Renderer, TranslucentSubtreeMatchesItsOpaqueDrawingLaidOverAtItsOpacity) {
    // Red grows by 25 per column and blue by 25 per row, so a picture that is shifted or filtered
    // differently gives different pixels.
    auto pattern = PixelData::make(10, 10);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x) pattern->setPixel(x, y, 0xFF000000u | uint32_t(x * 25) << 16 | uint32_t(y * 25));
    auto picture = [&](double x, double y, double scale, double alpha) {
        auto bitmap = std::make_shared<Bitmap>(pattern, true);
        bitmap->setX(x);
        bitmap->setY(y);
        bitmap->setScaleX(scale);
        bitmap->setScaleY(scale * 0.75);
        bitmap->setAlpha(alpha);
        return bitmap;
    };
    struct Case {
        const char* name;
        std::function<std::shared_ptr<DisplayContainer>()> overlay;
    };
    // The stretched picture is 40 × 30 but starts at (0.5, 0.25), which leaves partly covered
    // pixels along its left and top edges. The nested one has an opacity of 0.8 · 0.6 = 0.48, and
    // its empty sibling container draws nothing, so the overlay still shows a single picture. In
    // the last two cases content overlaps, and applying the opacity to each part separately would
    // let the lower part shine through.
    const Case cases[] = {
        {"a stretched picture",
         [&] {
             auto overlay = std::make_shared<DisplayContainer>();
             overlay->addChild(picture(0.5, 0.25, 4, 1));
             return overlay;
         }},
        {"a translucent picture two containers down",
         [&] {
             auto inner = std::make_shared<DisplayContainer>();
             inner->setAlpha(0.8);
             inner->addChild(picture(3, 2, 3, 0.6));
             auto overlay = std::make_shared<DisplayContainer>();
             overlay->addChild(inner);
             overlay->addChild(std::make_shared<DisplayContainer>());
             return overlay;
         }},
        {"two pictures that overlap",
         [&] {
             auto overlay = std::make_shared<DisplayContainer>();
             overlay->addChild(picture(0, 0, 3, 0.7));
             overlay->addChild(picture(12, 8, 2.5, 0.7));
             return overlay;
         }},
        {"a fill under a picture",
         [&] {
             auto overlay = std::make_shared<DisplayContainer>();
             overlay->graphics().beginFill(0x00FF00);
             overlay->graphics().drawRect(5, 5, 30, 20);
             overlay->graphics().endFill();
             overlay->addChild(picture(10, 4, 2, 1));
             return overlay;
         }},
    };
    auto beneath = [] {
        auto pixels = PixelData::make(40, 30);
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 40; ++x)
                pixels->setPixel(x, y, 0xFF000000u | uint32_t(x * 6) << 8 | uint32_t(255 - y * 8));
        return pixels;
    };
    for (const Case& c : cases) {
        for (double alpha : {0.3, 0.75}) {
            SCOPED_TRACE(testing::Message() << c.name << " at " << alpha);
            auto overlay = c.overlay();
            auto opaque = PixelData::make(40, 30, 0);
            // Drawn while the overlay's own opacity is still 1 and onto transparent pixels; the
            // opacity is set further down, after this reference exists.
            Renderer().render(*overlay, *opaque);

            auto expected = beneath();
            auto laidOver = std::make_shared<Bitmap>(opaque);
            laidOver->setAlpha(alpha);
            Renderer().render(*laidOver, *expected);

            auto actual = beneath();
            overlay->setAlpha(alpha);
            Renderer().render(*overlay, *actual);
            // The tolerance is 1, tighter than the default of 2: the two ways may differ by one
            // rounding step per channel.
            for (int y = 0; y < 30; ++y)
                for (int x = 0; x < 40; ++x) EXPECT_PIXEL(*actual, x, y, expected->getPixel(x, y), 1);
        }
    }
}
