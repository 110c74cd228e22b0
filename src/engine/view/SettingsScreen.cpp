/*
 * Edits a working copy of the game settings, with one row of labels and buttons per setting.
 * show() takes the copy in; a click on "<" or ">" goes through step(), which moves the value,
 * rewrites the labels and dispatches CHANGE. A full-screen switch made elsewhere ends in the same
 * CHANGE through followDisplay(). The label and button lists are indexed by row and filled in
 * createChildren(), which must have run before the screen is shown, stepped or sized.
 */
#include "engine/view/SettingsScreen.h"

#include "app/application/ApplicationManager.h"
#include "platform/display/Bitmap.h"
#include "platform/display/PixelData.h"
#include "platform/events/PointerEvent.h"
#include "ui/ZuvelUI.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

constexpr uint32_t VEIL = 0xFF101828;
const std::vector<double> VOLUMES = {0, 0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7, 0.8, 0.9, 1};

// The index of the listed value nearest to `value`.
template <class T>
size_t nearest(const std::vector<T>& values, double value) {
    // With the strict comparison below, the earlier of two equally near values wins.
    size_t best = 0;
    for (size_t i = 1; i < values.size(); ++i)
        if (std::abs(static_cast<double>(values[i]) - value) < std::abs(static_cast<double>(values[best]) - value))
            best = i;
    return best;
}

template <class T>
T stepped(const std::vector<T>& values, double value, int delta) {
    // A value off the list is first snapped to it: 0.72 in VOLUMES is nearest to 0.7 at index 7,
    // so a delta of 1 gives index 8, which is 0.8. Past either end the index is clamped, so 1
    // stays 1. The list must not be empty, or the clamp's upper bound would be -1.
    const int at = static_cast<int>(nearest(values, value)) + delta;
    return values[static_cast<size_t>(std::clamp(at, 0, static_cast<int>(values.size()) - 1))];
}

// Rounds rather than cuts off: as a double, 0.29 * 100 comes out just under 29 and would show as
// 28%.
std::string percent(double v) { return std::to_string(static_cast<int>(std::lround(v * 100))) + "%"; }

}  // namespace

const platform::ClassInfo& SettingsScreen::staticClassInfo() {
    // The lambda runs on the first call only, so the class is registered once; `i` is static
    // because the reference to it outlives the lambda.
    static const platform::ClassInfo& info = []() -> const platform::ClassInfo& {
        static platform::ClassInfo i("engine.view::SettingsScreen", &ui::Page::staticClassInfo());
        platform::ClassRegistry::instance().add(i);
        return i;
    }();
    return info;
}

SettingsScreen::SettingsScreen(platform::MapPtr dataSource)
    : ui::Page(std::move(dataSource)),
      _title(ui::Component::create<ui::Label>("设置")),
      _back(ui::Component::create<ui::Button>(BACK)) {}

// Both callbacks are called unchecked, so neither may be empty: an empty std::function throws when
// called.
std::shared_ptr<SettingsScreen> SettingsScreen::createFor(std::function<void()> onChange, std::function<void()> onClose,
                                                          const std::weak_ptr<void>& owner) {
    auto screen = ui::Component::create<SettingsScreen>();
    screen->destroyOnRemove = false;
    screen->setPercentWidth(1);
    screen->setPercentHeight(1);
    screen->addEventListener(
        CHANGE, [onChange = std::move(onChange)](platform::Event&) { onChange(); }, owner);
    screen->addEventListener(
        CLOSE, [onClose = std::move(onClose)](platform::Event&) { onClose(); }, owner);
    return screen;
}

std::string SettingsScreen::nameOf(int row) {
    switch (row) {
        case TEXT_SPEED: return "文字速度";
        case AUTO_SPEED: return "自动等待";
        case MUSIC_VOLUME: return "音乐音量";
        case SOUND_VOLUME: return "音效音量";
        case DISPLAY: return "显示";
        default: return "快进";
    }
}

