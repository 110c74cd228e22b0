/*
 * Exercises the static ZuvelUI interface: stage metrics, the render queue, the stored theme, and
 * the text formats and skins it hands out with and without a theme. Its state is global, so a
 * StageFixture's lifetime marks where the toolkit is set up and where it is reset. Checks of the
 * state before init therefore stand ahead of the fixture. Skins are verified by walking their
 * recorded drawing commands, not by rendering.
 */
#include "platform/display/GraphicsCommand.h"
#include "platform/display/Shape.h"
#include "ui/ZuvelTheme.h"
#include "ui/ZuvelUI.h"
#include "ui/managers/RenderManager.h"

#include <gtest/gtest.h>

#include "support/StageFixture.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

using platform::GraphicsCommand;
using Kind = platform::GraphicsCommand::Kind;
using ui::ZuvelUI;

namespace {

// The rough sizes are the plain ones rounded to a coarse step. At init the step is 100, so 1280
// gives 1300 and 720 gives 700; after a resize it is 500, so 760 gives 1000 and 1249 also gives
// 1000.
struct Metrics {
    double width, height, roughWidth, roughHeight;
};

void expectMetrics(const Metrics& m, const std::string& what) {
    EXPECT_EQ(ZuvelUI::stageWidth(), m.width) << what;
    EXPECT_EQ(ZuvelUI::stageHeight(), m.height) << what;
    EXPECT_EQ(ZuvelUI::stageRoximativeWidth(), m.roughWidth) << what;
    EXPECT_EQ(ZuvelUI::stageRoximativeHeight(), m.roughHeight) << what;
}

TEST(ZuvelUI, MetricsComeFromTheScreenAtInitAndFromTheStageAfterEachResize) {
    struct Case {
        const char* what;
        testsupport::StageOptions options;
        Metrics atInit;
        int resizedWidth, resizedHeight;
        Metrics afterResize;
    };
    // In the phone case the screen and the stage differ, which shows the source: init reports the
    // 1080 × 1920 screen and not the 540 × 960 stage. The last case sits on exact halves for both
    // steps: 1250 / 100 = 12.5 gives 1300, and 250 / 500 = 0.5 gives 500.
    const std::vector<Case> cases = {
        {"a 1280 × 720 desktop",
         {.width = 1280, .height = 720},
         {1280, 720, 1300, 700},
         1000,
         760,
         {1000, 760, 1000, 1000}},
        {"a 1080 × 1920 phone with a smaller stage",
         {.width = 540, .height = 960, .screenWidth = 1080, .screenHeight = 1920},
         {1080, 1920, 1100, 1900},
         500,
         1249,
         {500, 1249, 500, 1000}},
        {"halves round up", {.width = 1250, .height = 650}, {1250, 650, 1300, 700}, 750, 250, {750, 250, 1000, 500}},
    };
    for (const Case& k : cases) {
        // A new fixture per case runs init again, so the resize of the previous case leaves no
        // trace.
        testsupport::StageFixture stage(k.options);
        expectMetrics(k.atInit, std::string(k.what) + ", at init");
        // The metrics are read straight after the resize, with no frame in between.
        stage.resizeStage(k.resizedWidth, k.resizedHeight);
        expectMetrics(k.afterResize, std::string(k.what) + ", after a resize");
    }
}

TEST(ZuvelUI, InitCreatesTheQueueAndStoresTheTheme) {
    // These two must come before the fixture exists, as they describe the toolkit before init.
    EXPECT_FALSE(ZuvelUI::render());
    EXPECT_FALSE(ZuvelUI::stage());
    auto theme = std::make_shared<ui::ZuvelTheme>();
    {
        // The inner braces end the fixture early, so the reset it does on destruction can be
        // checked below.
        testsupport::StageFixture stage({.theme = theme});
        EXPECT_EQ(ZuvelUI::stage(), stage.stage);
        EXPECT_EQ(ZuvelUI::theme(), theme);
        ASSERT_TRUE(ZuvelUI::render());
        EXPECT_FALSE(ZuvelUI::render()->armed());
    }
    EXPECT_FALSE(ZuvelUI::render()) << "reset";
    EXPECT_EQ(ZuvelUI::stageWidth(), 0);
    EXPECT_THROW(ZuvelUI::init(nullptr), std::invalid_argument);
}

TEST(ZuvelUI, DefaultTextFormatsWithoutATheme) {
    // Taken before the fixture exists: with no screen to measure, the size is a fixed 24.
    auto before = ZuvelUI::getTextFormat();
    EXPECT_EQ(before->font, "微软雅黑");
    EXPECT_EQ(before->size, 24) << "before init";
    EXPECT_EQ(before->color, 0x000000u);

    testsupport::StageFixture stage;
    struct Case {
        const char* name;
        uint32_t color;
    };
    // Here an empty or unknown name gives black, while the theme gives white for the same names.
    // Just "button" is white.
    for (Case k : {Case{"label", 0x000000}, Case{"textInput", 0x000000}, Case{"button", 0xFFFFFF}, Case{"", 0x000000},
                   Case{"anything", 0x000000}}) {
        auto f = ZuvelUI::getTextFormat(k.name);
        EXPECT_EQ(f->font, "微软雅黑") << k.name;
        EXPECT_EQ(f->color, k.color) << k.name;
        EXPECT_EQ(f->size, 36) << k.name << ": floor(720 / 20)";
        EXPECT_FALSE(f->align) << k.name << ": everything else is unset";
        EXPECT_FALSE(f->bold) << k.name;
    }
    auto a = ZuvelUI::getTextFormat("label");
    a->size = 99;
    EXPECT_EQ(ZuvelUI::getTextFormat("label")->size, 36) << "each call gives a new format";
}

TEST(ZuvelUI, DefaultSkinsWithoutATheme) {
    testsupport::StageFixture stage;
    struct Fill {
        Kind kind;
        std::vector<double> args;
        uint32_t color;
    };
    struct Case {
        const char* name;
        std::vector<Fill> fills;
        std::optional<platform::Rect> grid;
        const char* shapeName;
    };
    // An 80 × 80 box with the grid {10, 10, 60, 60} keeps a 10-pixel border on every side (80 - 10
    // - 60 = 10), so the rounded corners stay out of the part that stretches in both directions.
    const Fill roundBox{Kind::RoundRect, {0, 0, 80, 80, 10, 10}, 0xFFFFFF};
    // The strip is painted after the face and covers its rows 96 to 99. The grid {4, 4, 92, 92}
    // ends at 96, so the strip falls in the border that keeps its height.
    const std::vector<Fill> button = {{Kind::Rect, {0, 0, 100, 100}, 0x48B7E0},
                                      {Kind::Rect, {0, 96, 100, 4}, 0x3BAFDA}};
    const std::vector<Case> cases = {
        {"textInput", {roundBox}, platform::Rect{10, 10, 60, 60}, ""},
        {"textIArea", {roundBox}, platform::Rect{10, 10, 60, 60}, ""},
        {"buttonNormal", button, platform::Rect{4, 4, 92, 92}, "normalSkin"},
        {"listItem", button, platform::Rect{4, 4, 92, 92}, "normalSkin"},
        {"list", {{Kind::Rect, {0, 0, 80, 80}, 0xFFFFFF}}, platform::Rect{10, 10, 60, 60}, ""},
        {"default", {}, std::nullopt, ""},
    };
    for (const Case& k : cases) {
        auto skin = std::dynamic_pointer_cast<platform::Shape>(ZuvelUI::getSkin(k.name));
        ASSERT_TRUE(skin) << k.name;
        EXPECT_NE(ZuvelUI::getSkin(k.name), skin) << k.name << ": never shared";
        EXPECT_EQ(skin->scale9Grid(), k.grid) << k.name;
        EXPECT_EQ(skin->name(), k.shapeName) << k.name;
        // Each fill: begin (opaque, its colour), the figure, end.
        const auto& commands = skin->graphics().commands();
        // Has to hold before the loop indexes into the list. The button has two fills and so six
        // commands, with its strip's figure at index 4; "default" has no fills and must have no
        // commands.
        ASSERT_EQ(commands.size(), 3 * k.fills.size()) << k.name;
        for (size_t i = 0; i < k.fills.size(); ++i) {
            const GraphicsCommand& begin = commands[3 * i];
            const GraphicsCommand& figure = commands[3 * i + 1];
            EXPECT_EQ(begin.kind, Kind::BeginFill) << k.name;
            EXPECT_EQ(begin.color, k.fills[i].color) << k.name;
            EXPECT_EQ(begin.alpha, 1) << k.name;
            EXPECT_EQ(figure.kind, k.fills[i].kind) << k.name;
            // Compares just the leading arguments that the figure uses, so the command's storage
            // may be longer than the expected list.
            EXPECT_EQ(std::vector<double>(figure.args.begin(), figure.args.begin() + k.fills[i].args.size()),
                      k.fills[i].args)
                << k.name;
            EXPECT_EQ(commands[3 * i + 2].kind, Kind::EndFill) << k.name;
        }
    }
}

TEST(ZuvelUI, SkinsAndFormatsComeFromAnInstalledTheme) {
    testsupport::StageFixture stage({.theme = std::make_shared<ui::ZuvelTheme>()});
    auto skin = std::dynamic_pointer_cast<platform::Shape>(ZuvelUI::getSkin("textInput"));
    ASSERT_TRUE(skin);
    // The first command is the fill, and it would be white if the built-in skin had been used.
    EXPECT_EQ(skin->graphics().commands()[0].color, ui::ZuvelTheme::DARK_BLUE) << "the theme's flat dark blue box";
    auto label = ZuvelUI::getTextFormat("label");
    EXPECT_EQ(label->align, "center") << "the theme's master, not the built-in default";
}

TEST(ZuvelUI, DarkColourTransform) {
    // Read without a fixture, so the transform and the three formats below are available before
    // init. The formats' sizes are therefore fixed, unlike those from getTextFormat().
    const auto& ct = ZuvelUI::darkColorTrans();
    EXPECT_EQ(ct.redMultiplier, 0.7);
    EXPECT_EQ(ct.greenMultiplier, 0.7);
    EXPECT_EQ(ct.blueMultiplier, 0.7);
    EXPECT_EQ(ct.alphaMultiplier, 1);
    EXPECT_EQ(ct.redOffset + ct.greenOffset + ct.blueOffset + ct.alphaOffset, 0);
    // The theme has a transform of its own, which must stay equal to the toolkit's so that pressed
    // buttons darken alike with or without a theme.
    EXPECT_EQ(ui::ZuvelTheme::darkColorTrans(), ct);
    EXPECT_EQ(ZuvelUI::grayTextFormat().color, 0xB4B4B4u);
    EXPECT_EQ(ZuvelUI::whiteTextFormat().size, 32);
    EXPECT_EQ(ZuvelUI::blackTextFormat().align, "center");
}

}  // namespace
