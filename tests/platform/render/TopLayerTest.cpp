// A translucent top layer over the whole frame (a fade): the renderer keeps what lies beneath it
// and repaints from that, with the pixels of a whole redraw at every step, and lets the kept
// picture go when anything beneath changes or the layer stops being one.
#include "platform/display/Bitmap.h"
#include "platform/display/DisplayContainer.h"
#include "platform/display/Shape.h"
#include "platform/render/ScaledPictureCache.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "DamageCheck.h"

using namespace damagetest;

namespace {

// 256, so that a coordinate runs through every value a channel can have; everyValue() relies on
// this.
constexpr int SIZE = 256;
constexpr size_t FRAME_BYTES = size_t{SIZE} * SIZE * 4;

// Opaque pixels whose channels take every value from 0 to 255 across the frame.
std::shared_ptr<PixelData> everyValue() {
    auto pixels = PixelData::make(SIZE, SIZE);
    for (int y = 0; y < SIZE; ++y)
        for (int x = 0; x < SIZE; ++x)
            pixels->setPixel(x, y, 0xFF000000u | uint32_t(x) << 16 | uint32_t(y) << 8 | uint32_t((x + 3 * y) & 0xFF));
    return pixels;
}

// A picture of `argb` alike everywhere, stretched over more than the frame.
DisplayNodePtr stretched(uint32_t argb) {
    auto picture = std::make_shared<Bitmap>(PixelData::make(10, 10, argb), true);
    // 25.6 + 0.35 = 25.95 makes the 10 pixels 259.5 wide. Starting at -1.5 the picture ends at
    // 258, still past the frame's 256, so no partly covered edge lies inside.
    picture->setScaleX(SIZE / 10.0 + 0.35);
    picture->setScaleY(SIZE / 10.0 + 0.35);
    picture->setX(-1.5);
    return picture;
}

// The opacity here belongs to the fill and multiplies with the layer's own: 0.7 under a layer at
// 0.5 covers with 0.35. The rectangle matches the frame exactly, without a margin.
DisplayNodePtr filled(uint32_t rgb, double alpha) {
    auto fill = std::make_shared<Shape>();
    fill->graphics().beginFill(rgb, alpha);
    fill->graphics().drawRect(0, 0, SIZE, SIZE);
    fill->graphics().endFill();
    return fill;
}

// A stage with an uneven picture, a translucent circle and a layer on top, in that order. The
// layer must be added last: a node above it would stop it from being the top layer. Tests animate
// `layer` and change the nodes beneath it.
struct Scene {
    DamageCheck check{SIZE, SIZE};
    std::shared_ptr<Bitmap> picture = std::make_shared<Bitmap>(everyValue(), true);
    std::shared_ptr<Shape> mark = std::make_shared<Shape>();
    // The layer holds its content, as a fade's overlay holds its stretched picture.
    std::shared_ptr<DisplayContainer> layer = std::make_shared<DisplayContainer>();

    explicit Scene(const DisplayNodePtr& content) {
        check.stage->setColor(0x204060);
        check.stage->addChild(picture);
        mark->graphics().beginFill(0xFFFFFF, 0.5);
        mark->graphics().drawCircle(0, 0, 20);
        mark->setX(60);
        mark->setY(60);
        check.stage->addChild(mark);
        layer->addChild(content);
        layer->setAlpha(0.3);
        check.stage->addChild(layer);
    }

