/*
 * Holds the toolkit's shared state in one record that the static getters read. init() clears the
 * old set-up, takes the metrics, then creates the queue, stores the theme and listens for resizes;
 * each resize writes new metrics, and textSize() works from them at every call. Skins and text
 * formats come from the theme when there is one and are otherwise built here.
 */
#include "ui/ZuvelUI.h"

#include "app/system/SystemCore.h"
#include "platform/display/Shape.h"
#include "platform/events/Event.h"
#include "platform/system/SystemInfo.h"
#include "ui/ZuvelTheme.h"
#include "ui/managers/RenderManager.h"
#include "util/Draw.h"
#include "util/math/MathCore.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

namespace ui {

namespace {

constexpr const char* FONT = "微软雅黑";
constexpr double TEXT_SIZE_BEFORE_INIT = 24;

// A default-made State is the toolkit before init(): reset() assigns one, so a new field needs an
// initial value that means not started.
struct State {
    std::shared_ptr<platform::Stage> stage;
    platform::ListenerId resizeListener = 0;
    double stageWidth = 0;
    double stageHeight = 0;
    double stageRoximativeWidth = 0;
    double stageRoximativeHeight = 0;
    std::shared_ptr<ZuvelTheme> theme;
    std::shared_ptr<RenderManager> render;
};

State& state() {
    static State s;
    return s;
}

platform::ColorTransform makeDarkColorTrans() {
    platform::ColorTransform ct;
    ct.redMultiplier = ct.greenMultiplier = ct.blueMultiplier = 0.7;
    return ct;
}

void setMetrics(double width, double height, double step) {
    State& s = state();
    s.stageWidth = width;
    s.stageHeight = height;
    s.stageRoximativeWidth = util::MathCore::round(width, step);
    s.stageRoximativeHeight = util::MathCore::round(height, step);
}

}  // namespace

void ZuvelUI::init(const std::shared_ptr<platform::Stage>& stage, std::shared_ptr<ZuvelTheme> theme) {
    if (!stage) throw std::invalid_argument("ZuvelUI::init: a stage is required");
    // Runs after the null check, so a refused stage leaves the earlier set-up as it was, and
    // before the new stage is stored, so that the resize listener is taken off the old one.
    reset();
    State& s = state();
    s.stage = stage;
    if (app::SystemCore::isWindows()) {
        setMetrics(stage->stageWidth(), stage->stageHeight(), 100);
    } else {
        // Holds until the first resize; onStageResize() takes the stage's own size on every
        // platform.
        setMetrics(platform::SystemInfo::screenResolutionX(), platform::SystemInfo::screenResolutionY(), 100);
    }
    s.render = std::make_shared<RenderManager>(stage);
    s.theme = std::move(theme);
    // Made before any page subscribes to the stage, so the metrics are new when components react.
    s.resizeListener = stage->addEventListener(platform::Event::RESIZE, [](platform::Event&) { onStageResize(); });
}

void ZuvelUI::reset() {
    State& s = state();
    // Has to come before the record is cleared, which loses both the stage and the listener's id.
    if (s.stage) s.stage->removeEventListener(s.resizeListener);
    s = State{};
}

// Needs a stored stage. Only the listener from init() calls it, and reset() removes that listener
// before it lets the stage go.
void ZuvelUI::onStageResize() {
    State& s = state();
    setMetrics(s.stage->stageWidth(), s.stage->stageHeight(), 500);
}

const std::shared_ptr<platform::Stage>& ZuvelUI::stage() { return state().stage; }
double ZuvelUI::stageWidth() { return state().stageWidth; }
double ZuvelUI::stageHeight() { return state().stageHeight; }
double ZuvelUI::stageRoximativeWidth() { return state().stageRoximativeWidth; }
double ZuvelUI::stageRoximativeHeight() { return state().stageRoximativeHeight; }
const std::shared_ptr<ZuvelTheme>& ZuvelUI::theme() { return state().theme; }
const std::shared_ptr<RenderManager>& ZuvelUI::render() { return state().render; }

const platform::ColorTransform& ZuvelUI::darkColorTrans() {
    static const platform::ColorTransform ct = makeDarkColorTrans();
    return ct;
}

const platform::TextFormat& ZuvelUI::grayTextFormat() {
    static const platform::TextFormat f(FONT, 32, 0xB4B4B4, platform::TextFormat::ALIGN_CENTER);
    return f;
}

const platform::TextFormat& ZuvelUI::whiteTextFormat() {
    static const platform::TextFormat f(FONT, 32, 0xFFFFFF, platform::TextFormat::ALIGN_CENTER);
    return f;
}

const platform::TextFormat& ZuvelUI::blackTextFormat() {
    static const platform::TextFormat f(FONT, 32, 0x000000, platform::TextFormat::ALIGN_CENTER);
    return f;
}

platform::DisplayNodePtr ZuvelUI::getSkin(const std::string& name) {
    // An installed theme answers for every name; the built-in skins are not a fallback for names
    // it does not know.
    if (const auto& theme = state().theme) return theme->getSkin(name);
    return defaultSkin(name);
}

platform::TextFormatPtr ZuvelUI::getTextFormat(const std::string& name) {
    if (const auto& theme = state().theme) return theme->getTextFormat(name);
    auto format = platform::TextFormat::make();
    format->font = FONT;
    format->color = name == "button" ? 0xFFFFFFu : 0x000000u;
    format->size = textSize();
    return format;
}

double ZuvelUI::textSize() {
    const State& s = state();
    // The shorter side counts, so 1280 by 720 and 720 by 1280 both give 36. Without a stage the
    // metrics are zero and would give a size of 0, hence the constant.
    return s.stage ? util::MathCore::floor(std::min(s.stageHeight, s.stageWidth) / 20) : TEXT_SIZE_BEFORE_INIT;
}

platform::DisplayNodePtr ZuvelUI::defaultSkin(const std::string& name) {
    auto shape = std::make_shared<platform::Shape>();
    platform::Graphics& g = shape->graphics();
    if (name == "textInput" || name == "textIArea") {
        g.beginFill(0xFFFFFF, 1);
        g.drawRoundRect(0, 0, 80, 80, 10, 10);
        g.endFill();
        shape->setScale9Grid(platform::Rect{10, 10, 60, 60});
    } else if (name == "buttonNormal" || name == "listItem") {
        util::Draw::rect(g, 0, 0, 100, 100, 0x48B7E0);
        // Starts at 96, where the grid's stretched part ends (4 + 92), so the strip stays 4 high.
        util::Draw::rect(g, 0, 96, 100, 4, 0x3BAFDA);
        shape->setScale9Grid(platform::Rect{4, 4, 92, 92});
        shape->setName("normalSkin");
    } else if (name == "list") {
        util::Draw::rect(g, 0, 0, 80, 80, 0xFFFFFF);
        shape->setScale9Grid(platform::Rect{10, 10, 60, 60});
    }
    return shape;
}

}  // namespace ui