std::string SettingsScreen::valueOf(int row, const GameSettings& s) {
    switch (row) {
        case TEXT_SPEED: return s.textSpeed == GameSettings::INSTANT ? "立即" : std::to_string(s.textSpeed) + " 字/秒";
        case AUTO_SPEED: return percent(s.autoWait);
        case MUSIC_VOLUME: return percent(s.musicVolume);
        case SOUND_VOLUME: return percent(s.soundVolume);
        case DISPLAY: return s.fullScreen ? "全屏" : "窗口";
        default: return s.skipUnread ? "全部文字" : "已读文字";
    }
}

void SettingsScreen::createChildren() {
    _bgSkin = std::make_shared<platform::Bitmap>(platform::PixelData::make(100, 100, VEIL));
    ui::Page::createChildren();
    _title->setColor(0xFFFFFF);
    _title->setAlign("C");
    addChild(_title);
    std::vector<ui::ButtonPtr> order;
    for (int row = 0; row < ROW_COUNT; ++row) {
        ui::LabelPtr name = ui::Component::create<ui::Label>(nameOf(row));
        ui::LabelPtr value = ui::Component::create<ui::Label>();
        for (const ui::LabelPtr& label : {name, value}) {
            label->setColor(0xFFFFFF);
            addChild(label);
        }
        name->setAlign("R");
        value->setAlign("C");
        ui::ButtonPtr lower = ui::Component::create<ui::Button>("<");
        ui::ButtonPtr higher = ui::Component::create<ui::Button>(">");
        addChild(lower);
        addChild(higher);
        // Copied here, before the moves below leave `lower` and `higher` empty.
        order.push_back(lower);
        order.push_back(higher);
        _names.push_back(std::move(name));
        _values.push_back(std::move(value));
        _lower.push_back(std::move(lower));
        _higher.push_back(std::move(higher));
    }
    addChild(_back);
    order.push_back(_back);
    _focus.setButtons(std::move(order));
}

void SettingsScreen::initialize() {
    ui::Page::initialize();
    setMouseEnabled(true);
    // Listeners are added here and not in the constructor, where weak_from_this() would still be
    // empty.
    const std::weak_ptr<void> self = weak_from_this();
    for (int row = 0; row < ROW_COUNT; ++row) {
        _lower[static_cast<size_t>(row)]->addEventListener(
            platform::PointerEvent::CLICK, [this, row](platform::Event&) { step(row, -1); }, self);
        _higher[static_cast<size_t>(row)]->addEventListener(
            platform::PointerEvent::CLICK, [this, row](platform::Event&) { step(row, 1); }, self);
    }
    _back->addEventListener(
        platform::PointerEvent::CLICK,
        [this](platform::Event&) { dispatchEvent(std::make_shared<platform::Event>(CLOSE)); }, self);
    // The window's own key (F11) switches the display too: the row shows what the screen is, so
    // that its other value is one step away.
    if (const auto& stage = ui::ZuvelUI::stage())
        stage->addEventListener(
            platform::Event::FULL_SCREEN, [this](platform::Event&) { followDisplay(); }, self);
}

void SettingsScreen::followDisplay() {
    if (!parent()) return;
    const bool full = app::ApplicationManager::fullScreen();
    // step() writes _settings before it dispatches CHANGE, so when the owner's switch comes back
    // as FULL_SCREEN the two agree and no second CHANGE goes out.
    if (full == _settings.fullScreen) return;
    _settings.fullScreen = full;
    refresh();
    dispatchEvent(std::make_shared<platform::Event>(CHANGE));
}

void SettingsScreen::show(const GameSettings& settings) {
    _settings = settings;
    _focus.clear();
    refresh();
    calcSize();
}

// A delta of 0 gives the ">" button, and at() throws for a row that has no buttons.
const ui::ButtonPtr& SettingsScreen::stepButton(int row, int delta) const {
    return (delta < 0 ? _lower : _higher).at(static_cast<size_t>(row));
}

