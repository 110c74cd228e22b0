// Measuring, line breaks, wrapping, the box and auto-sizing, formats and awkward texts.
#include "platform/core/Utf16.h"
#include "platform/text/TextField.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

using namespace platform;

namespace {

// Sets the default format before the text, so that the text is inserted with the font, size and
// colour the test asks for.
TextFieldPtr fieldWith(const std::string& text, double size = 20) {
    auto field = TextField::make();
    field->setDefaultTextFormat(TextFormat("微软雅黑", size, 0x000000));
    field->setText(text);
    return field;
}

std::string repeat(const std::string& piece, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += piece;
    return out;
}

}  // namespace

// ---- measuring ----

TEST(TextFieldMeasure, WiderTextMeasuresWiderOnOneLine) {
    double lineHeight = fieldWith("a")->textHeight();
    // A range, not an exact figure, because the line height of 20-pixel text depends on the font
    // that is found.
    EXPECT_GT(lineHeight, 15);
    EXPECT_LT(lineHeight, 40);
    double previous = 0;
    // Each string extends the one before it, so the width has to grow strictly. The height must
    // stay exactly the same, even once Chinese characters join the Latin ones on the line.
    for (const char* text : {"a", "ab", "abc", "abc中", "abc中文字"}) {
        auto field = fieldWith(text);
        EXPECT_GT(field->textWidth(), previous) << text;
        EXPECT_EQ(field->textHeight(), lineHeight) << text;
        EXPECT_EQ(field->numLines(), 1) << text;
        previous = field->textWidth();
    }
    auto large = fieldWith("abc中", 40);
    // Doubling the size should roughly double both measures; 1.7 leaves slack for rounding and
    // font metrics.
    EXPECT_GT(large->textWidth(), 1.7 * fieldWith("abc中")->textWidth());
    EXPECT_GT(large->textHeight(), 1.7 * lineHeight);
}

TEST(TextFieldMeasure, EachKindOfLineBreakBreaksOnce) {
    double oneLine = fieldWith("ab")->textHeight();
    struct Case {
        const char* text;
        int lines;
    };
    // "\r\n" counts as one break but "\r\r" as two, so "a\n\r\nb" has the breaks "\n" and "\r\n"
    // and makes three lines. A break at the very end opens an empty last line, which is why "a\r"
    // has two.
    for (Case c : {Case{"a\rb", 2}, Case{"a\nb", 2}, Case{"a\r\nb", 2}, Case{"a\r\rb", 3}, Case{"a\n\r\nb", 3},
                   Case{"a\r", 2}}) {
        auto field = fieldWith(c.text);
        // PrintToString escapes the control characters, so a failure shows which kind of break was
        // tried.
        EXPECT_EQ(field->numLines(), c.lines) << testing::PrintToString(c.text);
        EXPECT_EQ(field->textHeight(), c.lines * oneLine) << testing::PrintToString(c.text);
        // Treating the breaks alike is a matter of layout only. The stored text must keep its own
        // characters, or indices into it would shift.
        EXPECT_EQ(field->text(), c.text) << "the text is kept as given";
    }
}

TEST(TextFieldMeasure, ChineseTextWrapsPerCharacterInItsBox) {
    auto field = fieldWith(repeat("中", 40));
    EXPECT_EQ(field->numLines(), 1) << "no wrapping until asked";
    field->setWordWrap(true);
    // The box leaves 200 - 4 = 196 pixels for text. About nine 20-pixel characters fit, 180
    // pixels, which lies between the two bounds checked below, and 40 characters then need about
    // five lines.
    field->setWidth(200);
    EXPECT_GE(field->numLines(), 4);
    EXPECT_LE(field->textWidth(), 200 - 2 * TextField::GUTTER);
    // Per character: every line but the last is full to within one character.
    EXPECT_GT(field->textWidth(), 200 - 2 * TextField::GUTTER - 20);
    // Read before the box changes, to be compared with the count after the field has been laid out
    // for the new width.
    int lines = field->numLines();
    field->setWidth(400);
    EXPECT_LT(field->numLines(), lines) << "a wider box re-wraps";
}

