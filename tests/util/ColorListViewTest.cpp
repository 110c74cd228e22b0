/*
 * Checks the sheet of named colours twice: as display objects, by reading its label children, and
 * as pixels, by rendering it. The sheet is a grid of 80 × 50 cells, twenty to a row, each with a
 * 30-pixel swatch above a text label. The tests tie child index, grid cell and position in the
 * sorted colour list together, so all three must keep the same order.
 */
#include "util/Color.h"

#include "platform/display/DisplayContainer.h"
#include "platform/display/PixelData.h"
#include "platform/render/Renderer.h"
#include "platform/text/TextField.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

using platform::TextField;
using util::Color;

namespace {

constexpr int SHEET_WIDTH = 20 * 80;
// 280 entries at twenty to a row fill 14 rows.
constexpr int SHEET_HEIGHT = 14 * 50;
// Not a colour of the table, so any pixel of it lies between the swatches.
constexpr uint32_t BACKDROP = 0xFF123457;

// Lets a failed comparison print colours in hexadecimal instead of decimal.
std::string hex(uint32_t argb) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", argb);
    return text;
}

class ColorListViewTest : public testing::Test {
protected:
    // Gives null when the child is not a text field, which the tests check before using it.
    std::shared_ptr<TextField> label(int i) const { return std::dynamic_pointer_cast<TextField>(sheet->getChildAt(i)); }

    // Built anew for each test, as the test framework creates a fresh fixture object every time.
    std::shared_ptr<platform::DisplayContainer> sheet = Color::getColorListView();
};

TEST_F(ColorListViewTest, OneLabelPerConstantInSheetOrder) {
    ASSERT_EQ(sheet->numChildren(), 280);
    std::vector<std::string> names;
    for (int i = 0; i < 280; ++i) {
        ASSERT_NE(label(i), nullptr) << i;
        names.push_back(label(i)->text());
    }
    EXPECT_EQ(names[0], "White");
    EXPECT_EQ(names[1], "纯白");
    EXPECT_EQ(names[278], "Black");
    EXPECT_EQ(names[279], "纯黑");

    int fuchsia = 0;
    while (fuchsia < 280 && names[fuchsia] != "Fuchsia") ++fuchsia;
    // The four names compared next must fit in the list. If "Fuchsia" is missing the index ends at
    // 280, and the test stops here before reading past the end.
    ASSERT_LE(fuchsia, 276);
    EXPECT_EQ(std::vector<std::string>(names.begin() + fuchsia, names.begin() + fuchsia + 4),
              (std::vector<std::string>{"Fuchsia", "Magenta", "洋红", "紫红"}));
}

TEST_F(ColorListViewTest, LabelsSitBelowTheirSwatchesTwentyToARow) {
    const platform::TextFormat defaults = TextField().defaultTextFormat();
    for (int i = 0; i < 280; ++i) {
        auto field = label(i);
        ASSERT_NE(field, nullptr);
        // Entry 45, for example, is in column 5 of row 2, so its label is at x 400 and y 2 * 50 +
        // 30 = 130.
        EXPECT_EQ(field->x(), (i % 20) * 80) << i;
        EXPECT_EQ(field->y(), (i / 20) * 50 + 30) << i;
        EXPECT_EQ(field->width(), 80) << i;
        EXPECT_TRUE(field->defaultTextFormat() == defaults) << i;
    }
    EXPECT_EQ(label(279)->y(), 13 * 50 + 30);
    EXPECT_EQ(sheet->width(), SHEET_WIDTH);
}

TEST_F(ColorListViewTest, EachSwatchIs80By30InItsColour) {
    auto pixels = platform::Renderer().drawToPixels(*sheet, SHEET_WIDTH, SHEET_HEIGHT, BACKDROP);
    std::vector<Color::NamedColor> entries = Color::sortedNamedColors();
    ASSERT_EQ(entries.size(), 280u);
    for (int i = 0; i < 280; ++i) {
        int x = (i % 20) * 80;
        int y = (i / 20) * 50;
        // Adds full opacity to the table's colour, because the rendered pixels carry an alpha
        // byte.
        uint32_t expected = 0xFF000000 | entries[i].color;
        // The four corner pixels of the swatch, then the first row below it (the label's gutter).
        for (auto [dx, dy] : {std::pair{0, 0}, {79, 0}, {0, 29}, {79, 29}})
            ASSERT_EQ(hex(pixels->getPixel(x + dx, y + dy)), hex(expected))
                << entries[i].name << " +" << dx << "," << dy;
        ASSERT_EQ(hex(pixels->getPixel(x, y + 30)), hex(BACKDROP)) << entries[i].name;
    }
}

TEST_F(ColorListViewTest, TheNamesAreDrawn) {
    auto pixels = platform::Renderer().drawToPixels(*sheet, SHEET_WIDTH, SHEET_HEIGHT, 0xFFFFFFFF);
    // "White" in the default black text, in the label box below the first swatch.
    int dark = 0;
    // Covers the 20 rows of the first cell below its swatch. With black text on white, one colour
    // channel is enough to tell ink from background.
    for (int y = 30; y < 50; ++y)
        for (int x = 0; x < 80; ++x)
            if ((pixels->getPixel(x, y) & 0xFF) < 0x80) ++dark;
    EXPECT_GT(dark, 10);
}

}  // namespace
