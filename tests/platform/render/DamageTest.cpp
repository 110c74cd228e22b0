// Drawing a stage by damage: what is repainted, and that it holds the same pixels as a whole redraw.
#include "platform/display/Bitmap.h"
#include "platform/display/Shape.h"
#include "platform/render/DamageRegion.h"

#include <gtest/gtest.h>

#include <vector>

#include "DamageCheck.h"

using namespace damagetest;

// Changes a stage step by step and checks both the pixels and the rectangles repainted.
// DamageCheck keeps its renderer and frame between calls, so frameMatches draws over the previous
// pixels and anything wrongly left out shows up against a fresh whole redraw. The order matters: a
// change is judged by the next frameMatches, and repainted() then describes that draw. The last
// test feeds rectangles straight to DamageRegion and checks how they become tiles of 128 pixels.
TEST(Damage, StageResizedWhileAFadeRuns) {
    DamageCheck check(200, 100);
    auto picture = std::make_shared<Bitmap>(gradient(300, 200, 7), true);
    picture->setScaleX(0.7);
    check.stage->addChild(picture);
    auto fade = std::make_shared<Shape>();
    fade->graphics().beginFill(0);
    // Large enough to cover the biggest size below, 3840 x 2160.
    fade->graphics().drawRect(0, 0, 4000, 3000);
    check.stage->addChild(fade);
    const int sizes[][2] = {{1, 1}, {3840, 2160}, {200, 100}, {1, 1}, {320, 240}};
    for (int i = 0; i < 5; ++i) {
        fade->setAlpha(0.2 * i);
        check.stage->resize(sizes[i][0], sizes[i][1]);
        ASSERT_EQ(check.frameMatches(), "") << "size " << sizes[i][0] << "x" << sizes[i][1];
        // Moves by 0, 3, 6, 9 and 12. The size stays as it was, so this second draw updates the
        // frame the first one filled.
        picture->setX(i * 3);
        ASSERT_EQ(check.frameMatches(), "") << "moved at " << sizes[i][0] << "x" << sizes[i][1];
    }
}

TEST(Damage, RepaintsOnlyWhatChanged) {
    DamageCheck check(400, 300);
    auto a = std::make_shared<Shape>();
    a->graphics().beginFill(0xFF0000);
    a->graphics().drawRect(0, 0, 20, 10);
    check.stage->addChild(a);
    auto b = std::make_shared<Bitmap>(gradient(30, 30, 3));
    b->setX(300);
    b->setY(200);
    check.stage->addChild(b);
    ASSERT_EQ(check.frameMatches(), "");
    ASSERT_EQ(check.renderer.repainted().size(), 1u);
    EXPECT_EQ(check.renderer.repainted()[0], (Rect{0, 0, 400, 300})) << "the first frame is whole";

    ASSERT_EQ(check.frameMatches(), "");
    EXPECT_TRUE(check.renderer.repainted().empty()) << "no change, nothing drawn";

    // The shape goes from 0..20 to 100.5..120.5, both within the first tile, 0..128.
    a->setX(100.5);
    ASSERT_EQ(check.frameMatches(), "");
    EXPECT_EQ(check.renderer.repainted(), (std::vector<Rect>{{0, 0, 128, 128}}))
        << "only the tile the shape left and entered; the bitmap far away is not repainted";

    // Hiding and showing between two frames still marks the shape's tile. The bitmap lay at
    // 300..330 by 200..230, which is the tile at (256, 128).
    a->setVisible(false);
    a->setVisible(true);
    b->removeFromParent();
    ASSERT_EQ(check.frameMatches(), "");
    EXPECT_EQ(check.renderer.repainted(), (std::vector<Rect>{{0, 0, 128, 128}, {256, 128, 128, 128}}))
        << "a removed node's place is repainted";

    check.stage->setColor(0x336699);
    ASSERT_EQ(check.frameMatches(), "");
    EXPECT_EQ(check.renderer.repainted(), (std::vector<Rect>{{0, 0, 400, 300}})) << "a new colour repaints it all";

    // A second renderer draws the stage between two frames of the first. The small move that
    // follows would mark one tile, but the first renderer must now repaint it all.
    auto elsewhere = PixelData::make(400, 300);
    Renderer().renderStage(*check.stage, *elsewhere);
    a->setX(50);
    ASSERT_EQ(check.frameMatches(), "");
    EXPECT_EQ(check.renderer.repainted(), (std::vector<Rect>{{0, 0, 400, 300}}))
        << "another renderer took the damage in between";

    check.renderer.setWholeRedraw(true);
    a->setX(0);
    ASSERT_EQ(check.frameMatches(), "");
    EXPECT_EQ(check.renderer.repainted(), (std::vector<Rect>{{0, 0, 400, 300}})) << "whole-redraw mode";
}

TEST(DamageRegion, MarksTilesAndJoinsThem) {
    const Rect whole{0, 0, 1000, 500};  // 8 × 4 tiles, the last column and row cut short
    // The last column is 1000 - 7 * 128 = 104 wide and the last row 500 - 3 * 128 = 116 high. An
    // 800 x 400 rectangle touches 7 x 4 = 28 of the 32 tiles, and the whole frame is expected
    // instead. In the infinite case the right edge, -INF + INF, is NaN, yet only the row of tiles
    // it lies in is expected.
    struct Case {
        const char* what;
        std::vector<Rect> added;
        std::vector<Rect> expected;
    } cases[] = {
        {"nothing", {}, {}},
        {"a small rectangle", {{1.5, 2.2, 3, 3}}, {{0, 0, 128, 128}}},
        {"clipped to the frame", {{-10, -10, 20, 20}, {990, 490, 100, 100}}, {{0, 0, 128, 128}, {896, 384, 104, 116}}},
        {"outside", {{1200, 0, 5, 5}, {0, -30, 5, 5}}, {}},
        {"infinite", {{-INF, 10, INF, 2}}, {{0, 0, 1000, 128}}},
        {"NaN is the whole frame", {{NaN, 0, 1, 1}}, {whole}},
        {"along a row", {{100, 0, 60, 10}}, {{0, 0, 256, 128}}},
        {"down a column", {{0, 100, 10, 60}}, {{0, 0, 128, 256}}},
        {"most of the frame is all of it", {{0, 0, 800, 400}}, {whole}},
        {"far apart", {{0, 0, 2, 2}, {990, 490, 2, 2}}, {{0, 0, 128, 128}, {896, 384, 104, 116}}},
        {"an L", {{0, 0, 300, 10}, {0, 200, 10, 10}}, {{0, 0, 384, 128}, {0, 128, 128, 128}}},
    };
    for (const Case& c : cases) {
        DamageRegion region(1000, 500);
        for (const Rect& r : c.added) region.add(r);
        EXPECT_EQ(region.rectangles(), c.expected) << c.what;
        // Equal areas rule out overlaps, which would count twice. The sides are whole numbers, so
        // the doubles compare exactly.
        double rectArea = 0, tileArea = 0;
        for (const Rect& r : region.rectangles()) rectArea += r.width * r.height;
        for (const Rect& r : region.tiles()) tileArea += r.width * r.height;
        EXPECT_EQ(rectArea, tileArea) << c.what << ": the rectangles cover the tiles";
    }
    // With no tiles, even marking the whole frame must give no rectangle.
    DamageRegion none(0, 0);
    none.add({0, 0, 10, 10});
    none.addWholeFrame();
    EXPECT_TRUE(none.rectangles().empty()) << "an empty frame has nothing to repaint";
}
