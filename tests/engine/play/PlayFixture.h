// A play screen on a headless 1280 × 720 stage with the theme, the virtual clock, a fresh story
// runner, a persistent store in a directory of its own and a bulk asset loader whose root is a
// fresh directory holding one of the fixture stories of tests/fixtures/play as "assets/Main.xml"
// and a few generated pictures of known colours. The sounds are two of the shipped files.
//
// Motions of the fixture stories call `mark(text)`, which writes the text down in `marks`, so a
// test sees which motions ran. Diagnostic lines are kept in `diagnostics`, the story's problems in
// `storyProblems`, and the errors that escape an input or timer handler in `errors`; a test that
// provokes none expects none.
#pragma once

#include "app/manager/SingletonManager.h"
#include "engine/ScriptManager.h"
#include "engine/manager/Singleton.h"
#include "engine/manager/TextFieldCore.h"
#include "engine/view/PlayView.h"
#include "platform/codec/PngCodec.h"
#include "platform/core/Value.h"
#include "platform/display/PixelData.h"
#include "platform/media/SilentAudioDevice.h"
#include "platform/media/SoundLibrary.h"
#include "platform/script/ScriptEngine.h"
#include "support/DiagnosticCapture.h"
#include "support/StageFixture.h"
#include "ui/ZuvelTheme.h"
#include "ui/components/Component.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace play_test {

using engine::PlayView;
using engine::PlayViewPtr;
using platform::Value;

constexpr const char* ROOM = "assets/Background/room.png";
constexpr const char* NIGHT = "assets/Background/night.png";
constexpr const char* GIRL = "assets/Face/girl.png";
constexpr const char* LETTER = "assets/Pic/letter.png";
constexpr const char* MUSIC = "assets/BGM/NightWalk.mp3";
constexpr const char* CHIME = "assets/SE/Chime.mp3";

// Colours of the generated pictures (opaque 0xAARRGGBB).
constexpr uint32_t SKY = 0xFF87CEEB;
constexpr uint32_t GRASS = 0xFF2E8B57;
constexpr uint32_t NIGHT_SKY = 0xFF101840;
constexpr uint32_t FIGURE = 0xFFD2691E;
constexpr uint32_t PAPER = 0xFFF5E6C8;

