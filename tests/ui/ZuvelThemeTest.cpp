/*
 * Checks the theme's text formats and skins in two ways: by reading the returned objects and by
 * drawing skins to pixels. Each test builds a StageFixture before its ZuvelTheme, because the
 * format sizes depend on the screen that the fixture sets up. Skins are compared first as recorded
 * shapes, by their commands and scale-9 grid, and then as pictures, where draw() stretches them
 * and single pixels are probed. Many probes sit right beside an edge, where a wrong stretch would
 * show.
 */
#include "platform/display/DisplayContainer.h"
#include "platform/display/PixelData.h"
#include "platform/display/Shape.h"
#include "platform/render/Renderer.h"
#include "ui/ZuvelTheme.h"
#include "ui/ZuvelUI.h"

#include <gtest/gtest.h>

#include "platform/render/Pixels.h"
#include "support/StageFixture.h"

#include <memory>
#include <string>
#include <vector>

using ui::ZuvelTheme;

namespace {

// Theme colours are 24-bit RGB while drawn pixels carry alpha in the top byte, so this is ORed in
// before comparing.
constexpr uint32_t OPAQUE = 0xFF000000;
constexpr uint32_t BACKGROUND = 0xFF000000;

// The skin sized to w × h inside a container and drawn on black.
std::shared_ptr<platform::PixelData> draw(const platform::DisplayNodePtr& skin, double w, double h) {
    // The skin is stretched as a child of the holder, since the node handed to the renderer is
    // drawn from its own origin. The picture then covers exactly w × h pixels when both are whole
    // numbers.
    auto holder = std::make_shared<platform::DisplayContainer>();
    holder->addChild(skin);
    skin->setWidth(w);
    skin->setHeight(h);
    return platform::Renderer().drawToPixels(*holder, int(w), int(h), BACKGROUND);
}

TEST(ZuvelTheme, TextFormatsByNameSizedFromTheScreen) {
    struct Case {
        const char* name;
        uint32_t color;
    };
    // An empty or unknown name falls back to the white format.
    const std::vector<Case> cases = {
        {"label", 0x000000},           {"textInput", 0x000000},
        {"black", 0x000000},           {"blackTextFormat", 0x000000},
        {"button", 0xFFFFFF},          {"white", 0xFFFFFF},
        {"whiteTextFormat", 0xFFFFFF}, {"gray", 0xB4B4B4},
        {"grayTextFormat", 0xB4B4B4},  {"", 0xFFFFFF},
        {"unknown name", 0xFFFFFF},
    };
    struct Screen {
        int width, height;
        double size;
    };
    // The size is the shorter side divided by 20: 720 / 20 = 36 and, on the portrait screen, 1080
    // / 20 = 54. Taking the height there would give 96.
    for (Screen screen : {Screen{1280, 720, 36}, Screen{1080, 1920, 54}}) {
        testsupport::StageFixture stage({.width = screen.width, .height = screen.height});
        // Made anew inside the loop so that its sizes come from this pass's screen.
        ZuvelTheme theme;
        for (const Case& k : cases) {
            auto f = theme.getTextFormat(k.name);
            const std::string what = std::string(k.name) + " at " + std::to_string(screen.width);
            EXPECT_EQ(f->font, "微软雅黑") << what;
            EXPECT_EQ(f->color, k.color) << what;
            EXPECT_EQ(f->size, screen.size) << what;
            EXPECT_EQ(f->align, "center") << what;
            EXPECT_FALSE(f->bold) << what << ": the masters' unset attributes stay unset";
        }
    }
}

TEST(ZuvelTheme, ReturnedFormatsShareNothing) {
    testsupport::StageFixture stage;
    ZuvelTheme theme;
    auto first = theme.getTextFormat("label");
    first->size = 10;
    first->color = 0x123456;
    auto second = theme.getTextFormat("label");
    // Different pointers alone would not be enough: the values below also show that the edits to
    // the first format did not reach whatever the second is made from.
    EXPECT_NE(first, second);
    EXPECT_EQ(second->size, 36);
    EXPECT_EQ(second->color, 0x000000u);
}

TEST(ZuvelTheme, SkinsAreNewShapesByName) {
    testsupport::StageFixture stage;
    ZuvelTheme theme;
    auto input = std::dynamic_pointer_cast<platform::Shape>(theme.getSkin("textInput"));
    auto box = std::dynamic_pointer_cast<platform::Shape>(theme.getSkin("darkBlueRoundFlatSkin"));
    ASSERT_TRUE(input && box);
    // Two names with the same look still give two objects. Equal command counts and equal grids
    // stand in for the equal look.
    EXPECT_NE(input, box);
    EXPECT_EQ(input->graphics().commands().size(), box->graphics().commands().size());
    EXPECT_EQ(input->scale9Grid(), box->scale9Grid());
    EXPECT_NE(theme.getSkin("buttonNormal"), theme.getSkin("buttonNormal"));

    // Without a name the answer is an empty shape and not null.
    auto unregistered = std::dynamic_pointer_cast<platform::Shape>(theme.getSkin());
    ASSERT_TRUE(unregistered);
    EXPECT_TRUE(unregistered->graphics().empty());
    EXPECT_FALSE(theme.getConfigs());
    theme.init();
    EXPECT_EQ(std::dynamic_pointer_cast<platform::Shape>(theme.getSkin("list"))->scale9Grid(),
              (platform::Rect{10, 10, 60, 60}));
}

TEST(ZuvelTheme, SkinsDrawTheirLookAtAnySize) {
    testsupport::StageFixture stage;
    ZuvelTheme theme;
    struct Probe {
        int x, y;
        uint32_t rgb;
        bool exact = true;  // false: a rounded corner, only partly covered by `rgb`
    };
    struct Case {
        const char* what;
        platform::DisplayNodePtr skin;
        double w, h;
        std::vector<Probe> probes;
    };
    // Each case has a skin of its own, because draw() resizes and reparents it. The button's
    // bottom strip stays 4 pixels high at both heights: it begins at row 60 - 4 = 56 and at row 90
    // - 4 = 86, and the row just above still belongs to the face.
    const std::vector<Case> cases = {
        {"buttonNormal at 300 × 60",
         theme.getSkin("buttonNormal"),
         300,
         60,
         {{150, 30, ZuvelTheme::BLUE},
          {150, 55, ZuvelTheme::BLUE},
          {150, 56, ZuvelTheme::DARK_BLUE},
          {150, 59, ZuvelTheme::DARK_BLUE},
          {0, 0, ZuvelTheme::BLUE}}},
        {"buttonNormal at 300 × 90",
         theme.getSkin("buttonNormal"),
         300,
         90,
         {{150, 85, ZuvelTheme::BLUE}, {150, 86, ZuvelTheme::DARK_BLUE}, {299, 89, ZuvelTheme::DARK_BLUE}}},
        {"darkBlueRoundSkin at 200 × 100",
         theme.getSkin("darkBlueRoundSkin"),
         200,
         100,
         {{100, 50, ZuvelTheme::DARK_BLUE}, {100, 97, ZuvelTheme::LIGHT_BLUE}, {0, 0, ZuvelTheme::DARK_BLUE, false}}},
        {"darkBlueRoundFlatSkin at 400 × 50",
         theme.getSkin("darkBlueRoundFlatSkin"),
         400,
         50,
         {{200, 25, ZuvelTheme::DARK_BLUE}, {200, 48, ZuvelTheme::DARK_BLUE}, {399, 0, ZuvelTheme::DARK_BLUE, false}}},
        {"darkBlueSkinFactory at 100 × 100",
         theme.darkBlueSkinFactory(),
         100,
         100,
         {{50, 50, ZuvelTheme::DARK_BLUE}, {50, 97, ZuvelTheme::LIGHT_BLUE}, {0, 0, ZuvelTheme::DARK_BLUE}}},
        {"list at 160 × 160",
         theme.getSkin("list"),
         160,
         160,
         {{80, 80, ZuvelTheme::WHITE}, {0, 0, ZuvelTheme::WHITE}}},
    };
    for (const Case& k : cases) {
        auto pixels = draw(k.skin, k.w, k.h);
        for (Probe p : k.probes) {
            if (p.exact) {
                EXPECT_PIXEL(*pixels, p.x, p.y, OPAQUE | p.rgb) << k.what;
            } else {
                // The black background shows through a rounded corner. The exact blend is left
                // open, as it depends on edge smoothing; it just has to differ from the fill by
                // more than the tolerance of 8.
                EXPECT_FALSE(colourNear(pixels->getPixel(p.x, p.y), OPAQUE | p.rgb, 8))
                    << k.what << ": the corner at (" << p.x << ", " << p.y << ") is rounded";
            }
        }
    }
}

}  // namespace
