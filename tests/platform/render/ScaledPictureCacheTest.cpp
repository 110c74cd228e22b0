// Scaled pictures kept between frames: when they are scaled again, when they go, and that a
// picture drawn from the cache is the picture scaled directly.
#include "platform/display/Bitmap.h"
#include "platform/display/DisplayContainer.h"
#include "platform/display/Stage.h"
#include "platform/render/Renderer.h"
#include "platform/render/ScaledPictureCache.h"

#include <gtest/gtest.h>

#include <cairo.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "DamageCheck.h"

using namespace damagetest;

// One picture goes through a chain of changes, and the renderer's running count of scalings tells
// whether the kept copy was used again. Each step starts from the state the previous one left, so
// the order of the table matters.
TEST(ScaledPictureCache, ScalesAgainOnlyWhenTheDrawingChanges) {
    auto stage = Stage::make(200, 150);
    auto picture = std::make_shared<Bitmap>(gradient(120, 80, 9), true);
    picture->setScaleX(0.75);
    picture->setScaleY(0.75);
    stage->addChild(picture);
    auto frame = PixelData::make(200, 150);
    Renderer renderer;
    const ScaledPictureCache& cache = renderer.scaledPictures();
    struct Step {
        const char* what;
        std::function<void()> change;
        // The total since the renderer was created, not the number for this step: an unchanged
        // total means the copy was reused or the picture was drawn without one.
        uint64_t scalings;
    } steps[] = {
        {"the first frame", [] {}, 1},
        {"a whole redraw of the same picture", [&] { stage->setColor(0x123456); }, 1},
        {"a move by whole pixels", [&] { picture->setX(7); }, 1},
        {"a move by a fraction", [&] { picture->setX(7.5); }, 2},
        {"a new scale", [&] { picture->setScaleX(0.5); }, 3},
        {"pixels changed in place",
         [&] {
             // Both calls are needed: the first tells that the pixel data has new content, the
             // second that the node has to be drawn again.
             picture->pixelData()->markChanged();
             picture->markDirty();
         },
         4},
        {"other pixels", [&] { picture->setPixelData(gradient(120, 80, 10)); }, 5},
        {"unscaled", [&] { picture->setScaleX(1), picture->setScaleY(1); }, 5},
        {"rotated", [&] { picture->setScaleX(2), picture->setRotation(30); }, 5},
        {"not smoothed", [&] { picture->setRotation(0), picture->setSmoothing(false); }, 5},
    };
    for (const Step& step : steps) {
        step.change();
        // Always makes a step draw even if the stage reports no change, so a total that stays the
        // same cannot come from a skipped frame.
        renderer.renderStage(*stage, *frame, Renderer::Redraw::Always);
        EXPECT_EQ(cache.scalings(), step.scalings) << step.what;
    }
    // The last three steps drew without a copy, yet the one made for the step before them is still
    // held, since the bitmap is alive and visible.
    EXPECT_EQ(cache.size(), 1u) << "one entry per bitmap";

    picture->setSmoothing(true);
    renderer.renderStage(*stage, *frame);
    EXPECT_EQ(cache.size(), 1u);
    picture->removeFromParent();
    // The stage's reference and this one must both go before the bitmap dies. The lambdas above
    // capture `picture` by reference and do not keep it alive.
    picture.reset();
    renderer.renderStage(*stage, *frame);
    EXPECT_EQ(cache.size(), 0u) << "the entry goes with its bitmap";
    EXPECT_EQ(cache.bytes(), 0u);
}

