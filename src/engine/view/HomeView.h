// The home screen: the menu picture over the whole screen, the menu music, and two buttons that
// start a new game or continue the saved one on a new play screen.
//
// Building lays the buttons out (both a fifth of the screen wide and 8 % of it high, centred
// horizontally; the start button centred vertically, the continue button a tenth of the height
// below), sets the background skin to a resizer that covers the screen with the loader's picture
// MENU_BG, and starts MENU_BGM once. Either button stops the music, makes a PlayView, starts or
// restores the game on it and slides it in over this screen, which then goes.
//
// A story document that the runner cannot read at all (not UTF-8, not well-formed XML, a root
// that is not <data>, a file that cannot be read) is reported when the screen is built, in the
// story check's words at its place in Main.xml, and again on each button that would play it:
// the buttons then open no play screen, and the author's error panel (where it is shown) lies
// over this screen until the story is reloaded. A reload that is refused puts its first error on
// the panel in place of what it showed.
#pragma once

#include "engine/input/PlayInput.h"
#include "engine/utils/GameSettings.h"
#include "engine/view/ErrorPanel.h"
#include "engine/view/SettingsScreen.h"
#include "platform/core/Value.h"
#include "ui/components/Button.h"
#include "ui/components/Page.h"

#include <memory>
#include <optional>

namespace engine {

class HomeView : public ui::Page {
public:
    static constexpr const char* MENU_BG = "assets/MenuBg.jpg";
    static constexpr const char* MENU_BGM = "assets/MenuBgm.mp3";
    static constexpr const char* START_CAPTION = "开始游戏";
    static constexpr const char* LOAD_CAPTION = "继续游戏";
    static constexpr const char* SETTINGS_CAPTION = "设置";
    // How long the continue button keeps this screen in place before the slide.
    static constexpr double LOAD_SWITCH_DELAY_SEC = 0.5;

    // Use Component::create.
    // `story` is the document to play, for a screen made as a reload brings it in; null takes
    // the asset loader's.
    explicit HomeView(platform::MapPtr dataSource = nullptr, platform::XmlDocumentPtr story = nullptr);

    // Made in createChildren.
    ui::ButtonPtr startBtn;
    ui::ButtonPtr loadBtn;
    // In a story with settings="true"; null otherwise.
    ui::ButtonPtr settingsBtn;

    // The button handlers: stop the menu music and switch to a new play screen that starts a new
    // game, or restores the saved one (a new game when none is saved).
    void onStart();
    void onLoad();
    // Opens the settings screen over this one; while it is open the keys move the frame over its
    // buttons (arrows), take the framed one (Enter, 1 to 8) and close it (Esc, the right button),
    // as on the play screen.
    void onSettings();
    // The settings screen, while it is open; null otherwise.
    SettingsScreenPtr settingsScreen() const {
        return _settingsScreen && _settingsScreen->parent() ? _settingsScreen : nullptr;
    }

    // The story's fault the author has to mend: why the story cannot be played, or the first
    // error of a reload refused since, whichever came last; none without one.
    const std::optional<ErrorPanel::Fault>& storyFault() const { return _storyFault; }
    const ErrorPanelPtr& errorPanel() const { return _errorPanel; }

    const platform::ClassInfo& classInfo() const override { return staticClassInfo(); }
    static const platform::ClassInfo& staticClassInfo();

protected:
    void createChildren() override;
    void initialize() override;

private:
    // A new home screen in this one's place shows the changed menu picture and music.
    void onStoryReloaded(platform::Event& event);
    void changeSettings();
    void closeSettings();
    void onSettingsKey(const PlayInput::Command& command);
    // Reports why the story cannot be played and shows it on the error panel; false when it can.
    bool reportStoryFault();
    // Puts the error panel up with the story's fault, where the panel is shown.
    void showStoryFault();

    platform::XmlDocumentPtr _story;
    std::optional<ErrorPanel::Fault> _storyFault;
    ErrorPanelPtr _errorPanel;

    GameSettings _settings;
    SettingsScreenPtr _settingsScreen;
    PlayInput _settingsKeys;
};

using HomeViewPtr = std::shared_ptr<HomeView>;

}  // namespace engine