class PlayFixture : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(info->test_suite_name()) + "." + info->name();
        std::replace(name.begin(), name.end(), '/', '_');
        dir = std::filesystem::path(HUABEN_TEST_OUTPUT) / "play" / name;
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir / "assets");

        stage = std::make_unique<testsupport::StageFixture>(
            testsupport::StageOptions{.theme = std::make_shared<ui::ZuvelTheme>()});
        stage->loop->setBackgroundPolicy(platform::BackgroundPolicy::FinishBeforeClockMoves);
        stage->loop->setErrorReporter([this](const std::string& message) { errors.push_back(message); });

        platform::SoundLibrary& sounds = platform::SoundLibrary::instance();
        sounds.setRoot(HUABEN_SOURCE_DIR);
        sounds.setAudioDevice(std::make_shared<platform::SilentAudioDevice>(*stage->loop));
        sounds.registerExternal(MUSIC, MUSIC);
        sounds.registerExternal(CHIME, CHIME);
        stage->loop->waitForBackgroundWork();

        writePictures();
        beginProgramRun();
    }

    void TearDown() override {
        if (!expectErrors) {
            EXPECT_TRUE(errors.empty()) << errors.front();
        }
        platform::SoundLibrary::instance().stopAll();
        platform::SoundLibrary::instance().setAudioDevice(nullptr);
        views.clear();
        app::SingletonManager::shutdown();
        engine::Singleton::shutdown();
        stage.reset();
    }

    // Puts the fixture story `file` in place as "assets/Main.xml" and loads every asset.
    void useStory(const std::string& file) {
        std::filesystem::copy_file(std::filesystem::path(HUABEN_TEST_FIXTURES) / "play" / file,
                                   dir / "assets" / "Main.xml", std::filesystem::copy_options::overwrite_existing);
        loadAssets();
    }

    // Puts `markup` in place as "assets/Main.xml"; the next load of the assets reads it.
    void writeStory(const std::string& markup) {
        std::ofstream(dir / "assets" / "Main.xml", std::ios::binary | std::ios::trunc) << markup;
    }

    // What a new start of the program does: the store is closed (and written) and opened again,
    // and the runner, the evaluator and the asset loader are made afresh.
    void newProgramRun() {
        views.clear();
        app::SingletonManager::shutdown();
        engine::Singleton::shutdown();
        beginProgramRun();
        loadAssets();
    }

    PlayViewPtr makePlay() {
        PlayViewPtr view = ui::Component::create<PlayView>();
        stage->stage->addChild(view);
        stage->flush();
        views.push_back(view);
        return view;
    }

    // A press and a release at a stage point, delivered the way the host delivers input.
    void click(double x, double y) {
        stage->loop->runGuarded([&] {
            stage->stage->pointerDown(x, y);
            stage->stage->pointerUp(x, y);
        });
    }
    // Lays the screen out first, so the node stands where the player sees it.
    void clickCentre(const platform::DisplayNode& node) {
        stage->flush();
        const platform::Rect box = node.getBounds(stage->stage.get());
        click(box.x + box.width / 2, box.y + box.height / 2);
    }
    // A click on the middle of the background, above the dialogue box and beside the pictures.
    void clickScene() { click(1150, 300); }
    // Keys and the wheel as the stage hands them on; the wheel turns over the dialogue box.
    void keyDown(uint32_t code) {
        stage->loop->runGuarded([&] { stage->stage->keyDown(code); });
    }
    void keyUp(uint32_t code) {
        stage->loop->runGuarded([&] { stage->stage->keyUp(code); });
    }
    void key(uint32_t code) {
        keyDown(code);
        keyUp(code);
    }
    void wheel(double deltaY) {
        stage->loop->runGuarded([&] { stage->stage->wheel(640, 300, deltaY); });
    }

    // Reads and clicks on until the runner stands on `motion`.
    void clickOnTo(int motion) {
        for (int guard = 0; guard < 20 && runner()->count < motion; ++guard) {
            typeOut();
            clickScene();
        }
        ASSERT_EQ(runner()->count, motion);
    }

    static std::string typed(const PlayView& view) { return view.dialogText->text(); }
    static bool typing(const PlayView& view) { return !engine::TextFieldCore::isFinished(view.dialogText); }
    // Lets the line being typed finish (50 ms per character, generously).
    void typeOut() { stage->advance(2000); }

    bool diagnosed(const std::string& fragment) const {
        return std::any_of(diagnostics.begin(), diagnostics.end(),
                           [&](const std::string& line) { return line.find(fragment) != std::string::npos; });
    }
    // How many reports hold `fragment`.
    long mentions(const std::string& fragment) const {
        return std::count_if(diagnostics.begin(), diagnostics.end(),
                             [&](const std::string& line) { return line.find(fragment) != std::string::npos; });
    }
    bool failedWith(const std::string& fragment) const {
        return std::any_of(errors.begin(), errors.end(),
                           [&](const std::string& line) { return line.find(fragment) != std::string::npos; });
    }

    std::shared_ptr<engine::ScriptManager> runner() const { return engine::Singleton::scriptManager(); }
    // What is on disk: a save still being written is waited for.
    platform::MapPtr saved() const {
        stage->loop->waitForBackgroundWork();
        return app::SingletonManager::sharedObject()->data();
    }

    std::filesystem::path dir;
    std::unique_ptr<testsupport::StageFixture> stage;
    std::vector<PlayViewPtr> views;
    std::vector<std::string> marks;
    std::vector<std::string> diagnostics;    // every report
    std::vector<std::string> storyProblems;  // the errors among them
    testsupport::DiagnosticCapture diagnosticCapture{diagnostics};
    testsupport::DiagnosticCapture storyProblemCapture{storyProblems, platform::Severity::Error};
    std::vector<std::string> errors;
    bool expectErrors = false;

private:
    void beginProgramRun() {
        app::SingletonManager::setStoreDirectory((dir / "store").string());
        engine::Singleton::scriptEngine()->registerFunction(
            "mark", platform::ScriptEngine::makeCommand(
                        "mark", {platform::CommandParameter::optional("text", platform::ParamType::Text, Value(""))},
                        [this](const platform::ValueList& args) {
                            marks.push_back(args[0].toString());
                            return Value();
                        }));
    }

    void loadAssets() {
        const std::shared_ptr<platform::BulkLoader> loader = app::SingletonManager::bulkLoader();
        loader->setRoot(dir.string());
        for (const char* key : {"assets/Main.xml", ROOM, NIGHT, GIRL, LETTER}) loader->add(key);
        loader->start(4);
        stage->loop->waitForBackgroundWork();
        ASSERT_TRUE(loader->isLoaded());
    }

    void writePicture(const char* key, const platform::PixelData& pixels) {
        std::filesystem::create_directories((dir / key).parent_path());
        platform::PngCodec::encodeFile(pixels, (dir / key).string());
    }

    void writePictures() {
        // Sky above grass, so the fitted background shows where its middle went.
        auto room = platform::PixelData::make(160, 90, SKY);
        for (int y = 45; y < 90; ++y)
            for (int x = 0; x < 160; ++x) room->setPixel(x, y, GRASS);
        writePicture(ROOM, *room);
        writePicture(NIGHT, *platform::PixelData::make(160, 90, NIGHT_SKY));
        // A figure standing in the right third of a transparent square, down to its bottom edge.
        auto girl = platform::PixelData::make(300, 300, 0x00000000);
        for (int y = 40; y < 300; ++y)
            for (int x = 200; x < 290; ++x) girl->setPixel(x, y, FIGURE);
        writePicture(GIRL, *girl);
        writePicture(LETTER, *platform::PixelData::make(100, 140, PAPER));
    }
};

}  // namespace play_test