TEST(ScaledPictureCache, DropsEntriesWhosePixelsGoAndStaysWithinItsBudget) {
    // Room for exactly three copies: a 50 × 50 picture scaled by 2 takes 100 · 100 · 4 = 40,000
    // bytes, and the budget is 120,000.
    ScaledPictureCache cache(100 * 100 * 4 * 3);
    // Keeps the six bitmaps alive, so that entries can leave only because of the budget and not
    // because their bitmap is gone.
    std::vector<std::shared_ptr<Bitmap>> pictures;
    for (int i = 0; i < 6; ++i) {
        pictures.push_back(std::make_shared<Bitmap>(gradient(50, 50, i), true));
        ASSERT_TRUE(cache.find(*pictures.back(), Matrix::compose(2, 2, 0, 0, 0)));
        cache.sweep();
        EXPECT_LE(cache.bytes(), 100u * 100 * 4 * 3);
    }
    EXPECT_EQ(cache.size(), 3u) << "the oldest went first";
    // 50 · 40 = 2,000 pixels a side would need 16,000,000 bytes. find() then returns nothing, and
    // a caller must be ready to draw without a copy.
    EXPECT_FALSE(cache.find(*pictures[0], Matrix::compose(40, 40, 0, 0, 0))) << "too large for the budget";

    const size_t before = cache.size();
    // The bitmap itself lives on; losing its pixels is enough for the sweep to drop the entry. The
    // last picture is used because the newest entry is sure to be among the three left.
    pictures.back()->setPixelData(nullptr);  // the decoded pixels were let go
    cache.sweep();
    EXPECT_EQ(cache.size(), before - 1);
}

// A copy costs as much as the picture shown, so none is kept for a picture nothing draws: a
// replaced picture's copy goes before its successor's is made, and a hidden picture's after the frame.
TEST(ScaledPictureCache, KeepsNoCopyOfAPictureThatIsReplacedOrHidden) {
    const size_t copy = 100 * 100 * 4;
    ScaledPictureCache cache;
    auto root = std::make_shared<DisplayContainer>();
    auto old = std::make_shared<Bitmap>(gradient(50, 50, 1), true);
    root->addChild(old);
    ASSERT_TRUE(cache.find(*old, Matrix::compose(2, 2, 0, 0, 0)));
    root->removeChild(old.get());
    // Together with the removal above this destroys the bitmap. No sweep runs before the next
    // find(), so find() itself has to drop the dead entry before it adds the successor's.
    old.reset();
    auto successor = std::make_shared<Bitmap>(gradient(50, 50, 2), true);
    root->addChild(successor);
    ASSERT_TRUE(cache.find(*successor, Matrix::compose(2, 2, 0, 0, 0)));
    EXPECT_EQ(cache.bytes(), copy) << "never both at once, even before the frame's sweep";

    auto other = std::make_shared<Bitmap>(gradient(50, 50, 3), true);
    root->addChild(other);
    ASSERT_TRUE(cache.find(*other, Matrix::compose(2, 2, 0, 0, 0)));
    // Neither bitmap is hidden itself, so the sweep has to look at the ancestors as well; both
    // entries go.
    root->setVisible(false);
    cache.sweep();
    EXPECT_EQ(cache.size(), 0u) << "hidden through their parent";
    root->setVisible(true);
    other->setVisible(false);
    ASSERT_TRUE(cache.find(*successor, Matrix::compose(2, 2, 0, 0, 0)));
    cache.sweep();
    EXPECT_EQ(cache.size(), 1u);
    // The four are the old picture, its successor, the other one, and the successor a second time
    // after its copy was swept.
    EXPECT_EQ(cache.scalings(), 4u) << "a picture shown again is scaled again";
}

