// The play screen at 1280 × 720 over the shipped story and pictures:
//   - BM_TypingFrame: one frame while a line is being typed, a redraw per character (the
//     typewriter's tick, the render queue's layout and the drawing of what changed);
//   - BM_FullFrame: the same, with the whole screen drawn at every tick;
//   - BM_BareComposite: the same pictures (background and character, fitted as on the screen)
//     drawn alone, the floor that a full frame is compared with; the ratios are printed at the end;
//   - BM_FadeFrame: one frame of a fade to black over the whole screen in which the overlay
//     darkens by one of its 255 steps (frames of a slow fade that change no pixel draw nothing),
//     drawn by damage with the tween's step; its ratio to the bare composite is printed at the end;
//   - BM_DissolveFrame: one frame of the background dissolving into another, drawn by damage
//     (the tween's step and the drawing of what changed); its ratio to a fade frame is printed;
//   - BM_Save: save() until the record is on disk (copies, one flush with full syncs);
//   - BM_LoadScene: loadScene() until the rebuilt scene is laid out (the saved motion run again,
//     the music restarted, one flush of the render queue).
#include "app/manager/SingletonManager.h"
#include "engine/manager/Singleton.h"
#include "engine/manager/TextFieldCore.h"
#include "engine/view/PlayView.h"
#include "platform/core/Clock.h"
#include "platform/display/Bitmap.h"
#include "platform/display/DisplayContainer.h"
#include "platform/display/PixelData.h"
#include "platform/display/Stage.h"
#include "platform/fs/FileSystem.h"
#include "platform/media/SilentAudioDevice.h"
#include "platform/media/SoundLibrary.h"
#include "platform/render/Renderer.h"
#include "platform/system/SystemInfo.h"
#include "platform/time/EventLoop.h"
#include "ui/ZuvelTheme.h"
#include "ui/ZuvelUI.h"
#include "ui/components/Component.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using platform::Value;

constexpr const char* BACKGROUND = "assets/Background/Classroom.jpg";
constexpr const char* OTHER_BACKGROUND = "assets/Background/Seaside.jpg";
constexpr const char* CHARACTER = "assets/Face/SuQing_Calm.png";
constexpr const char* MUSIC = "assets/BGM/SchoolDays.mp3";
// Motion 4 of the shipped story shows a character and has her speak.
constexpr int SAVED_MOTION = 4;

std::string longLine() {
    std::string line;
    const std::string sentence = "九月的最后一个星期五，午后的阳光斜斜地照进教室，把课桌晒得暖洋洋的。";
    for (int i = 0; i < 4; ++i) line += sentence;
    return line;
}

// A headless program with the shipped assets loaded, a store in a temporary directory and one
// play screen on the stage.
class Screen {
public:
    Screen()
        : _clock(std::make_shared<platform::VirtualClock>()),
          _loop(std::make_unique<platform::EventLoop>(_clock)),
          _storeDir(platform::FileSystem::temporaryDirectory() + "/huaben-bench-play") {
        platform::Clock::setCurrent(_clock);
        _loop->makeCurrent();
        _loop->setBackgroundPolicy(platform::BackgroundPolicy::FinishBeforeClockMoves);
        stage = platform::Stage::make(1280, 720);
        platform::Stage* s = stage.get();
        _loop->addFrameHandler([s] { s->advanceFrame(); });
        platform::SystemInfo::setScreenResolution(1280, 720);
        ui::ZuvelUI::init(stage, std::make_shared<ui::ZuvelTheme>());

        std::filesystem::remove_all(_storeDir);
        app::SingletonManager::setStoreDirectory(_storeDir);
        const auto loader = app::SingletonManager::bulkLoader();
        loader->setRoot(HUABEN_SOURCE_DIR);
        for (const char* key :
             {engine::PlayView::MAIN_XML, BACKGROUND, OTHER_BACKGROUND, CHARACTER, "assets/Face/SuQing_Laugh.png"})
            loader->add(key);
        loader->start(4);
        platform::SoundLibrary& sounds = platform::SoundLibrary::instance();
        sounds.setRoot(HUABEN_SOURCE_DIR);
        sounds.setAudioDevice(std::make_shared<platform::SilentAudioDevice>(*_loop));
        sounds.registerExternal(MUSIC, MUSIC);
        _loop->waitForBackgroundWork();
        if (!loader->isLoaded() || !sounds.isReady(MUSIC)) throw std::runtime_error("the shipped assets did not load");

        play = ui::Component::create<engine::PlayView>();
        stage->addChild(play);
        play->changeBg(Value(BACKGROUND));
        play->playMusic(Value(MUSIC));
        engine::Singleton::scriptManager()->runScript(Value(SAVED_MOTION), Value(engine::PlayView::MAIN_XML));
        play->showChar(Value(CHARACTER));
        frame();
    }

