/*
 * Pins down the named colour table, the splitting and joining of channels, and the two ways to
 * measure how far apart colours lie. Colours are plain integers laid out as 0xAARRGGBB, and a
 * six-digit value has alpha 0. The table is read twice: in its stored order, where the two names
 * of a colour sit side by side, and as a sorted sheet that runs from white down to black.
 */
#include "util/Color.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>

using util::Color;

namespace {

TEST(ColorTable, HoldsEveryColourUnderTwoNames) {
    const auto& table = Color::namedColors();
    std::set<std::string_view> names;
    for (const Color::NamedColor& entry : table) names.insert(entry.name);
    EXPECT_EQ(names.size(), 280u);
    // Entries 0 and 1, 2 and 3 and so on are the two names of one colour, so a new colour has to
    // go in as a pair starting at an even index.
    for (size_t i = 0; i < table.size(); i += 2) EXPECT_EQ(table[i].color, table[i + 1].color) << table[i].name;
    EXPECT_EQ(table.front().name, "LightPink");
    EXPECT_EQ(table.back().name, "纯黑");

    EXPECT_EQ(Color::Black, 0x000000u);
    EXPECT_EQ(Color::纯黑, 0x000000u);
    EXPECT_EQ(Color::White, 0xFFFFFFu);
    EXPECT_EQ(Color::纯红, 0xFF0000u);
    EXPECT_EQ(Color::LightGrey, 0xD3D3D3u);
    EXPECT_EQ(Color::浅灰色, 0xD3D3D3u);
    EXPECT_EQ(Color::DarkSlateGray, 0x2F4F4Fu);
    EXPECT_EQ(Color::Magenta, 0xFF00FFu);
    EXPECT_EQ(Color::Fuchsia, 0xFF00FFu);
    EXPECT_EQ(Color::Cyan, 0x00FFFFu);
    EXPECT_EQ(Color::Aqua, 0x00FFFFu);
}

TEST(ColorTable, SheetOrderIsByColourThenByName) {
    std::vector<Color::NamedColor> sheet = Color::sortedNamedColors();
    ASSERT_EQ(sheet.size(), 280u);
    EXPECT_EQ(sheet[0].name, "White");
    EXPECT_EQ(sheet[1].name, "纯白");
    EXPECT_EQ(sheet[278].name, "Black");
    EXPECT_EQ(sheet[279].name, "纯黑");

    auto magenta =
        std::find_if(sheet.begin(), sheet.end(), [](const Color::NamedColor& e) { return e.color == 0xFF00FF; });
    ASSERT_LE(magenta + 4, sheet.end());
    std::vector<std::string_view> four;
    for (auto it = magenta; it != magenta + 4; ++it) four.push_back(it->name);
    // Equal colours are ordered by name. Four names share this value, and the Chinese ones follow
    // the English ones because UTF-8 puts their bytes above the ASCII letters.
    EXPECT_EQ(four, (std::vector<std::string_view>{"Fuchsia", "Magenta", "洋红", "紫红"}));
    EXPECT_NE(magenta[4].color, 0xFF00FFu);

    for (size_t i = 1; i < sheet.size(); ++i) EXPECT_GE(sheet[i - 1].color, sheet[i].color) << sheet[i].name;
}

TEST(ColorChannels, TakesColoursApartAndPutsThemTogether) {
    EXPECT_EQ(Color::getRed(0x123456), 0x12);
    EXPECT_EQ(Color::getGreen(0x123456), 0x34);
    EXPECT_EQ(Color::getBlue(0x123456), 0x56);
    EXPECT_EQ(Color::getAlpha(0x123456), 0);
    EXPECT_EQ(Color::getAlpha(0x80123456u), 0x80);

    EXPECT_EQ(Color::rgb(0x12, 0x34, 0x56), 0x123456u);
    EXPECT_EQ(Color::rgb(0, 256, 0), 0x010000u);   // spills into red
    EXPECT_EQ(Color::rgb(0, 0, -1), 0xFFFFFFFFu);  // a negative channel sets every bit above
    EXPECT_EQ(Color::argb(255, 0, 0, 0), 0xFF000000u);
    // Alpha 255 fills the top byte, so the shift down must not carry a sign: the answer is 255,
    // not -1.
    EXPECT_EQ(Color::getAlpha(Color::argb(255, 0, 0, 0)), 255);
    EXPECT_EQ(Color::argb(0x11, 0x22, 0x33, 0x44), 0x11223344u);
}

TEST(ColorDistance, SimilarityIsStrictAndDeviationIsTheRootMeanSquare) {
    EXPECT_FALSE(Color::isSimilar(0x100000, 0x150000, 5));  // red differs by exactly 5
    EXPECT_TRUE(Color::isSimilar(0x100000, 0x140000, 5));
    EXPECT_FALSE(Color::isSimilar(0x000010, 0x000020, 16));      // blue
    EXPECT_FALSE(Color::isSimilar(0x001000, 0x002000, 16));      // green
    EXPECT_TRUE(Color::isSimilar(0xFF101010u, 0x00101010u, 1));  // alpha does not count

    EXPECT_DOUBLE_EQ(Color::deviations(0x000000, 0xFFFFFF), 255);
    EXPECT_EQ(Color::deviations(0x123456, 0x123456), 0);
    // Only blue differs, so the mean is 255² / 3 and its root about 147.2; black against white
    // differs by 255 in all three channels and gives 255 itself.
    EXPECT_DOUBLE_EQ(Color::deviations(0x000000, 0x0000FF), 255 / std::sqrt(3.0));
}

}  // namespace
