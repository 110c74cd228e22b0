/*
 * Builds a fixed pool of choice buttons once and afterwards just attaches them to the panel or
 * takes them off, so a button's index in the pool, its row and its entry in the last list agree.
 * createChildren has to fill the pool before initialize ties the clicks, because initialize
 * indexes it without a check. showOptions writes the captions, and a click reads the caption back
 * from the button to build the event's data; the list itself is not kept.
 */
#include "engine/view/OptionsPanel.h"

#include "app/events/GameEvent.h"
#include "platform/events/Event.h"
#include "platform/events/PointerEvent.h"
#include "ui/ZuvelUI.h"

#include <stdexcept>
#include <string>

namespace engine {

const platform::ClassInfo& OptionsPanel::staticClassInfo() {
    static const platform::ClassInfo& info = []() -> const platform::ClassInfo& {
        static platform::ClassInfo i("engine.view::OptionsPanel", &ui::Container::staticClassInfo());
        i.method<OptionsPanel>("showOptions", 1, 1, [](OptionsPanel& panel, const platform::ValueList& args) {
            panel.showOptions(args[0]);
            return platform::Value();
        });
        // Builds a new array on each read, so a caller may change that array without disturbing
        // the pool; its entries are the panel's real buttons.
        i.property<OptionsPanel>("btns", [](const OptionsPanel& panel) {
            auto list = platform::Array::make();
            for (const ui::ButtonPtr& button : panel.btns()) list->push(platform::Value(button));
            return platform::Value(list);
        });
        platform::ClassRegistry::instance().add(i);
        return i;
    }();
    return info;
}

OptionsPanel::OptionsPanel(platform::MapPtr dataSource) : ui::Container(std::move(dataSource)) {}

void OptionsPanel::createChildren() {
    ui::Container::createChildren();
    _btns.reserve(BUTTON_COUNT);
    for (int i = 0; i < BUTTON_COUNT; ++i) {
        ui::ButtonPtr button = ui::Component::create<ui::Button>();
        // Taken off by a shorter list and shown again by a longer one, so never destroyed.
        button->destroyOnRemove = false;
        button->setPercentWidth(1);
        _btns.push_back(std::move(button));
    }
    placeButtons();
    if (const auto& stage = ui::ZuvelUI::stage())
        stage->addEventListener(
            platform::Event::RESIZE, [this](platform::Event&) { placeButtons(); }, weak_from_this());
}

void OptionsPanel::placeButtons() {
    const double height = 0.08 * ui::ZuvelUI::stageHeight();
    for (size_t i = 0; i < _btns.size(); ++i) {
        // With a stage 1000 high each button is 80 high and the rows start at -10, 80 and 170.
        const double row = static_cast<double>(i);
        _btns[i]->setHeight(height);
        _btns[i]->setY(row * height + 10 * (row - 1));
    }
}

void OptionsPanel::initialize() {
    ui::Container::initialize();
    // Tied to the panel's lifetime: a button kept elsewhere never calls into a dead panel.
    for (int i = 0; i < BUTTON_COUNT; ++i)
        _btns[i]->addEventListener(
            platform::PointerEvent::CLICK, [this, i](platform::Event&) { onButtonClick(i); }, weak_from_this());
}

void OptionsPanel::showOptions(const platform::Value& list) {
    if (!list.isArray())
        throw std::invalid_argument(std::string("OptionsPanel::showOptions: the options must be a list, not ") +
                                    list.typeOf());
    const platform::ValueList& entries = list.asArray()->elements;
    // Runs over the pool and not over the entries: a ninth entry gets no button, and an empty list
    // takes every button off.
    for (size_t i = 0; i < _btns.size(); ++i) {
        const ui::ButtonPtr& button = _btns[i];
        if (i < entries.size()) {
            button->setText(entries[i].toString());
            // A button already on the panel just gets its new caption and keeps its place among
            // the children.
            if (button->parent() != this) addChild(button);
        } else if (button->parent() == this) {
            removeChild(button);
        }
    }
}

void OptionsPanel::onButtonClick(int index) {
    const ui::ButtonPtr& button = _btns[index];
    auto data = platform::Map::make({{"text", button->text()}, {"index", index}});
    dispatchEvent(std::make_shared<app::GameEvent>(SELECT, data));
}

}  // namespace engine
