// The whole program on a headless 1000 × 600 stage with the virtual clock: an application
// directory of its own (made fresh for each test) whose assets/ holds the story of
// tests/fixtures/boot, the menu picture, a background picture, the menu music and two more
// sound files (one of them with the extension in capitals), a persistent store and a desktop in
// that directory, and a fake advertising extension.
//
// boot() makes Main on the stage; the helpers then drive it as a player would, with clicks on
// the buttons where they stand on the screen. Errors that escape an input or timer handler are
// kept in `errors`; a test that provokes none expects none.
#pragma once

#include "Main.h"
#include "app/application/ApplicationManager.h"
#include "app/manager/KeyboardManager.h"
#include "app/manager/SingletonManager.h"
#include "app/system/SystemCore.h"
#include "app/utils/AdmobManager.h"
#include "engine/GameView.h"
#include "engine/manager/Singleton.h"
#include "engine/view/HomeView.h"
#include "engine/view/PlayView.h"
#include "platform/ads/AdExtension.h"
#include "platform/codec/JpegCodec.h"
#include "platform/codec/PngCodec.h"
#include "platform/display/PixelData.h"
#include "platform/fs/FileSystem.h"
#include "platform/media/SilentAudioDevice.h"
#include "platform/media/SoundLibrary.h"
#include "support/DiagnosticCapture.h"
#include "support/FakeAdExtension.h"
#include "support/StageFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace boot_test {

namespace fs = std::filesystem;

constexpr int WIDTH = 1000;
constexpr int HEIGHT = 600;
constexpr const char* ROOM = "assets/Background/room.png";
constexpr const char* THEME = "assets/BGM/Theme.mp3";
constexpr const char* LOUD = "assets/SE/Loud.MP3";
// The story's first and second lines.
constexpr const char* FIRST_LINE = "你好。";
constexpr const char* SAVED_LINE = "海风吹过。";
// Long enough for any one transition (0.5 s, or 0.5 s after a 0.5 s delay) to end.
constexpr double TRANSITION_MS = 600;
constexpr double DELAYED_TRANSITION_MS = 1100;

class BootFixture : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(info->test_suite_name()) + "." + info->name();
        std::replace(name.begin(), name.end(), '/', '_');
        dir = fs::path(HUABEN_TEST_OUTPUT) / "boot" / name;
        fs::remove_all(dir);
        writeAssets();

        stage = std::make_unique<testsupport::StageFixture>(
            testsupport::StageOptions{.width = WIDTH, .height = HEIGHT, .initToolkit = false});
        stage->loop->setBackgroundPolicy(platform::BackgroundPolicy::FinishBeforeClockMoves);
        stage->loop->setErrorReporter([this](const std::string& message) { errors.push_back(message); });

        platform::FileSystem::setApplicationDirectory(dir.string());
        platform::FileSystem::setDesktopDirectory((dir / "desktop").string());
        app::SingletonManager::setStoreDirectory((dir / "store").string());
        platform::SoundLibrary& sounds = platform::SoundLibrary::instance();
        sounds.setRoot("");
        sounds.setAudioDevice(std::make_shared<platform::SilentAudioDevice>(*stage->loop));
        ads = testsupport::FakeAdExtension::install();
    }

    void TearDown() override {
        if (!expectErrors) {
            EXPECT_TRUE(errors.empty()) << errors.front();
        }
        platform::SoundLibrary& sounds = platform::SoundLibrary::instance();
        sounds.stopAll();
        stage->loop->waitForBackgroundWork();
        sounds.setAudioDevice(nullptr);
        main.reset();
        app::KeyboardManager::stopListen();
        app::KeyboardManager::unregAllFunction();
        app::AdmobManager::reset();
        platform::AdExtension::install(nullptr);
        app::SystemCore::setOsDescription(std::nullopt);
        app::SingletonManager::shutdown();
        engine::Singleton::shutdown();
        app::ApplicationManager::reset();
        stage.reset();
        platform::FileSystem::setApplicationDirectory("");
        platform::FileSystem::setDesktopDirectory("");
    }

    void boot() { main = huaben::Main::create(*stage->stage); }
    // Boots and lets every file load and the home screen slide in.
    void bootToHome() {
        boot();
        stage->advance(TRANSITION_MS);
        ASSERT_EQ(main->currentViewName(), "HomeView");
    }

    std::shared_ptr<engine::HomeView> home() const {
        return std::dynamic_pointer_cast<engine::HomeView>(main->currentView());
    }
    std::shared_ptr<engine::PlayView> play() const {
        return std::dynamic_pointer_cast<engine::PlayView>(main->currentView());
    }
    // The screens the boot view holds, bottom to top, by class name.
    std::vector<std::string> screens() const {
        std::vector<std::string> names;
        for (const auto& child : main->gameView()->children())
            if (std::dynamic_pointer_cast<ui::Page>(child)) names.push_back(child->classInfo().className());
        return names;
    }

    // A press and a release on the middle of `node` as it stands on the screen now.
    void clickCentre(const platform::DisplayNode& node) {
        stage->flush();
        const platform::Rect box = node.getBounds(stage->stage.get());
        stage->loop->runGuarded([&] {
            stage->stage->pointerDown(box.x + box.width / 2, box.y + box.height / 2);
            stage->stage->pointerUp(box.x + box.width / 2, box.y + box.height / 2);
        });
    }

    // From the home screen: a new game, saved on its second line (SAVED_LINE), then "退出" back to
    // a new home screen.
    void saveAGameAndQuit() {
        clickCentre(*home()->startBtn);
        stage->advance(TRANSITION_MS);
        ASSERT_NE(play(), nullptr);
        stage->loop->runGuarded([&] { play()->onNext(); });
        ASSERT_EQ(play()->statusData()->get("talkContent").toString(), SAVED_LINE);
        play()->save();
        play()->onPauseMenuView(engine::PlayView::MENU_QUIT);
        stage->advance(TRANSITION_MS);
        ASSERT_NE(home(), nullptr);
    }

    static bool playing(const char* name) { return platform::SoundLibrary::instance().isPlaying(name); }

    fs::path dir;
    std::unique_ptr<testsupport::StageFixture> stage;
    std::shared_ptr<huaben::Main> main;
    std::shared_ptr<testsupport::FakeAdExtension> ads;
    std::vector<std::string> errors;
    std::vector<std::string> diagnostics;
    testsupport::DiagnosticCapture diagnosticCapture{diagnostics};
    bool expectErrors = false;

private:
    void writeAssets() {
        const fs::path assets = dir / "assets";
        fs::create_directories(assets / "Background");
        fs::create_directories(assets / "BGM");
        fs::create_directories(assets / "SE");
        fs::copy_file(fs::path(HUABEN_TEST_FIXTURES) / "boot" / "Main.xml", assets / "Main.xml");
        // Twice as wide as high, so covering a 1000 × 600 screen spills over the left and right.
        platform::JpegCodec::encodeFile(*platform::PixelData::make(200, 100, 0xFF336699),
                                        (assets / "MenuBg.jpg").string());
        platform::PngCodec::encodeFile(*platform::PixelData::make(160, 90, 0xFF87CEEB), (dir / ROOM).string());
        const fs::path shipped = fs::path(HUABEN_SOURCE_DIR) / "assets" / "SE";
        fs::copy_file(shipped / "Chime.mp3", assets / "MenuBgm.mp3");
        fs::copy_file(shipped / "Waves.mp3", dir / THEME);
        fs::copy_file(shipped / "Chime.mp3", dir / LOUD);
    }
};

}  // namespace boot_test
