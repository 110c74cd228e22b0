// The entry object: the application frame that sets up the stage and the toolkit, adds the boot
// view, starts advertising and binds the screenshot key.
//
// A host makes it on its stage with Main::create(stage): the frame is added to the stage first and
// then attached, so the frame's start-up and Main's own start run on the complete object, in that
// order, before create returns. The boot view it makes starts loading the files under the
// application directory's "assets/" at once.
#pragma once

#include "app/application/ApplicationBase.h"

#include <memory>
#include <string>

namespace platform {
class DisplayNode;
class Event;
class Stage;
}  // namespace platform

namespace engine {
class GameView;
}

namespace huaben {

class Main : public app::ApplicationBase {
public:
    // Use create(). A Main made by hand starts once attach() has been called and it is on a stage.
    Main();
    ~Main() override;

    // Adds a new Main to `stage` and runs its start. The stage keeps it as a child.
    static std::shared_ptr<Main> create(platform::Stage& stage);

    // The boot view, which lives for the whole run; null until the start has run.
    const std::shared_ptr<engine::GameView>& gameView() const { return _gameView; }

    // The boot view's top screen: its topmost child (the loading screen, a home screen or a play
    // screen). A transition puts the new screen below the old one, so until it ends the leaving
    // screen is still the top one. Null when the boot view holds no screen.
    std::shared_ptr<platform::DisplayNode> currentView() const;
    // The screen that is staying or arriving: during a change of screens the one that is leaving
    // still lies on top (its input switched off) until its motion ends, and the one below it is
    // the screen the player is going to. currentView() when no change is under way.
    std::shared_ptr<platform::DisplayNode> arrivingView() const;
    // The class name of currentView() ("LoadingView", "HomeView", "PlayView"), or "" when none.
    std::string currentViewName() const;

    void onAddToStage(platform::Event* event) override;
    // The boot view received "load" (a play screen restored a saved game).
    void onLoad(platform::Event& event);

    const platform::ClassInfo& classInfo() const override { return staticClassInfo(); }
    static const platform::ClassInfo& staticClassInfo();

private:
    std::shared_ptr<engine::GameView> _gameView;
};

}  // namespace huaben
