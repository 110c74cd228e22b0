/*
 * Builds a veiled page with a fixed column of choices and passes the clicked choice on as an event
 * of its own. createChildren() makes the panel and initialize() listens to it, so the panel has to
 * exist by then. The menu neither hides itself nor acts on a choice; its listener does both.
 */
#include "engine/view/PauseMenuView.h"

#include "platform/display/Bitmap.h"
#include "platform/display/PixelData.h"

namespace engine {

const platform::ClassInfo& PauseMenuView::staticClassInfo() {
    static const platform::ClassInfo& info = []() -> const platform::ClassInfo& {
        static platform::ClassInfo i("engine.view::PauseMenuView", &ui::Page::staticClassInfo());
        i.property<PauseMenuView>("optionsPanel",
                                  [](const PauseMenuView& menu) { return platform::Value(menu.optionsPanel()); });
        platform::ClassRegistry::instance().add(i);
        return i;
    }();
    return info;
}

PauseMenuView::PauseMenuView(platform::MapPtr dataSource) : ui::Page(std::move(dataSource)) {}

void PauseMenuView::createChildren() {
    // A black picture that the component's resize stretches over the whole page.
    _bgSkin = std::make_shared<platform::Bitmap>(platform::PixelData::make(100, 100, 0xFF000000));
    _bgSkin->setAlpha(0.4);
    ui::Page::createChildren();

    _optionsPanel = ui::Component::create<OptionsPanel>();
    _optionsPanel->setCenterX(0);
    _optionsPanel->setPercentCenterY(-0.15);
    _optionsPanel->setPercentHeight(0.4);
    _optionsPanel->setPercentWidth(0.6);
    addChild(_optionsPanel);
    // The play screen picks the action by comparing the clicked caption with its own MENU_
    // constants, so these texts have to stay equal to them.
    _optionsPanel->showOptions(platform::Array::make({"继续", "保存", "读取", "退出"}));
}

void PauseMenuView::initialize() {
    ui::Page::initialize();
    _optionsPanel->addEventListener(
        OptionsPanel::SELECT,
        [this](platform::Event& e) {
            // The panel's event goes on from the menu as its clone: same type and data.
            dispatchEvent(e.shared_from_this());
            addChild(_optionsPanel);
        },
        weak_from_this());
}

}  // namespace engine
