// The application frame's start-up, ApplicationManager's metrics, full-screen switching and
// version comparison, and SystemCore's environment tests.
#include "app/application/ApplicationBase.h"
#include "app/application/ApplicationManager.h"
#include "app/system/SystemCore.h"
#include "platform/display/Stage.h"
#include "platform/system/SystemInfo.h"
#include "support/DiagnosticCapture.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace application_test {

using platform::Stage;

// The screen is 1920 by 1080 and the stage 800 by 600, so a metric shows where it came from: 1920
// can only be the screen width, and 1024 only a later resize.
class Application : public ::testing::Test {
protected:
    void SetUp() override {
        app::ApplicationManager::reset();
        platform::SystemInfo::setScreenResolution(1920, 1080);
        // Differs from the "ambient" that start-up sets, so the change can be seen.
        platform::SystemInfo::setAudioMode("solo");
        stage = Stage::make(800, 600);
    }
    void TearDown() override {
        app::ApplicationManager::reset();
        platform::SystemInfo::setScreenResolution(1280, 720);
        app::SystemCore::setOsDescription(std::nullopt);
    }

    std::vector<std::string> lines;
    // Writes into lines, which therefore has to be declared first and destroyed last.
    testsupport::DiagnosticCapture capture{lines};
    std::shared_ptr<Stage> stage;
};

// Records what its start-up saw, to show that the override runs on the complete object.
class Entry : public app::ApplicationBase {
public:
    void onAddToStage(platform::Event* event) override {
        // The base goes first because the width read below is expected to be ready once its
        // start-up work is done.
        app::ApplicationBase::onAddToStage(event);
        // The event is null when attach() runs the start-up itself instead of answering a stage
        // event; such a run is recorded as "direct".
        startUps.push_back(event ? event->type() : "direct");
        metricsAtStartUp = app::ApplicationManager::stageWidth();
    }
    void onOrientationChange(platform::Event& event) override { orientations.push_back(event.type()); }
    void onResize(platform::Event&) override { ++resizes; }

    std::vector<std::string> startUps;
    double metricsAtStartUp = 0;
    std::vector<std::string> orientations;
    int resizes = 0;
};

TEST_F(Application, StartUpRunsOnceWhenAddedToTheStage) {
    // create() also arranges for the start-up to run on reaching the stage. A frame from
    // make_shared stays idle until attach() is called, as the next test shows.
    auto entry = app::ApplicationBase::create<Entry>();
    EXPECT_FALSE(entry->started());
    // Until a frame has started, instance() does not return it; the same comparison holds as equal
    // after the start-up.
    EXPECT_NE(app::ApplicationBase::instance(), entry);
    stage->addChild(entry);
    EXPECT_EQ(entry->startUps, std::vector<std::string>{"addedToStage"});
    EXPECT_EQ(entry->metricsAtStartUp, 1920);
    EXPECT_EQ(app::ApplicationManager::stageHeight(), 1080);
    EXPECT_EQ(app::ApplicationManager::stage(), stage);
    EXPECT_EQ(platform::SystemInfo::audioMode(), "ambient");
    EXPECT_EQ(app::ApplicationBase::instance(), entry);
    // The line appears because this stage was not told to support orientation changes.
    // StageNotificationsReachTheFrame turns support on and expects no line.
    EXPECT_EQ(lines, std::vector<std::string>{"不支持旋转"});

    // Neither leaving and re-entering the stage nor an explicit attach() may start the frame
    // again, so the count stays at 1.
    stage->removeChild(entry);
    stage->addChild(entry);
    entry->attach();
    EXPECT_EQ(entry->startUps.size(), 1u);
}

TEST_F(Application, StartUpRunsAtOnceWhenAlreadyOnTheStage) {
    auto entry = std::make_shared<Entry>();
    stage->addChild(entry);
    EXPECT_TRUE(entry->startUps.empty());
    // The frame is already on the stage, so no event is left to wait for and the start-up runs
    // inside this call.
    entry->attach();
    EXPECT_EQ(entry->startUps, std::vector<std::string>{"direct"});
}

