/*
 * Checks the drawing commands a shape records in three ways: the bounds they produce, the points
 * they hit, and the stored form kept for a renderer. Bounds include half the outline width,
 * whereas hit tests look at fills only. Fill and line settings carry over from call to call, so
 * the order of the drawing calls matters.
 */
#include "platform/display/Graphics.h"
#include "platform/display/Shape.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using namespace platform;

namespace {

TEST(Graphics, BoundsCoverFillsAndOutlines) {
    const struct {
        const char* name;
        std::function<void(Graphics&)> draw;
        // In the combined case the 2-wide line from (20, 0) to (20, 30) covers x 19..21 and y
        // -1..31; joined with the 10×10 fill this gives (0, -1, 21, 32).
        Rect expected;
    } cases[] = {
        {"nothing", [](Graphics&) {}, {}},
        {"a filled rectangle",
         [](Graphics& g) {
             g.beginFill(0);
             g.drawRect(10, 20, 30, 40);
         },
         {10, 20, 30, 40}},
        {"a negative size is normalised",
         [](Graphics& g) {
             g.beginFill(0);
             g.drawRect(40, 60, -30, -40);
         },
         {10, 20, 30, 40}},
        {"an outline grows by half its width",
         [](Graphics& g) {
             g.lineStyle(4);
             g.drawRect(0, 0, 10, 10);
         },
         {-2, -2, 14, 14}},
        {"no fill and no outline draws nothing", [](Graphics& g) { g.drawRect(0, 0, 10, 10); }, {}},
        {"an outline turned off with NaN",
         [](Graphics& g) {
             g.lineStyle(2);
             g.lineStyle(std::nan(""));
             g.drawEllipse(0, 0, 10, 4);
         },
         {}},
        {"a filled polygon from lines",
         [](Graphics& g) {
             g.beginFill(0);
             g.moveTo(5, 5);
             g.lineTo(25, 5);
             g.lineTo(5, 15);
         },
         {5, 5, 20, 10}},
        {"a circle",
         [](Graphics& g) {
             g.beginFill(0);
             g.drawCircle(50, 50, 10);
         },
         {40, 40, 20, 20}},
        {"fill and outline together",
         [](Graphics& g) {
             g.beginFill(0);
             g.drawRect(0, 0, 10, 10);
             g.endFill();
             g.lineStyle(2);
             g.moveTo(20, 0);
             g.lineTo(20, 30);
         },
         {0, -1, 21, 32}},
    };
    for (const auto& c : cases) {
        Shape s;
        c.draw(s.graphics());
        Rect b = s.graphics().bounds();
        EXPECT_EQ(b, c.expected) << c.name;
    }
}

TEST(Graphics, HitsInsideFilledPathsByTheEvenOddRule) {
    Shape s;
    Graphics& g = s.graphics();
    g.beginFill(0, 0);  // invisible fills still take hits
    g.drawRect(0, 0, 100, 100);
    g.drawRect(25, 25, 50, 50);  // a hole
    g.endFill();
    g.beginFill(0);
    g.drawRoundRect(200, 0, 100, 100, 40);
    g.beginFill(0);  // closes the round rectangle's fill
    g.drawEllipse(0, 200, 100, 50);
    g.lineStyle(10);
    g.moveTo(300, 300);
    g.lineTo(400, 300);  // part of the open fill, which closes itself at the end
    g.lineTo(400, 400);

    const struct {
        double x, y;
        bool hit;
    } cases[] = {
        {10, 10, true},   {50, 50, false},   {80, 90, true},    {100, 50, false}, {250, 50, true},
        {201, 1, false},  {205, 20, true},   {299, 99, false},  {50, 225, true},  {2, 202, false},
        {390, 310, true}, {310, 390, false}, {350, 298, false},  // the outline takes no hit
    };
    // The point (205, 20) pins down the corner size: 40 is the full width of the corner ellipse,
    // so the radius is 20 and the point lies inside, whereas a radius of 40 would leave it out.
    // The point (100, 50) shows that a right edge is not part of the fill.
    for (const auto& c : cases) EXPECT_EQ(g.hitTest(c.x, c.y), c.hit) << c.x << "," << c.y;
}

TEST(Graphics, KeepsCommandsForTheRenderer) {
    Shape s;
    Graphics& g = s.graphics();
    g.beginFill(0x12345678, 2);
    g.drawRoundRect(0, 0, 10, 10, 4);
    g.drawCircle(5, 5, 2);
    // Asserted, not just expected, because the lines below index into the list.
    ASSERT_EQ(g.commands().size(), 3u);
    // Only the low 24 bits of the colour are kept, and the alpha of 2 is limited to 1.
    EXPECT_EQ(g.commands()[0].color, 0x345678u);
    EXPECT_EQ(g.commands()[0].alpha, 1);
    EXPECT_EQ(g.commands()[1].args[5], 4);  // the ellipse height follows the width
    EXPECT_EQ(g.commands()[2].kind, GraphicsCommand::Kind::Ellipse);
    // The circle is stored as an ellipse by its box, so the first argument is the left edge, 5 - 2
    // = 3.
    EXPECT_EQ(g.commands()[2].args[0], 3);
    g.clear();
    EXPECT_TRUE(g.empty());
    EXPECT_FALSE(g.hitTest(5, 5));
}

}  // namespace
