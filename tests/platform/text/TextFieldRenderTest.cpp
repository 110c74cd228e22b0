// Fonts and pixels: the family alias, and what a field draws.
#include "platform/display/DisplayContainer.h"
#include "platform/display/PixelData.h"
#include "platform/display/Stage.h"
#include "platform/render/Renderer.h"
#include "platform/text/FontContext.h"
#include "platform/text/TextField.h"
#include "platform/text/TextFieldPainter.h"

#include <fontconfig/fontconfig.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>

using namespace platform;

namespace {

// Both colours are opaque 0xAARRGGBB values with each channel at 200 or more, so dark() is false
// for them and the dark pixels counted below come from what is drawn on top.
constexpr uint32_t PAPER = 0xFFFFFFFF;  // behind the field
constexpr uint32_t FILL = 0xFFFFF0C8;   // the field's background

// The family fontconfig picks for `family`, after the configuration's substitutions.
std::string resolvedFamily(const char* family) {
    FontContext::instance();  // loads the aliases
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(family));
    // A null configuration means fontconfig's current one. Family aliases take effect in this
    // substitution, and FcFontMatch expects both substitutions to have been made before it.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    std::string name;
    FcChar8* found = nullptr;
    // `found` points into `match`, so the name is copied before the pattern is destroyed. Without
    // a match the result is an empty string.
    if (match && FcPatternGetString(match, FC_FAMILY, 0, &found) == FcResultMatch)
        name = reinterpret_cast<const char*>(found);
    if (match) FcPatternDestroy(match);
    FcPatternDestroy(pattern);
    return name;
}

// The right and bottom edges are excluded and fractions are cut off: {10, 10, 100, 60} covers x 10
// to 109 and y 10 to 69.
int countPixels(const PixelData& pixels, const Rect& area, const std::function<bool(uint32_t)>& test) {
    int n = 0;
    for (int y = int(area.y); y < int(area.bottom()); ++y)
        for (int x = int(area.x); x < int(area.right()); ++x)
            if (test(pixels.getPixel(x, y))) ++n;
    return n;
}

// All three colour channels must be below 100 and alpha is ignored, so pale pixels at the smoothed
// edge of a glyph are not counted.
bool dark(uint32_t argb) { return ((argb >> 16) & 0xFF) < 100 && ((argb >> 8) & 0xFF) < 100 && (argb & 0xFF) < 100; }

// root > field at (10, 10), 300 × 60, black 24-pixel "微软雅黑" over FILL.
struct Painting : ::testing::Test {
    DisplayContainerPtr root = std::make_shared<DisplayContainer>();
    TextFieldPtr field = TextField::make();

    void SetUp() override {
        field->setDefaultTextFormat(TextFormat("微软雅黑", 24, 0x000000));
        field->setX(10);
        field->setY(10);
        field->setWidth(300);
        field->setHeight(60);
        field->setBackground(true);
        // The mask drops the alpha byte, so the setter gets 0xFFF0C8, while pixels read back are
        // compared with the full FILL.
        field->setBackgroundColor(FILL & 0xFFFFFF);
        root->addChild(field);
    }

    // The picture is larger than the field, which covers x 10 to 309 and y 10 to 69, so paper
    // shows on every side and drawing outside the box can be noticed.
    std::shared_ptr<PixelData> draw() { return Renderer().drawToPixels(*root, 340, 90, PAPER); }

    // The laid-out text's box in the picture.
    Rect textBox() const {
        // The text origin is relative to the field, so the field's position is added to get
        // picture coordinates.
        Point o = field->textOrigin();
        return {field->x() + o.x, field->y() + o.y, field->textWidth(), field->textHeight()};
    }
};

}  // namespace

TEST(Fonts, TheChineseFamilyNamesResolveToWenQuanYiMicroHei) {
    EXPECT_FALSE(FontContext::instance().aliasFile().empty());
    EXPECT_EQ(resolvedFamily("微软雅黑"), "WenQuanYi Micro Hei");
    EXPECT_EQ(resolvedFamily("Microsoft YaHei"), "WenQuanYi Micro Hei");
    EXPECT_NE(resolvedFamily("sans-serif"), "") << "other families are left alone";
}