TEST_F(Application, StartsWhenAnAncestorReachesTheStage) {
    auto holder = std::make_shared<platform::DisplayContainer>();
    auto entry = app::ApplicationBase::create<Entry>();
    // The holder is not on a stage yet, so gaining a parent is not enough to start the frame.
    holder->addChild(entry);
    EXPECT_TRUE(entry->startUps.empty());
    stage->addChild(holder);
    EXPECT_EQ(entry->startUps.size(), 1u);
}

TEST_F(Application, StageNotificationsReachTheFrame) {
    // Has to come before the frame is added, because the start-up is what reports missing support.
    stage->setSupportsOrientationChange(true);
    auto entry = app::ApplicationBase::create<Entry>();
    stage->addChild(entry);
    EXPECT_TRUE(lines.empty());
    stage->orientationChange("rotatedLeft");
    stage->resize(1024, 768);
    EXPECT_EQ(entry->orientations, std::vector<std::string>{"orientationChange"});
    EXPECT_EQ(entry->resizes, 1);
    // The resize replaces the screen size in the metrics: 1920 by 1080 becomes 1024 by 768.
    EXPECT_EQ(app::ApplicationManager::stageWidth(), 1024);
    EXPECT_EQ(app::ApplicationManager::stageHeight(), 768);

    // The stage outlives the frame; its subscriptions must not call into a destroyed frame.
    stage->removeChild(entry);
    entry.reset();
    // No expectation follows. The test passes when both notifications run through without reaching
    // the frame that was let go.
    stage->resize(640, 480);
    stage->activate();
}

TEST_F(Application, InstanceBeforeAnyStartUpIsAFreshFrameEachTime) {
    auto first = app::ApplicationBase::instance();
    auto second = app::ApplicationBase::instance();
    EXPECT_NE(first, second);
    EXPECT_FALSE(first->started());
    EXPECT_EQ(first->stage(), nullptr);
}

TEST_F(Application, ReinitFollowsOnlyTheNewStage) {
    app::ApplicationManager::init(*stage);
    auto other = Stage::make(300, 200);
    app::ApplicationManager::init(*other);
    // The second init() must have dropped the subscription to the first stage. If it were still
    // there, this resize would set the width to 10.
    stage->resize(10, 10);
    EXPECT_EQ(app::ApplicationManager::stageWidth(), 1920);
    other->resize(320, 240);
    EXPECT_EQ(app::ApplicationManager::stageWidth(), 320);
}

TEST_F(Application, FullScreenSwitching) {
    // Reading and writing the mode both need a stage, so they throw until init() has supplied one.
    EXPECT_THROW(app::ApplicationManager::fullScreen(), std::logic_error);
    EXPECT_THROW(app::ApplicationManager::setFullScreen(true), std::logic_error);
    app::ApplicationManager::init(*stage);
    struct Case {
        const char* before;
        bool write;
        const char* after;
    };
    // Switching on gives the interactive mode only from NORMAL; a stage already in plain
    // FULL_SCREEN keeps it. Switching off leads to NORMAL from either full-screen mode.
    const Case cases[] = {
        {Stage::NORMAL, true, Stage::FULL_SCREEN_INTERACTIVE},
        {Stage::FULL_SCREEN, true, Stage::FULL_SCREEN},
        {Stage::FULL_SCREEN_INTERACTIVE, false, Stage::NORMAL},
        {Stage::FULL_SCREEN, false, Stage::NORMAL},
        {Stage::NORMAL, false, Stage::NORMAL},
    };
    for (const Case& c : cases) {
        // Done before the listener is added, so that only the change made by setFullScreen() is
        // counted.
        stage->setDisplayState(c.before);
        int notifications = 0;
        const auto id =
            stage->addEventListener(platform::Event::FULL_SCREEN, [&](platform::Event&) { ++notifications; });
        app::ApplicationManager::setFullScreen(c.write);
        // The listener holds a reference to notifications, which ends with this pass of the loop,
        // so it has to be removed before the next pass changes the state.
        stage->removeEventListener(id);
        EXPECT_EQ(stage->displayState(), c.after) << c.before << " <- " << c.write;
        // One operand is turned into a string so that the texts are compared and not the pointers.
        // A state that stays the same must send no event.
        EXPECT_EQ(notifications, std::string(c.before) == c.after ? 0 : 1) << c.before << " <- " << c.write;
        EXPECT_EQ(app::ApplicationManager::fullScreen(), std::string(c.after) != Stage::NORMAL);
    }
}

