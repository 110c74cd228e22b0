#include "engine/view/HomeView.h"

#include "app/application/ApplicationManager.h"
#include "app/events/DataEvent.h"
#include "app/manager/SingletonManager.h"
#include "engine/StoryOptions.h"
#include "engine/StoryReloader.h"
#include "engine/check/StoryReading.h"
#include "engine/view/PlayView.h"
#include "platform/display/Stage.h"
#include "platform/events/PointerEvent.h"
#include "platform/fs/FileSystem.h"
#include "platform/media/SoundLibrary.h"
#include "platform/system/Diagnostics.h"
#include "ui/components/Component.h"
#include "ui/components/DisplayResizer.h"
#include "ui/tween/AnimationCore.h"

#include <exception>
#include <utility>

namespace engine {

const platform::ClassInfo& HomeView::staticClassInfo() {
    static const platform::ClassInfo& info = []() -> const platform::ClassInfo& {
        static platform::ClassInfo i("engine.view::HomeView", &ui::Page::staticClassInfo());
        platform::ClassRegistry::instance().add(i);
        return i;
    }();
    return info;
}

namespace {

// Why the runner cannot play `story`, in the story check's words; none when it can. Without a
// document (the loader could not use the file) the file is read again, as the loader's line
// names the problem but not its place.
std::optional<StoryFinding> unplayable(const platform::XmlDocumentPtr& story) {
    const std::string key = PlayView::MAIN_XML;
    if (story) return StoryReading::unreadableDocument(key, *story);
    const std::string path = platform::FileSystem::applicationDirectory() + "/" + key;
    try {
        if (auto finding =
                StoryReading::unreadableDocument(key, *platform::XmlDocument::make(StoryReading::readDocument(path))))
            return finding;
    } catch (const platform::FileError& error) {
        return StoryReading::unreadableFile(key, path, error);
    }
    // Mended since the loader read it: the loader's reason stands until the story is reloaded.
    std::string reason = app::SingletonManager::bulkLoader()->errorOf(key);
    if (reason.empty()) reason = key + ": the story document was not loaded";
    return StoryFinding{key, 0, 0, StoryFinding::Severity::Error, std::move(reason)};
}

}  // namespace

HomeView::HomeView(platform::MapPtr dataSource, platform::XmlDocumentPtr story)
    : ui::Page(std::move(dataSource)),
      _story(std::move(story)),
      _errorPanel(ui::Component::create<ErrorPanel>()),
      _settingsKeys([this](const PlayInput::Command& command) { onSettingsKey(command); }) {}

void HomeView::createChildren() {
    ui::Page::createChildren();

    startBtn = ui::Component::create<ui::Button>(START_CAPTION);
    startBtn->setCenterX(0);
    startBtn->setPercentCenterY(0);
    startBtn->setPercentWidth(0.2);
    startBtn->setPercentHeight(0.08);
    addChild(startBtn);

    loadBtn = ui::Component::create<ui::Button>(LOAD_CAPTION);
    loadBtn->setCenterX(0);
    loadBtn->setPercentCenterY(0.1);
    loadBtn->setPercentWidth(0.2);
    loadBtn->setPercentHeight(0.08);
    addChild(loadBtn);

    if (!_story) _story = app::SingletonManager::bulkLoader()->getXml(PlayView::MAIN_XML);
    if (std::optional<StoryFinding> finding = unplayable(_story)) {
        _story = nullptr;
        _storyFault = ErrorPanel::Fault{finding->path, finding->line, finding->column, finding->message, {}};
    }
    if (_story && StoryOptions::of(*_story).settings) {
        _settings = GameSettings::kept();
        _settings.applyDisplay();
        settingsBtn = ui::Component::create<ui::Button>(SETTINGS_CAPTION);
        settingsBtn->setCenterX(0);
        settingsBtn->setPercentCenterY(0.2);
        settingsBtn->setPercentWidth(0.2);
        settingsBtn->setPercentHeight(0.08);
        addChild(settingsBtn);
    }

    auto background =
        ui::Component::create<ui::DisplayResizer>(app::SingletonManager::bulkLoader()->getBitmap(MENU_BG));
    setBgSkin(background);
    platform::SoundLibrary::instance().play(MENU_BGM, _settings.musicVolume, 0, 0);
    // Covers the whole screen, keeping the picture's proportions; what does not fit lies beyond
    // the edges.
    background->setContentScaleMode("fullFill");
}

void HomeView::onStoryReloaded(platform::Event& event) {
    platform::DisplayContainer* host = parent();
    if (!host) return;
    // The loader is given the new document only once the screen has taken it.
    const auto* reloaded = dynamic_cast<const app::DataEvent*>(&event);
    platform::XmlDocumentPtr story = reloaded && reloaded->data().isXml() ? reloaded->data().asXml() : nullptr;
    // Kept alive until it has left its parent, as the reload's event is still being delivered to it.
    const auto protector = sharedNode();
    platform::SoundLibrary::instance().stop(MENU_BGM);
    host->addChildAt(ui::Component::create<HomeView>(nullptr, std::move(story)), host->getChildIndex(this));
    host->removeChild(this);
}

void HomeView::initialize() {
    ui::Page::initialize();
    // Tied to this screen's lifetime: a button kept elsewhere never calls into a dead screen.
    const std::weak_ptr<void> self = weak_from_this();
    startBtn->addEventListener(
        platform::PointerEvent::CLICK, [this](platform::Event&) { onStart(); }, self);
    addEventListener(
        StoryReloader::STORY_RELOADED, [this](platform::Event& e) { onStoryReloaded(e); }, self);
    addEventListener(
        StoryReloader::STORY_REFUSED,
        [this](platform::Event& e) {
            // The refused story's fault is the one to mend now; the buttons still play the story
            // this screen was made with, when it can be played.
            if (const auto* refused = dynamic_cast<const app::DataEvent*>(&e)) {
                _storyFault = ErrorPanel::Fault::of(refused->data());
                showStoryFault();
            }
        },
        self);
    loadBtn->addEventListener(
        platform::PointerEvent::CLICK, [this](platform::Event&) { onLoad(); }, self);
    if (settingsBtn)
        settingsBtn->addEventListener(
            platform::PointerEvent::CLICK, [this](platform::Event&) { onSettings(); }, self);
    _errorPanel->addEventListener(
        ErrorPanel::SELECT,
        [this](platform::Event& e) {
            const auto* selected = dynamic_cast<const app::DataEvent*>(&e);
            if (_errorPanel->parent() == this) removeChild(_errorPanel);
            const std::function<void()>& reload = PlayView::errorPanelReload();
            if (selected && selected->data().get("text").toString() == ErrorPanel::RELOAD && reload) reload();
        },
        self);
    reportStoryFault();
}

bool HomeView::reportStoryFault() {
    if (_story || !_storyFault) return false;
    const ErrorPanel::Fault& fault = *_storyFault;
    platform::Diagnostics::report(
        StoryFinding{fault.file, fault.line, fault.column, StoryFinding::Severity::Error, fault.message}
            .toDiagnostic());
    showStoryFault();
    return true;
}

void HomeView::showStoryFault() {
    if (!_storyFault || !PlayView::errorPanelShown()) return;
    addChild(_errorPanel);
    _errorPanel->setPercentWidth(1);
    _errorPanel->setPercentHeight(1);
    _errorPanel->show(*_storyFault, static_cast<bool>(PlayView::errorPanelReload()));
}

void HomeView::onSettings() {
    if (settingsScreen()) return;
    if (!_settingsScreen)
        _settingsScreen =
            SettingsScreen::createFor([this] { changeSettings(); }, [this] { closeSettings(); }, weak_from_this());
    addChild(_settingsScreen);
    _settingsScreen->calcSize();
    _settings.fullScreen = app::ApplicationManager::fullScreen();
    _settingsScreen->show(_settings);
    if (platform::Stage* stage = this->stage()) _settingsKeys.listenTo(*stage, weak_from_this());
}

void HomeView::closeSettings() {
    if (!settingsScreen()) return;
    removeChild(_settingsScreen);
    _settingsKeys.stopListening();
}

void HomeView::onSettingsKey(const PlayInput::Command& command) {
    if (!settingsScreen()) return;
    ButtonFocus& focus = _settingsScreen->focus();
    switch (command.action) {
        case PlayInput::Action::Back: closeSettings(); return;
        case PlayInput::Action::Advance: focus.activate(); return;
        case PlayInput::Action::Choose:
            if (focus.focus(command.index)) focus.activate();
            return;
        case PlayInput::Action::LineBack:
        case PlayInput::Action::FocusBack: focus.move(-1); return;
        case PlayInput::Action::LineForward:
        case PlayInput::Action::FocusForward: focus.move(1); return;
        default: return;
    }
}

void HomeView::changeSettings() {
    const GameSettings before = _settings;
    _settings = _settingsScreen->settings();
    _settings.keep();
    if (_settings.fullScreen != before.fullScreen) _settings.applyDisplay();
    platform::SoundLibrary& sounds = platform::SoundLibrary::instance();
    if (_settings.musicVolume != before.musicVolume) sounds.setVolume(MENU_BGM, _settings.musicVolume);
}

namespace {

// Runs `begin` on the new play screen; what it throws is thrown again only after `open` has put
// the screen up, so a failing first motion is reported like any other and the game still starts.
template <class Begin, class Open>
void beginThenOpen(Begin begin, Open open) {
    std::exception_ptr failure;
    try {
        begin();
    } catch (...) {
        failure = std::current_exception();
    }
    open();
    if (failure) std::rethrow_exception(failure);
}

}  // namespace

void HomeView::onStart() {
    if (reportStoryFault()) return;
    platform::SoundLibrary::instance().stop(MENU_BGM);
    PlayViewPtr play = ui::Component::create<PlayView>();
    beginThenOpen([&] { play->start(); }, [&] { ui::AnimationCore::switchView(sharedNode(), play); });
}

void HomeView::onLoad() {
    if (reportStoryFault()) return;
    platform::SoundLibrary::instance().stop(MENU_BGM);
    PlayViewPtr play = ui::Component::create<PlayView>();
    beginThenOpen([&] { play->load(); },
                  [&] {
                      platform::MapPtr params = platform::Map::make();
                      params->set("delay", platform::Value(LOAD_SWITCH_DELAY_SEC));
                      ui::AnimationCore::switchView(sharedNode(), play, ui::AnimationCore::MOVE, params);
                  });
}

}  // namespace engine