TEST(TextFieldMeasure, LatinTextWrapsBetweenWords) {
    auto field = fieldWith("alpha beta gamma delta");
    double oneLine = field->textWidth();
    field->setWordWrap(true);
    // Little more than half of the unwrapped width, so the four words cannot stay on one line.
    field->setWidth(oneLine / 2 + 10);
    EXPECT_GE(field->numLines(), 2);
    const TextLayout& layout = field->layout();
    // The second line starts at a word.
    size_t start = layout.lineStart(layout.lineBelow(0));
    // Fatal on failure, because start - 1 would wrap round to a huge unsigned index if start were
    // 0.
    ASSERT_GT(start, 0u);
    EXPECT_EQ(field->text()[start - 1], ' ');
}

TEST(TextFieldMeasure, FormatAttributesChangeTheMeasure) {
    double plain = fieldWith("abcdef")->textWidth();
    auto spaced = fieldWith("abcdef");
    // A new TextFormat has its attributes unset, and applying it leaves those of the text alone.
    // Only the spacing differs between the two fields.
    TextFormat spacing;
    spacing.letterSpacing = 3;
    spaced->setTextFormat(spacing);
    // Six letters have five gaps, so at least 5 * 3 = 15 pixels are added. The bound also allows
    // for spacing after the last letter.
    EXPECT_GE(spaced->textWidth(), plain + 5 * 3);

    auto led = fieldWith("a\rb");
    double tight = led->textHeight();
    TextFormat leading;
    leading.leading = 10;
    led->setTextFormat(leading);
    // Two lines have one gap between them, so the height grows by 10 and not by 20.
    EXPECT_EQ(led->textHeight(), tight + 10) << "leading goes between lines";
}

// ---- the box ----

TEST(TextFieldBox, SizeSetsTheBoxNotTheScale) {
    auto field = fieldWith("abc");
    // An untouched box is 100 wide, whatever the text measures.
    EXPECT_EQ(field->width(), 100);
    field->setWidth(300);
    field->setHeight(40);
    EXPECT_EQ(field->width(), 300);
    EXPECT_EQ(field->height(), 40);
    EXPECT_EQ(field->scaleX(), 1);
    EXPECT_EQ(field->scaleY(), 1);
    EXPECT_EQ(field->getBounds(nullptr), (Rect{0, 0, 300, 40}));
    // Negative and NaN sizes are ignored without an exception, and the box keeps its last good
    // size.
    field->setWidth(-5);
    field->setHeight(std::nan(""));
    EXPECT_EQ(field->width(), 300);
    EXPECT_EQ(field->height(), 40);
}

TEST(TextFieldBox, AutoSizeFollowsTheTextWithTwoPixelGutters) {
    struct Case {
        const char* mode;
        double anchor;  // 0: the left edge stays, 0.5: the centre, 1: the right edge
    };
    for (Case c : {Case{"left", 0}, Case{"center", 0.5}, Case{"right", 1}}) {
        auto field = fieldWith("abc");
        field->setX(500);
        // Has to be read while the box still has its old width. For "center" it is 500 + 0.5 * 100
        // = 550, and the field must then move its x so that this point stays put as the width
        // changes.
        double anchorX = 500 + c.anchor * field->width();
        field->setAutoSize(c.mode);
        EXPECT_EQ(field->width(), field->textWidth() + 4) << c.mode;
        EXPECT_EQ(field->height(), field->textHeight() + 4) << c.mode;
        EXPECT_DOUBLE_EQ(field->x() + c.anchor * field->width(), anchorX) << c.mode;
        // Makes the text both wider and one line taller, so the box has to follow in both
        // directions and keep its anchor a second time.
        field->appendText("中文字\rsecond line");
        EXPECT_EQ(field->width(), field->textWidth() + 4) << c.mode;
        EXPECT_EQ(field->height(), field->textHeight() + 4) << c.mode;
        EXPECT_DOUBLE_EQ(field->x() + c.anchor * field->width(), anchorX) << c.mode;
        // An explicit width does not last while auto-sizing is on.
        field->setWidth(999);
        EXPECT_EQ(field->width(), field->textWidth() + 4) << "the text decides the size";
    }
}

