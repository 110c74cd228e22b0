/*
 * Builds the named-colour table from a macro-expanded list and does channel arithmetic on packed
 * colours. A sorted copy of the table drives the swatch sheet, while the two distance measures
 * read channels through the getters and ignore opacity.
 */
#include "util/Color.h"

#include "platform/core/Utf16.h"
#include "platform/display/DisplayContainer.h"
#include "platform/text/TextField.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace util {

namespace {

// Each list row expands to two entries, so 140 rows fill the 280 places; more would not compile,
// and fewer would leave empty names with colour 0 at the end.
const std::array<Color::NamedColor, 280> NAMED_COLORS = {{
#define HUABEN_NAMED_COLOR(english, chinese, value) {#english, Color::english}, {#chinese, Color::chinese},
#include "util/NamedColors.def"
#undef HUABEN_NAMED_COLOR
}};

}  // namespace

const std::array<Color::NamedColor, 280>& Color::namedColors() { return NAMED_COLORS; }

std::vector<Color::NamedColor> Color::sortedNamedColors() {
    std::vector<NamedColor> entries(NAMED_COLORS.begin(), NAMED_COLORS.end());
    std::sort(entries.begin(), entries.end(), [](const NamedColor& a, const NamedColor& b) {
        // std::sort does not keep equal elements in order, so the name settles ties between
        // entries of one colour.
        if (a.color != b.color) return a.color > b.color;
        return platform::Utf16::toUtf16(a.name) < platform::Utf16::toUtf16(b.name);
    });
    return entries;
}

int32_t Color::getAlpha(uint32_t color) { return static_cast<int32_t>((color >> 24) & 255); }

int32_t Color::getRed(uint32_t color) { return static_cast<int32_t>((color >> 16) & 255); }

int32_t Color::getGreen(uint32_t color) { return static_cast<int32_t>((color >> 8) & 255); }

int32_t Color::getBlue(uint32_t color) { return static_cast<int32_t>(color & 255); }

uint32_t Color::rgb(int32_t red, int32_t green, int32_t blue) {
    // For example, rgb(0, 256, 0) gives 0x010000, which reads back as red 1.
    return (static_cast<uint32_t>(red) << 16) | (static_cast<uint32_t>(green) << 8) | static_cast<uint32_t>(blue);
}

uint32_t Color::argb(int32_t alpha, int32_t red, int32_t green, int32_t blue) {
    return (static_cast<uint32_t>(alpha) << 24) | rgb(red, green, blue);
}

bool Color::isSimilar(uint32_t color1, uint32_t color2, double difference) {
    // The bound is strict: a difference of 0 rejects even identical colours.
    return std::abs(getRed(color1) - getRed(color2)) < difference &&
           std::abs(getBlue(color1) - getBlue(color2)) < difference &&
           std::abs(getGreen(color1) - getGreen(color2)) < difference;
}

double Color::deviations(uint32_t color1, uint32_t color2) {
    double red = getRed(color1) - getRed(color2);
    double green = getGreen(color1) - getGreen(color2);
    double blue = getBlue(color1) - getBlue(color2);
    // Black against white gives 255; a red gap of 30 alone gives the root of 300, about 17.3.
    return std::sqrt((red * red + green * green + blue * blue) / 3);
}

std::shared_ptr<platform::DisplayContainer> Color::getColorListView() {
    auto sheet = std::make_shared<platform::DisplayContainer>();
    platform::Graphics& swatches = sheet->graphics();
    std::vector<NamedColor> entries = sortedNamedColors();
    for (size_t i = 0; i < entries.size(); ++i) {
        double x = static_cast<double>(i % SHEET_COLUMNS) * SWATCH_WIDTH;
        // The division is done on integers before the cast: entry 25 lands in column 5 of row 1,
        // at x 400 and y 50, with its name at y 80.
        double y = static_cast<double>(i / SHEET_COLUMNS) * SHEET_ROW_HEIGHT;
        swatches.beginFill(entries[i].color);
        swatches.drawRect(x, y, SWATCH_WIDTH, SWATCH_HEIGHT);
        swatches.endFill();

        auto name = platform::TextField::make();
        name->setText(entries[i].name);
        name->setWidth(SWATCH_WIDTH);
        name->setX(x);
        name->setY(y + SWATCH_HEIGHT);
        sheet->addChild(name);
    }
    return sheet;
}

}  // namespace util
