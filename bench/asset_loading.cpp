// The boot's loading of pictures: ten 1920×1080 baseline JPEGs read and decoded by the bulk
// loader over 1 and over 4 connections, until its completion. The pictures are made with the
// JPEG codec into a temporary directory when the benchmark starts.
#include "platform/assets/BulkLoader.h"
#include "platform/codec/JpegCodec.h"
#include "platform/display/PixelData.h"
#include "platform/fs/FileSystem.h"
#include "platform/time/EventLoop.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace platform;

// Times whole bulk loads of generated pictures. Both connection counts share one picture
// directory, built on first use, while each iteration gets a fresh loader that queues the same
// keys. The event loop then runs until background work is done, and a flag set by the completion
// listener decides whether the run counts.
constexpr int PICTURES = 10;
constexpr int WIDTH = 1920;
constexpr int HEIGHT = 1080;

// Gradients with fine detail on top, so the files compress about as photographs do.
std::shared_ptr<PixelData> scene(int seed) {
    auto pixels = PixelData::make(WIDTH, HEIGHT);
    uint32_t* p = pixels->data();
    uint32_t noise = 2166136261u ^ static_cast<uint32_t>(seed);
    for (int y = 0; y < HEIGHT; ++y) {
        for (int x = 0; x < WIDTH; ++x) {
            // Unsigned arithmetic wraps modulo 2^32, so a given seed yields the same pixels on
            // every run.
            noise = noise * 1664525u + 1013904223u;
            // The mask wraps the seed's shift: at x = 1919 with seed 1, 254 + 23 = 277 becomes 21.
            uint32_t r = (x * 255 / WIDTH + seed * 23) & 0xFF;
            uint32_t g = (y * 255 / HEIGHT) & 0xFF;
            uint32_t b = ((x ^ y) & 0x7F) + ((noise >> 24) & 0x3F);
            *p++ = 0xFF000000u | (r << 16) | (g << 8) | (b & 0xFF);
        }
    }
    pixels->markChanged();
    return pixels;
}

class PictureDirectory {
public:
    PictureDirectory() {
        // The process id keeps simultaneous runs out of each other's directory.
        root = FileSystem::temporaryDirectory() + "/huaben-bench-assets-" + std::to_string(::getpid());
        FileSystem::createDirectories(root + "/assets/Background");
        for (int i = 0; i < PICTURES; ++i) {
            keys.push_back("assets/Background/scene" + std::to_string(i) + ".jpg");
            JpegCodec::encodeFile(*scene(i), root + "/" + keys.back(), 85);
        }
    }
    ~PictureDirectory() {
        std::error_code ignored;
        // The error_code overload reports failure without throwing, which matters inside a
        // destructor.
        std::filesystem::remove_all(root, ignored);
    }

    std::string root;
    std::vector<std::string> keys;
};

const PictureDirectory& pictures() {
    static PictureDirectory directory;
    return directory;
}

void BM_LoadPictures(benchmark::State& state) {
    // Fetched before the timed loop, so the first call's encoding is not measured.
    const PictureDirectory& files = pictures();
    EventLoop loop(std::make_shared<VirtualClock>());
    loop.makeCurrent();
    const int connections = static_cast<int>(state.range(0));
    for (auto _ : state) {
        BulkLoader loader;
        loader.setRoot(files.root);
        bool complete = false;
        loader.addEventListener(BulkLoader::COMPLETE, [&](Event&) { complete = true; });
        for (const std::string& key : files.keys) loader.add(key);
        loader.start(connections);
        loop.waitForBackgroundWork();
        // Checks the flag and the last key's pixels, so a failed load is not reported as a fast
        // one.
        if (!complete || loader.getPixelData(files.keys.back()) == nullptr) {
            state.SkipWithError("the pictures did not load");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * PICTURES);
}

BENCHMARK(BM_LoadPictures)->ArgName("connections")->Arg(1)->Arg(4)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
