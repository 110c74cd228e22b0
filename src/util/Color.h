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

    static constexpr uint32_t LightPink = 0xFFB6C1;
    static constexpr uint32_t 浅粉红 = 0xFFB6C1;
    static constexpr uint32_t Pink = 0xFFC0CB;
    static constexpr uint32_t 粉红 = 0xFFC0CB;
    static constexpr uint32_t Crimson = 0xDC143C;
    static constexpr uint32_t 深红 = 0xDC143C;
    static constexpr uint32_t LavenderBlush = 0xFFF0F5;
    static constexpr uint32_t 淡紫红 = 0xFFF0F5;
    static constexpr uint32_t PaleVioletRed = 0xDB7093;
    static constexpr uint32_t 弱紫罗兰红 = 0xDB7093;
    static constexpr uint32_t HotPink = 0xFF69B4;
    static constexpr uint32_t 热情的粉红 = 0xFF69B4;
    static constexpr uint32_t DeepPink = 0xFF1493;
    static constexpr uint32_t 深粉红 = 0xFF1493;
    static constexpr uint32_t MediumVioletRed = 0xC71585;
    static constexpr uint32_t 中紫罗兰红 = 0xC71585;
    static constexpr uint32_t Orchid = 0xDA70D6;
    static constexpr uint32_t 兰花紫 = 0xDA70D6;
    static constexpr uint32_t Thistle = 0xD8BFD8;
    static constexpr uint32_t 蓟色 = 0xD8BFD8;
    static constexpr uint32_t Plum = 0xDDA0DD;
    static constexpr uint32_t 李子紫 = 0xDDA0DD;
    static constexpr uint32_t Violet = 0xEE82EE;
    static constexpr uint32_t 紫罗兰 = 0xEE82EE;
    static constexpr uint32_t Magenta = 0xFF00FF;
    static constexpr uint32_t 洋红 = 0xFF00FF;
    static constexpr uint32_t Fuchsia = 0xFF00FF;
    static constexpr uint32_t 紫红 = 0xFF00FF;
    static constexpr uint32_t DarkMagenta = 0x8B008B;
    static constexpr uint32_t 深洋红 = 0x8B008B;
    static constexpr uint32_t Purple = 0x800080;
    static constexpr uint32_t 紫色 = 0x800080;
    static constexpr uint32_t MediumOrchid = 0xBA55D3;
    static constexpr uint32_t 中兰花紫 = 0xBA55D3;
    static constexpr uint32_t DarkViolet = 0x9400D3;
    static constexpr uint32_t 暗紫罗兰 = 0x9400D3;
    static constexpr uint32_t DarkOrchid = 0x9932CC;
    static constexpr uint32_t 暗兰花紫 = 0x9932CC;
    static constexpr uint32_t Indigo = 0x4B0082;
    static constexpr uint32_t 靛青 = 0x4B0082;
    static constexpr uint32_t BlueViolet = 0x8A2BE2;
    static constexpr uint32_t 蓝紫罗兰 = 0x8A2BE2;
    static constexpr uint32_t MediumPurple = 0x9370DB;
    static constexpr uint32_t 中紫色 = 0x9370DB;
    static constexpr uint32_t MediumSlateBlue = 0x7B68EE;
    static constexpr uint32_t 中板岩蓝 = 0x7B68EE;
    static constexpr uint32_t SlateBlue = 0x6A5ACD;
    static constexpr uint32_t 板岩蓝 = 0x6A5ACD;
    static constexpr uint32_t DarkSlateBlue = 0x483D8B;
    static constexpr uint32_t 暗板岩蓝 = 0x483D8B;
    static constexpr uint32_t Lavender = 0xE6E6FA;
    static constexpr uint32_t 熏衣草淡紫 = 0xE6E6FA;
    static constexpr uint32_t GhostWhite = 0xF8F8FF;
    static constexpr uint32_t 幽灵白 = 0xF8F8FF;
    static constexpr uint32_t Blue = 0x0000FF;
    static constexpr uint32_t 纯蓝 = 0x0000FF;
    static constexpr uint32_t MediumBlue = 0x0000CD;
    static constexpr uint32_t 中蓝色 = 0x0000CD;
    static constexpr uint32_t MidnightBlue = 0x191970;
    static constexpr uint32_t 午夜蓝 = 0x191970;
    static constexpr uint32_t DarkBlue = 0x00008B;
    static constexpr uint32_t 暗蓝色 = 0x00008B;
    static constexpr uint32_t Navy = 0x000080;
    static constexpr uint32_t 海军蓝 = 0x000080;
    static constexpr uint32_t RoyalBlue = 0x4169E1;
    static constexpr uint32_t 皇家蓝 = 0x4169E1;
    static constexpr uint32_t CornflowerBlue = 0x6495ED;
    static constexpr uint32_t 矢车菊蓝 = 0x6495ED;
    static constexpr uint32_t LightSteelBlue = 0xB0C4DE;
    static constexpr uint32_t 亮钢蓝 = 0xB0C4DE;
    static constexpr uint32_t LightSlateGray = 0x778899;
    static constexpr uint32_t 亮石板灰 = 0x778899;
    static constexpr uint32_t SlateGray = 0x708090;
    static constexpr uint32_t 石板灰 = 0x708090;
    static constexpr uint32_t DodgerBlue = 0x1E90FF;
    static constexpr uint32_t 道奇蓝 = 0x1E90FF;
    static constexpr uint32_t AliceBlue = 0xF0F8FF;
    static constexpr uint32_t 爱丽丝蓝 = 0xF0F8FF;
    static constexpr uint32_t SteelBlue = 0x4682B4;
    static constexpr uint32_t 铁青 = 0x4682B4;
    static constexpr uint32_t LightSkyBlue = 0x87CEFA;
    static constexpr uint32_t 亮天蓝色 = 0x87CEFA;
    static constexpr uint32_t SkyBlue = 0x87CEEB;
    static constexpr uint32_t 天蓝色 = 0x87CEEB;
    static constexpr uint32_t DeepSkyBlue = 0x00BFFF;
    static constexpr uint32_t 深天蓝 = 0x00BFFF;
    static constexpr uint32_t LightBlue = 0xADD8E6;
    static constexpr uint32_t 亮蓝 = 0xADD8E6;
    static constexpr uint32_t PowderBlue = 0xB0E0E6;
    static constexpr uint32_t 粉蓝色 = 0xB0E0E6;
    static constexpr uint32_t CadetBlue = 0x5F9EA0;
    static constexpr uint32_t 军兰色 = 0x5F9EA0;
    static constexpr uint32_t Azure = 0xF0FFFF;
    static constexpr uint32_t 蔚蓝色 = 0xF0FFFF;
    static constexpr uint32_t LightCyan = 0xE0FFFF;
    static constexpr uint32_t 淡青色 = 0xE0FFFF;
    static constexpr uint32_t PaleTurquoise = 0xAFEEEE;
    static constexpr uint32_t 弱绿宝石 = 0xAFEEEE;
    static constexpr uint32_t Cyan = 0x00FFFF;
    static constexpr uint32_t 青色 = 0x00FFFF;
    static constexpr uint32_t Aqua = 0x00FFFF;
    static constexpr uint32_t 水色 = 0x00FFFF;
    static constexpr uint32_t DarkTurquoise = 0x00CED1;
    static constexpr uint32_t 暗绿宝石 = 0x00CED1;
    static constexpr uint32_t DarkSlateGray = 0x2F4F4F;
    static constexpr uint32_t 暗石板灰 = 0x2F4F4F;
    static constexpr uint32_t DarkCyan = 0x008B8B;
    static constexpr uint32_t 暗青色 = 0x008B8B;
    static constexpr uint32_t Teal = 0x008080;
    static constexpr uint32_t 水鸭色 = 0x008080;
    static constexpr uint32_t MediumTurquoise = 0x48D1CC;
    static constexpr uint32_t 中绿宝石 = 0x48D1CC;
    static constexpr uint32_t LightSeaGreen = 0x20B2AA;
    static constexpr uint32_t 浅海洋绿 = 0x20B2AA;
    static constexpr uint32_t Turquoise = 0x40E0D0;
    static constexpr uint32_t 绿宝石 = 0x40E0D0;
    static constexpr uint32_t Aquamarine = 0x7FFFD4;
    static constexpr uint32_t 宝石碧绿 = 0x7FFFD4;
    static constexpr uint32_t MediumAquamarine = 0x66CDAA;
    static constexpr uint32_t 中宝石碧绿 = 0x66CDAA;
    static constexpr uint32_t MediumSpringGreen = 0x00FA9A;
    static constexpr uint32_t 中春绿色 = 0x00FA9A;
    static constexpr uint32_t MintCream = 0xF5FFFA;
    static constexpr uint32_t 薄荷奶油 = 0xF5FFFA;
    static constexpr uint32_t SpringGreen = 0x00FF7F;
    static constexpr uint32_t 春绿色 = 0x00FF7F;
    static constexpr uint32_t MediumSeaGreen = 0x3CB371;
    static constexpr uint32_t 中海洋绿 = 0x3CB371;
    static constexpr uint32_t SeaGreen = 0x2E8B57;
    static constexpr uint32_t 海洋绿 = 0x2E8B57;
    static constexpr uint32_t Honeydew = 0xF0FFF0;
    static constexpr uint32_t 蜜瓜色 = 0xF0FFF0;
    static constexpr uint32_t LightGreen = 0x90EE90;
    static constexpr uint32_t 淡绿色 = 0x90EE90;
    static constexpr uint32_t PaleGreen = 0x98FB98;
    static constexpr uint32_t 弱绿色 = 0x98FB98;
    static constexpr uint32_t DarkSeaGreen = 0x8FBC8F;
    static constexpr uint32_t 暗海洋绿 = 0x8FBC8F;
    static constexpr uint32_t LimeGreen = 0x32CD32;
    static constexpr uint32_t 深酸橙绿 = 0x32CD32;
    static constexpr uint32_t Lime = 0x00FF00;
    static constexpr uint32_t 酸橙绿 = 0x00FF00;
    static constexpr uint32_t ForestGreen = 0x228B22;
    static constexpr uint32_t 森林绿 = 0x228B22;
    static constexpr uint32_t Green = 0x008000;
    static constexpr uint32_t 纯绿 = 0x008000;
    static constexpr uint32_t DarkGreen = 0x006400;
    static constexpr uint32_t 暗绿色 = 0x006400;
    static constexpr uint32_t Chartreuse = 0x7FFF00;
    static constexpr uint32_t 荨麻绿 = 0x7FFF00;
    static constexpr uint32_t LawnGreen = 0x7CFC00;
    static constexpr uint32_t 草绿色 = 0x7CFC00;
    static constexpr uint32_t GreenYellow = 0xADFF2F;
    static constexpr uint32_t 绿黄色 = 0xADFF2F;
    static constexpr uint32_t DarkOliveGreen = 0x556B2F;
    static constexpr uint32_t 暗橄榄绿 = 0x556B2F;
    static constexpr uint32_t YellowGreen = 0x9ACD32;
    static constexpr uint32_t 黄绿色 = 0x9ACD32;
    static constexpr uint32_t OliveDrab = 0x6B8E23;
    static constexpr uint32_t 橄榄褐色 = 0x6B8E23;
    static constexpr uint32_t Beige = 0xF5F5DC;
    static constexpr uint32_t 米色 = 0xF5F5DC;
    static constexpr uint32_t LightGoldenrodYellow = 0xFAFAD2;
    static constexpr uint32_t 亮菊黄 = 0xFAFAD2;
    static constexpr uint32_t Ivory = 0xFFFFF0;
    static constexpr uint32_t 象牙色 = 0xFFFFF0;
    static constexpr uint32_t LightYellow = 0xFFFFE0;
    static constexpr uint32_t 浅黄色 = 0xFFFFE0;
    static constexpr uint32_t Yellow = 0xFFFF00;
    static constexpr uint32_t 纯黄 = 0xFFFF00;
    static constexpr uint32_t Olive = 0x808000;
    static constexpr uint32_t 橄榄色 = 0x808000;
    static constexpr uint32_t DarkKhaki = 0xBDB76B;
    static constexpr uint32_t 暗黄褐色 = 0xBDB76B;
    static constexpr uint32_t LemonChiffon = 0xFFFACD;
    static constexpr uint32_t 柠檬绸 = 0xFFFACD;
    static constexpr uint32_t PaleGoldenrod = 0xEEE8AA;
    static constexpr uint32_t 灰菊黄 = 0xEEE8AA;
    static constexpr uint32_t Khaki = 0xF0E68C;
    static constexpr uint32_t 黄褐色 = 0xF0E68C;
    static constexpr uint32_t Gold = 0xFFD700;
    static constexpr uint32_t 金色 = 0xFFD700;
    static constexpr uint32_t Cornsilk = 0xFFF8DC;
    static constexpr uint32_t 玉米丝色 = 0xFFF8DC;
    static constexpr uint32_t Goldenrod = 0xDAA520;
    static constexpr uint32_t 金菊黄 = 0xDAA520;
    static constexpr uint32_t DarkGoldenrod = 0xB8860B;
    static constexpr uint32_t 暗金菊黄 = 0xB8860B;
    static constexpr uint32_t FloralWhite = 0xFFFAF0;
    static constexpr uint32_t 花白色 = 0xFFFAF0;
    static constexpr uint32_t OldLace = 0xFDF5E6;
    static constexpr uint32_t 旧蕾丝 = 0xFDF5E6;
    static constexpr uint32_t Wheat = 0xF5DEB3;
    static constexpr uint32_t 小麦色 = 0xF5DEB3;
    static constexpr uint32_t Moccasin = 0xFFE4B5;
    static constexpr uint32_t 鹿皮色 = 0xFFE4B5;
    static constexpr uint32_t Orange = 0xFFA500;
    static constexpr uint32_t 橙色 = 0xFFA500;
    static constexpr uint32_t PapayaWhip = 0xFFEFD5;
    static constexpr uint32_t 番木色 = 0xFFEFD5;
    static constexpr uint32_t BlanchedAlmond = 0xFFEBCD;
    static constexpr uint32_t 白杏色 = 0xFFEBCD;
    static constexpr uint32_t NavajoWhite = 0xFFDEAD;
    static constexpr uint32_t 土著白 = 0xFFDEAD;
    static constexpr uint32_t AntiqueWhite = 0xFAEBD7;
    static constexpr uint32_t 古董白 = 0xFAEBD7;
    static constexpr uint32_t Tan = 0xD2B48C;
    static constexpr uint32_t 茶色 = 0xD2B48C;
    static constexpr uint32_t BurlyWood = 0xDEB887;
    static constexpr uint32_t 硬木色 = 0xDEB887;
    static constexpr uint32_t Bisque = 0xFFE4C4;
    static constexpr uint32_t 陶坯黄 = 0xFFE4C4;
    static constexpr uint32_t DarkOrange = 0xFF8C00;
    static constexpr uint32_t 深橙色 = 0xFF8C00;
    static constexpr uint32_t Linen = 0xFAF0E6;
    static constexpr uint32_t 亚麻布 = 0xFAF0E6;
    static constexpr uint32_t Peru = 0xCD853F;
    static constexpr uint32_t 秘鲁色 = 0xCD853F;
    static constexpr uint32_t PeachPuff = 0xFFDAB9;
    static constexpr uint32_t 桃肉色 = 0xFFDAB9;
    static constexpr uint32_t SandyBrown = 0xF4A460;
    static constexpr uint32_t 沙棕色 = 0xF4A460;
    static constexpr uint32_t Chocolate = 0xD2691E;
    static constexpr uint32_t 巧克力色 = 0xD2691E;
    static constexpr uint32_t SaddleBrown = 0x8B4513;
    static constexpr uint32_t 马鞍棕色 = 0x8B4513;
    static constexpr uint32_t Seashell = 0xFFF5EE;
    static constexpr uint32_t 海贝壳 = 0xFFF5EE;
    static constexpr uint32_t Sienna = 0xA0522D;
    static constexpr uint32_t 黄土赭色 = 0xA0522D;
    static constexpr uint32_t LightSalmon = 0xFFA07A;
    static constexpr uint32_t 浅鲑鱼色 = 0xFFA07A;
    static constexpr uint32_t Coral = 0xFF7F50;
    static constexpr uint32_t 珊瑚 = 0xFF7F50;
    static constexpr uint32_t OrangeRed = 0xFF4500;
    static constexpr uint32_t 橙红色 = 0xFF4500;
    static constexpr uint32_t DarkSalmon = 0xE9967A;
    static constexpr uint32_t 深鲑鱼色 = 0xE9967A;
    static constexpr uint32_t Tomato = 0xFF6347;
    static constexpr uint32_t 番茄红 = 0xFF6347;
    static constexpr uint32_t MistyRose = 0xFFE4E1;
    static constexpr uint32_t 浅玫瑰色 = 0xFFE4E1;
    static constexpr uint32_t Salmon = 0xFA8072;
    static constexpr uint32_t 鲑鱼色 = 0xFA8072;
    static constexpr uint32_t Snow = 0xFFFAFA;
    static constexpr uint32_t 雪白色 = 0xFFFAFA;
    static constexpr uint32_t LightCoral = 0xF08080;
    static constexpr uint32_t 淡珊瑚色 = 0xF08080;
    static constexpr uint32_t RosyBrown = 0xBC8F8F;
    static constexpr uint32_t 玫瑰棕色 = 0xBC8F8F;
    static constexpr uint32_t IndianRed = 0xCD5C5C;
    static constexpr uint32_t 印度红 = 0xCD5C5C;
    static constexpr uint32_t Red = 0xFF0000;
    static constexpr uint32_t 纯红 = 0xFF0000;
    static constexpr uint32_t Brown = 0xA52A2A;
    static constexpr uint32_t 棕色 = 0xA52A2A;
    static constexpr uint32_t FireBrick = 0xB22222;
    static constexpr uint32_t 火砖色 = 0xB22222;
    static constexpr uint32_t DarkRed = 0x8B0000;
    static constexpr uint32_t 深红色 = 0x8B0000;
    static constexpr uint32_t Maroon = 0x800000;
    static constexpr uint32_t 栗色 = 0x800000;
    static constexpr uint32_t White = 0xFFFFFF;
    static constexpr uint32_t 纯白 = 0xFFFFFF;
    static constexpr uint32_t WhiteSmoke = 0xF5F5F5;
    static constexpr uint32_t 白烟 = 0xF5F5F5;
    static constexpr uint32_t Gainsboro = 0xDCDCDC;
    static constexpr uint32_t 淡灰色 = 0xDCDCDC;
    static constexpr uint32_t LightGrey = 0xD3D3D3;
    static constexpr uint32_t 浅灰色 = 0xD3D3D3;
    static constexpr uint32_t Silver = 0xC0C0C0;
    static constexpr uint32_t 银灰色 = 0xC0C0C0;
    static constexpr uint32_t DarkGray = 0xA9A9A9;
    static constexpr uint32_t 深灰色 = 0xA9A9A9;
    static constexpr uint32_t Gray = 0x808080;
    static constexpr uint32_t 灰色 = 0x808080;
    static constexpr uint32_t DimGray = 0x696969;
    static constexpr uint32_t 暗淡灰 = 0x696969;
    static constexpr uint32_t Black = 0x000000;
    static constexpr uint32_t 纯黑 = 0x000000;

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
