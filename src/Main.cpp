/*
 * Starts the program once its frame is on the stage, and answers which screen is showing. Control
 * passes from create() through attach() to onAddToStage(), which runs the base start-up, prepares
 * the stage and toolkit, and only then makes the boot view. The view queries walk that view's
 * children from the last, topmost one down, and give null or an empty name until it exists.
 */
#include "Main.h"

#include "app/events/GameEvent.h"
#include "app/system/SystemCore.h"
#include "app/utils/AdmobManager.h"
#include "app/utils/Snapshot.h"
#include "engine/GameView.h"
#include "platform/display/Stage.h"
#include "ui/ZuvelTheme.h"
#include "ui/ZuvelUI.h"
#include "ui/components/Component.h"
#include "ui/components/Page.h"

#include <stdexcept>

namespace huaben {

namespace {

// One screen pixel per unit, the content pinned to the top-left corner.
constexpr const char* STAGE_SCALE_MODE = "noScale";
constexpr const char* STAGE_ALIGN = "TL";

}  // namespace

const platform::ClassInfo& Main::staticClassInfo() {
    // The lambda runs once, on the first call, so the class is registered a single time; the inner
    // static keeps the returned reference valid.
    static const platform::ClassInfo& info = []() -> const platform::ClassInfo& {
        static platform::ClassInfo i("Main", &app::ApplicationBase::staticClassInfo());
        platform::ClassRegistry::instance().add(i);
        return i;
    }();
    return info;
}

Main::Main() = default;
Main::~Main() = default;

std::shared_ptr<Main> Main::create(platform::Stage& stage) {
    auto main = std::make_shared<Main>();
    stage.addChild(main);
    main->attach();
    return main;
}

void Main::onAddToStage(platform::Event* event) {
    app::ApplicationBase::onAddToStage(event);
    platform::Stage* stage = this->stage();
    if (!stage) throw std::logic_error("Main.onAddToStage: the entry object is not on the stage");
    const auto sharedStage = std::static_pointer_cast<platform::Stage>(stage->sharedNode());

    stage->setScaleMode(STAGE_SCALE_MODE);
    stage->setAlign(STAGE_ALIGN);
    // Every component is made after this.
    ui::ZuvelUI::init(sharedStage, std::make_shared<ui::ZuvelTheme>());

    // Making the boot view starts the loading.
    _gameView = ui::Component::create<engine::GameView>();
    stage->addChild(_gameView);

    // The callback holds a bare `this`, so the weak reference passed as owner is what ties the
    // registration to this object's lifetime.
    std::weak_ptr<void> self = weak_from_this();
    _gameView->addEventListener(
        app::GameEvent::LOAD, [this](platform::Event& e) { onLoad(e); }, self);

    if (!app::SystemCore::isWindows()) {
        app::AdmobManager::init();
        app::AdmobManager::cacheInterstitial();
    }
    app::Snapshot::bind(_gameView);
}

void Main::onLoad(platform::Event&) { app::AdmobManager::showInterstitial(); }

std::shared_ptr<platform::DisplayNode> Main::currentView() const {
    if (!_gameView) return nullptr;
    const auto& children = _gameView->children();
    // Screens are pages; the boot view's background skin, below them, is not one.
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        if (std::dynamic_pointer_cast<ui::Page>(*it)) return *it;
    }
    return nullptr;
}

// With children {skin, new page, leaving page} and input off on the last, the walk skips it and
// returns the new page, while currentView() returns the leaving one. If no page accepts input, the
// topmost page is returned, or null without pages.
std::shared_ptr<platform::DisplayNode> Main::arrivingView() const {
    if (!_gameView) return nullptr;
    const auto& children = _gameView->children();
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        if (std::dynamic_pointer_cast<ui::Page>(*it) && (*it)->mouseEnabled()) return *it;
    }
    return currentView();
}

std::string Main::currentViewName() const {
    const std::shared_ptr<platform::DisplayNode> view = currentView();
    return view ? view->classInfo().className() : std::string();
}

}  // namespace huaben
