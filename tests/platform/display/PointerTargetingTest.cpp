/*
 * Checks which node the stage picks as pointer target for a given point. Every case is a table
 * row: a function that fills an empty stage, a point in stage coordinates and the name of the node
 * expected there, or nullptr. The loop at the end builds a new stage for each row, asks for the
 * target and compares names. Together the rows pin down how stacking order, mouse settings,
 * visibility, transforms and fill shape decide the result.
 */
#include "platform/display/Bitmap.h"
#include "platform/display/Stage.h"

#include "TestNodes.h"

#include <gtest/gtest.h>

#include <functional>

using namespace platform;
using namespace displaytest;

namespace {

TEST(PointerTargeting, FindsTheNodeThatTakesTheHit) {
    const struct {
        const char* name;
        std::function<void(Stage&)> build;
        Point at;
        const char* expected;  // name of the target, or nullptr for none
    } cases[] = {
        {"topmost child wins",
         [](Stage& s) {
             s.addChild(panel("below", 0, 0, 100, 100));
             // Later children lie on top. Here the two panels overlap from 50 to 100 on both axes,
             // so (60, 60) is inside both and the later one wins.
             s.addChild(panel("above", 50, 50, 100, 100));
         },
         {60, 60},
         "above"},
        {"a point covered by the lower child only",
         [](Stage& s) {
             s.addChild(panel("below", 0, 0, 100, 100));
             s.addChild(panel("above", 50, 50, 100, 100));
         },
         {10, 10},
         "below"},
        {"a shape makes its container the target",
         [](Stage& s) {
             auto c = s.addChild(named(std::make_shared<DisplayContainer>(), "holder", 10, 10));
             // The skin covers stage points 10 to 60. A shape is never the target itself, so the
             // hit passes to the container that holds it.
             std::static_pointer_cast<DisplayContainer>(c)->addChild(block("skin", 0, 0, 50, 50));
         },
         {20, 20},
         "holder"},
        {"a shape in a container whose own setting is off falls through to what lies beneath",
         [](Stage& s) {
             s.addChild(panel("below", 0, 0, 200, 200));
             auto veil = named(std::make_shared<DisplayContainer>(), "veil");
             veil->addChild(block("veilSkin", 0, 0, 200, 200));
             // With its own setting off the veil cannot stand in for its skin, so the search goes
             // on to the siblings below it.
             veil->setMouseEnabled(false);
             s.addChild(veil);
         },
         {50, 50},
         "below"},
        {"a transparent container still lets its interactive children take hits",
         [](Stage& s) {
             s.addChild(panel("below", 0, 0, 200, 200));
             auto menu = named(std::make_shared<DisplayContainer>(), "menu");
             menu->addChild(block("veilSkin", 0, 0, 200, 200));
             // The button covers x 20 to 60 and y 20 to 40. The menu's setting applies to the menu
             // alone and does not reach down to this panel.
             menu->addChild(panel("button", 20, 20, 40, 20));
             menu->setMouseEnabled(false);
             s.addChild(menu);
         },
         {30, 30},
         "button"},
        {"children setting off: the container takes hits on its children",
         [](Stage& s) {
             auto button = named(std::make_shared<DisplayContainer>(), "button", 10, 10);
             button->addChild(panel("face", 0, 0, 80, 30));
             // At (15, 15) the point is (5, 5) inside the button, which both the face and this
             // text box cover. Either would be a target of its own if the children setting were
             // on.
             button->addChild(std::make_shared<TextBox>(40, 10));
             button->setMouseChildren(false);
             s.addChild(button);
         },
         {15, 15},
         "button"},
        {"children setting off and own setting off: the whole unit is transparent",
         [](Stage& s) {
             s.addChild(panel("below", 0, 0, 200, 200));
             auto overlay = panel("overlay", 0, 0, 200, 200);
             overlay->addChild(panel("inner", 0, 0, 100, 100));
             overlay->setMouseChildren(false);
             // With children off the inner panel cannot answer, and with this off the overlay
             // cannot answer for it either.
             overlay->setMouseEnabled(false);
             s.addChild(overlay);
         },
         {50, 50},
         "below"},
        {"an interactive box takes its hits inside a container whose own setting is off",
         [](Stage& s) {
             s.addChild(panel("below", 0, 0, 300, 300));
             auto label = named(std::make_shared<DisplayContainer>(), "label", 10, 10);
             label->addChild(block("skin", 0, 0, 200, 60));
             // The text starts at 10 + 5 = 15 and covers x 15 to 115 and y 15 to 35, so (20, 20)
             // is inside it. Being an interactive box, it does not need its container to take the
             // hit.
             label->addChild(named(std::make_shared<TextBox>(100, 20), "text", 5, 5));
             label->setMouseEnabled(false);
             s.addChild(label);
         },
         {20, 20},
         "text"},
        {"the same label's skin beside the text falls through",
         [](Stage& s) {
             s.addChild(panel("below", 0, 0, 300, 300));
             auto label = named(std::make_shared<DisplayContainer>(), "label", 10, 10);
             label->addChild(block("skin", 0, 0, 200, 60));
             // The point (150, 50) is still on the skin, which spans x 10 to 210 and y 10 to 70,
             // but it is outside the text on both axes.
             label->addChild(named(std::make_shared<TextBox>(100, 20), "text", 5, 5));
             label->setMouseEnabled(false);
             s.addChild(label);
         },
         {150, 50},
         "below"},
        {"an interactive box whose own setting is off is content of its container",
         [](Stage& s) {
             auto holder = named(std::make_shared<DisplayContainer>(), "holder");
             auto text = named(std::make_shared<TextBox>(100, 20), "text");
             // Switching the box off does not make it a hole: its area then counts like a shape's,
             // and the holder becomes the target.
             text->setMouseEnabled(false);
             holder->addChild(text);
             s.addChild(holder);
         },
         {5, 5},
         "holder"},
        {"opacity 0 still hits",
         [](Stage& s) {
             s.addChild(panel("below", 0, 0, 100, 100));
             // Only visibility takes a node out of hit testing; full transparency does not.
             s.addChild(panel("ghost", 0, 0, 100, 100))->setAlpha(0);
         },
         {50, 50},
         "ghost"},
        {"invisible never hits",
         [](Stage& s) {
             s.addChild(panel("below", 0, 0, 100, 100));
             s.addChild(panel("hidden", 0, 0, 100, 100))->setVisible(false);
         },
         {50, 50},
         "below"},
        {"nor does anything below an invisible container",
         [](Stage& s) {
             auto hidden = named(std::make_shared<DisplayContainer>(), "hidden");
             // The text box could take the hit by itself, so this shows that a hidden ancestor
             // rules out the whole subtree.
             hidden->addChild(named(std::make_shared<TextBox>(100, 100), "text"));
             hidden->setVisible(false);
             s.addChild(hidden);
         },
         {50, 50},
         nullptr},
        {"a bitmap's box makes its container the target",
         [](Stage& s) {
             auto picture = named(std::make_shared<DisplayContainer>(), "picture", 100, 0);
             // The bitmap covers x 100 to 140 and y 0 to 30, so (139, 29) tests its last pixel at
             // the far corner.
             picture->addChild(std::make_shared<Bitmap>(PixelData::make(40, 30)));
             s.addChild(picture);
         },
         {139, 29},
         "picture"},
        {"a hit is tested in the child's own transformed space",
         [](Stage& s) {
             auto turned = panel("turned", 100, 100, 50, 10);  // rotated to point down
             turned->setRotation(90);
             // Local (x, y) lands on stage (100 - y, 100 + 2x), so the panel covers x 90 to 100
             // and y 100 to 200. The point (95, 180) maps back to local (40, 5), inside 50 × 10.
             // Without the scale the panel would end at y = 150 and miss it.
             turned->setScaleX(2);
             s.addChild(turned);
         },
         {95, 180},
         "turned"},
        {"a point beside the rotated shape misses it",
         [](Stage& s) {
             auto turned = panel("turned", 100, 100, 50, 10);
             turned->setRotation(90);
             // Same placement as above, but (120, 180) maps back to local (40, -20), above the
             // panel's top edge.
             turned->setScaleX(2);
             s.addChild(turned);
         },
         {120, 180},
         nullptr},
        {"the stage's own canvas never takes a hit",
         [](Stage& s) {
             s.graphics().beginFill(0);
             s.graphics().drawRect(0, 0, 400, 400);
         },
         {10, 10},
         nullptr},
        {"a hole of an even-odd fill is not covered",
         [](Stage& s) {
             auto ring = named(std::make_shared<DisplayContainer>(), "ring");
             ring->graphics().beginFill(0);
             ring->graphics().drawRect(0, 0, 100, 100);
             // The second rectangle lies inside the first within one fill, so points from 25 to 75
             // are covered twice and count as outside. The ring is on top, yet (50, 50) passes
             // through it.
             ring->graphics().drawRect(25, 25, 50, 50);
             s.addChild(panel("below", 0, 0, 100, 100));
             s.addChild(ring);
         },
         {50, 50},
         "below"},
    };
    for (const auto& c : cases) {
        auto stage = Stage::make(400, 400);
        c.build(*stage);
        DisplayNode* target = stage->pointerTargetAt(c.at.x, c.at.y);
        if (!c.expected) {
            // The message reads the target's name only when the check fails, which is exactly when
            // the target is not null.
            EXPECT_EQ(target, nullptr) << c.name << ": got " << target->name();
        } else {
            // This has to be an ASSERT because the next line dereferences the target. A failure
            // here ends the whole test, so the remaining rows do not run.
            ASSERT_NE(target, nullptr) << c.name;
            EXPECT_EQ(target->name(), c.expected) << c.name;
        }
    }
}

}  // namespace
