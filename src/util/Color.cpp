#include "util/Color.h"

#include "platform/core/Utf16.h"
#include "platform/display/DisplayContainer.h"
#include "platform/text/TextField.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace util {

namespace {

const std::array<Color::NamedColor, 280> NAMED_COLORS = {{
    {"LightPink", Color::LightPink}, {"浅粉红", Color::浅粉红},
    {"Pink", Color::Pink}, {"粉红", Color::粉红},
    {"Crimson", Color::Crimson}, {"深红", Color::深红},
    {"LavenderBlush", Color::LavenderBlush}, {"淡紫红", Color::淡紫红},
    {"PaleVioletRed", Color::PaleVioletRed}, {"弱紫罗兰红", Color::弱紫罗兰红},
    {"HotPink", Color::HotPink}, {"热情的粉红", Color::热情的粉红},
    {"DeepPink", Color::DeepPink}, {"深粉红", Color::深粉红},
    {"MediumVioletRed", Color::MediumVioletRed}, {"中紫罗兰红", Color::中紫罗兰红},
    {"Orchid", Color::Orchid}, {"兰花紫", Color::兰花紫},
    {"Thistle", Color::Thistle}, {"蓟色", Color::蓟色},
    {"Plum", Color::Plum}, {"李子紫", Color::李子紫},
    {"Violet", Color::Violet}, {"紫罗兰", Color::紫罗兰},
    {"Magenta", Color::Magenta}, {"洋红", Color::洋红},
    {"Fuchsia", Color::Fuchsia}, {"紫红", Color::紫红},
    {"DarkMagenta", Color::DarkMagenta}, {"深洋红", Color::深洋红},
    {"Purple", Color::Purple}, {"紫色", Color::紫色},
    {"MediumOrchid", Color::MediumOrchid}, {"中兰花紫", Color::中兰花紫},
    {"DarkViolet", Color::DarkViolet}, {"暗紫罗兰", Color::暗紫罗兰},
    {"DarkOrchid", Color::DarkOrchid}, {"暗兰花紫", Color::暗兰花紫},
    {"Indigo", Color::Indigo}, {"靛青", Color::靛青},
    {"BlueViolet", Color::BlueViolet}, {"蓝紫罗兰", Color::蓝紫罗兰},
    {"MediumPurple", Color::MediumPurple}, {"中紫色", Color::中紫色},
    {"MediumSlateBlue", Color::MediumSlateBlue}, {"中板岩蓝", Color::中板岩蓝},
    {"SlateBlue", Color::SlateBlue}, {"板岩蓝", Color::板岩蓝},
    {"DarkSlateBlue", Color::DarkSlateBlue}, {"暗板岩蓝", Color::暗板岩蓝},
    {"Lavender", Color::Lavender}, {"熏衣草淡紫", Color::熏衣草淡紫},
    {"GhostWhite", Color::GhostWhite}, {"幽灵白", Color::幽灵白},
    {"Blue", Color::Blue}, {"纯蓝", Color::纯蓝},
    {"MediumBlue", Color::MediumBlue}, {"中蓝色", Color::中蓝色},
    {"MidnightBlue", Color::MidnightBlue}, {"午夜蓝", Color::午夜蓝},
    {"DarkBlue", Color::DarkBlue}, {"暗蓝色", Color::暗蓝色},
    {"Navy", Color::Navy}, {"海军蓝", Color::海军蓝},
    {"RoyalBlue", Color::RoyalBlue}, {"皇家蓝", Color::皇家蓝},
    {"CornflowerBlue", Color::CornflowerBlue}, {"矢车菊蓝", Color::矢车菊蓝},
    {"LightSteelBlue", Color::LightSteelBlue}, {"亮钢蓝", Color::亮钢蓝},
    {"LightSlateGray", Color::LightSlateGray}, {"亮石板灰", Color::亮石板灰},
    {"SlateGray", Color::SlateGray}, {"石板灰", Color::石板灰},
    {"DodgerBlue", Color::DodgerBlue}, {"道奇蓝", Color::道奇蓝},
    {"AliceBlue", Color::AliceBlue}, {"爱丽丝蓝", Color::爱丽丝蓝},
    {"SteelBlue", Color::SteelBlue}, {"铁青", Color::铁青},
    {"LightSkyBlue", Color::LightSkyBlue}, {"亮天蓝色", Color::亮天蓝色},
    {"SkyBlue", Color::SkyBlue}, {"天蓝色", Color::天蓝色},
    {"DeepSkyBlue", Color::DeepSkyBlue}, {"深天蓝", Color::深天蓝},
    {"LightBlue", Color::LightBlue}, {"亮蓝", Color::亮蓝},
    {"PowderBlue", Color::PowderBlue}, {"粉蓝色", Color::粉蓝色},
    {"CadetBlue", Color::CadetBlue}, {"军兰色", Color::军兰色},
    {"Azure", Color::Azure}, {"蔚蓝色", Color::蔚蓝色},
    {"LightCyan", Color::LightCyan}, {"淡青色", Color::淡青色},
    {"PaleTurquoise", Color::PaleTurquoise}, {"弱绿宝石", Color::弱绿宝石},
    {"Cyan", Color::Cyan}, {"青色", Color::青色},
    {"Aqua", Color::Aqua}, {"水色", Color::水色},
    {"DarkTurquoise", Color::DarkTurquoise}, {"暗绿宝石", Color::暗绿宝石},
    {"DarkSlateGray", Color::DarkSlateGray}, {"暗石板灰", Color::暗石板灰},
    {"DarkCyan", Color::DarkCyan}, {"暗青色", Color::暗青色},
    {"Teal", Color::Teal}, {"水鸭色", Color::水鸭色},
    {"MediumTurquoise", Color::MediumTurquoise}, {"中绿宝石", Color::中绿宝石},
    {"LightSeaGreen", Color::LightSeaGreen}, {"浅海洋绿", Color::浅海洋绿},
    {"Turquoise", Color::Turquoise}, {"绿宝石", Color::绿宝石},
    {"Aquamarine", Color::Aquamarine}, {"宝石碧绿", Color::宝石碧绿},
    {"MediumAquamarine", Color::MediumAquamarine}, {"中宝石碧绿", Color::中宝石碧绿},
    {"MediumSpringGreen", Color::MediumSpringGreen}, {"中春绿色", Color::中春绿色},
    {"MintCream", Color::MintCream}, {"薄荷奶油", Color::薄荷奶油},
    {"SpringGreen", Color::SpringGreen}, {"春绿色", Color::春绿色},
    {"MediumSeaGreen", Color::MediumSeaGreen}, {"中海洋绿", Color::中海洋绿},
    {"SeaGreen", Color::SeaGreen}, {"海洋绿", Color::海洋绿},
    {"Honeydew", Color::Honeydew}, {"蜜瓜色", Color::蜜瓜色},
    {"LightGreen", Color::LightGreen}, {"淡绿色", Color::淡绿色},
    {"PaleGreen", Color::PaleGreen}, {"弱绿色", Color::弱绿色},
    {"DarkSeaGreen", Color::DarkSeaGreen}, {"暗海洋绿", Color::暗海洋绿},
    {"LimeGreen", Color::LimeGreen}, {"深酸橙绿", Color::深酸橙绿},
    {"Lime", Color::Lime}, {"酸橙绿", Color::酸橙绿},
    {"ForestGreen", Color::ForestGreen}, {"森林绿", Color::森林绿},
    {"Green", Color::Green}, {"纯绿", Color::纯绿},
    {"DarkGreen", Color::DarkGreen}, {"暗绿色", Color::暗绿色},
    {"Chartreuse", Color::Chartreuse}, {"荨麻绿", Color::荨麻绿},
    {"LawnGreen", Color::LawnGreen}, {"草绿色", Color::草绿色},
    {"GreenYellow", Color::GreenYellow}, {"绿黄色", Color::绿黄色},
    {"DarkOliveGreen", Color::DarkOliveGreen}, {"暗橄榄绿", Color::暗橄榄绿},
    {"YellowGreen", Color::YellowGreen}, {"黄绿色", Color::黄绿色},
    {"OliveDrab", Color::OliveDrab}, {"橄榄褐色", Color::橄榄褐色},
    {"Beige", Color::Beige}, {"米色", Color::米色},
    {"LightGoldenrodYellow", Color::LightGoldenrodYellow}, {"亮菊黄", Color::亮菊黄},
    {"Ivory", Color::Ivory}, {"象牙色", Color::象牙色},
    {"LightYellow", Color::LightYellow}, {"浅黄色", Color::浅黄色},
    {"Yellow", Color::Yellow}, {"纯黄", Color::纯黄},
    {"Olive", Color::Olive}, {"橄榄色", Color::橄榄色},
    {"DarkKhaki", Color::DarkKhaki}, {"暗黄褐色", Color::暗黄褐色},
    {"LemonChiffon", Color::LemonChiffon}, {"柠檬绸", Color::柠檬绸},
    {"PaleGoldenrod", Color::PaleGoldenrod}, {"灰菊黄", Color::灰菊黄},
    {"Khaki", Color::Khaki}, {"黄褐色", Color::黄褐色},
    {"Gold", Color::Gold}, {"金色", Color::金色},
    {"Cornsilk", Color::Cornsilk}, {"玉米丝色", Color::玉米丝色},
    {"Goldenrod", Color::Goldenrod}, {"金菊黄", Color::金菊黄},
    {"DarkGoldenrod", Color::DarkGoldenrod}, {"暗金菊黄", Color::暗金菊黄},
    {"FloralWhite", Color::FloralWhite}, {"花白色", Color::花白色},
    {"OldLace", Color::OldLace}, {"旧蕾丝", Color::旧蕾丝},
    {"Wheat", Color::Wheat}, {"小麦色", Color::小麦色},
    {"Moccasin", Color::Moccasin}, {"鹿皮色", Color::鹿皮色},
    {"Orange", Color::Orange}, {"橙色", Color::橙色},
    {"PapayaWhip", Color::PapayaWhip}, {"番木色", Color::番木色},
    {"BlanchedAlmond", Color::BlanchedAlmond}, {"白杏色", Color::白杏色},
    {"NavajoWhite", Color::NavajoWhite}, {"土著白", Color::土著白},
    {"AntiqueWhite", Color::AntiqueWhite}, {"古董白", Color::古董白},
    {"Tan", Color::Tan}, {"茶色", Color::茶色},
    {"BurlyWood", Color::BurlyWood}, {"硬木色", Color::硬木色},
    {"Bisque", Color::Bisque}, {"陶坯黄", Color::陶坯黄},
    {"DarkOrange", Color::DarkOrange}, {"深橙色", Color::深橙色},
    {"Linen", Color::Linen}, {"亚麻布", Color::亚麻布},
    {"Peru", Color::Peru}, {"秘鲁色", Color::秘鲁色},
    {"PeachPuff", Color::PeachPuff}, {"桃肉色", Color::桃肉色},
    {"SandyBrown", Color::SandyBrown}, {"沙棕色", Color::沙棕色},
    {"Chocolate", Color::Chocolate}, {"巧克力色", Color::巧克力色},
    {"SaddleBrown", Color::SaddleBrown}, {"马鞍棕色", Color::马鞍棕色},
    {"Seashell", Color::Seashell}, {"海贝壳", Color::海贝壳},
    {"Sienna", Color::Sienna}, {"黄土赭色", Color::黄土赭色},
    {"LightSalmon", Color::LightSalmon}, {"浅鲑鱼色", Color::浅鲑鱼色},
    {"Coral", Color::Coral}, {"珊瑚", Color::珊瑚},
    {"OrangeRed", Color::OrangeRed}, {"橙红色", Color::橙红色},
    {"DarkSalmon", Color::DarkSalmon}, {"深鲑鱼色", Color::深鲑鱼色},
    {"Tomato", Color::Tomato}, {"番茄红", Color::番茄红},
    {"MistyRose", Color::MistyRose}, {"浅玫瑰色", Color::浅玫瑰色},
    {"Salmon", Color::Salmon}, {"鲑鱼色", Color::鲑鱼色},
    {"Snow", Color::Snow}, {"雪白色", Color::雪白色},
    {"LightCoral", Color::LightCoral}, {"淡珊瑚色", Color::淡珊瑚色},
    {"RosyBrown", Color::RosyBrown}, {"玫瑰棕色", Color::玫瑰棕色},
    {"IndianRed", Color::IndianRed}, {"印度红", Color::印度红},
    {"Red", Color::Red}, {"纯红", Color::纯红},
    {"Brown", Color::Brown}, {"棕色", Color::棕色},
    {"FireBrick", Color::FireBrick}, {"火砖色", Color::火砖色},
    {"DarkRed", Color::DarkRed}, {"深红色", Color::深红色},
    {"Maroon", Color::Maroon}, {"栗色", Color::栗色},
    {"White", Color::White}, {"纯白", Color::纯白},
    {"WhiteSmoke", Color::WhiteSmoke}, {"白烟", Color::白烟},
    {"Gainsboro", Color::Gainsboro}, {"淡灰色", Color::淡灰色},
    {"LightGrey", Color::LightGrey}, {"浅灰色", Color::浅灰色},
    {"Silver", Color::Silver}, {"银灰色", Color::银灰色},
    {"DarkGray", Color::DarkGray}, {"深灰色", Color::深灰色},
    {"Gray", Color::Gray}, {"灰色", Color::灰色},
    {"DimGray", Color::DimGray}, {"暗淡灰", Color::暗淡灰},
    {"Black", Color::Black}, {"纯黑", Color::纯黑},
}};

}  // namespace

