// A headless stage on the virtual clock, with the toolkit initialised on it, for tests of anything
// that lives in the display tree.
//
//     testsupport::StageFixture stage;                      // 1280 × 720, no theme
//     testsupport::StageFixture phone({.width = 540, .height = 960,
//                                      .screenWidth = 1080, .screenHeight = 1920,
//                                      .theme = std::make_shared<ui::ZuvelTheme>()});
//     ...
//     stage.flush();        // one frame: timers due before it, "enterFrame", the render pass
//     stage.advance(500);   // half a second of virtual time, frame by frame
//
// It installs a VirtualClock and an EventLoop as the current ones, makes the Stage, drives the
// stage's frame (advanceFrame) from every loop frame, sets the screen resolution the toolkit reads
// off Windows (the stage's size unless given), and calls ZuvelUI::init. An error that escapes a
// timer or frame handler fails the test unless the test replaces the loop's error reporter. The
// destructor undoes all of it, so each test starts from a toolkit that was never initialised.
#pragma once

#include "platform/core/Clock.h"
#include "platform/display/Stage.h"
#include "platform/system/SystemInfo.h"
#include "platform/time/EventLoop.h"
#include "ui/ZuvelTheme.h"
#include "ui/ZuvelUI.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace testsupport {

struct StageOptions {
    int width = 1280;
    int height = 720;
    // The screen resolution reported to the toolkit; 0 takes the stage's size.
    int screenWidth = 0;
    int screenHeight = 0;
    std::shared_ptr<ui::ZuvelTheme> theme = nullptr;
    // False leaves the toolkit uninitialised (no render queue: components run deferred work at once).
    bool initToolkit = true;
};

class StageFixture {
public:
    explicit StageFixture(const StageOptions& options = {})
        : clock(std::make_shared<platform::VirtualClock>()),
          loop(std::make_unique<platform::EventLoop>(clock)),
          stage(platform::Stage::make(options.width, options.height)),
          _savedScreenWidth(platform::SystemInfo::screenResolutionX()),
          _savedScreenHeight(platform::SystemInfo::screenResolutionY()) {
        platform::Clock::setCurrent(clock);
        loop->makeCurrent();
        loop->setErrorReporter(
            [](const std::string& message) { ADD_FAILURE() << "uncaught error in the event loop: " << message; });
        platform::Stage* s = stage.get();
        loop->addFrameHandler([s] { s->advanceFrame(); });
        platform::SystemInfo::setScreenResolution(options.screenWidth > 0 ? options.screenWidth : options.width,
                                                  options.screenHeight > 0 ? options.screenHeight : options.height);
        if (options.initToolkit) ui::ZuvelUI::init(stage, options.theme);
    }

    ~StageFixture() {
        ui::ZuvelUI::reset();
        platform::SystemInfo::setScreenResolution(_savedScreenWidth, _savedScreenHeight);
        loop.reset();
        platform::Clock::setCurrent(std::make_shared<platform::SystemClock>());
    }

    StageFixture(const StageFixture&) = delete;
    StageFixture& operator=(const StageFixture&) = delete;

    // Runs the loop up to and including its next frame.
    void flush() { loop->advance(loop->nextFrameTime() - loop->now()); }
    // Runs `ms` of virtual time: every timer and frame due on the way.
    void advance(double ms) { loop->advance(ms); }
    // Resizes the stage, which sends its "resize" at once.
    void resizeStage(int width, int height) { stage->resize(width, height); }

    std::shared_ptr<platform::VirtualClock> clock;
    std::unique_ptr<platform::EventLoop> loop;
    std::shared_ptr<platform::Stage> stage;

private:
    int _savedScreenWidth;
    int _savedScreenHeight;
};

}  // namespace testsupport