    // Frames until the kept picture is made, each matching a whole redraw.
    std::string settle() {
        // Two steps, because the first frame draws the whole scene and the second, in which just
        // the layer changed, makes the kept picture. A mismatch ends the loop and is returned as
        // text; an empty string means both frames were right.
        for (double alpha : {0.31, 0.32}) {
            layer->setAlpha(alpha);
            std::string diff = check.frameMatches();
            if (!diff.empty()) return diff;
        }
        return "";
    }
};

using Layers = std::vector<std::pair<const char*, std::function<DisplayNodePtr()>>>;

// Holds functions instead of nodes, so that a test gets fresh content it may alter and attach to
// its own scene.
const Layers& layers() {
    static const Layers all{
        {"a stretched black picture", [] { return stretched(0xFF000000); }},
        {"a stretched picture of a colour", [] { return stretched(0xFF3366CC); }},
        {"a stretched translucent picture", [] { return stretched(0x80FF2000); }},
        {"a rectangle fill at an opacity", [] { return filled(0xFFCC00, 0.7); }},
        {"an uneven picture", [] { return std::make_shared<Bitmap>(gradient(SIZE, SIZE, 9), true); }},
        {"two overlapping fills",
         [] {
             // Opaque green over the frame with red at 0.6 over its left half. The two have to be
             // mixed before the layer's opacity is applied, or green would take too large a part
             // where they overlap.
             auto both = std::make_shared<DisplayContainer>();
             both->addChild(filled(0x00FF00, 1));
             auto corner = filled(0xFF0000, 0.6);
             corner->setScaleX(0.5);
             both->addChild(corner);
             return DisplayNodePtr(both);
         }},
    };
    return all;
}

TEST(TopLayer, EveryStepOfAFadeMatchesAWholeRedraw) {
    for (const auto& [name, make] : layers()) {
        SCOPED_TRACE(name);
        const DisplayNodePtr content = make();
        // A stretched picture of one colour is that colour; a copy of it scaled would only cost memory.
        const auto* even = dynamic_cast<const Bitmap*>(content.get());
        // From here on `even` is set just for bitmaps of a single colour; for shapes, containers
        // and the uneven picture it is null and the check for a scaled copy is passed over.
        // `content` keeps the node alive behind this raw pointer.
        if (even && !even->pixelData()->alike()) even = nullptr;
        Scene scene(content);
        for (int level = 0; level <= 255; ++level) {
            scene.layer->setAlpha(level / 255.0);
            ASSERT_EQ(scene.check.frameMatches(), "") << "step " << level;
            if (even) {
                ASSERT_FALSE(scene.check.renderer.scaledPictures().holds(*even)) << "step " << level;
            }
            // Level 0 shows no layer and level 1 is the first frame with it, so the kept picture
            // exists from level 2 on. At 255 the layer is opaque and hides what is beneath, so
            // nothing is kept.
            if (level >= 2 && level < 255) {
                ASSERT_EQ(scene.check.renderer.beneathBytes(), FRAME_BYTES) << "step " << level;
            }
        }
        EXPECT_EQ(scene.check.renderer.beneathBytes(), 0u) << "an opaque layer keeps nothing beneath it";
        scene.layer->setAlpha(0.5);
        // The layer returns from opaque to translucent, and the kept picture must be built again
        // before the drop at opacity 0 can be tested.
        ASSERT_EQ(scene.settle(), "");
        EXPECT_EQ(scene.check.renderer.beneathBytes(), FRAME_BYTES);
        scene.layer->setAlpha(0);
        ASSERT_EQ(scene.check.frameMatches(), "");
        EXPECT_EQ(scene.check.renderer.beneathBytes(), 0u) << "the fade is over";
    }
}

// A stale kept picture would show the old scene under the fade. The changes differ in kind, from a
// moved node to a resized stage, because each has to be noticed.
TEST(TopLayer, AChangeBeneathDropsTheKeptPicture) {
    struct Change {
        const char* what;
        std::function<void(Scene&)> apply;
    };
    const std::vector<Change> changes{
        {"a picture moved", [](Scene& s) { s.picture->setX(3); }},
        {"part of a node redrawn",
         [](Scene& s) {
             // No pixel becomes different here; marking a part dirty is enough to count as a
             // change beneath.
             s.picture->markDirty(Rect{10, 10, 4, 4});
         }},
        {"a node added", [](Scene& s) { s.check.stage->addChildAt(filled(0xFF00FF, 0.5), 1); }},
        {"a node removed", [](Scene& s) { s.mark->removeFromParent(); }},
        {"a node hidden", [](Scene& s) { s.mark->setVisible(false); }},
        {"the stage's colour", [](Scene& s) { s.check.stage->setColor(0x000000); }},
        {"the stage resized", [](Scene& s) { s.check.stage->resize(SIZE, SIZE - 20); }},
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.what);
        Scene scene(stretched(0xFF000000));
        ASSERT_EQ(scene.settle(), "");
        // Without a kept picture at this point, the zero expected after the change would prove
        // nothing.
        ASSERT_EQ(scene.check.renderer.beneathBytes(), FRAME_BYTES);
        // The change comes in the same frame as a step of the fade.
        change.apply(scene);
        scene.layer->setAlpha(0.4);
        ASSERT_EQ(scene.check.frameMatches(), "");
        EXPECT_EQ(scene.check.renderer.beneathBytes(), 0u);
        scene.layer->setAlpha(0.45);
        ASSERT_EQ(scene.check.frameMatches(), "");
        // Greater than 0 and not FRAME_BYTES, because after the resize to 256 × 236 the size need
        // not be that of the full frame.
        EXPECT_GT(scene.check.renderer.beneathBytes(), 0u) << "kept again once nothing beneath changed";
        scene.layer->setAlpha(0.5);
        // The third frame is the one that shows a wrong kept picture: the second made it, and this
        // one paints from it.
        ASSERT_EQ(scene.check.frameMatches(), "") << "drawn from the new picture kept";
    }
}

