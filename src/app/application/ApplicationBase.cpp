/*
 * Brings the root frame to life once and passes stage notifications on to its virtual handlers.
 * attach() either starts the frame at once or waits for the added-to-stage event; both paths meet
 * in startUp(), which calls the virtual onAddToStage(). The base version records the stage and the
 * frame, then subscribes the handlers, so an override has to call it for any of this to happen.
 */
#include "app/application/ApplicationBase.h"

#include "app/application/ApplicationManager.h"
#include "platform/display/Stage.h"
#include "platform/system/Diagnostics.h"
#include "platform/system/SystemInfo.h"

#include <stdexcept>

namespace app {

namespace {

// Held weakly, so this record does not keep the frame alive; after the frame is destroyed,
// instance() takes its fallback path.
std::weak_ptr<ApplicationBase>& startedFrame() {
    static std::weak_ptr<ApplicationBase> frame;
    return frame;
}

}  // namespace

void ApplicationBase::attach() {
    if (_attached) return;
    _attached = true;
    if (stage()) {
        startUp(nullptr);
        return;
    }
    const auto frame = std::static_pointer_cast<ApplicationBase>(sharedNode());
    std::weak_ptr<ApplicationBase> self = frame;
    _addedToStageListener = platform::ScopedListener(
        frame, platform::Event::ADDED_TO_STAGE,
        [self](platform::Event& event) {
            // The weak capture keeps the closure from owning the frame it is registered on; the
            // lock holds the frame alive while it starts.
            if (auto frame = self.lock()) frame->startUp(&event);
        },
        self);
}

void ApplicationBase::startUp(platform::Event* event) {
    if (_started) return;
    // Set before the call, so a nested start-up does nothing. It also stays set if onAddToStage()
    // throws, so the start is not retried.
    _started = true;
    onAddToStage(event);
}

std::shared_ptr<ApplicationBase> ApplicationBase::instance() {
    if (auto frame = startedFrame().lock()) return frame;
    // The fallback frame is not recorded, so the caller holds its only reference.
    return std::make_shared<ApplicationBase>();
}

void ApplicationBase::onAddToStage(platform::Event*) {
    _addedToStageListener.reset();
    platform::Stage* stage = this->stage();
    if (!stage) throw std::logic_error("ApplicationBase.onAddToStage: the frame is not on the stage");
    ApplicationManager::init(*stage);
    platform::SystemInfo::setAudioMode("ambient");
    startedFrame() = std::static_pointer_cast<ApplicationBase>(sharedNode());
    subscribeToStage(*stage);
}

// The stage usually outlives the frame, so each registration is tied to the frame's lifetime.
void ApplicationBase::subscribeToStage(platform::Stage& stage) {
    std::weak_ptr<ApplicationBase> self = std::static_pointer_cast<ApplicationBase>(sharedNode());
    // Calling through the member pointer still dispatches virtually, so a derived class's override
    // receives the event although the base's handler is named here.
    auto forward = [&](const char* type, void (ApplicationBase::*handler)(platform::Event&)) {
        stage.addEventListener(
            type,
            [self, handler](platform::Event& event) {
                if (auto frame = self.lock()) ((*frame).*handler)(event);
            },
            self);
    };
    forward(platform::Event::FULL_SCREEN, &ApplicationBase::onFullScreen);
    forward(platform::Event::RESIZE, &ApplicationBase::onResize);
    forward(platform::Event::DEACTIVATE, &ApplicationBase::onDeactivate);
    forward(platform::Event::ACTIVATE, &ApplicationBase::onActivate);
    // Without orientation support only a diagnostic note is left, and this subscription never
    // calls onOrientationChange().
    if (stage.supportsOrientationChange()) {
        forward(platform::Event::ORIENTATION_CHANGE, &ApplicationBase::onOrientationChange);
    } else {
        platform::Diagnostics::note("不支持旋转");
    }
}

void ApplicationBase::onOrientationChange(platform::Event&) {}
void ApplicationBase::onFullScreen(platform::Event&) {}
void ApplicationBase::onResize(platform::Event&) {}
void ApplicationBase::onDeactivate(platform::Event&) {}
void ApplicationBase::onActivate(platform::Event&) {}

const platform::ClassInfo& ApplicationBase::staticClassInfo() {
    static const platform::ClassInfo& info = []() -> const platform::ClassInfo& {
        static platform::ClassInfo ci("app.application::ApplicationBase",
                                      &platform::DisplayContainer::staticClassInfo());
        platform::ClassRegistry::instance().add(ci);
        return ci;
    }();
    return info;
}

}  // namespace app