// In a fresh process, as a program starts: fontconfig read on prepare()'s thread is the
// configuration the aliases go into and every lookup uses.
TEST(Fonts, AfterPreparingInTheBackgroundTheAliasesStillResolve) {
    // The "threadsafe" style runs the test binary anew for the child, so no fontconfig state from
    // earlier tests is carried over. The child reports through its exit code, 0 when the alias
    // resolves, and prepare() is called twice to show that repeating it does no harm.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            FontContext::prepare();
            FontContext::prepare();
            const bool aliased =
                !FontContext::instance().aliasFile().empty() && resolvedFamily("微软雅黑") == "WenQuanYi Micro Hei";
            std::exit(aliased ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST_F(Painting, AChineseLineDrawsDarkPixelsInsideItsBoxAndBackgroundElsewhere) {
    field->setText("你好，世界");
    auto pixels = draw();
    Rect text = textBox();
    // A text box of no width would make the checks below meaningless, so the test stops here in
    // that case.
    ASSERT_GT(text.width, 80);
    int inked = countPixels(*pixels, text, dark);
    EXPECT_GT(inked, 100) << "glyphs were drawn";
    // This strip keeps 2 pixels clear of the text and of the field's edges: with text ending at
    // 132 it runs from x 134 up to 308, and from y 12 up to 68.
    Rect right{text.right() + 2, 12, 310 - text.right() - 4, 56};
    EXPECT_EQ(countPixels(*pixels, right, [](uint32_t p) { return p != FILL; }), 0)
        << "the rest of the box is the background colour";
    EXPECT_EQ(pixels->getPixel(5, 5), PAPER);
    EXPECT_EQ(pixels->getPixel(320, 80), PAPER);
    EXPECT_EQ(countPixels(*pixels, {0, 0, 340, 10}, [](uint32_t p) { return p != PAPER; }), 0)
        << "nothing above the field";
}

TEST_F(Painting, TextFollowsAlignmentAndIsClippedToTheBox) {
    field->setText("中文");
    TextFormat centred;
    centred.align = TextFormat::ALIGN_CENTER;
    field->setTextFormat(centred);
    auto pixels = draw();
    // The field's centre is at x 160, and two characters of about 24 pixels each reach roughly
    // from 136 to 184, so the ink belongs in the middle third, 110 to 209.
    Rect left{10, 10, 100, 60};
    EXPECT_EQ(countPixels(*pixels, left, dark), 0) << "centred text leaves the left third empty";
    EXPECT_GT(countPixels(*pixels, {110, 10, 100, 60}, dark), 50);

    std::string line;
    // Forty characters at about 24 pixels need some 960 pixels, far more than the field's 300.
    for (int i = 0; i < 40; ++i) line += "中";
    field->setText(line);
    auto clipped = draw();
    EXPECT_EQ(countPixels(*clipped, {310, 0, 30, 90}, dark), 0) << "nothing past the box's right edge";
}

TEST_F(Painting, BorderCaretAndSelectionShowWhereTheyShould) {
    field->setText("abc");
    field->setBorder(true);
    field->setBorderColor(0xFF0000);
    // Drawn before the field has focus, this picture also serves as the baseline without a caret.
    auto unfocused = draw();
    EXPECT_EQ(unfocused->getPixel(10, 10), 0xFFFF0000u);
    // The last pixel inside the box is (10 + 300 - 1, 10 + 60 - 1), so the border lies within the
    // field's size; FILL at (11, 11) shows that it is one pixel thick.
    EXPECT_EQ(unfocused->getPixel(309, 69), 0xFFFF0000u);
    EXPECT_EQ(unfocused->getPixel(11, 11), FILL);

    auto stage = Stage::make(340, 90);
    stage->addChild(root);
    field->setType(TextField::INPUT);
    stage->setFocus(field.get());
    field->setSelection(3, 3);
    auto caret = Renderer().drawToPixels(*root, 340, 90, PAPER);
    Rect caretBox = field->layout().caretRect(3);
    // A column one pixel wide where the caret starts. The caret's x is relative to the laid-out
    // text, so the field's position and the text origin are added, and floor picks the whole
    // pixel.
    Rect after{std::floor(field->x() + field->textOrigin().x + caretBox.x), textBox().y, 1, textBox().height};
    // The same column has no dark pixels without focus, so those found in the next picture are the
    // caret and not the edge of the "c".
    EXPECT_EQ(countPixels(*unfocused, after, dark), 0);
    EXPECT_GT(countPixels(*caret, after, dark), 10) << "a caret after the last character";

    field->setSelection(0, 3);
    auto selected = Renderer().drawToPixels(*root, 340, 90, PAPER);
    // Only exact matches count, with full alpha added to the colour; pixels where glyphs cover or
    // blend with the highlight are left out.
    int highlighted = countPixels(*selected, textBox(),
                                  [](uint32_t p) { return p == (0xFF000000 | TextFieldPainter::SELECTION_COLOR); });
    EXPECT_GT(highlighted, 100) << "the selection is highlighted";
    EXPECT_EQ(countPixels(*selected, after, dark), 0) << "no caret while a range is selected";
}

TEST_F(Painting, PasswordAndGlyphlessTextDrawWithoutTrouble) {
    field->setText("secret");
    field->setDisplayAsPassword(true);
    EXPECT_GT(countPixels(*draw(), textBox(), dark), 20);
    field->setDisplayAsPassword(false);
    field->setText("\xF4\x8F\xBF\xBD\xF0\x9F\x82\xA1\xE1\x9A\xA0");
    // Any ink at all is enough here, since the shapes drawn for these characters depend on the
    // installed fonts.
    EXPECT_GT(countPixels(*draw(), textBox(), dark), 0);
}
