// A whole screen of components drawn headless to a PNG under the test output directory, with its
// pixels checked: a centred loading label, a text area of three Chinese lines and a row of three
// buttons on a 1280 × 720 page.
#include "platform/codec/PngCodec.h"
#include "platform/display/PixelData.h"
#include "platform/render/Renderer.h"
#include "ui/ZuvelTheme.h"
#include "ui/components/Button.h"
#include "ui/components/Label.h"
#include "ui/components/Page.h"
#include "ui/components/TextArea.h"

#include <gtest/gtest.h>

#include "support/StageFixture.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

using ui::Component;
using ui::ZuvelTheme;

namespace {

int red(uint32_t argb) { return int(argb >> 16 & 0xFF); }
int green(uint32_t argb) { return int(argb >> 8 & 0xFF); }
int blue(uint32_t argb) { return int(argb & 0xFF); }

bool isWhite(uint32_t argb) { return red(argb) > 240 && green(argb) > 240 && blue(argb) > 240; }
bool isInk(uint32_t argb) { return red(argb) < 70 && green(argb) < 70 && blue(argb) < 70; }

// The number of pixels in [x, x + w) × [y, y + h) that `test` accepts.
template <class Test>
int countPixels(const platform::PixelData& pixels, double x, double y, double w, double h, Test test) {
    int n = 0;
    for (int py = int(y); py < int(y + h); ++py) {
        for (int px = int(x); px < int(x + w); ++px) {
            if (test(pixels.getPixel(px, py))) ++n;
        }
    }
    return n;
}

TEST(ScreenPicture, LoadingLabelChineseTextAreaAndButtonRow) {
    testsupport::StageFixture stage{{.theme = std::make_shared<ZuvelTheme>()}};
    auto page = Component::create<ui::Page>();

    auto title = Component::create<ui::Label>("loading...");
    title->setCenterX(0);
    title->setTop(40);
    page->addChild(title);

    auto area = Component::create<ui::TextArea>(
        "夜色渐深，街灯一盏盏亮起。\n"
        "她停下脚步，回头望向远处的钟楼。\n"
        "风里传来一段熟悉的旋律。");
    area->setLeft(140);
    area->setRight(140);
    area->setTop(140);
    area->setHeight(300);
    page->addChild(area);

    std::vector<std::shared_ptr<ui::Button>> buttons;
    const std::vector<std::string> captions{"开始游戏", "继续游戏", "退出"};
    for (size_t i = 0; i < captions.size(); ++i) {
        auto button = Component::create<ui::Button>(captions[i]);
        button->setCenterX((double(i) - 1) * 300);
        button->setBottom(80);
        page->addChild(button);
        buttons.push_back(button);
    }
    stage.stage->addChild(page);
    stage.flush();

    auto pixels = platform::PixelData::make(1280, 720);
    platform::Renderer().renderStage(*stage.stage, *pixels, platform::Renderer::Redraw::Always);
    const std::filesystem::path out = std::filesystem::path(HUABEN_TEST_OUTPUT) / "components";
    std::filesystem::create_directories(out);
    platform::PngCodec::encodeFile(*pixels, (out / "screen.png").string());

    // The title: centred, black ink inside its text field, on the white stage.
    EXPECT_EQ(title->x(), (1280 - 200) / 2);
    const auto& titleField = *title->textField;
    EXPECT_GT(countPixels(*pixels, title->x() + titleField.x(), title->y() + titleField.y(), titleField.width(),
                          titleField.height(), isInk),
              40);

    // The text area: three lines, each with ink across a good part of the box.
    const auto& areaField = *area->textField;
    ASSERT_EQ(areaField.numLines(), 3);
    EXPECT_EQ(area->width(), 1000);
    const double lineHeight = areaField.textHeight() / 3;
    for (int line = 0; line < 3; ++line) {
        SCOPED_TRACE(line);
        const double top = area->y() + areaField.y() + 2 + line * lineHeight;
        EXPECT_GT(countPixels(*pixels, area->x(), top, area->width(), lineHeight, isInk), 300);
    }
    // Below the text the box is the theme's flat dark blue.
    EXPECT_EQ(pixels->getPixel(int(area->x() + 500), int(area->y() + 280)) & 0xFFFFFF, ZuvelTheme::DARK_BLUE);

    // The buttons: blue faces with white captions inside them.
    for (const auto& button : buttons) {
        SCOPED_TRACE(button->text());
        EXPECT_EQ(pixels->getPixel(int(button->x() + 8), int(button->y() + 8)) & 0xFFFFFF, ZuvelTheme::BLUE);
        EXPECT_EQ(pixels->getPixel(int(button->x() + 8), int(button->y() + 58)) & 0xFFFFFF, ZuvelTheme::DARK_BLUE);
        EXPECT_GT(countPixels(*pixels, button->x(), button->y(), 200, 60, isWhite), 100);
    }
    EXPECT_EQ(buttons[1]->x(), (1280 - 200) / 2);
    EXPECT_EQ(buttons[0]->y(), 720 - 80 - 60);
}

}  // namespace
