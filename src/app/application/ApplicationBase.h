// The application frame: the root display container that the entry object derives from.
//
// Its start-up records the stage with ApplicationManager, sets the audio mode to ambient and
// subscribes to the stage's notifications. Construction has two phases so that the start-up,
// and any override of it, runs on the complete object: make the frame with std::make_shared
// (or create<T>()), then call attach(). attach() runs the start-up at once when the frame is
// already on the stage, otherwise when it is first added to it; it runs once per frame.
#pragma once

#include "platform/display/DisplayContainer.h"
#include "platform/events/Event.h"
#include "platform/events/ScopedListener.h"

#include <memory>
#include <utility>

namespace app {

class ApplicationBase : public platform::DisplayContainer {
public:
    ApplicationBase() = default;

    // std::make_shared<T>(args...) followed by attach().
    template <class T = ApplicationBase, class... Args>
    static std::shared_ptr<T> create(Args&&... args) {
        auto frame = std::make_shared<T>(std::forward<Args>(args)...);
        frame->attach();
        return frame;
    }

    // The second phase of construction; a second call does nothing.
    void attach();
    // Whether the start-up has run.
    bool started() const { return _started; }

    // The frame that has started up, while it lives; otherwise a new frame that is not on the
    // display tree and so never starts up (each such call makes another one).
    static std::shared_ptr<ApplicationBase> instance();

    // The start-up. `event` is the "addedToStage" notification, or null when attach() found the
    // frame already on the stage. An override that calls this first runs its own code after the
    // start-up.
    virtual void onAddToStage(platform::Event* event);
    // The device is about to change its orientation; the frame itself does nothing.
    virtual void onOrientationChange(platform::Event& event);

    const platform::ClassInfo& classInfo() const override { return staticClassInfo(); }
    static const platform::ClassInfo& staticClassInfo();

protected:
    // The stage's notifications, subscribed by the start-up; the frame itself does nothing with them.
    virtual void onFullScreen(platform::Event& event);
    virtual void onResize(platform::Event& event);
    virtual void onDeactivate(platform::Event& event);
    virtual void onActivate(platform::Event& event);

private:
    void startUp(platform::Event* event);
    void subscribeToStage(platform::Stage& stage);

    bool _attached = false;
    bool _started = false;
    platform::ScopedListener _addedToStageListener;
};

}  // namespace app