TEST(ScaledPictureCache, DrawsWhatDirectScalingDraws) {
    auto pixels = gradient(90, 70, 4);
    auto stage = Stage::make(160, 120);
    stage->setColor(0x000000);
    auto picture = std::make_shared<Bitmap>(pixels, true);
    picture->setX(10.25);
    picture->setY(5.5);
    picture->setScaleX(1.5);
    picture->setScaleY(0.6);
    stage->addChild(picture);
    auto frame = PixelData::make(160, 120);
    Renderer renderer;
    renderer.renderStage(*stage, *frame);
    // Guards the comparison below: if the picture had been drawn without the cache, the test would
    // compare direct scaling with itself.
    ASSERT_EQ(renderer.scaledPictures().scalings(), 1u);

    // Opaque black, the same as the stage's colour, so the partly covered edge pixels blend with
    // the same thing in both pictures.
    auto direct = PixelData::make(160, 120, 0xFF000000);
    // The surface draws straight into the memory of `direct` without owning it, so the pixel data
    // must outlive the surface, and the row stride has to be the one PixelData uses.
    cairo_surface_t* target = cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(direct->data()),
                                                                  CAIRO_FORMAT_ARGB32, 160, 120, direct->stride());
    cairo_surface_t* source = cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(pixels->data()),
                                                                  CAIRO_FORMAT_ARGB32, 90, 70, pixels->stride());
    cairo_t* cr = cairo_create(target);
    cairo_translate(cr, 10.25, 5.5);
    cairo_scale(cr, 1.5, 0.6);
    cairo_pattern_t* pattern = cairo_pattern_create_for_surface(source);
    cairo_pattern_set_filter(pattern, CAIRO_FILTER_BILINEAR);
    // Beyond the border the filter reads the edge pixel again. Without this it would read
    // transparency there, and the picture would fade at its edges.
    cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
    cairo_set_source(cr, pattern);
    cairo_rectangle(cr, 0, 0, 90, 70);
    cairo_fill(cr);
    cairo_pattern_destroy(pattern);
    cairo_destroy(cr);
    cairo_surface_destroy(source);
    cairo_surface_destroy(target);

    // The largest difference in one channel over the whole frame. A small one is allowed because
    // the copy is filtered first and blended afterwards, which rounds once more than drawing
    // directly.
    int worst = 0;
    for (int y = 0; y < 120; ++y)
        for (int x = 0; x < 160; ++x)
            for (int shift = 0; shift < 32; shift += 8)
                worst = std::max(worst, std::abs(int(frame->getPixel(x, y) >> shift & 0xFF) -
                                                 int(direct->getPixel(x, y) >> shift & 0xFF)));
    EXPECT_LE(worst, 2);
}

namespace {

// Draws `pixels` at (x, y) scaled by (sx, sy) as a scaled copy draws: filtered once onto whole
// pixels, then copied over `target` at `alpha`.
void drawAsCopy(PixelData& target, PixelData& pixels, double x, double y, double sx, double sy, double alpha) {
    // The copy covers the whole pixels that the picture touches. At x = 10.25 with 10 pixels
    // scaled by 2.5, left is 10 and the right edge 35.25 rounds up to 36, so the width is 26.
    const double left = std::floor(x), top = std::floor(y);
    const int width = int(std::ceil(x + sx * pixels.width()) - left);
    const int height = int(std::ceil(y + sy * pixels.height()) - top);
    cairo_surface_t* copy = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cairo_surface_t* source =
        cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(pixels.data()), CAIRO_FORMAT_ARGB32,
                                            pixels.width(), pixels.height(), pixels.stride());
    cairo_t* cr = cairo_create(copy);
    // The fraction of the position, 0.25 in that example, is filtered into the copy. The copy can
    // then be placed at a whole pixel below without being filtered again.
    cairo_translate(cr, x - left, y - top);
    cairo_scale(cr, sx, sy);
    cairo_pattern_t* pattern = cairo_pattern_create_for_surface(source);
    cairo_pattern_set_filter(pattern, CAIRO_FILTER_BILINEAR);
    cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
    cairo_set_source(cr, pattern);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_rectangle(cr, 0, 0, pixels.width(), pixels.height());
    cairo_fill(cr);
    cairo_pattern_destroy(pattern);
    cairo_destroy(cr);
    cairo_surface_destroy(source);

    cairo_surface_t* surface =
        cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(target.data()), CAIRO_FORMAT_ARGB32,
                                            target.width(), target.height(), target.stride());
    cr = cairo_create(surface);
    cairo_set_source_surface(cr, copy, left, top);
    cairo_rectangle(cr, left, top, width, height);
    // A cairo fill takes no opacity, so below 1 the rectangle becomes the clip and the paint
    // carries the opacity.
    if (alpha >= 1) {
        cairo_fill(cr);
    } else {
        cairo_clip(cr);
        cairo_paint_with_alpha(cr, alpha);
    }
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    cairo_surface_destroy(copy);
    // cairo wrote through the raw pointer, which PixelData cannot notice by itself.
    target.markChanged();
}

}  // namespace

