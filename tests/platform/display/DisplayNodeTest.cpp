/*
 * Checks the geometry and state of display nodes: bounds and point conversion through nested
 * transforms, sizes set by way of scale, rejected numbers, and the change flag a stage keeps. The
 * geometry tests share one fixture whose nested move, scale and quarter turn give results that can
 * be worked out by hand. Number setters are expected to drop bad values quietly, while a malformed
 * grid rectangle or a null filter throws.
 */
#include "platform/display/Stage.h"

#include "TestNodes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

using namespace platform;
using namespace displaytest;

namespace {

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

// Rotation can leave tiny rounding errors, so rectangles are compared within 1e-9 and not exactly.
void expectRect(const Rect& r, double x, double y, double w, double h, const char* what = "") {
    EXPECT_NEAR(r.x, x, 1e-9) << what;
    EXPECT_NEAR(r.y, y, 1e-9) << what;
    EXPECT_NEAR(r.width, w, 1e-9) << what;
    EXPECT_NEAR(r.height, h, 1e-9) << what;
}

// stage > outer (at 100,50, scale 2) > inner (at 10,0, rotated 90°) > block 0,0 40×20.
struct Bounds : ::testing::Test {
    StagePtr stage = Stage::make(800, 600);
    DisplayContainerPtr outer = named(std::make_shared<DisplayContainer>(), "outer", 100, 50);
    DisplayContainerPtr inner = named(std::make_shared<DisplayContainer>(), "inner", 10, 0);
    ShapePtr piece = block("piece", 0, 0, 40, 20);