TEST(TextFieldBox, AutoSizeOfAWrappingFieldKeepsTheWidth) {
    auto field = fieldWith(repeat("中", 30));
    field->setWordWrap(true);
    // When wrapping, the width is what the lines are broken to, so auto-sizing may change only the
    // height. Without wrapping it would replace the 200 as well.
    field->setWidth(200);
    field->setAutoSize("left");
    EXPECT_EQ(field->width(), 200);
    EXPECT_EQ(field->height(), field->textHeight() + 4);
    EXPECT_GT(field->numLines(), 1);
}

TEST(TextFieldBox, RefusesUnknownModesAndTypes) {
    auto field = TextField::make();
    EXPECT_THROW(field->setAutoSize("top"), std::invalid_argument);
    EXPECT_THROW(field->setType("static"), std::invalid_argument);
    EXPECT_THROW(field->setMaxChars(-1), std::invalid_argument);
    // A refused value leaves the earlier mode and type in place.
    EXPECT_EQ(field->autoSize(), "none");
    EXPECT_EQ(field->type(), "dynamic");
}

// ---- text and formats ----

TEST(TextFieldText, IndicesCountUtf16CodeUnits) {
    // The emoji takes two code units: a is 0, the emoji 1 and 2, b is 3 and 中 is 4. Replacing 1 to
    // 3 therefore removes the whole emoji and nothing else.
    auto field = fieldWith("a😀b中");
    EXPECT_EQ(field->length(), 5);
    field->replaceText(1, 3, "xy");
    EXPECT_EQ(field->text(), "axyb中");
    // An empty range is a plain insertion, and the end of the text is a valid place for it.
    field->replaceText(5, 5, "!");
    EXPECT_EQ(field->text(), "axyb中!");
    // A negative begin, an end before the begin, and an end past the length of 6.
    for (auto [begin, end] : {std::pair{-1, 2}, std::pair{3, 2}, std::pair{0, 7}})
        EXPECT_THROW(field->replaceText(begin, end, "z"), std::out_of_range) << begin << ", " << end;
    EXPECT_EQ(field->text(), "axyb中!");
}

TEST(TextFieldText, TypedOneCodeUnitAtATimeTheTextBecomesWholeAgain) {
    // A typewriter appends the halves of a pair one by one.
    auto field = TextField::make();
    std::string target = "a😀\r\n中";
    // In between, the text ends in half of a pair, which the next append has to complete. "\r" and
    // "\n" arrive separately too, yet must end up as one break, hence two lines.
    for (size_t i = 0; i < Utf16::length(target); ++i) field->appendText(Utf16::substring(target, i, i + 1));
    EXPECT_EQ(field->text(), target);
    EXPECT_EQ(field->numLines(), 2);
}

TEST(TextFieldFormat, RangesKeepTheirFormatsAndNewTextTakesTheDefault) {
    auto field = fieldWith("abcdef");
    TextFormat bold;
    bold.bold = true;
    bold.color = 0xFF0000;
    // The end is exclusive: this covers c and d, at indices 2 and 3.
    field->setTextFormat(bold, 2, 4);
    EXPECT_EQ(field->getTextFormat(2, 4).bold, true);
    EXPECT_EQ(field->getTextFormat(3).color, 0xFF0000u);
    // With no range given, the format of the whole text is reported, and an attribute that is not
    // the same throughout comes back unset. The two checks below test for unset, not for a value
    // of false or black.
    TextFormat whole = field->getTextFormat();
    EXPECT_FALSE(whole.bold) << "differs across the text";
    EXPECT_FALSE(whole.color);
    EXPECT_EQ(whole.font, "微软雅黑") << "the same everywhere";
    EXPECT_EQ(whole.size, 20);

    field->appendText("gh");
    EXPECT_EQ(field->getTextFormat(6, 8).bold, false);
    // Lands inside the bold range: c stays at 2, X takes 3 and d moves to 4. X must not pick up
    // the bold of its neighbours.
    field->replaceText(3, 3, "X");
    EXPECT_EQ(field->getTextFormat(3).bold, false) << "inserted text takes the default format";
    EXPECT_EQ(field->getTextFormat(4).bold, true) << "the rest of the range moved along";
    EXPECT_EQ(field->getTextFormat(2).bold, true);
    // Replacing the whole text drops the formats of its ranges as well.
    field->setText("new");
    EXPECT_EQ(field->getTextFormat().bold, false);
}