// A picture of one colour needs no copy where each of its edges lands on a whole pixel or beyond
// the frame: there it shows, at every opacity, the pixels its copy showed. An edge between pixels
// inside the frame is blended in part, and that picture keeps its copy.
TEST(ScaledPictureCache, APictureOfOneColourHasNoCopyWhereItShowsTheSameWithout) {
    // The right and bottom edges decide along with the position. 10 + 10 · 2.5 = 35 and 7 + 10 · 4
    // = 47 are whole, so no copy is kept; from 10.25 the right edge falls at 35.25, inside the 160
    // wide frame, and one is. The first case ends at 171.5 and 130.75, both beyond the frame,
    // where fractions do not show.
    struct Case {
        const char* what;
        uint32_t argb;
        double x, y, scaleX, scaleY;
        bool copied;
    } cases[] = {
        {"stretched beyond the frame", 0xFF000000, -1.5, -0.25, 17.3, 13.1, false},
        {"on whole pixels inside the frame", 0xFF3366CC, 10, 7, 2.5, 4, false},
        {"translucent, on whole pixels", 0x80FF2000, 3, 4, 3, 1.5, false},
        {"shrunk onto whole pixels", 0xFFC0FFEE, 20, 30, 0.5, 0.5, false},
        {"an edge between pixels inside the frame", 0xFF3366CC, 10.25, 7, 2.5, 4, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto stage = Stage::make(160, 120);
        stage->setColor(0x204060);
        // An uneven ground, so that a wrong blend shows. It is unscaled and takes no copy itself,
        // which leaves the scaling counts below to `picture` alone.
        stage->addChild(std::make_shared<Bitmap>(gradient(160, 120, 3), true));
        auto pixels = PixelData::make(10, 10, c.argb);
        auto picture = std::make_shared<Bitmap>(pixels, true);
        picture->setX(c.x);
        picture->setY(c.y);
        picture->setScaleX(c.scaleX);
        picture->setScaleY(c.scaleY);
        stage->addChild(picture);
        auto frame = PixelData::make(160, 120);
        auto beneath = PixelData::make(160, 120);
        picture->setVisible(false);
        // Uses a renderer of its own, so that the one under test starts with an empty cache and a
        // count of 0.
        Renderer().renderStage(*stage, *beneath, Renderer::Redraw::Always);
        picture->setVisible(true);
        Renderer renderer;
        // Starts at 1, because at opacity 0 the picture is not drawn at all. One renderer serves
        // the 255 levels, and the count of 1 afterwards shows that a copy does not depend on the
        // opacity.
        for (int level = 1; level <= 255; ++level) {
            picture->setAlpha(level / 255.0);
            renderer.renderStage(*stage, *frame, Renderer::Redraw::Always);
            ASSERT_EQ(renderer.scaledPictures().holds(*picture), c.copied) << "opacity " << level;
            auto expected = beneath->copy();
            drawAsCopy(*expected, *pixels, c.x, c.y, c.scaleX, c.scaleY, level / 255.0);
            // Compares the stored bytes, with no tolerance: a difference of one in a single
            // channel fails.
            ASSERT_EQ(std::memcmp(frame->data(), expected->data(), size_t(frame->stride()) * 120), 0)
                << "opacity " << level;
        }
        EXPECT_EQ(renderer.scaledPictures().scalings(), c.copied ? 1u : 0u);
        if (c.copied) {
            // 10.25 becomes 10, which puts the right edge on 35. The picture no longer needs its
            // copy, and the copy must leave with this frame.
            picture->setX(std::round(c.x));
            renderer.renderStage(*stage, *frame, Renderer::Redraw::Always);
            EXPECT_FALSE(renderer.scaledPictures().holds(*picture));
            EXPECT_EQ(renderer.scaledPictures().bytes(), 0u) << "the copy made before goes";
        }
    }
}
