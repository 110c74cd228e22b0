#include "engine/view/LoadingView.h"

#include "ui/components/Component.h"

#include <utility>

namespace engine {

const platform::ClassInfo& LoadingView::staticClassInfo() {
    static const platform::ClassInfo& info = []() -> const platform::ClassInfo& {
        static platform::ClassInfo i("engine.view::LoadingView", &ui::Page::staticClassInfo());
        platform::ClassRegistry::instance().add(i);
        return i;
    }();
    return info;
}

LoadingView::LoadingView(platform::MapPtr dataSource) : ui::Page(std::move(dataSource)) {}

void LoadingView::createChildren() {
    ui::Page::createChildren();
    title = ui::Component::create<ui::Label>(TITLE);
    // The text in the middle of the label, and the label in the middle of the page.
    title->setAlign("C");
    title->setCenterX(0);
    title->setCenterY(0);
    addChild(title);
}

}  // namespace engine