TEST(TextFieldFormat, DefaultFormatChangesOnlyWhatIsSet) {
    auto field = TextField::make();
    TextFormat size;
    size.size = 30;
    field->setDefaultTextFormat(size);
    EXPECT_EQ(field->defaultTextFormat().size, 30);
    EXPECT_EQ(field->defaultTextFormat().font, TextField::DEFAULT_FONT);
    EXPECT_EQ(field->defaultTextFormat().align, "left");
    EXPECT_EQ(field->getTextFormat().size, 30) << "an empty text reports the default format";
    double small = fieldWith("", 12)->textHeight();
    EXPECT_GT(field->textHeight(), small) << "an empty field is one line of the default size";
}

TEST(TextFieldFormat, RefusesBadRangesAndValues) {
    auto field = fieldWith("abc");
    // The length is 3, so a range may not begin there or end at 4. Unlike replaceText, formats
    // refuse an empty range such as 1 to 1. The range is checked even when the format sets
    // nothing.
    for (auto [begin, end] : {std::pair{3, -1}, std::pair{-2, -1}, std::pair{1, 1}, std::pair{2, 1}, std::pair{0, 4}}) {
        EXPECT_THROW(field->setTextFormat(TextFormat(), begin, end), std::out_of_range) << begin << ", " << end;
        EXPECT_THROW(field->getTextFormat(begin, end), std::out_of_range) << begin << ", " << end;
    }
    // Each entry is wrong in just one attribute, so every refusal can be put down to that
    // attribute.
    std::vector<TextFormat> bad(6);
    bad[0].size = 0;
    bad[1].size = std::nan("");
    bad[2].align = "justify";
    bad[3].leftMargin = -1;
    bad[4].leading = 1e9;
    bad[5].letterSpacing = std::numeric_limits<double>::infinity();
    for (const TextFormat& f : bad) {
        EXPECT_THROW(field->setTextFormat(f), std::invalid_argument);
        EXPECT_THROW(field->setDefaultTextFormat(f), std::invalid_argument);
    }
    // None of the refused calls left a trace: the text still has the size it started with.
    EXPECT_EQ(field->getTextFormat().size, 20);
}

TEST(TextFieldFormat, MarginsNarrowTheWrappingWidth) {
    auto field = fieldWith(repeat("中", 40));
    field->setWordWrap(true);
    field->setWidth(200);
    int lines = field->numLines();
    TextFormat margins;
    margins.leftMargin = 40;
    margins.rightMargin = 40;
    field->setTextFormat(margins);
    EXPECT_GT(field->numLines(), lines);
    // Two gutters take 4 pixels and the margins 80, leaving 116 of the 200 for a line.
    EXPECT_LE(field->textWidth(), 200 - 4 - 80);
    EXPECT_EQ(field->textOrigin().x, TextField::GUTTER + 40);
}

// ---- awkward texts ----

TEST(TextFieldAwkwardText, EmptyAndOnlyLineBreaks) {
    // An empty text has no width but still the height of one line, which the line-break case below
    // uses as its unit.
    auto empty = fieldWith("");
    EXPECT_EQ(empty->textWidth(), 0);
    EXPECT_GT(empty->textHeight(), 0);
    EXPECT_EQ(empty->numLines(), 1);
    EXPECT_EQ(empty->length(), 0);
    // The breaks are "\r", "\r\n" and "\n": three of them, so four empty lines.
    auto breaks = fieldWith("\r\r\n\n");
    EXPECT_EQ(breaks->numLines(), 4);
    EXPECT_EQ(breaks->textWidth(), 0);
    EXPECT_EQ(breaks->textHeight(), 4 * empty->textHeight());
}