    void SetUp() override {
        outer->setScaleX(2);
        outer->setScaleY(2);
        inner->setRotation(90);
        inner->addChild(piece);
        outer->addChild(inner);
        stage->addChild(outer);
    }
};

TEST_F(Bounds, InEachCoordinateSpace) {
    expectRect(piece->getBounds(nullptr), 0, 0, 40, 20, "own");
    // A quarter turn clockwise maps (x, y) to (-y, x).
    expectRect(piece->getBounds(inner.get()), 0, 0, 40, 20, "inner");
    // The turn sends the 40×20 box to x -20..0 and y 0..40, and the move by 10 makes x -10..10. On
    // the stage, doubling and adding (100, 50) gives x 80..120 and y 50..130.
    expectRect(inner->getBounds(outer.get()), -10, 0, 20, 40, "outer");
    expectRect(piece->getBounds(stage.get()), 80, 50, 40, 80, "stage");
    expectRect(outer->getBounds(stage.get()), 80, 50, 40, 80, "outer in stage");
    EXPECT_NEAR(outer->width(), 40, 1e-9);
    EXPECT_NEAR(outer->height(), 80, 1e-9);
    // A target that is not an ancestor: the stage-space box mapped back through its transform.
    auto sibling = named(std::make_shared<DisplayContainer>(), "sibling", 80, 50);
    stage->addChild(sibling);
    expectRect(piece->getBounds(sibling.get()), 0, 0, 40, 80, "sibling");

    // Invisible descendants draw nothing and so add nothing.
    outer->addChild(block("far", 500, 500, 10, 10))->setVisible(false);
    expectRect(outer->getBounds(stage.get()), 80, 50, 40, 80, "with a hidden child");
}

TEST_F(Bounds, PointConversionsRoundTrip) {
    Point global = piece->localToGlobal({40, 20});
    EXPECT_NEAR(global.x, 100 + 2 * (10 - 20), 1e-9);
    EXPECT_NEAR(global.y, 50 + 2 * 40, 1e-9);
    Point back = piece->globalToLocal(global);
    EXPECT_NEAR(back.x, 40, 1e-9);
    EXPECT_NEAR(back.y, 20, 1e-9);
    // The corner (40, 20) lands at (80, 130), the lower left corner of the box on the stage. One
    // step right and up, (81, 129), is therefore inside, and (79, 131) is outside.
    EXPECT_TRUE(piece->hitTestPoint(global.x + 1, global.y - 1));
    EXPECT_FALSE(piece->hitTestPoint(global.x - 1, global.y + 1));
    // With a zero scale the transform cannot be inverted, and the answer is NaN instead of a
    // made-up point.
    outer->setScaleX(0);
    EXPECT_TRUE(std::isnan(piece->globalToLocal({1, 1}).x));
}

TEST_F(Bounds, SettingASizeChangesTheScale) {
    piece->setWidth(100);
    EXPECT_NEAR(piece->scaleX(), 2.5, 1e-12);
    EXPECT_NEAR(piece->width(), 100, 1e-9);
    piece->setHeight(5);
    EXPECT_NEAR(piece->scaleY(), 0.25, 1e-12);

    // A mirrored node keeps its mirroring.
    piece->setScaleX(-1);
    piece->setWidth(80);
    EXPECT_NEAR(piece->scaleX(), -2, 1e-12);

    // Under a rotation the size in the parent's space is what is asked for.
    auto tilted = block("tilted", 0, 0, 40, 20);
    tilted->setRotation(30);
    // With the vertical scale at 1 the width is 40 × s × cos 30° + 20 × sin 30°, so 70 needs s =
    // 60 / 34.64, about 1.73, and not 70 / 40. The later height change alters the width again,
    // which is why each size is checked right after it is set.
    tilted->setWidth(70);
    EXPECT_NEAR(tilted->width(), 70, 1e-9);
    tilted->setHeight(60);
    EXPECT_NEAR(tilted->height(), 60, 1e-9);
}

TEST(DisplayNode, IgnoresBadValues) {
    auto node = block("node", 5, 6, 40, 20);
    auto empty = std::make_shared<DisplayContainer>();
    auto quarter = block("quarter", 0, 0, 40, 20);
    quarter->setRotation(90);  // the horizontal scale no longer reaches the width
    const struct {
        const char* name;
        std::function<void()> call;
    } cases[] = {
        {"width NaN", [&] { node->setWidth(NaN); }},
        {"width negative", [&] { node->setWidth(-10); }},
        {"height NaN", [&] { node->setHeight(NaN); }},
        {"height negative", [&] { node->setHeight(-1); }},
        {"x NaN", [&] { node->setX(NaN); }},
        {"y infinite", [&] { node->setY(std::numeric_limits<double>::infinity()); }},
        {"scale NaN", [&] { node->setScaleX(NaN); }},
        {"rotation NaN", [&] { node->setRotation(NaN); }},
        {"alpha NaN", [&] { node->setAlpha(NaN); }},
        {"drawing with NaN", [&] { node->graphics().drawRect(NaN, 0, 5, 5); }},
    };
    for (const auto& c : cases) {
        // The starting position, 5 and 6, is not zero, so a setter that reset the node instead of
        // ignoring the value would be noticed. Checking the other properties as well catches side
        // effects.
        c.call();
        EXPECT_EQ(node->x(), 5) << c.name;
        EXPECT_EQ(node->y(), 6) << c.name;
        EXPECT_EQ(node->scaleX(), 1) << c.name;
        EXPECT_EQ(node->scaleY(), 1) << c.name;
        EXPECT_EQ(node->rotation(), 0) << c.name;
        EXPECT_EQ(node->alpha(), 1) << c.name;
        expectRect(node->getBounds(nullptr), 0, 0, 40, 20, c.name);
    }
    empty->setWidth(100);  // nothing to scale
    EXPECT_EQ(empty->scaleX(), 1);
    // The turned 40×20 box is 20 wide, all of it from the unturned height, so no horizontal scale
    // could give 10 and the request is dropped.
    quarter->setWidth(10);
    EXPECT_EQ(quarter->scaleX(), 1);
    EXPECT_THROW(node->setScale9Grid(Rect{0, 0, -1, 5}), std::invalid_argument);
    EXPECT_THROW(node->setFilters({nullptr}), std::invalid_argument);

    node->setAlpha(3);
    EXPECT_EQ(node->alpha(), 1);
    // The angle is folded back by a full turn: 270 - 360 = -90.
    node->setRotation(270);
    EXPECT_EQ(node->rotation(), -90);
}

TEST(DisplayNode, ChangesMarkTheStage) {
    auto stage = Stage::make(100, 100);
    auto box = std::make_shared<DisplayContainer>();
    auto shape = std::make_shared<Shape>();
    box->addChild(shape);
    EXPECT_TRUE(stage->changed());  // nothing drawn yet
    stage->addChild(box);
    const struct {
        const char* name;
        std::function<void()> change;
        bool marks;
    } cases[] = {
        {"moving", [&] { shape->setX(3); }, true},
        {"the same position", [&] { shape->setX(3); }, false},
        {"drawing", [&] { shape->graphics().drawCircle(5, 5, 5); }, true},
        {"a colour transform",
         [&] {
             shape->setColorTransform({0.5, 0.5, 0.5});
         },
         true},
        {"hiding", [&] { box->setVisible(false); }, true},
        {"the pointer setting", [&] { box->setMouseEnabled(false); }, false},
        {"reordering", [&] { box->addChildAt(std::make_shared<Shape>(), 0); }, true},
        {"removing", [&] { box->removeChildAt(0); }, true},
    };
    // The cases run in order and build on each other: setting the same position is a no-op because
    // the case before it set 3, and the last case removes the shape that reordering inserted at
    // index 0.
    for (const auto& c : cases) {
        stage->clearChanged();
        c.change();
        EXPECT_EQ(stage->changed(), c.marks) << c.name;
    }
    // Changes off the stage reach no stage; adding the node is the change.
    stage->removeChild(box);
    // Removing box is itself a change, so the flag is cleared before the off-stage move is tried.
    stage->clearChanged();
    shape->setX(40);
    EXPECT_FALSE(stage->changed());
    stage->addChild(box);
    EXPECT_TRUE(stage->changed());
}

}  // namespace
