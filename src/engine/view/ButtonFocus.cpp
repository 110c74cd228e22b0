/*
 * Keeps an index into a list of weakly held buttons and puts one frame shape on the button it
 * names. Moving and focusing set the index and then place the frame, while activation and queries
 * go through focused(), which checks usability afresh each time. The index can therefore outlast
 * the button's usability without being reported as a focus.
 */
#include "engine/view/ButtonFocus.h"

#include "platform/events/PointerEvent.h"

namespace engine {

ButtonFocus::ButtonFocus() : _frame(std::make_shared<platform::Shape>()) {
    _frame->setMouseEnabled(false);
    _frame->setName("focusFrame");
}

ButtonFocus::~ButtonFocus() { clear(); }

void ButtonFocus::setButtons(std::vector<ui::ButtonPtr> buttons) {
    clear();
    _buttons.assign(buttons.begin(), buttons.end());
}

bool ButtonFocus::usable(size_t index) const {
    const ui::ButtonPtr button = _buttons[index].lock();
    if (!button || !button->stage() || button->disabled()) return false;
    // A button may be visible itself yet sit in a hidden container, so its ancestors are checked
    // too.
    for (const platform::DisplayNode* node = button.get(); node; node = node->parent())
        if (!node->visible()) return false;
    return true;
}

bool ButtonFocus::move(int delta) {
    const int count = static_cast<int>(_buttons.size());
    if (count == 0) return false;
    int at = focused();
    // Starting just outside the list makes the first step land on index 0 or, going back, on the
    // last one.
    if (at < 0) at = delta >= 0 ? -1 : count;
    const int step = delta >= 0 ? 1 : -1;
    // The last of the count tries comes round to the starting button, so a sole usable button
    // keeps the focus.
    for (int tried = 0; tried < count; ++tried) {
        // Adding count keeps the remainder from being negative: going back from 0 among 4 buttons,
        // -1 becomes 3.
        at = ((at + step) % count + count) % count;
        if (usable(static_cast<size_t>(at))) {
            _index = at;
            place();
            return true;
        }
    }
    clear();
    return false;
}

bool ButtonFocus::focus(int index) {
    if (index < 0 || index >= static_cast<int>(_buttons.size()) || !usable(static_cast<size_t>(index))) return false;
    _index = index;
    place();
    return true;
}

void ButtonFocus::clear() {
    _index = -1;
    if (platform::DisplayContainer* parent = _frame->parent()) parent->removeChild(_frame);
}

int ButtonFocus::focused() const {
    if (_index < 0 || !usable(static_cast<size_t>(_index))) return -1;
    return _index;
}

ui::ButtonPtr ButtonFocus::focusedButton() const {
    const int at = focused();
    return at < 0 ? nullptr : _buttons[static_cast<size_t>(at)].lock();
}

bool ButtonFocus::activate() {
    const int at = focused();
    if (at < 0) return false;
    const ui::ButtonPtr button = _buttons[static_cast<size_t>(at)].lock();
    button->dispatchEvent(std::make_shared<platform::PointerEvent>(platform::PointerEvent::CLICK, true, 0, 0,
                                                                   button->width() / 2, button->height() / 2));
    return true;
}

void ButtonFocus::refresh() {
    if (focused() >= 0) place();
}

void ButtonFocus::place() {
    const ui::ButtonPtr button = _buttons[static_cast<size_t>(_index)].lock();
    const double w = button->width(), h = button->height(), f = FRAME_WIDTH;
    platform::Graphics& g = _frame->graphics();
    g.clear();
    g.beginFill(0xFFFFFF, 1);
    g.drawRect(0, 0, w, f);
    g.drawRect(0, h - f, w, f);
    // The side bars leave out the corners that the top and bottom bars cover: on a button 40 high
    // they are 32 high.
    g.drawRect(0, f, f, h - 2 * f);
    g.drawRect(w - f, f, f, h - 2 * f);
    g.endFill();
    button->addChild(_frame);
}

}  // namespace engine
