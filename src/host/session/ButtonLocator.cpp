/*
 * Walks the display tree depth first for a button whose caption matches exactly, and gives the
 * point at its middle.
 */
#include "host/session/ButtonLocator.h"

#include "platform/display/Rect.h"
#include "platform/display/Stage.h"
#include "ui/components/Button.h"

namespace host {

namespace {

ui::Button* search(platform::DisplayContainer& container, const std::string& caption) {
    const auto& children = container.children();
    // Counts down from the last child; testing before the decrement keeps the unsigned index from
    // wrapping, also with no children.
    for (size_t i = children.size(); i-- > 0;) {
        platform::DisplayNode& child = *children[i];
        // Skipping a hidden node skips its whole subtree.
        if (!child.visible()) continue;
        if (auto* button = dynamic_cast<ui::Button*>(&child)) {
            // A button takes every hit in its subtree, so nothing inside it is met before it.
            if (button->text() == caption) return button;
            continue;
        }
        if (auto* sub = dynamic_cast<platform::DisplayContainer*>(&child)) {
            if (ui::Button* found = search(*sub, caption)) return found;
        }
    }
    return nullptr;
}

}  // namespace

ui::Button* ButtonLocator::find(platform::Stage& stage, const std::string& caption) {
    // search looks only at children, so the stage's own visibility is tested here.
    if (!stage.visible()) return nullptr;
    return search(stage, caption);
}

platform::Point ButtonLocator::centreOf(const ui::Button& button, const platform::Stage& stage) {
    // Bounds are taken in the stage's coordinates: x 100 and width 80 give 140.
    const platform::Rect box = button.getBounds(&stage);
    return {box.x + box.width / 2, box.y + box.height / 2};
}

}  // namespace host
