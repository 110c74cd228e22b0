// Keyboard and game-controller focus over a row or column of buttons: one of them is focused and
// shows a white frame around it; moving steps through the buttons that are on the stage and
// enabled, wrapping at the ends; activating clicks the focused one, as the pointer would.
//
// The frame is a child of the focused button, drawn to its size when the focus comes to it (and
// again by refresh() after a layout). Nothing is focused until the first move.
#pragma once

#include "platform/display/Shape.h"
#include "ui/components/Button.h"

#include <memory>
#include <vector>

namespace engine {

class ButtonFocus {
public:
    static constexpr double FRAME_WIDTH = 4;

    ButtonFocus();
    ~ButtonFocus();
    ButtonFocus(const ButtonFocus&) = delete;
    ButtonFocus& operator=(const ButtonFocus&) = delete;

    // The buttons to step through, in order; the focus is cleared.
    void setButtons(std::vector<ui::ButtonPtr> buttons);
    // Steps by `delta` (negative back) among the usable buttons; the first move from no focus
    // lands on the first (or, going back, the last) usable one. False when none is usable.
    bool move(int delta);
    // Focuses button `index` when it is usable.
    bool focus(int index);
    void clear();
    // The focused button's index; -1 for none (or when it stopped being usable).
    int focused() const;
    // The focused button; null for none.
    ui::ButtonPtr focusedButton() const;
    // Clicks the focused button; false when none is focused.
    bool activate();
    // Draws the frame again to the focused button's size.
    void refresh();

private:
    bool usable(size_t index) const;
    void place();

    std::vector<std::weak_ptr<ui::Button>> _buttons;
    int _index = -1;
    std::shared_ptr<platform::Shape> _frame;
};

}  // namespace engine
