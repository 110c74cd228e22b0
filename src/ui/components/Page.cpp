/*
 * Sets up a container that takes its parent's whole size, by storing a share of 1 for both width
 * and height early in the lifecycle.
 */
#include "ui/components/Page.h"

namespace ui {

const platform::ClassInfo& Page::staticClassInfo() {
    static const platform::ClassInfo& info = []() -> const platform::ClassInfo& {
        static platform::ClassInfo i("ui.components::Page", &Container::staticClassInfo());
        platform::ClassRegistry::instance().add(i);
        return i;
    }();
    return info;
}

Page::Page(platform::MapPtr dataSource) : Container(std::move(dataSource)) {}

void Page::preinitialize() {
    // Runs first, so the base defaults cannot overwrite the values below.
    Container::preinitialize();
    // Stored directly: nothing is cleared and nothing requested.
    _percentWidth = 1;
    _percentHeight = 1;
    setMouseChildren(true);
}

}  // namespace ui
