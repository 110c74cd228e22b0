// The screenshot key from the key press to the file on disk: a 1280×720 screen drawn in its own
// coordinates onto white, encoded as JPEG and written (and synced) to the desktop.
//
// The screen is a smooth gradient background, like a painted scene, under twenty rounded boxes,
// so the encoder sees the kind of content a play screen shows rather than noise. The clock is
// frozen, so every shot replaces the same file. `bytes` reports the size of that file.
#include "app/manager/KeyboardManager.h"
#include "app/utils/Snapshot.h"
#include "platform/core/Clock.h"
#include "platform/display/Bitmap.h"
#include "platform/display/DisplayContainer.h"
#include "platform/display/PixelData.h"
#include "platform/display/Shape.h"
#include "platform/display/Stage.h"
#include "platform/fs/FileSystem.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>

using namespace platform;

namespace {

constexpr int SCREEN_WIDTH = 1280;
constexpr int SCREEN_HEIGHT = 720;

std::shared_ptr<PixelData> gradient(int width, int height) {
    auto pixels = PixelData::make(width, height);
    uint32_t* p = pixels->data();
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            uint32_t r = uint32_t(x * 255 / width);
            uint32_t g = uint32_t(y * 255 / height);
            uint32_t b = uint32_t((x + y) * 255 / (width + height));
            *p++ = 0xFF000000 | r << 16 | g << 8 | b;
        }
    return pixels;
}

std::shared_ptr<DisplayContainer> screen() {
    auto root = std::make_shared<DisplayContainer>();
    root->addChild(std::make_shared<Bitmap>(gradient(SCREEN_WIDTH, SCREEN_HEIGHT)));
    for (int i = 0; i < 20; ++i) {
        auto box = std::make_shared<Shape>();
        box->graphics().beginFill(0x3BAFDA, 0.8);
        box->graphics().drawRoundRect(0, 0, 280, 60, 8, 8);
        box->graphics().endFill();
        box->setX(20 + (i % 4) * 310);
        box->setY(20 + (i / 4) * 80);
        root->addChild(box);
    }
    return root;
}

void BM_ScreenshotKeyToJpegFile(benchmark::State& state) {
    auto desktop = std::filesystem::path(FileSystem::temporaryDirectory()) / "huaben-bench-screenshot";
    std::filesystem::remove_all(desktop);
    FileSystem::setDesktopDirectory(desktop.string());
    Clock::setCurrent(std::make_shared<VirtualClock>());

    auto stage = Stage::make(SCREEN_WIDTH, SCREEN_HEIGHT);
    auto view = screen();
    stage->addChild(view);
    app::Snapshot::bind(view);

    for (auto _ : state) stage->keyDown(32);

    std::string written = app::Snapshot::shot();
    state.counters["bytes"] = double(std::filesystem::file_size(written));
    state.SetItemsProcessed(state.iterations());

    app::KeyboardManager::stopListen();
    app::KeyboardManager::unregAllFunction();
    Clock::setCurrent(nullptr);
    FileSystem::setDesktopDirectory("");
    std::filesystem::remove_all(desktop);
}
BENCHMARK(BM_ScreenshotKeyToJpegFile)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
