/*
 * Builds a row of buttons from a list of captions and turns a click on one into a SELECT event.
 * setEntries() replaces the whole row and lays it out; a stage resize lays the same buttons out
 * again. Whether a button is lit is kept on the button alone, so that state goes with the old row.
 */
#include "engine/view/QuickMenu.h"

#include "app/events/GameEvent.h"
#include "platform/events/Event.h"
#include "platform/events/PointerEvent.h"
#include "ui/ZuvelUI.h"

namespace engine {

namespace {

constexpr double GAP = 6;

}  // namespace

const platform::ClassInfo& QuickMenu::staticClassInfo() {
    static const platform::ClassInfo& info = []() -> const platform::ClassInfo& {
        static platform::ClassInfo i("engine.view::QuickMenu", &ui::Container::staticClassInfo());
        platform::ClassRegistry::instance().add(i);
        return i;
    }();
    return info;
}

QuickMenu::QuickMenu(platform::MapPtr dataSource) : ui::Container(std::move(dataSource)) {}

void QuickMenu::initialize() {
    ui::Container::initialize();
    if (const auto& stage = ui::ZuvelUI::stage())
        stage->addEventListener(
            platform::Event::RESIZE, [this](platform::Event&) { layoutRow(); }, weak_from_this());
}

void QuickMenu::setEntries(const std::vector<std::string>& entries) {
    for (const ui::ButtonPtr& button : _buttons) removeChild(button);
    _buttons.clear();
    const std::weak_ptr<void> self = weak_from_this();
    for (const std::string& text : entries) {
        ui::ButtonPtr button = ui::Component::create<ui::Button>(text);
        // The count of buttons before this one is added, so it matches the button's place in
        // _buttons and tells apart two entries with the same text.
        const int index = static_cast<int>(_buttons.size());
        button->addEventListener(
            platform::PointerEvent::CLICK,
            [this, text, index](platform::Event&) {
                dispatchEvent(std::make_shared<app::GameEvent>(
                    SELECT, platform::Value(platform::Map::make({{"text", text}, {"index", index}}))));
            },
            self);
        addChild(button);
        _buttons.push_back(std::move(button));
    }
    layoutRow();
}

void QuickMenu::setLit(const std::string& text, bool lit) {
    for (const ui::ButtonPtr& button : _buttons)
        if (button->text() == text) button->setSelected(lit);
}

void QuickMenu::layoutRow() {
    // On a stage 1000 high a button is 45 high and 99 wide, its label size is 24 (24.75 floored),
    // and the next one starts at 105.
    const double h = BUTTON_HEIGHT * ui::ZuvelUI::stageHeight();
    const double w = BUTTON_ASPECT * h;
    double x = 0;
    for (const ui::ButtonPtr& button : _buttons) {
        button->setWidth(w);
        button->setHeight(h);
        button->setX(x);
        button->setY(0);
        button->setLabelSize(std::floor(0.55 * h));
        x += w + GAP;
    }
    // Takes off the gap added after the last button; an empty row has none and would come out at
    // -6.
    setWidth(_buttons.empty() ? 0 : x - GAP);
    setHeight(h);
}

}  // namespace engine
