/*
 * Checks buttons by what the user sees and does: pointer input goes through the stage, the button
 * is drawn to pixels, and the colours are compared with the theme's. The fixture places each
 * button at (100, 100) on a page, and its pointer helpers end with a flush so that state and skin
 * have settled before a test reads them. Tests that change properties directly have to flush
 * themselves before looking at pixels. Later tests cover the caption, which is centred, shrunk and
 * finally wrapped to stay within its button.
 */
#include "platform/display/PixelData.h"
#include "platform/events/PointerEvent.h"
#include "platform/render/Renderer.h"
#include "ui/ZuvelTheme.h"
#include "ui/ZuvelUI.h"
#include "ui/components/Button.h"
#include "ui/components/Page.h"

#include <gtest/gtest.h>

#include "support/StageFixture.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

using ui::Button;
using ui::Component;
using ui::ZuvelTheme;

namespace {

// Black with full alpha, used as the background a button is drawn on.
constexpr uint32_t OPAQUE = 0xFF000000;

// A colour through a colour transform that multiplies red, green and blue by `m`.
uint32_t darkened(uint32_t rgb, double m = 0.7) {
    // Works on one 8-bit channel and shifts the result back into place. A channel of 128 becomes
    // 128 * 0.7 = 89.6, rounded to 90.
    auto channel = [&](int shift) { return uint32_t(std::lround((rgb >> shift & 0xFF) * m)) << shift; };
    return channel(16) | channel(8) | channel(0);
}

// A colour through the disabled look's grey filter.
uint32_t greyed(uint32_t rgb) {
    // Each channel counts 0.33, so the weights add up to 0.99 and white comes out slightly darker:
    // 0.33 * 765 = 252.45, rounded to 252 in all three channels.
    double v = 0.33 * ((rgb >> 16 & 0xFF) + (rgb >> 8 & 0xFF) + (rgb & 0xFF));
    uint32_t c = uint32_t(std::lround(v));
    return c << 16 | c << 8 | c;
}

// Compares red, green and blue one by one and ignores alpha. At the default tolerance 100 matches
// 102 but not 103, which leaves room for rounding in the renderer. The failure text shows both
// colours in full.
testing::AssertionResult rgbNear(uint32_t argb, uint32_t rgb, int tolerance = 2) {
    for (int shift = 0; shift < 24; shift += 8) {
        int a = int(argb >> shift & 0xFF);
        int e = int(rgb >> shift & 0xFF);
        if (std::abs(a - e) > tolerance) {
            char text[64];
            std::snprintf(text, sizeof text, "0x%06X is not within %d of 0x%06X", argb & 0xFFFFFF, tolerance, rgb);
            return testing::AssertionFailure() << text;
        }
    }
    return testing::AssertionSuccess();
}

// A button that counts the clicks it accepts.
class CountingButton : public Button {
public:
    // Replaces the button's own handler, which is separate from CLICK listeners: a selected
    // button's click reaches the listeners but leaves `accepted` unchanged. The lambda holds
    // `this`, so it belongs to this one object.
    explicit CountingButton(std::string text = "") : Button(std::move(text)) {
        _handler = [this] { ++accepted; };
    }
    int accepted = 0;
};

class ButtonTest : public testing::Test {
protected:
    // Puts the button at (100, 100) on a full-screen page and lets the screen settle.
    template <class T>
    std::shared_ptr<T> place(std::shared_ptr<T> button) {
        button->setLeft(100);
        button->setTop(100);
        page->addChild(button);
        stage.flush();
        return button;
    }

    // The button drawn on black, at its own size.
    std::shared_ptr<platform::PixelData> look(const Button& button) {
        // The picture starts at the button's own top-left corner, not at its place on the page, so
        // pixel (8, 8) is always near that corner.
        return platform::Renderer().drawToPixels(button, int(button.width()), int(button.height()), OPAQUE);
    }

    // The skin's face (top-left, clear of the caption) and its bottom strip.
    uint32_t face(const Button& button) { return look(button)->getPixel(8, 8); }
    // Two rows above the bottom edge: row 58 of a 60-pixel button, inside the strip that fills
    // rows 56 to 59.
    uint32_t strip(const Button& button) { return look(button)->getPixel(8, int(button.height()) - 2); }

