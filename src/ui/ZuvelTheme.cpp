/*
 * Turns names into newly built skins and text formats. The constructor fills a table of
 * member-function factories, and getSkin() runs the one it finds, so callers never share a shape.
 * For text, a name picks a colour, the colour picks a master, and the caller gets a clone sized
 * from ZuvelUI at that moment.
 */
#include "ui/ZuvelTheme.h"

#include "platform/display/Shape.h"
#include "ui/ZuvelUI.h"
#include "util/Draw.h"
#include "util/ObjectCore.h"
#include "util/math/MathCore.h"

#include <algorithm>
#include <memory>
#include <stdexcept>

namespace ui {

namespace {

constexpr const char* FONT = "微软雅黑";
// Matches the 4-unit margin of the 100 by 100 skins' grids, so the outer outline's curves stay in
// the corner cells, which do not stretch.
constexpr double CORNER = 4;

// The masters are shared by every copy and never handed out themselves.
const std::shared_ptr<platform::TextFormat>& master(uint32_t rgb) {
    // All three masters are built on the first call, whichever colour it asks for, and live until
    // the program ends.
    static const auto gray =
        std::make_shared<platform::TextFormat>(FONT, 32, 0xB4B4B4, platform::TextFormat::ALIGN_CENTER);
    static const auto white =
        std::make_shared<platform::TextFormat>(FONT, 32, 0xFFFFFF, platform::TextFormat::ALIGN_CENTER);
    static const auto black =
        std::make_shared<platform::TextFormat>(FONT, 32, 0x000000, platform::TextFormat::ALIGN_CENTER);
    if (rgb == 0xB4B4B4) return gray;
    if (rgb == 0x000000) return black;
    return white;
}

uint32_t masterColorFor(const std::string& name) {
    if (name == "gray" || name == ZuvelTheme::GRAY_TEXT_FORMAT) return 0xB4B4B4;
    if (name == "black" || name == "textInput" || name == "label" || name == ZuvelTheme::BLACK_TEXT_FORMAT) {
        return 0x000000;
    }
    // "button" and "white" have no test of their own and reach white here, as an unknown name
    // does.
    return 0xFFFFFF;
}

std::shared_ptr<platform::Shape> gridShape(double x, double y, double w, double h) {
    auto shape = std::make_shared<platform::Shape>();
    shape->setScale9Grid(platform::Rect{x, y, w, h});
    return shape;
}

void roundRect(platform::Graphics& g, uint32_t rgb, double x, double y, double w, double h) {
    util::Draw::drawGraphics(g, &platform::Graphics::drawRoundRect, rgb, x, y, w, h, CORNER, CORNER);
}

}  // namespace

const platform::ColorTransform& ZuvelTheme::darkColorTrans() { return ZuvelUI::darkColorTrans(); }

ZuvelTheme::ZuvelTheme() { init(); }

void ZuvelTheme::init() {
    _skins["darkBlueRoundSkin"] = &ZuvelTheme::darkBlueRoundSkinFactory;
    _skins["darkBlueRoundFlatSkin"] = &ZuvelTheme::darkBlueRoundFlatSkinFactory;
    _skins["textInput"] = &ZuvelTheme::darkBlueRoundFlatSkinFactory;
    _skins["list"] = &ZuvelTheme::whiteFlatSkinFactory;
    _skins["buttonNormal"] = &ZuvelTheme::blueSkinFactory;
}

platform::DisplayNodePtr ZuvelTheme::getSkin(const std::string& skinName) const {
    auto it = _skins.find(skinName);
    if (it == _skins.end()) return std::make_shared<platform::Shape>();
    return (this->*(it->second))();
}

platform::TextFormatPtr ZuvelTheme::getTextFormat(const std::string& name) const {
    // Cloned because the size is changed below; writing it to the master would alter the source of
    // later copies.
    auto format = util::ObjectCore::clone(master(masterColorFor(name)));
    if (!format) throw std::logic_error("ZuvelTheme::getTextFormat: the master text format could not be copied");
    // Replaces the master's 32: a 1280 by 720 stage gives 720 / 20 = 36. The copy does not change
    // by itself when the stage resizes later.
    format->size = ZuvelUI::textSize();
    return format;
}

platform::MapPtr ZuvelTheme::getConfigs(const std::string& configName) const {
    auto it = _configs.find(configName);
    return it == _configs.end() ? nullptr : it->second;
}

platform::DisplayNodePtr ZuvelTheme::darkBlueRoundSkinFactory() const {
    auto shape = gridShape(4, 4, 92, 92);
    // The order makes the strip: the face painted second is 96 high, so this box stays visible
    // from 96 to 100, the grid's bottom margin (4 + 92 = 96).
    roundRect(shape->graphics(), LIGHT_BLUE, 0, 0, 100, 100);
    roundRect(shape->graphics(), DARK_BLUE, 0, 0, 100, 96);
    return shape;
}

platform::DisplayNodePtr ZuvelTheme::darkBlueSkinFactory() const {
    auto shape = gridShape(4, 4, 92, 92);
    util::Draw::rect(shape->graphics(), 0, 0, 100, 100, LIGHT_BLUE);
    util::Draw::rect(shape->graphics(), 0, 0, 100, 96, DARK_BLUE);
    return shape;
}

platform::DisplayNodePtr ZuvelTheme::blueSkinFactory() const {
    auto shape = gridShape(4, 4, 92, 92);
    util::Draw::rect(shape->graphics(), 0, 0, 100, 100, BLUE);
    // Drawn after the face, which fills the whole box and would otherwise cover it.
    util::Draw::rect(shape->graphics(), 0, 96, 100, 4, DARK_BLUE);
    return shape;
}

platform::DisplayNodePtr ZuvelTheme::darkBlueRoundFlatSkinFactory() const {
    auto shape = gridShape(4, 4, 92, 92);
    roundRect(shape->graphics(), DARK_BLUE, 0, 0, 100, 100);
    return shape;
}

platform::DisplayNodePtr ZuvelTheme::whiteFlatSkinFactory() const {
    auto shape = gridShape(10, 10, 60, 60);
    util::Draw::rect(shape->graphics(), 0, 0, 80, 80, WHITE);
    return shape;
}

}  // namespace ui