    ~Screen() {
        platform::SoundLibrary::instance().stopAll();
        platform::SoundLibrary::instance().setAudioDevice(nullptr);
        stage->removeChildren();
        play.reset();
        app::SingletonManager::shutdown();
        engine::Singleton::shutdown();
        ui::ZuvelUI::reset();
        std::filesystem::remove_all(_storeDir);
        _loop.reset();
        platform::Clock::setCurrent(std::make_shared<platform::SystemClock>());
    }

    // Runs the loop up to and including its next frame: timers, the render queue, the stage.
    void frame() { _loop->advance(_loop->nextFrameTime() - _loop->now()); }
    void advance(double ms) { _loop->advance(ms); }

    std::shared_ptr<platform::Stage> stage;
    engine::PlayViewPtr play;

private:
    std::shared_ptr<platform::VirtualClock> _clock;
    std::unique_ptr<platform::EventLoop> _loop;
    std::string _storeDir;
};

void typingFrames(benchmark::State& state, bool whole) {
    Screen screen;
    const std::string line = longLine();
    auto pixels = platform::PixelData::make(1280, 720);
    platform::Renderer renderer;
    const auto when = whole ? platform::Renderer::Redraw::Always : platform::Renderer::Redraw::IfChanged;
    screen.play->talk(Value("苏晴"), Value(line));
    renderer.renderStage(*screen.stage, *pixels);
    int drawn = 0;
    for (auto _ : state) {
        if (engine::TextFieldCore::isFinished(screen.play->dialogText)) {
            state.PauseTiming();
            screen.play->talk(Value("苏晴"), Value(line));
            state.ResumeTiming();
        }
        screen.advance(engine::PlayView::TALK_INTERVAL);  // one more character, laid out
        if (renderer.renderStage(*screen.stage, *pixels, when)) ++drawn;
    }
    if (drawn != static_cast<int>(state.iterations())) state.SkipWithError("a typed character drew no frame");
}

void BM_TypingFrame(benchmark::State& state) { typingFrames(state, false); }
BENCHMARK(BM_TypingFrame)->Unit(benchmark::kMillisecond);

void BM_FullFrame(benchmark::State& state) { typingFrames(state, true); }
BENCHMARK(BM_FullFrame)->Unit(benchmark::kMillisecond);

void BM_BareComposite(benchmark::State& state) {
    Screen screen;
    // The screen's two pictures, placed and scaled exactly as its views fitted them.
    auto bare = platform::Stage::make(1280, 720);
    for (const ui::DisplayResizerPtr& view : {screen.play->bg, screen.play->charView}) {
        const auto& fitted = std::dynamic_pointer_cast<platform::Bitmap>(view->content());
        if (!fitted) throw std::runtime_error("a picture of the screen is missing");
        auto picture = std::make_shared<platform::Bitmap>(fitted->pixelData(), true);
        const platform::Matrix m = fitted->concatenatedMatrix();
        picture->setScaleX(m.a);
        picture->setScaleY(m.d);
        picture->setX(m.tx);
        picture->setY(m.ty);
        bare->addChild(picture);
    }
    auto pixels = platform::PixelData::make(1280, 720);
    platform::Renderer renderer;
    for (auto _ : state) renderer.renderStage(*bare, *pixels, platform::Renderer::Redraw::Always);
}
BENCHMARK(BM_BareComposite)->Unit(benchmark::kMillisecond);

// A transition long enough that it runs through the whole measurement.
constexpr double TRANSITION_SECONDS = 10000;