    // Pointer input at the button's point (10, 5), clear of the caption, each followed by a frame.
    void press() {
        // Stage coordinates: the button starts at (100, 100), so (110, 105) is its point (10, 5).
        stage.stage->pointerDown(110, 105);
        stage.flush();
    }
    void release() {
        stage.stage->pointerUp(110, 105);
        stage.flush();
    }
    void click() {
        // Both events arrive before the single flush, so a click has to work without a frame
        // between press and release.
        stage.stage->pointerDown(110, 105);
        stage.stage->pointerUp(110, 105);
        stage.flush();
    }
    void hover() {
        stage.stage->pointerMove(110, 105);
        stage.flush();
    }
    void leave() {
        // Lies outside the button, whose left and top edges are at 100.
        stage.stage->pointerMove(5, 5);
        stage.flush();
    }

    // Must stay above `page`: members are initialised in order of declaration, and the page's
    // initialiser adds it to this stage.
    testsupport::StageFixture stage{{.theme = std::make_shared<ZuvelTheme>()}};
    std::shared_ptr<ui::Page> page = [this] {
        auto p = Component::create<ui::Page>();
        stage.stage->addChild(p);
        return p;
    }();
};

TEST_F(ButtonTest, NewButtonIsABlueFaceWithACentredWhiteCaption) {
    auto button = place(Component::create<Button>("开始游戏"));
    EXPECT_EQ(button->width(), 200);
    EXPECT_EQ(button->height(), 60);
    EXPECT_EQ(button->state(), Button::NORMAL);
    EXPECT_TRUE(button->handCursor());

    const ui::Label& caption = *button->label();
    EXPECT_TRUE(caption.autoSize());
    // The size comes from the stage's 720-pixel side: 720 / 20 = 36.
    EXPECT_EQ(caption.size(), std::floor(720.0 / 20));
    EXPECT_EQ(caption.color(), 0xFFFFFFu);
    EXPECT_EQ(caption.width(), caption.textField->textWidth() + 4);
    // Centred and rounded to a whole pixel, halves upwards. A caption 101 wide would give 49.5 +
    // 0.5, so x = 50.
    EXPECT_EQ(caption.x(), std::floor((200 - caption.width()) / 2 + 0.5));
    EXPECT_EQ(caption.y(), std::floor((60 - caption.height()) / 2 + 0.5));

    auto pixels = look(*button);
    EXPECT_TRUE(rgbNear(pixels->getPixel(8, 8), ZuvelTheme::BLUE));
    EXPECT_TRUE(rgbNear(pixels->getPixel(8, 58), ZuvelTheme::DARK_BLUE));
    // The caption is white, and only inside its own box.
    int whiteInside = 0;
    int whiteOutside = 0;
    for (int y = 0; y < 60; ++y) {
        for (int x = 0; x < 200; ++x) {
            // The wider tolerance of 8 still counts only nearly white pixels, so the blended edges
            // of the letters are left out.
            if (!rgbNear(pixels->getPixel(x, y), 0xFFFFFF, 8)) continue;
            bool inside = x >= caption.x() && x < caption.x() + caption.width() && y >= caption.y() &&
                          y < caption.y() + caption.height();
            ++(inside ? whiteInside : whiteOutside);
        }
    }
    // Guards against an empty caption, for which the check on the outside pixels would pass
    // without proving anything.
    EXPECT_GT(whiteInside, 50);
    EXPECT_EQ(whiteOutside, 0);
}

TEST_F(ButtonTest, PressingDarkensTheSkinAndReleasingRestoresIt) {
    auto button = place(Component::create<CountingButton>("OK"));
    hover();
    EXPECT_EQ(button->state(), Button::HOVER);
    EXPECT_TRUE(rgbNear(face(*button), ZuvelTheme::BLUE));

    press();
    EXPECT_EQ(button->state(), Button::MOUSE_DOWN);
    EXPECT_TRUE(rgbNear(face(*button), darkened(ZuvelTheme::BLUE)));
    EXPECT_TRUE(rgbNear(strip(*button), darkened(ZuvelTheme::DARK_BLUE)));

    release();
    EXPECT_EQ(button->state(), Button::NORMAL);  // not "hover" until the pointer leaves and comes back
    EXPECT_TRUE(rgbNear(face(*button), ZuvelTheme::BLUE));
    // The normal state has no colour transform left at all, which is stricter than the colour
    // comparison above.
    EXPECT_TRUE(button->normalSkin()->colorTransform().isIdentity());
    EXPECT_EQ(button->accepted, 1);

    // A press that ends outside the button also restores it.
    press();
    stage.stage->pointerUp(5, 5);
    stage.flush();
    EXPECT_EQ(button->state(), Button::NORMAL);
    EXPECT_TRUE(rgbNear(face(*button), ZuvelTheme::BLUE));
    // Still 1 from the first release: a press that ends elsewhere is not a click.
    EXPECT_EQ(button->accepted, 1);
}

TEST_F(ButtonTest, ToggleButtonStaysSelectedUntilTheNextClick) {
    auto button = place(Component::create<CountingButton>("Toggle"));
    button->setToggle(true);

    click();
    EXPECT_TRUE(button->selected());
    EXPECT_EQ(button->state(), Button::SELECTED);
    // The selected look uses the same darkening as the pressed one, so only the state tells them
    // apart.
    EXPECT_TRUE(rgbNear(face(*button), darkened(ZuvelTheme::BLUE)));

    leave();
    hover();
    press();
    // A selected button stays SELECTED while it is held down and does not turn to MOUSE_DOWN.
    EXPECT_EQ(button->state(), Button::SELECTED);
    EXPECT_TRUE(rgbNear(face(*button), darkened(ZuvelTheme::BLUE)));
    stage.stage->pointerUp(5, 5);  // released outside: no click
    stage.flush();
    EXPECT_EQ(button->state(), Button::SELECTED);

    click();
    EXPECT_FALSE(button->selected());
    EXPECT_EQ(button->state(), Button::NORMAL);
    EXPECT_TRUE(rgbNear(face(*button), ZuvelTheme::BLUE));
    // Two full clicks were made. The press that was released outside adds nothing.
    EXPECT_EQ(button->accepted, 2);
}

TEST_F(ButtonTest, SelectedButtonIgnoresClicksButItsListenersStillHearThem) {
    auto button = place(Component::create<CountingButton>("Chosen"));
    int heard = 0;
    button->addEventListener(platform::PointerEvent::CLICK, [&](platform::Event&) { ++heard; });
    // Selected from code with toggle left off, so a click has no way to deselect it.
    button->setSelected(true);
    stage.flush();
    EXPECT_TRUE(rgbNear(face(*button), darkened(ZuvelTheme::BLUE)));

    click();
    EXPECT_EQ(heard, 1);
    EXPECT_EQ(button->accepted, 0);
    EXPECT_TRUE(button->selected());
    EXPECT_TRUE(rgbNear(face(*button), darkened(ZuvelTheme::BLUE)));

    button->setSelected(false);
    stage.flush();
    EXPECT_TRUE(rgbNear(face(*button), ZuvelTheme::BLUE));
}

TEST_F(ButtonTest, DisabledButtonIsGreyAndDeafUntilEnabled) {
    auto button = place(Component::create<CountingButton>("Off"));
    int heard = 0;
    button->addEventListener(platform::PointerEvent::CLICK, [&](platform::Event&) { ++heard; });
    button->setDisabled(true);
    stage.flush();
    EXPECT_TRUE(rgbNear(face(*button), greyed(ZuvelTheme::BLUE)));
    EXPECT_TRUE(rgbNear(strip(*button), greyed(ZuvelTheme::DARK_BLUE)));

    press();
    // The press does not reach the state machine, so there is no MOUSE_DOWN to undo when the
    // button is enabled again.
    EXPECT_EQ(button->state(), Button::NORMAL);
    release();
    EXPECT_EQ(heard, 0);
    EXPECT_EQ(button->accepted, 0);

    button->setDisabled(false);
    stage.flush();
    EXPECT_TRUE(rgbNear(face(*button), ZuvelTheme::BLUE));
    click();
    EXPECT_EQ(heard, 1);
    EXPECT_EQ(button->accepted, 1);
}

TEST_F(ButtonTest, OwnSkinsReplaceTheDarkenedLooks) {
    auto button = Component::create<Button>("Skins");
    auto solid = [](uint32_t rgb) {
        auto shape = std::make_shared<platform::Shape>();
        // Only 10 by 10 pixels. The button stretches it to its own size, which the width check
        // below relies on.
        shape->graphics().beginFill(rgb);
        shape->graphics().drawRect(0, 0, 10, 10);
        shape->graphics().endFill();
        return shape;
    };
    auto down = solid(0xCC0000);
    auto chosen = solid(0x00CC00);
    button->addChildAt(down, 1);
    // Inserted at the same index as `down`, which moves up to index 2.
    button->addChildAt(chosen, 1);
    button->setDownSkin(down);
    button->setSelectedSkin(chosen);
    place(button);

    press();
    EXPECT_TRUE(rgbNear(face(*button), 0xCC0000));
    EXPECT_EQ(down->width(), 200);  // sized to the button like the normal skin
    release();
    EXPECT_TRUE(rgbNear(face(*button), ZuvelTheme::BLUE));
    EXPECT_FALSE(down->visible());
    button->setSelected(true);
    stage.flush();
    EXPECT_TRUE(rgbNear(face(*button), 0x00CC00));
}

TEST_F(ButtonTest, LargerButtonKeepsItsFourPixelStrip) {
    auto button = Component::create<Button>("Big");
    button->setSize(300, 90);
    place(button);
    auto pixels = look(*button);
    EXPECT_EQ(button->normalSkin()->width(), 300);
    EXPECT_EQ(button->normalSkin()->height(), 90);
    // Row 85 is the last one of the face and row 86 the first of the strip: 90 - 4 = 86. A strip
    // that scaled with the button would be 6 pixels high and already cover row 85.
    EXPECT_TRUE(rgbNear(pixels->getPixel(150, 85), ZuvelTheme::BLUE));
    EXPECT_TRUE(rgbNear(pixels->getPixel(150, 86), ZuvelTheme::DARK_BLUE));
    EXPECT_TRUE(rgbNear(pixels->getPixel(290, 89), ZuvelTheme::DARK_BLUE));
}

TEST_F(ButtonTest, DataSourceAssignsPropertiesByName) {
    // The record's keys name properties of the button. The width of 300 has to reach the skin as
    // well as the button itself.
    auto button = place(Component::create<Button>(
        "Record", platform::Map::make({{"toggle", true}, {"labelSize", 20}, {"labelBold", true}, {"width", 300}})));
    EXPECT_TRUE(button->toggle());
    EXPECT_EQ(button->labelSize(), 20);
    EXPECT_TRUE(button->labelBold());
    EXPECT_EQ(button->width(), 300);
    EXPECT_EQ(button->normalSkin()->width(), 300);
    EXPECT_EQ(button->text(), "Record");
}

TEST_F(ButtonTest, CaptionIsMeasuredAndCentredAgainAfterChanges) {
    auto button = place(Component::create<Button>("Go"));
    const ui::Label& caption = *button->label();
    // `caption` refers to the live label, so the old width must be copied before the text changes.
    const double shortWidth = caption.width();

    button->setText("Continue the saved game");
    stage.flush();
    EXPECT_GT(caption.width(), shortWidth);
    EXPECT_EQ(caption.x(), std::floor((200 - caption.width()) / 2 + 0.5));

    button->setLabelSize(18);
    stage.flush();
    EXPECT_EQ(button->labelSize(), 18);
    EXPECT_LE(caption.size(), 18) << "drawn smaller where it does not fit the 200-pixel button";
    // Also holds when the caption is drawn smaller, since its box is measured from the text as
    // drawn.
    EXPECT_EQ(caption.width(), caption.textField->textWidth() + 4);
    EXPECT_EQ(caption.x(), std::floor((200 - caption.width()) / 2 + 0.5));
    EXPECT_EQ(caption.y(), std::floor((60 - caption.height()) / 2 + 0.5));
}

// One caption and how it should be drawn. `smaller` means below the size set on the button, and
// `wraps` means broken into several lines. A case that wraps must set both, because wrapping is
// expected only at the smallest size.
struct CaptionCase {
    const char* name;
    const char* text;
    bool smaller;
    bool wraps;
};

class CaptionFitTest : public ButtonTest, public testing::WithParamInterface<CaptionCase> {};

TEST_P(CaptionFitTest, CaptionIsDrawnWithinItsButton) {
    const CaptionCase& c = GetParam();
    auto button = place(Component::create<Button>("OK"));
    const double size = button->labelSize();
    const ui::Label& caption = *button->label();
    // Width of "OK" at full size, compared again at the end to show that nothing from the shrunk
    // caption remains.
    const double before = caption.width();
    button->setText(c.text);
    stage.flush();

    EXPECT_EQ(button->width(), 200);
    EXPECT_EQ(button->height(), 60);
    EXPECT_EQ(button->labelSize(), size) << "the caption's own size is kept";
    EXPECT_EQ(caption.textField->wordWrap(), c.wraps);
    // A caption that fits is drawn at its full size, and there is nothing to restore afterwards.
    if (!c.smaller) {
        EXPECT_EQ(caption.size(), size);
        EXPECT_EQ(caption.width(), caption.textField->textWidth() + 4);
        EXPECT_GE(caption.width(), before);
        return;
    }
    EXPECT_LT(caption.size(), size);
    // Half the set size, rounded up, is the lower limit: with 36 the caption is never drawn below
    // 18.
    EXPECT_GE(caption.size(), std::ceil(size / 2));
    if (c.wraps) {
        // Wrapping is the last resort, so a wrapped caption is already at the limit.
        EXPECT_EQ(caption.size(), std::ceil(size / 2));
        EXPECT_GE(caption.textField->numLines(), 2);
    }
    // Measured in the button's coordinates, so 0 and 200 are its left and right edges.
    const platform::Rect box = caption.textField->getBounds(button.get());
    EXPECT_GE(box.x, 0);
    EXPECT_LE(box.x + box.width, 200);
    EXPECT_LE(caption.textField->textWidth(), 200 - 2 * Button::CAPTION_MARGIN);

    button->setText("OK");
    stage.flush();
    EXPECT_EQ(caption.size(), size) << "a caption that fits again is drawn at its size";
    EXPECT_FALSE(caption.textField->wordWrap());
    EXPECT_EQ(caption.width(), before);
}

// A caption of several lines that had to wrap in a narrow button and fits again once the button
// is wider (a window made larger) is laid out as in a button made at that width: its lines
// centred as before, not left-aligned.
TEST_F(ButtonTest, ACaptionThatFitsAgainKeepsItsLinesAlignment) {
    const std::string text = "1 2027-01-02 04:01\n下课铃响了。";
    auto button = place(Component::create<Button>(text));
    // The reference values are taken at 400 pixels, the width the button returns to, so both
    // layouts are comparable.
    button->setWidth(400);
    stage.flush();
    const ui::Label& caption = *button->label();
    // Both values are copies, so the narrow layout cannot change them through the caption's
    // format.
    const std::optional<std::string> lines = caption.format()->align;
    const std::string code = caption.align();

    button->setWidth(60);
    stage.flush();
    ASSERT_TRUE(caption.textField->wordWrap()) << "the caption wraps in the narrow button";
    button->setWidth(400);
    stage.flush();
    EXPECT_FALSE(caption.textField->wordWrap());
    EXPECT_EQ(caption.format()->align, lines);
    EXPECT_EQ(caption.align(), code);
}

// The last argument makes `name` part of the test's name, so it must be unique and hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Captions, CaptionFitTest,
    testing::Values(CaptionCase{"Fits", "开始游戏", false, false},
                    CaptionCase{"Smaller", "继续上一次的游戏", true, false},
                    CaptionCase{"TwoLines", "你要转学了，为什么不告诉我？你要转学了，为什么不告诉我？", true, true}),
    [](const testing::TestParamInfo<CaptionCase>& info) { return std::string(info.param.name); });

}  // namespace