TEST(TopLayer, OnlyATranslucentLayerOverTheWholeFrameOnTopIsOne) {
    struct Case {
        const char* what;
        std::function<void(Scene&)> apply;
    };
    // Each entry breaks one condition on a layer that was valid until then. Scaled by 0.9 the
    // content is 259.5 · 0.9 = 233.55 high, which leaves the lowest rows of the frame uncovered.
    const std::vector<Case> cases{
        {"a layer short of the frame", [](Scene& s) { s.layer->setScaleY(0.9); }},
        {"a node drawn above the layer", [](Scene& s) { s.check.stage->addChild(filled(0x00FFFF, 0.2)); }},
        {"a parent with a colour transform",
         [](Scene& s) {
             auto parent = std::make_shared<DisplayContainer>();
             parent->setColorTransform(ColorTransform{.redMultiplier = 0.5});
             s.check.stage->addChild(parent);
             parent->addChild(s.layer);
         }},
        {"the whole-redraw mode", [](Scene& s) { s.check.renderer.setWholeRedraw(true); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Scene scene(stretched(0xFF000000));
        ASSERT_EQ(scene.settle(), "");
        c.apply(scene);
        // settle() needed two steps to get a kept picture, so three steps without one show that it
        // is refused and not merely late.
        for (double alpha : {0.5, 0.6, 0.7}) {
            scene.layer->setAlpha(alpha);
            ASSERT_EQ(scene.check.frameMatches(), "");
            EXPECT_EQ(scene.check.renderer.beneathBytes(), 0u);
        }
    }
}

// The opacity reaches the pixels in 255 steps. A change of 0.00001 is about 0.0026 of a step, so
// the renderer can leave the frame alone.
TEST(TopLayer, AStepThatChangesNoPixelDrawsNothing) {
    Scene scene(stretched(0xFF000000));
    ASSERT_EQ(scene.settle(), "");
    scene.layer->setAlpha(0.5);
    ASSERT_EQ(scene.check.frameMatches(), "");
    EXPECT_FALSE(scene.check.renderer.repainted().empty());
    // Far less than one of the 255 steps of the overlay's opacity.
    scene.layer->setAlpha(0.5 + 1e-5);
    ASSERT_EQ(scene.check.frameMatches(), "");
    EXPECT_TRUE(scene.check.renderer.repainted().empty()) << "the frame already shows this";
    scene.layer->setAlpha(0.5 + 2e-5);
    // The opacity again moves by too little to matter, but the moved picture does change pixels,
    // so the shortcut must not apply to this frame.
    scene.picture->setX(1);
    ASSERT_EQ(scene.check.frameMatches(), "");
    EXPECT_FALSE(scene.check.renderer.repainted().empty()) << "beneath changed";
}

}  // namespace
