// Colours: a table of 140 named colours, each under its English and its Chinese name, channel
// access and composition, two measures of how far two colours lie apart, and a swatch sheet of
// the table.
//
// Colours are 0xRRGGBB, or 0xAARRGGBB where an opacity channel is included. The English names are
// the CSS colour keywords with a capital at the start of each word (the "Gray" spellings, except
// LightGrey), with the values the CSS standard gives them.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace platform {
class DisplayContainer;
}

namespace util {

class Color final {
public:
    Color() = delete;

    struct NamedColor {
        std::string_view name;
        uint32_t color;
    };

#define HUABEN_NAMED_COLOR(english, chinese, value) \
    static constexpr uint32_t english = value;      \
    static constexpr uint32_t chinese = value;
#include "util/NamedColors.def"
#undef HUABEN_NAMED_COLOR

    // Every constant above, in the table's order, each English name followed by its Chinese one.
    static const std::array<NamedColor, 280>& namedColors();
    // The same entries in the order of a swatch sheet: by colour, highest first; entries of one
    // colour by name in ascending order of UTF-16 code units, so English names come first.
    static std::vector<NamedColor> sortedNamedColors();

    // One channel of a colour, 0 to 255.
    static int32_t getAlpha(uint32_t color);
    static int32_t getRed(uint32_t color);
    static int32_t getGreen(uint32_t color);
    static int32_t getBlue(uint32_t color);
    // The channels shifted into place and combined, unmasked: a channel above 255 spills into the
    // one above it and a negative one sets every bit above its own.
    static uint32_t rgb(int32_t red, int32_t green, int32_t blue);
    static uint32_t argb(int32_t alpha, int32_t red, int32_t green, int32_t blue);
    // Whether the red, green and blue channels each differ by less than `difference`.
    static bool isSimilar(uint32_t color1, uint32_t color2, double difference);
    // The root of the mean of the three squared channel differences.
    static double deviations(uint32_t color1, uint32_t color2);

    // The layout of the swatch sheet: 280 entries, 20 to a row, 14 rows.
    static constexpr int SHEET_COLUMNS = 20;
    static constexpr int SWATCH_WIDTH = 80;
    static constexpr int SWATCH_HEIGHT = 30;
    static constexpr int SHEET_ROW_HEIGHT = 50;
    // A new sheet of every entry of sortedNamedColors(): entry i has its swatch, SWATCH_WIDTH ×
    // SWATCH_HEIGHT in the entry's colour, at (i % SHEET_COLUMNS × SWATCH_WIDTH,
    // i / SHEET_COLUMNS × SHEET_ROW_HEIGHT), drawn on the container itself, and right below it a
    // text field SWATCH_WIDTH wide showing the entry's name in the default text format, the
    // container's i-th child.
    static std::shared_ptr<platform::DisplayContainer> getColorListView();
};

}  // namespace util
