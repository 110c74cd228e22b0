// A frame in which the player saves, on a disk made slow on purpose (every row write waits
// SLOW_WRITE_MS first, through the store's write hook), against a frame without a save, side by
// side. The frame's work is the play screen's: gather the saved game (scene record, user values,
// a 192×108 thumbnail as PNG text, the motion index) and run the loop's due work. With the write
// in the background the frame holds only the gathering; written in the frame, it holds the disk.
#include "platform/codec/PngCodec.h"
#include "platform/core/Base64.h"
#include "platform/core/Clock.h"
#include "platform/display/PixelData.h"
#include "platform/fs/FileSystem.h"
#include "platform/store/Store.h"
#include "platform/store/StoreRecord.h"
#include "platform/time/EventLoop.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

namespace {

using namespace platform;

constexpr int SLOW_WRITE_MS = 50;

void fillSavedGame(Map& next, int count) {
    MapPtr scene = Map::make({{"talkName", Value("林小雨")},
                              {"talkContent", Value("雨停了。我们去海边走走吧，好吗？")},
                              {"bgUrl", Value("assets/Background/Seaside.jpg")},
                              {"musicUrl", Value("assets/BGM/SeaBreeze.mp3")},
                              {"musicTime", Value(83412.5)}});
    MapPtr values = Map::make({{"affection", Value(12)}, {"route", Value("seaside")}, {"day", Value(3)}});
    auto picture = PixelData::make(192, 108);
    for (int y = 0; y < 108; ++y)
        for (int x = 0; x < 192; ++x) picture->setPixel(x, y, 0xFF000000u | static_cast<uint32_t>(x * 1013 + y * 7));
    next.clear();
    next.set("count", Value(count));
    next.set("xmlName", Value("assets/Main.xml"));
    next.set("statusData", Value(scene));
    next.set("userValues", Value(values));
    next.set("thumbnail", Value(Base64::encode(PngCodec::encode(*picture))));
}

// Runs the benchmark's frames on a real clock with a store whose disk is slow.
struct SlowDisk {
    SlowDisk() {
        auto clock = std::make_shared<SystemClock>();
        Clock::setCurrent(clock);
        loop = std::make_shared<EventLoop>(clock);
        loop->makeCurrent();
        directory = FileSystem::temporaryDirectory() + "/huaben-bench-save-frame";
        std::filesystem::remove_all(directory);
        store = Store::open(directory);
        store->setWriteHook([] { std::this_thread::sleep_for(std::chrono::milliseconds(SLOW_WRITE_MS)); });
        record = store->record("auto");
    }
    ~SlowDisk() {
        loop->waitForBackgroundWork();
        record.reset();
        store->close();
        store.reset();
        loop.reset();
        Clock::setCurrent(nullptr);
        std::filesystem::remove_all(directory);
    }
    std::shared_ptr<EventLoop> loop;
    std::string directory;
    std::shared_ptr<Store> store;
    std::shared_ptr<StoreRecord> record;
};

enum class Save { None, Background, InTheFrame };

void BM_Frame(benchmark::State& state, Save save) {
    SlowDisk disk;
    int count = 0;
    for (auto _ : state) {
        ++count;
        switch (save) {
            case Save::None: {
                Map gathered;
                fillSavedGame(gathered, count);
                benchmark::DoNotOptimize(gathered);
                break;
            }
            case Save::Background:
                disk.record->updateInBackground([&](Map& next) { fillSavedGame(next, count); }, {});
                break;
            case Save::InTheFrame: disk.record->update([&](Map& next) { fillSavedGame(next, count); }); break;
        }
        disk.loop->runDue();
        // The next save comes once this one is on disk, as a player's would.
        state.PauseTiming();
        disk.loop->waitForBackgroundWork();
        state.ResumeTiming();
    }
}
BENCHMARK_CAPTURE(BM_Frame, without_save, Save::None)->Unit(benchmark::kMillisecond)->Iterations(40);
BENCHMARK_CAPTURE(BM_Frame, saving_in_background, Save::Background)->Unit(benchmark::kMillisecond)->Iterations(40);
BENCHMARK_CAPTURE(BM_Frame, saving_in_the_frame, Save::InTheFrame)->Unit(benchmark::kMillisecond)->Iterations(40);

}  // namespace

BENCHMARK_MAIN();