void BM_FadeFrame(benchmark::State& state) {
    Screen screen;
    auto pixels = platform::PixelData::make(1280, 720);
    platform::Renderer renderer;
    screen.play->fadeOut(TRANSITION_SECONDS);
    renderer.renderStage(*screen.stage, *pixels);
    int drawn = 0, step = 0;
    for (auto _ : state) {
        screen.frame();
        // The overlay one step darker than the frame before, up to nearly black and back.
        screen.play->fadeView->setAlpha((step < 254 ? step + 1 : 507 - step) / 255.0);
        step = (step + 1) % 506;
        if (renderer.renderStage(*screen.stage, *pixels, platform::Renderer::Redraw::IfChanged)) ++drawn;
    }
    if (drawn != static_cast<int>(state.iterations())) state.SkipWithError("a fade frame drew nothing");
}
BENCHMARK(BM_FadeFrame)->Unit(benchmark::kMillisecond);

// Every frame of the dissolve changes the same area by a step of the same size.
void BM_DissolveFrame(benchmark::State& state) {
    Screen screen;
    auto pixels = platform::PixelData::make(1280, 720);
    platform::Renderer renderer;
    screen.play->changeBg(Value(OTHER_BACKGROUND),
                          Value(platform::Map::make({{"dissolve", Value(TRANSITION_SECONDS)}})));
    renderer.renderStage(*screen.stage, *pixels);
    int drawn = 0;
    for (auto _ : state) {
        screen.frame();
        if (renderer.renderStage(*screen.stage, *pixels, platform::Renderer::Redraw::IfChanged)) ++drawn;
    }
    if (drawn != static_cast<int>(state.iterations())) state.SkipWithError("a dissolve frame drew nothing");
}
BENCHMARK(BM_DissolveFrame)->Unit(benchmark::kMillisecond);

void BM_Save(benchmark::State& state) {
    Screen screen;
    screen.play->setValue(Value("askedWhy"), Value(1));
    screen.play->setValue(Value("promised"), Value(0));
    screen.play->setValue(Value("wroteReply"), Value(0));
    for (auto _ : state) screen.play->save();
}
BENCHMARK(BM_Save)->Unit(benchmark::kMillisecond);

void BM_LoadScene(benchmark::State& state) {
    Screen screen;
    screen.play->save();
    for (auto _ : state) {
        screen.play->loadScene();
        screen.frame();  // the rebuilt scene laid out by the render queue
    }
}
BENCHMARK(BM_LoadScene)->Unit(benchmark::kMillisecond);

// The console output, then how many bare composites one typing frame costs.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        // With repetitions the mean stands for the benchmark; otherwise its one run does.
        for (const Run& run : runs) {
            if (run.error_occurred) continue;
            if (run.run_type == Run::RT_Iteration && !_means.count(run.run_name.function_name))
                _times[run.run_name.function_name] = run.GetAdjustedRealTime();
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "mean") {
                _times[run.run_name.function_name] = run.GetAdjustedRealTime();
                _means.insert(run.run_name.function_name);
            }
        }
        benchmark::ConsoleReporter::ReportRuns(runs);
    }

    void Finalize() override {
        benchmark::ConsoleReporter::Finalize();
        const auto typing = _times.find("BM_TypingFrame");
        const auto full = _times.find("BM_FullFrame");
        const auto bare = _times.find("BM_BareComposite");
        if (typing != _times.end() && full != _times.end() && full->second > 0)
            std::printf("typing frame / full frame: %.2f\n", typing->second / full->second);
        if (full != _times.end() && bare != _times.end() && bare->second > 0)
            std::printf("full frame / bare composite: %.2f\n", full->second / bare->second);
        const auto fade = _times.find("BM_FadeFrame");
        const auto dissolve = _times.find("BM_DissolveFrame");
        if (fade != _times.end() && bare != _times.end() && bare->second > 0)
            std::printf("fade frame / bare composite: %.2f\n", fade->second / bare->second);
        if (fade != _times.end() && dissolve != _times.end() && fade->second > 0)
            std::printf("dissolve frame / fade frame: %.2f\n", dissolve->second / fade->second);
    }

private:
    std::map<std::string, double> _times;
    std::set<std::string> _means;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
