// Finds a button on the stage by its caption, as a player would see it: the step "tap TEXT".
#pragma once

#include "platform/display/Point.h"

#include <string>

namespace platform {
class Stage;
}
namespace ui {
class Button;
}

namespace host {

class ButtonLocator {
public:
    ButtonLocator() = delete;

    // The topmost visible button on `stage` captioned `caption`, or null. A button is visible when
    // it and every ancestor are visible; topmost is the order in which pointer targeting meets
    // nodes: the last child first, each subtree before the nodes beneath it.
    static ui::Button* find(platform::Stage& stage, const std::string& caption);
    // The middle of the button's bounds on the stage.
    static platform::Point centreOf(const ui::Button& button, const platform::Stage& stage);
};

}  // namespace host