TEST(ApplicationManager, IsNewVersion) {
    struct Case {
        const char* newVer;
        const char* oldVer;
        bool newer;
    };
    const Case cases[] = {
        {"1.0.1", "1.0.0", true},    {"1.0", "1.0", false},   {"2.0", "1.9", true},      {"1.5", "2.0", true},
        {"1.2.3.9", "1.2.3", false}, {"1.0", "", true},       {"x", "0", false},         {"1.x.1", "1.0.0", true},
        {"0", "x", false},           {"1..2", "1.0.1", true}, {"1.0.0", "1.0.1", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(app::ApplicationManager::isNewVersion(c.newVer, c.oldVer), c.newer) << c.newVer << " vs " << c.oldVer;
    }
    EXPECT_TRUE(app::ApplicationManager::isNewVersion());
}

TEST(ApplicationManager, ModesAndPlayerTypes) {
    platform::SystemInfo::setDebugRuntime(false);
    EXPECT_FALSE(app::ApplicationManager::DEBUG_MODE());
    EXPECT_TRUE(app::ApplicationManager::RELEAS_MODE());
    // Also leaves the flag on when the test ends, as there is no fixture here to restore it.
    platform::SystemInfo::setDebugRuntime(true);
    EXPECT_TRUE(app::ApplicationManager::DEBUG_MODE());
    // This runtime is a desktop player: neither a browser plug-in nor a stand-alone projector.
    EXPECT_FALSE(app::ApplicationManager::WEB_PLAYER());
    EXPECT_FALSE(app::ApplicationManager::STANDALONE_PLAYER());
    EXPECT_EQ(app::ApplicationManager::edition, "normalEdition");
}

TEST_F(Application, SystemCoreTests) {
    struct Case {
        const char* description;
        bool windows, iOS, mac;
    };
    // The match depends on case and spacing: "windows 10" is not Windows, and "MacOS 14.2" without
    // the space is not Mac.
    const Case cases[] = {
        {"Windows 10", true, false, false},  {"iPhone OS 17.1", false, true, false},
        {"Mac OS 14.2", false, false, true}, {"MacOS 14.2", false, false, false},
        {"windows 10", false, false, false}, {"Linux 6.1.0-18-amd64 x86_64", false, false, false},
    };
    for (const Case& c : cases) {
        app::SystemCore::setOsDescription(c.description);
        EXPECT_EQ(app::SystemCore::isWindows(), c.windows) << c.description;
        EXPECT_EQ(app::SystemCore::isIOS(), c.iOS) << c.description;
        EXPECT_EQ(app::SystemCore::isMac(), c.mac) << c.description;
    }
    // Clearing the override makes SystemCore report the platform's own description again.
    app::SystemCore::setOsDescription(std::nullopt);
    EXPECT_EQ(app::SystemCore::osDescription(), platform::SystemInfo::osDescription());
}

TEST_F(Application, SystemCoreRefusesConstructionAndForcesCollection) {
    // Written out instead of using EXPECT_THROW because the message is checked too.
    try {
        app::SystemCore core;
        FAIL() << "constructed";
    } catch (const std::logic_error& e) {
        EXPECT_STREQ(e.what(), "[object SystemCore]static class!");
    }
    app::SystemCore::gc();
    EXPECT_EQ(lines, std::vector<std::string>{"Force gc!!!"});
}

}  // namespace application_test