TEST(TextFieldAwkwardText, CharactersWithoutGlyphsStillMeasure) {
    auto lone = fieldWith("😀");
    lone->replaceText(1, 2, "");  // leaves half of the pair
    EXPECT_EQ(lone->length(), 1);
    // The explicit length keeps the zero byte and the b after it, since a string built from the
    // bare literal would end at the zero. The bytes FF and FE can never occur in valid UTF-8. All
    // of these must take up some width on a single line.
    for (const TextFieldPtr& field : {fieldWith("\xF4\x8F\xBF\xBD"), fieldWith("\xF0\x9F\x82\xA1 \xE1\x9A\xA0"),
                                      fieldWith(std::string("a\0b", 3)), fieldWith("\xFF\xFE"), lone}) {
        EXPECT_GT(field->textWidth(), 0) << testing::PrintToString(field->text());
        EXPECT_EQ(field->numLines(), 1);
    }
}

TEST(TextFieldAwkwardText, AThousandAppends) {
    auto field = fieldWith("");
    field->setWordWrap(true);
    field->setWidth(300);
    std::string expected;
    for (int i = 0; i < 1000; ++i) {
        // The three pieces differ in kind, so the growing text offers breaks both at spaces and
        // beside Chinese characters.
        const char* piece = i % 3 == 0 ? "中" : (i % 3 == 1 ? "a" : " ");
        field->appendText(piece);
        expected += piece;
        // Measuring now and then mixes layouts into the run of appends, so later appends also work
        // on a field that was already laid out.
        if (i % 100 == 99) {
            EXPECT_GT(field->textHeight(), 0);
        }
    }
    EXPECT_EQ(field->text(), expected);
    // Every piece is one code unit, though 中 is three bytes in UTF-8, so the length equals the
    // number of appends.
    EXPECT_EQ(field->length(), 1000);
    EXPECT_GT(field->numLines(), 10);
    EXPECT_EQ(field->getTextFormat().size, 20);
}

TEST(TextFieldAwkwardText, PasswordShowsOneBulletPerCharacter) {
    auto narrow = fieldWith("iii");
    auto wide = fieldWith("WWW");
    // Shows first that the letters differ in width. Otherwise the equal widths under the password
    // display would prove nothing.
    EXPECT_LT(narrow->textWidth(), wide->textWidth());
    narrow->setDisplayAsPassword(true);
    wide->setDisplayAsPassword(true);
    EXPECT_EQ(narrow->textWidth(), wide->textWidth());
    // Only the display is masked; text() still returns the real characters.
    EXPECT_EQ(narrow->text(), "iii");
    auto four = fieldWith("iiii");
    four->setDisplayAsPassword(true);
    EXPECT_GT(four->textWidth(), narrow->textWidth());
}

TEST(TextFieldReflection, PropertiesThroughTheClassTable) {
    auto field = TextField::make();
    field->set("text", Value("abc"));
    field->set("restrict", Value("0-9"));
    field->set("maxChars", Value(4));
    field->set("width", Value(250.0));
    EXPECT_EQ(field->text(), "abc");
    EXPECT_EQ(field->restrict(), "0-9");
    EXPECT_EQ(field->get("maxChars").toNumber(), 4);
    EXPECT_EQ(field->width(), 250);
    EXPECT_EQ(field->get("length").toNumber(), 3);
    // Null clears the restriction to unset, which is not the same as an empty pattern.
    field->set("restrict", Value(nullptr));
    EXPECT_FALSE(field->restrict());
    auto format = std::make_shared<TextFormat>();
    format->bold = true;
    // The format travels as a shared object inside a Value, and the two numbers are the same
    // half-open range as in a direct call.
    field->call("setTextFormat", {Value(format), Value(0), Value(2)});
    EXPECT_EQ(field->getTextFormat(0, 2).bold, true);
}