void SettingsScreen::step(int row, int delta) {
    // Kept to tell a real move from a press at the end of a row's values: music at 1 is clamped to
    // 1 again by ">", so the settings stay equal and no CHANGE is dispatched.
    const GameSettings before = _settings;
    GameSettings& s = _settings;
    switch (row) {
        case TEXT_SPEED: {
            // Instant is the fastest, after the last speed.
            const std::vector<int>& speeds = GameSettings::TEXT_SPEEDS();
            // A speed not in the list counts as one past its end, so a single step either way
            // lands on the last one: with 5 speeds, 5 - 1 is 4 and 5 + 1 is clamped to 4.
            const auto it = std::find(speeds.begin(), speeds.end(), s.textSpeed);
            const int at =
                std::clamp(static_cast<int>(it - speeds.begin()) + delta, 0, static_cast<int>(speeds.size()) - 1);
            s.textSpeed = speeds[static_cast<size_t>(at)];
            break;
        }
        // A longer wait is a slower auto: ">" shortens it.
        case AUTO_SPEED: s.autoWait = stepped(GameSettings::AUTO_WAITS(), s.autoWait, -delta); break;
        case MUSIC_VOLUME: s.musicVolume = stepped(VOLUMES, s.musicVolume, delta); break;
        case SOUND_VOLUME: s.soundVolume = stepped(VOLUMES, s.soundVolume, delta); break;
        // The two-valued rows do not toggle: "<" picks the window and ">" the full screen,
        // whatever was set before.
        case DISPLAY: s.fullScreen = delta > 0; break;
        case SKIP: s.skipUnread = delta > 0; break;
        default: return;
    }
    if (s == before) return;
    refresh();
    dispatchEvent(std::make_shared<platform::Event>(CHANGE));
}

void SettingsScreen::refresh() {
    for (int row = 0; row < ROW_COUNT; ++row) _values[static_cast<size_t>(row)]->setText(valueOf(row, _settings));
}

void SettingsScreen::calcSize() {
    ui::Page::calcSize();
    const double w = width(), h = height();
    _title->setWidth(w);
    _title->setHeight(0.1 * h);
    _title->setX(0);
    _title->setY(0.03 * h);
    const double rowH = 0.09 * h, gap = 0.025 * h, top = 0.16 * h;
    const double nameW = 0.3 * w, valueW = 0.25 * w, buttonW = 0.08 * w;
    // The 30 is three gaps of 10 between the four columns. With w = 1000, left is (1000 - 300 -
    // 250 - 160 - 30) / 2 = 130: the name starts at 130, "<" at 440, the value at 530 and ">" at
    // 790, ending at 870 with 130 left over on the right too.
    const double left = (w - nameW - valueW - 2 * buttonW - 30) / 2;
    for (int row = 0; row < ROW_COUNT; ++row) {
        const size_t i = static_cast<size_t>(row);
        const double y = top + row * (rowH + gap);
        _names[i]->setWidth(nameW);
        _names[i]->setHeight(rowH);
        _names[i]->setX(left);
        _names[i]->setY(y);
        _lower[i]->setWidth(buttonW);
        _lower[i]->setHeight(rowH);
        _lower[i]->setX(left + nameW + 10);
        _lower[i]->setY(y);
        _values[i]->setWidth(valueW);
        _values[i]->setHeight(rowH);
        _values[i]->setX(left + nameW + buttonW + 20);
        _values[i]->setY(y);
        _higher[i]->setWidth(buttonW);
        _higher[i]->setHeight(rowH);
        _higher[i]->setX(left + nameW + buttonW + valueW + 30);
        _higher[i]->setY(y);
    }
    _back->setWidth(0.2 * w);
    _back->setHeight(0.08 * h);
    _back->setX((w - 0.2 * w) / 2);
    // With h = 1000 each row takes 115 from 160 on, so the sixth ends at 825 and this button, two
    // gaps further down, starts at 875.
    _back->setY(top + ROW_COUNT * (rowH + gap) + gap);
    _focus.refresh();
}

}  // namespace engine