const std::array<Color::NamedColor, 280>& Color::namedColors() { return NAMED_COLORS; }

std::vector<Color::NamedColor> Color::sortedNamedColors() {
    std::vector<NamedColor> entries(NAMED_COLORS.begin(), NAMED_COLORS.end());
    std::sort(entries.begin(), entries.end(), [](const NamedColor& a, const NamedColor& b) {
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
    return (static_cast<uint32_t>(red) << 16) | (static_cast<uint32_t>(green) << 8) | static_cast<uint32_t>(blue);
}

uint32_t Color::argb(int32_t alpha, int32_t red, int32_t green, int32_t blue) {
    return (static_cast<uint32_t>(alpha) << 24) | rgb(red, green, blue);
}

bool Color::isSimilar(uint32_t color1, uint32_t color2, double difference) {
    return std::abs(getRed(color1) - getRed(color2)) < difference &&
           std::abs(getBlue(color1) - getBlue(color2)) < difference &&
           std::abs(getGreen(color1) - getGreen(color2)) < difference;
}

double Color::deviations(uint32_t color1, uint32_t color2) {
    double red = getRed(color1) - getRed(color2);
    double green = getGreen(color1) - getGreen(color2);
    double blue = getBlue(color1) - getBlue(color2);
    return std::sqrt((red * red + green * green + blue * blue) / 3);
}

std::shared_ptr<platform::DisplayContainer> Color::getColorListView() {
    auto sheet = std::make_shared<platform::DisplayContainer>();
    platform::Graphics& swatches = sheet->graphics();
    std::vector<NamedColor> entries = sortedNamedColors();
    for (size_t i = 0; i < entries.size(); ++i) {
        double x = static_cast<double>(i % SHEET_COLUMNS) * SWATCH_WIDTH;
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
